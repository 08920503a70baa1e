// The bank chooser of "Canviar el Banc" as the user meets it: its whole title
// on the frame, and the keyboard's Return on "Gravar".
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "billing/frm_cbanc.h"
#include "cobraments_fixture.h"
#include "platform/window_rules.h"

using namespace orvalda;

namespace {

using FrmCbanc = test::CobramentsTest;

}  // namespace

TEST_F(FrmCbanc, ItsWholeTitleFitsAndReturnOnGravarPressesIt) {
    QString canviBanc;
    frmcbanc c(t.context, canviBanc);
    c.show();
    QApplication::setActiveWindow(&c);
    EXPECT_GE(c.width(), widthForTitle("Canvi de domicialiació bancària"));
    EXPECT_GE(c.minimumWidth(), widthForTitle("Canvi de domicialiació bancària"));

    // Enter in the list moves on to "Gravar"; Return there presses it.
    c.comboBanc->setCurrentIndex(c.comboBanc->findText("Banc dos"));
    c.comboBanc->setFocus();
    QTest::keyClick(c.comboBanc, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), c.cmdGravar);
    t.dialogs.answerMessage(msg::Yes);
    QTest::keyClick(c.cmdGravar, Qt::Key_Return);
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Està segur de canviar el codi del banc?"});
    EXPECT_EQ(canviBanc, "B2");
    EXPECT_EQ(c.result(), QDialog::Accepted);
}
