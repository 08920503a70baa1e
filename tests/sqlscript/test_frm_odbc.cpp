// The ODBC data source chooser over the hermetic driver manager set-up.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QToolButton>

#include "sqlscript/frm_odbc.h"
#include "sqlscript/odbc_fixture.h"
#include "support/scripted_dialog_port.h"

using namespace orvalda;
using namespace orvalda::ferrundo;
using orvalda::test::OdbcFixture;
using orvalda::test::ScriptedDialogPort;

namespace {

std::vector<QString> listed(const frmODBC& window) {
    std::vector<QString> names;
    for (int i = 0; i < window.lstODBC->count(); ++i) names.push_back(window.lstODBC->item(i)->text());
    return names;
}

}  // namespace

TEST(frmODBC, LoadClearsTheChoiceAndListsEverySource) {
    OdbcFixture::instance();
    ScriptedDialogPort dialogs;
    QString origen = QStringLiteral("una tria anterior");
    frmODBC window(dialogs, origen);
    EXPECT_EQ(origen, "");
    EXPECT_EQ(window.windowTitle(), "Escollir un origen de dades ODBC");
    EXPECT_EQ(window.cmbSortir->toolTip(), "Sortir");
    EXPECT_EQ(window.cmbGravar->toolTip(), "Escollir l'origen de dades marcat");
    EXPECT_EQ(listed(window), OdbcFixture::listedSources());
}

TEST(frmODBC, ConfirmingWithoutASelectionAsksAndStays) {
    OdbcFixture::instance();
    ScriptedDialogPort dialogs;
    QString origen;
    frmODBC window(dialogs, origen);
    window.cmbGravar_Click();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text, "Cal seleccionar un origen de dades");
    EXPECT_EQ(dialogs.calls()[0].style, msg::OKOnly | msg::NoIcon);
    EXPECT_EQ(dialogs.calls()[0].title, "");  // the program's title
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(origen, "");
}

TEST(frmODBC, ChoosingByButtonOrDoubleClick) {
    OdbcFixture::instance();
    const auto sources = OdbcFixture::listedSources();
    for (const bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick ? "double click" : "button");
        ScriptedDialogPort dialogs;
        QString origen;
        frmODBC window(dialogs, origen);
        // The source after the long names, to show the list goes on past them.
        const int row = 4;
        window.lstODBC->setCurrentRow(row);
        if (doubleClick) emit window.lstODBC->itemDoubleClicked(window.lstODBC->item(row));
        else window.cmbGravar->click();
        EXPECT_EQ(origen, sources[row]);
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_TRUE(dialogs.calls().empty());
    }
}

TEST(frmODBC, LeavingAfterAnEarlierChoiceLeavesNoChoice) {
    OdbcFixture::instance();
    ScriptedDialogPort dialogs;
    QString origen;
    {
        frmODBC first(dialogs, origen);
        first.lstODBC->setCurrentRow(0);
        first.cmbGravar_Click();
        EXPECT_EQ(origen, OdbcFixture::kUserSource);
    }
    frmODBC second(dialogs, origen);
    second.lstODBC->setCurrentRow(1);  // marked, but the user leaves
    second.cmbSortir->click();
    EXPECT_EQ(origen, "");
    EXPECT_EQ(second.result(), QDialog::Rejected);
}
