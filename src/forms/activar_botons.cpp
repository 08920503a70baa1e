#include "forms/activar_botons.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

#include "forms/bloquejar_controls.h"
#include "forms/estat_edicio.h"

namespace orvalda {
namespace {

// A button by name: the action of a toolbar first (its tool button follows
// it), else a widget. Null when the window has no such button.
QAction* actionNamed(const QWidget& formulari, const QString& nom) {
    return formulari.findChild<QAction*>(nom);
}

QWidget* widgetNamed(const QWidget& formulari, const QString& nom) { return formulari.findChild<QWidget*>(nom); }

void setEnabled(QWidget& formulari, const QString& nom, bool on) {
    if (QAction* action = actionNamed(formulari, nom)) action->setEnabled(on);
    else if (QWidget* widget = widgetNamed(formulari, nom)) widget->setEnabled(on);
}

void setVisible(QWidget& formulari, const QString& nom, bool on) {
    if (QAction* action = actionNamed(formulari, nom)) {
        action->setVisible(on);
        return;
    }
    QWidget* widget = widgetNamed(formulari, nom);
    if (!widget) return;
    // A widget placed on a toolbar is shown and hidden through its action.
    if (auto* bar = qobject_cast<QToolBar*>(widget->parentWidget())) {
        for (QAction* action : bar->actions()) {
            if (bar->widgetForAction(action) == widget) {
                action->setVisible(on);
                return;
            }
        }
    }
    widget->setVisible(on);
}

// Rows: the buttons of kBotonsBarra. Columns: adding or modifying; browsing
// with "E"; browsing with any other letter; locked.
constexpr bool kTaula[11][4] = {
    {false, true, true, false},   // Primero
    {false, true, true, false},   // Previo
    {false, true, true, false},   // Siguiente
    {false, true, true, false},   // Ultimo
    {false, true, true, false},   // Llista
    {false, true, true, false},   // Cercar
    {true, true, true, true},     // Salida
    {false, true, false, false},  // Borrar
    {false, true, false, false},  // Altas
    {false, true, false, false},  // Modificaciones
    {true, false, false, false},  // Aceptar
};

}  // namespace

void ActivarBotons(QWidget& formulari, short estat, const QString& acces) {
    int columna = 0;
    if (estat == estat::Navegant) columna = TeEscriptura(acces) ? 1 : 2;
    else if (estat == estat::Bloquejat) columna = 3;
    for (size_t i = 0; i < kBotonsBarra.size(); ++i)
        setEnabled(formulari, QString::fromLatin1(kBotonsBarra[i]), kTaula[i][columna]);
}

void MostrarBotonsEdicio(QWidget& formulari, const QString& acces) {
    const bool escriptura = TeEscriptura(acces);
    for (const char* nom : kBotonsEdicio) {
        const QString boto = QString::fromLatin1(nom);
        setVisible(formulari, boto, escriptura || boto == QLatin1String("Cancelar"));
    }
    BloquejarControls(formulari, escriptura ? estat::Modificant : estat::Navegant);
}

bool BotoActiu(const QWidget& formulari, const QString& nom) {
    if (const QAction* action = actionNamed(formulari, nom)) return action->isEnabled();
    const QWidget* widget = widgetNamed(formulari, nom);
    return widget && widget->isEnabled();
}

bool BotoVisible(const QWidget& formulari, const QString& nom) {
    if (const QAction* action = actionNamed(formulari, nom)) return action->isVisible();
    const QWidget* widget = widgetNamed(formulari, nom);
    if (!widget) return false;
    if (auto* bar = qobject_cast<QToolBar*>(widget->parentWidget()))
        for (QAction* action : bar->actions())
            if (bar->widgetForAction(action) == widget) return action->isVisible();
    return !widget->isHidden();
}

}  // namespace orvalda
