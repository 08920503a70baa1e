// Windows of the frame over the member window: the one opened or brought
// forward last is the active one, in front and maximised, and stays so once
// the events it started have run; a record window back in front has the
// keyboard where the user left it; Ctrl+F4 closes the window in front.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>

#include "billing/frm_cobraments.h"
#include "forms/graella_editable.h"
#include "forms/stdnum_oracle.h"
#include "members/frm_abonats.h"
#include "members/frm_taules.h"
#include "members_fixture.h"
#include "shell/frm_def_usuaris.h"
#include "shell/frm_main.h"
#include "support/x11_close_keys.h"
#include "forms/barra_registre.h"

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
    if (nom == QLatin1String("frmDefUsuaris")) finestra = new frmDefUsuaris(context);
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

std::string nomDe(const QWidget* w) {
    if (!w) return "no control";
    return (QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName()).toStdString();
}

// Lets an activation, and what it leaves for later, run.
void assenta() { QTest::qWait(20); }

// The program's frame, loaded, shown and active.
struct Marc {
    explicit Marc(Context& context) : main(context, serveis) {
        main.Form_Load();
        main.show();
        QApplication::setActiveWindow(&main);
        (void)QTest::qWaitForWindowActive(&main, 2000);
    }
    QWidget* alDavant() const {
        QMdiSubWindow* activa = main.mdiArea->activeSubWindow();
        return activa ? activa->widget() : nullptr;
    }
    QStringList oberts() const {
        QStringList noms;
        for (QMdiSubWindow* sub : main.mdiArea->subWindowList()) noms << sub->widget()->objectName();
        return noms;
    }
    // Keys as the keyboard sends them: to the control with the focus.
    void tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &main, key, mods);
        assenta();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const Serveis serveis;
    frmMain main;
};

// The member window opened in the frame and modified, a number typed into its
// N.I.F. box (whose letter is checked on leaving it).
frmAbonats* nifTeclejat(Context& context, Marc& m, const char* numero = "12345678") {
    auto* abonats = static_cast<frmAbonats*>(obre(context, m.main, "frmAbonats"));
    assenta();
    abonats->Modificaciones_Click();
    QLineEdit* nif = abonats->txtFields[15];
    QTest::mouseClick(nif, Qt::LeftButton);
    assenta();
    QTest::keyClick(nif, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(nif, numero);
    return abonats;
}

}  // namespace

// The user types in a box of a record window, looks at another window, and
// comes back: the keyboard is in the same box, and typing goes on where it
// stopped, however the window came back. The box left runs its checks on
// leaving only when the user leaves it (the NIF's letter is not asked about
// on the switch, and is once she tabs out of the box).
TEST_F(FinestresAlDavantTest, ARecordWindowBackInFrontHasTheKeyboardInTheBoxItWasIn) {
    enum class Via { CtrlTab, Boto, TancantLaDavantera };
    const struct {
        Via via;
        const char* nom;
    } vies[] = {
        {Via::CtrlTab, "Ctrl+Tab"}, {Via::Boto, "its button"}, {Via::TancantLaDavantera, "closing the one in front"}};
    const struct {
        const char* finestra;
        int capsa;  // the index of its `txtFields`
        const char* teclejat;
        const char* despres;  // typed once back
        const char* resultat;
        const char* preguntaEnSortir;  // asked as she tabs out of the box, "" for none
    } capses[] = {
        {"frmAbonats", 1, "Pere", "s", "Peres", ""},                                           // "Nom"
        {"frmAbonats", 15, "1234567", "8", "12345678", "La lletra del nif correcta es la 'Z'"},  // "N.I.F."
        {"frmDefUsuaris", 1, "Pere", "s", "Peres", ""},                                        // "Nom"
    };
    for (const auto& c : capses) {
        for (const auto& v : vies) {
            const std::string cas = std::string(c.finestra) + " box " + std::to_string(c.capsa) + ", back by " + v.nom;
            t.dialogs.clear();
            Marc m(t.context);
            auto* finestra = static_cast<FinestraRegistre*>(obre(t.context, m.main, c.finestra));
            assenta();
            finestra->Modificaciones_Click();
            auto* capsa = finestra->findChild<QLineEdit*>(QStringLiteral("txtFields_%1").arg(c.capsa));
            ASSERT_NE(capsa, nullptr) << cas;
            QTest::mouseClick(capsa, Qt::LeftButton);
            assenta();
            QTest::keyClick(capsa, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(capsa, QString::fromLatin1(c.teclejat));
            assenta();

            QWidget* altra = obre(t.context, m.main, "frmTaules");
            assenta();
            ASSERT_EQ(m.alDavant(), altra) << cas;
            switch (v.via) {
            case Via::CtrlTab: m.tecla(Qt::Key_Tab, Qt::ControlModifier); break;
            case Via::Boto: obre(t.context, m.main, c.finestra); break;
            case Via::TancantLaDavantera: altra->parentWidget()->close(); break;
            }
            assenta();
            ASSERT_EQ(m.alDavant(), finestra) << cas;
            EXPECT_EQ(QApplication::focusWidget(), capsa)
                << cas << ": the focus is on " << nomDe(QApplication::focusWidget());
            EXPECT_TRUE(t.dialogs.calls().empty()) << cas << ": " << t.dialogs.calls()[0].text.toStdString();

            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.despres));
            EXPECT_EQ(capsa->text(), QString::fromLatin1(c.resultat)) << cas;
            if (*c.preguntaEnSortir) t.dialogs.answerMessage(msg::No);
            m.tecla(Qt::Key_Tab);
            std::vector<QString> preguntes;
            if (*c.preguntaEnSortir) preguntes.push_back(QString::fromUtf8(c.preguntaEnSortir));
            EXPECT_EQ(t.dialogs.messages(), preguntes) << cas;
            EXPECT_EQ(finestra->Estat, estat::Modificant) << cas;
        }
    }
}

