// The standard toolbar of the record windows, `AnuncTB`: picture buttons named
// as the system names them (`Primero` ... `Aceptar`), each with its tooltip.
// Each button is an action named after it whose tool button carries the same
// name, so the toolbar routines and tests find either.
#pragma once

#include <QStringList>
#include <QToolBar>

class QAction;
class QToolButton;

namespace orvalda {

class BarraRegistre : public QToolBar {
    Q_OBJECT
public:
    // All eleven standard buttons, in the toolbar's order.
    static QStringList totsElsBotons();
    // The nine of the users and profiles windows (no `Llista`, no `Cercar`), in their order.
    static QStringList botonsSenseLlistaNiCercar();

    // The tooltip the system gives a standard button ("" for `Llista` and `Cercar`).
    static QString TooltipDe(const QString& boto);

    explicit BarraRegistre(const QStringList& botons, QWidget* parent = nullptr);

    QAction* accio(const QString& boto) const;
    QToolButton* boto(const QString& boto) const;

signals:
    // A button was pressed; `clau` is its name.
    void ButtonClick(const QString& clau);
};

}  // namespace orvalda
