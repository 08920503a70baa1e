// The program's main window as the focus tests use it: on an empty data
// file, loaded, shown and active, for a user with every right, with the
// program's own services behind its menus and buttons.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "access/dades_buida.h"
#include "app/serveis_programa.h"
#include "forms/graella_editable.h"
#include "members/frm_taules.h"
#include "shell/frm_main.h"

namespace orvalda::test {

// The program's main window on an empty data file, loaded, shown and active,
// for a user with every right.
struct Programa {
    Programa() {
        test::obreBuida(t);
        t.context.UsuariActual = QStringLiteral("ADMIN");
        t.context.AccessosUsuari = QStringLiteral("EEEEEEEEEEE");
        main.Form_Load();
        main.show();
        QApplication::setActiveWindow(&main);
        (void)QTest::qWaitForWindowActive(&main, 2000);
    }
    ~Programa() {
        for (QMdiSubWindow* sub : main.mdiArea->subWindowList()) sub->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QWidget* alDavant() const {
        QMdiSubWindow* activa = main.mdiArea->activeSubWindow();
        return activa ? activa->widget() : nullptr;
    }
    // Lets an activation, and what it leaves for later, run.
    static void assenta() { QTest::qWait(20); }
    static std::string nomDe(const QWidget* w) {
        if (!w) return "no control";
        return (QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName()).toStdString();
    }
    QAction* accio(const char* nom) const { return main.findChild<QAction*>(QString::fromLatin1(nom)); }
    // Keys as the keyboard sends them: to the control with the focus.
    void tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &main, key, mods);
        assenta();
    }
    // Typing, each key to the control that has the focus as it comes.
    static void escriu(const QString& text) {
        for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    // The fee types' grid of Taules Auxiliars, opened from its menu entry.
    GraellaEditable* quotes() {
        accio("mnuAuxiliar")->trigger();
        assenta();
        auto* taules = qobject_cast<frmTaules*>(alDavant());
        return taules ? taules->grdQuotes : nullptr;
    }
    // A click on a cell of a grid, where the user sees it.
    static void clica(GraellaEditable& graella, const QModelIndex& cella) {
        QTest::mouseClick(graella.viewport(), Qt::LeftButton, {}, graella.visualRect(cella).center());
        assenta();
    }
    // The cell editor that has the keyboard in the grid, if any.
    static QLineEdit* editorDe(const GraellaEditable& graella) {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor && graella.isAncestorOf(editor) ? editor : nullptr;
    }
    std::string valor(const char* sql) { return t.context.Connexio.scalar(QString::fromLatin1(sql)).toString().toStdString(); }

    TestContext t;
    const Serveis serveis = ServeisDelPrograma();
    frmMain main{t.context, serveis};
};

}  // namespace orvalda::test