// Going to the main window's menu bar, by a click on a menu's title or by
// Alt, is not leaving the box being typed in: the N.I.F.'s letter is not asked
// about a number half typed. It is asked once the user leaves the box for
// another control of the window, from the bar or after coming back.
TEST_F(FinestresAlDavantTest, TheMenuBarIsNotLeavingTheBox) {
    enum class Cap { Clic, Alt };
    enum class Despres { TornaITab, AltraCapsa };
    const char* const kLletra = "La lletra del nif correcta es la 'Z'";
    for (const Cap cap : {Cap::Clic, Cap::Alt}) {
        for (const Despres despres : {Despres::TornaITab, Despres::AltraCapsa}) {
            const std::string cas = std::string(cap == Cap::Clic ? "a menu's title" : "Alt") + ", then " +
                                    (despres == Despres::TornaITab ? "back and Tab" : "another box");
            t.dialogs.clear();
            Marc m(t.context);
            frmAbonats* abonats = nifTeclejat(t.context, m);
            QLineEdit* nif = abonats->txtFields[15];

            QMenuBar* barra = m.main.menuBar();
            if (cap == Cap::Clic) {
                QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(m.main.mnuArxiu->menuAction()).center());
                assenta();
                ASSERT_TRUE(m.main.mnuArxiu->isVisible()) << cas;
                QTest::keyClick(m.main.mnuArxiu, Qt::Key_Escape);  // the menu closes, the bar keeps the keyboard
            } else {
                m.tecla(Qt::Key_Alt, Qt::AltModifier);
            }
            assenta();
            ASSERT_EQ(QApplication::focusWidget(), barra) << cas << ": " << nomDe(QApplication::focusWidget());
            EXPECT_TRUE(t.dialogs.calls().empty()) << cas << ": " << t.dialogs.calls()[0].text.toStdString();

            t.dialogs.answerMessage(msg::Yes);
            switch (despres) {
            case Despres::TornaITab:
                m.tecla(Qt::Key_Escape);
                ASSERT_EQ(QApplication::focusWidget(), nif) << cas << ": " << nomDe(QApplication::focusWidget());
                EXPECT_TRUE(t.dialogs.calls().empty()) << cas << ": " << t.dialogs.calls()[0].text.toStdString();
                m.tecla(Qt::Key_Tab);
                break;
            case Despres::AltraCapsa:
                QTest::mouseClick(abonats->txtFields[4], Qt::LeftButton);
                assenta();
                EXPECT_EQ(QApplication::focusWidget(), abonats->txtFields[4]) << cas;
                break;
            }
            EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{QString::fromUtf8(kLletra)}) << cas;
            EXPECT_EQ(nif->text(), "12345678Z") << cas;
            EXPECT_EQ(abonats->Estat, estat::Modificant) << cas;
            for (QMdiSubWindow* sub : m.main.mdiArea->subWindowList()) sub->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            t.context.Connexio.execute("Update Socis Set NIF = Null");
        }
    }
}

