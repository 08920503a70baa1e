// Windows of the frame over the member window: the one opened or brought
// forward last is the active one, in front and maximised, and stays so once
// the events it started have run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "billing/frm_cobraments.h"
#include "members/frm_abonats.h"
#include "members/frm_taules.h"
#include "members_fixture.h"
#include "shell/frm_main.h"

using namespace orvalda;
using orvalda::test::MembersTest;

namespace {

using FinestresAlDavantTest = MembersTest;

QWidget* obre(Context& context, frmMain& main, const QString& nom) {
    if (QWidget* oberta = main.portaAlDavant(nom)) return oberta;
    QWidget* finestra = nullptr;
    if (nom == QLatin1String("frmAbonats")) finestra = new frmAbonats(context);
    if (nom == QLatin1String("frmTaules")) finestra = new frmTaules(context);
    if (nom == QLatin1String("frmCobraments")) finestra = new frmCobraments(context);
    main.mostraFinestra(finestra);
    return finestra;
}

// The window in front: active, last in the stacking order, maximised, and
// holding the keyboard focus.
void esAlDavant(frmMain& main, QWidget* finestra, const std::string& cas) {
    QApplication::processEvents();
    QApplication::processEvents();
    QMdiSubWindow* activa = main.mdiArea->activeSubWindow();
    ASSERT_NE(activa, nullptr) << cas;
    EXPECT_EQ(activa->widget(), finestra) << cas << ": active " << activa->widget()->objectName().toStdString();
    const auto pila = main.mdiArea->subWindowList(QMdiArea::StackingOrder);
    ASSERT_FALSE(pila.isEmpty()) << cas;
    EXPECT_EQ(pila.last()->widget(), finestra)
        << cas << ": on top " << pila.last()->widget()->objectName().toStdString();
    EXPECT_TRUE(activa->isMaximized()) << cas;
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == finestra || finestra->isAncestorOf(focus)))
        << cas << ": focus in " << (focus ? focus->window()->objectName().toStdString() : "none") << " "
        << (focus ? focus->metaObject()->className() : "") << " " << (focus ? focus->objectName().toStdString() : "");
}

}  // namespace

TEST_F(FinestresAlDavantTest, TheWindowOpenedLastIsActiveAndInFrontOfTheMemberWindow) {
    // Windows opened in order from the menus or the button bar; the last
    // named one ends in front (an open window named again comes forward).
    const struct {
        std::vector<QString> obertes;
    } cases[] = {
        {{"frmAbonats", "frmTaules"}},
        {{"frmAbonats", "frmCobraments"}},
        {{"frmTaules", "frmAbonats"}},
        {{"frmAbonats", "frmTaules", "frmCobraments"}},
        {{"frmTaules", "frmAbonats", "frmTaules"}},
        {{"frmAbonats", "frmCobraments", "frmAbonats", "frmCobraments"}},
    };
    for (const auto& c : cases) {
        std::string cas;
        for (const QString& nom : c.obertes) cas += nom.toStdString() + " ";
        const Serveis serveis;
        frmMain main(t.context, serveis);
        main.Form_Load();
        main.show();
        main.activateWindow();
        QWidget* darrera = nullptr;
        for (const QString& nom : c.obertes) {
            darrera = obre(t.context, main, nom);
            esAlDavant(main, darrera, cas + "opening " + nom.toStdString());
        }

        // A window the user restored is maximised again when it comes forward.
        main.mdiArea->activeSubWindow()->showNormal();
        QApplication::processEvents();
        const auto pilaRestaurada = main.mdiArea->subWindowList(QMdiArea::StackingOrder);
        const QString altra = pilaRestaurada[pilaRestaurada.size() - 2]->widget()->objectName();
        esAlDavant(main, obre(t.context, main, altra), cas + "bringing back " + altra.toStdString());
        esAlDavant(main, obre(t.context, main, darrera->objectName()), cas + "bringing back the last");

        // Closing the one in front gives the front, maximised, to the one behind it.
        auto pila = main.mdiArea->subWindowList(QMdiArea::StackingOrder);
        QWidget* darrere = pila[pila.size() - 2]->widget();
        main.mdiArea->activeSubWindow()->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        esAlDavant(main, darrere, cas + "after closing the front one");
        for (QMdiSubWindow* sub : main.mdiArea->subWindowList()) sub->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