// Gravar takes no focus, so a clerk who types the last box and clicks it
// never leaves the box. The save runs the box's check first, as leaving it
// does, whether Gravar is clicked straight from the box or with the keyboard
// back in it from the menu bar: the same question, Sí saves the corrected
// value, No what was typed. The question comes once: leaving the box
// afterwards (Modificar moves the keyboard on) asks nothing more.
TEST_F(FinestresAlDavantTest, GravarFromACheckedBoxAsksItsQuestionFirst) {
    // The right check digits, from an independent implementation.
    const std::vector<QString> oracle = test::askStdnum(
        {{"nif", "11111111"}, {"ccc", "21000418990200051332"}, {"iban", "21000418450200051332ES"}});
    ASSERT_EQ(oracle.size(), 3u);
    const QString lletra = oracle[0], digits = oracle[1], digitsIban = oracle[2];

    // What is typed, box by box, clicking into each; the keyboard stays in the last.
    using Teclejat = std::vector<std::pair<int, const char*>>;
    const struct {
        const char* capsa;
        Teclejat teclejat;
        QString pregunta;
        const char* columna;
        QString siCorregit;  // stored after Sí
        QString tal;         // stored after No: as typed
    } capses[] = {
        {"N.I.F.", {{15, "11111111A"}}, "La lletra del nif correcta es la '" + lletra + "'", "NIF",
         "11111111" + lletra, "11111111A"},
        {"Compte", {{6, "2100"}, {7, "0418"}, {8, "99"}, {9, "0200051332"}}, "Els dígits correctes són '" + digits + "'",
         "CodiBanc & CodiAgencia & DC & Compte", "21000418" + digits + "0200051332", "21000418990200051332"},
        {"IBAN", {{21, "ES0021000418450200051332"}}, "Els dígits correctes són " + digitsIban + " Vol canviar-los?",
         "IBAN", "ES" + digitsIban + "21000418450200051332", "ES0021000418450200051332"},
    };
    enum class Via { Boto, TitolDeMenu, Alt };
    const std::pair<Via, const char*> vies[] = {
        {Via::Boto, "Gravar clicked from the box"},
        {Via::TitolDeMenu, "a menu's title, Escape, then Gravar"},
        {Via::Alt, "Alt, then Gravar"},
    };

    for (const auto& c : capses) {
        for (const auto& [via, nomVia] : vies) {
            Marc m(t.context);
            auto* abonats = static_cast<frmAbonats*>(obre(t.context, m.main, "frmAbonats"));
            assenta();
            for (const int resposta : {msg::Yes, msg::No}) {
                const std::string cas =
                    std::string(c.capsa) + ", " + nomVia + ", " + (resposta == msg::Yes ? "Sí" : "No");
                t.dialogs.clear();
                abonats->Modificaciones_Click();
                QLineEdit* darrera = nullptr;
                for (const auto& [index, text] : c.teclejat) {
                    darrera = abonats->txtFields[static_cast<size_t>(index)];
                    QTest::mouseClick(darrera, Qt::LeftButton);
                    assenta();
                    QTest::keyClick(darrera, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(darrera, QString::fromLatin1(text));
                }
                assenta();
                ASSERT_EQ(QApplication::focusWidget(), darrera) << cas;

                QMenuBar* barra = m.main.menuBar();
                if (via == Via::TitolDeMenu) {
                    QTest::mouseClick(barra, Qt::LeftButton, {},
                                      barra->actionGeometry(m.main.mnuArxiu->menuAction()).center());
                    assenta();
                    ASSERT_TRUE(m.main.mnuArxiu->isVisible()) << cas;
                    QTest::keyClick(m.main.mnuArxiu, Qt::Key_Escape);
                    assenta();
                } else if (via == Via::Alt) {
                    m.tecla(Qt::Key_Alt, Qt::AltModifier);
                }
                if (via != Via::Boto) {
                    ASSERT_EQ(QApplication::focusWidget(), barra) << cas << ": " << nomDe(QApplication::focusWidget());
                }
                EXPECT_TRUE(t.dialogs.calls().empty()) << cas << ": " << t.dialogs.calls()[0].text.toStdString();

                t.dialogs.answerMessage(resposta);
                QTest::mouseClick(abonats->AnuncTB->boto(QStringLiteral("Aceptar")), Qt::LeftButton);
                assenta();
                EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{c.pregunta}) << cas;
                EXPECT_EQ(abonats->Estat, estat::Navegant) << cas;
                EXPECT_EQ(valor(QStringLiteral("Select %1 From Socis Where CodiSoci = '00001'").arg(c.columna)),
                          resposta == msg::Yes ? c.siCorregit : c.tal)
                    << cas;
                EXPECT_EQ(QApplication::focusWidget(), darrera) << cas << ": " << nomDe(QApplication::focusWidget());

                // Modifying again moves the keyboard on from the box: asked once is enough.
                abonats->Modificaciones_Click();
                assenta();
                EXPECT_NE(QApplication::focusWidget(), darrera) << cas;
                EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{c.pregunta}) << cas;
                abonats->Salida_Click();
            }
            for (QMdiSubWindow* sub : m.main.mdiArea->subWindowList()) sub->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// Windows the user restores herself: restoring the window in front leaves
// the keyboard in its box, and a switch away from a restored window, which
// the frame does not hide, asks nothing either: the N.I.F.'s letter is asked
// about only when she leaves the box within its window.
TEST_F(FinestresAlDavantTest, RestoredWindowsKeepTheBoxAndAskNothingOnTheSwitch) {
    Marc m(t.context);
    auto* cobraments = static_cast<frmCobraments*>(obre(t.context, m.main, "frmCobraments"));
    assenta();
    QLineEdit* finsA = cobraments->mtxtFields[1];
    QTest::mouseClick(finsA, Qt::LeftButton);
    assenta();
    QTest::keyClick(finsA, Qt::Key_Home);
    QTest::keyClicks(finsA, "3112");
    frmAbonats* abonats = nifTeclejat(t.context, m, "1234567");
    QLineEdit* nif = abonats->txtFields[15];

    const auto teElFocus = [&](QWidget* finestra, QLineEdit* capsa, const std::string& cas) {
        EXPECT_EQ(m.alDavant(), finestra) << cas;
        EXPECT_EQ(QApplication::focusWidget(), capsa)
            << cas << ": the focus is on " << nomDe(QApplication::focusWidget());
        EXPECT_EQ(capsa->selectedText().toStdString(), "") << cas;
        EXPECT_TRUE(t.dialogs.calls().empty()) << cas << ": " << t.dialogs.calls()[0].text.toStdString();
    };
    abonats->parentWidget()->showNormal();
    assenta();
    teElFocus(abonats, nif, "Abonats restored");
    abonats->parentWidget()->showMaximized();
    assenta();
    teElFocus(abonats, nif, "Abonats maximised again");
    abonats->parentWidget()->showNormal();
    assenta();
    m.tecla(Qt::Key_Tab, Qt::ControlModifier);
    teElFocus(cobraments, finsA, "from the restored Abonats to Cobraments");
    cobraments->parentWidget()->showNormal();
    assenta();
    teElFocus(cobraments, finsA, "Cobraments restored");
    m.tecla(Qt::Key_Tab, Qt::ControlModifier);
    teElFocus(abonats, nif, "from the restored Cobraments to Abonats");

    QTest::keyClicks(QApplication::focusWidget(), "8");
    EXPECT_EQ(nif->text().toStdString(), "12345678");
    t.dialogs.answerMessage(msg::No);
    m.tecla(Qt::Key_Tab);
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"La lletra del nif correcta es la 'Z'"});
    m.tecla(Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "2030");
    EXPECT_EQ(finsA->text().toStdString(), "31/12/2030");
}

// A cell of the auxiliary tables being typed in when another window comes
// forward stays in edit, and the keyboard comes back to it with what was
// typed, whether the frame keeps the window maximised or the user restored
// it; Enter then hands the text to the row.
TEST_F(FinestresAlDavantTest, AGridBeingTypedInComesBackInEdit) {
    for (const bool restaurada : {false, true}) {
        const std::string cas = restaurada ? "restored" : "maximised";
        t.dialogs.clear();
        Marc m(t.context);
        auto* taules = static_cast<frmTaules*>(obre(t.context, m.main, "frmTaules"));
        assenta();
        taules->tabDades->setCurrentIndex(4);
        if (restaurada) taules->parentWidget()->showNormal();
        assenta();
        GraellaEditable* bancs = taules->grdBancs;
        const QModelIndex cella = taules->dcBancs().index(0, 1);
        bancs->setCurrentIndex(cella);
        bancs->setFocus(Qt::MouseFocusReason);
        bancs->edit(cella);
        assenta();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && bancs->isAncestorOf(editor)) << cas << ": " << nomDe(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "Banc nou");

        obre(t.context, m.main, "frmCobraments");
        assenta();
        m.tecla(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(m.alDavant(), taules) << cas;
        EXPECT_EQ(QApplication::focusWidget(), editor)
            << cas << ": the focus is on " << nomDe(QApplication::focusWidget());
        EXPECT_EQ(bancs->currentIndex(), cella) << cas;
        m.tecla(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), bancs) << cas << ": the focus is on " << nomDe(QApplication::focusWidget());
        EXPECT_EQ(taules->dcBancs().data(cella).toString().toStdString(), "Banc nou") << cas;
        EXPECT_TRUE(t.dialogs.calls().empty()) << cas << ": " << t.dialogs.calls()[0].text.toStdString();
    }
}

// Ctrl+F4 closes the window in front, maximised as the frame keeps it, as
// the window's own close box does: a member being modified is dropped, a
// row of the auxiliary tables that cannot be stored keeps its window open
// with the reason. The desktop's own key for closing still closes.
TEST_F(FinestresAlDavantTest, CtrlF4ClosesTheWindowInFrontAsItsCloseBoxDoes) {
    Marc m(t.context);
    auto* taules = static_cast<frmTaules*>(obre(t.context, m.main, "frmTaules"));
    obre(t.context, m.main, "frmCobraments");
    auto* abonats = static_cast<frmAbonats*>(obre(t.context, m.main, "frmAbonats"));
    assenta();
    test::closeKeysAsOnAnX11Desktop(*m.main.mdiArea);
    ASSERT_TRUE(m.main.mdiArea->activeSubWindow()->isMaximized());
    abonats->Modificaciones_Click();
    QTest::keyClicks(abonats->txtFields[1], "Canviat");

    m.tecla(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(m.oberts(), (QStringList{"frmTaules", "frmCobraments"}));
    EXPECT_EQ(valor("Select Nom From Socis Where CodiSoci = '00001'"), "Joan");
    EXPECT_TRUE(t.dialogs.calls().empty());

    // The auxiliary tables with a row that cannot be stored.
    obre(t.context, m.main, "frmTaules");
    assenta();
    ASSERT_EQ(m.alDavant(), taules);
    taules->tabDades->setCurrentIndex(4);
    ASSERT_TRUE(taules->dcBancs().setData(taules->dcBancs().index(0, 17), "primer"));
    m.tecla(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"La columna 'Ordre' només admet un nombre enter"}));
    EXPECT_EQ(m.oberts(), (QStringList{"frmTaules", "frmCobraments"}));
    EXPECT_EQ(m.alDavant(), taules);
    ASSERT_TRUE(taules->dcBancs().setData(taules->dcBancs().index(0, 17), "3"));
    m.tecla(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(m.oberts(), QStringList{"frmCobraments"});
    EXPECT_TRUE(m.main.mdiArea->activeSubWindow()->isMaximized());

    m.tecla(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(m.oberts().isEmpty());
    EXPECT_EQ(t.dialogs.messages().size(), 1u);
}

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
