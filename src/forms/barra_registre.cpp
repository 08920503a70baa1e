#include "forms/barra_registre.h"

#include <QAction>
#include <QToolButton>

#include "forms/imatges_barra.h"
#include "moc_barra_registre.cpp"

namespace orvalda {
namespace {

struct Boto {
    const char* nom;
    const char* tooltip;
};

const Boto kBotons[] = {
    {"Primero", "Primer"},  {"Previo", "Anterior"}, {"Siguiente", "Següent"}, {"Ultimo", "Darrerr"},
    {"Llista", ""},         {"Cercar", ""},         {"Salida", "Sortir"},     {"Borrar", "Borrar"},
    {"Altas", "Afegir"},    {"Modificaciones", "Modificar"},                  {"Aceptar", "Gravar"},
};

}  // namespace

QStringList BarraRegistre::totsElsBotons() {
    QStringList noms;
    for (const Boto& b : kBotons) noms << QString::fromLatin1(b.nom);
    return noms;
}

QStringList BarraRegistre::botonsSenseLlistaNiCercar() {
    // The order of the users and profiles windows' toolbar.
    return {QStringLiteral("Primero"), QStringLiteral("Previo"),         QStringLiteral("Siguiente"),
            QStringLiteral("Ultimo"),  QStringLiteral("Borrar"),         QStringLiteral("Modificaciones"),
            QStringLiteral("Salida"),  QStringLiteral("Altas"),          QStringLiteral("Aceptar")};
}

QString BarraRegistre::TooltipDe(const QString& boto) {
    for (const Boto& b : kBotons)
        if (boto == QLatin1String(b.nom)) return QString::fromUtf8(b.tooltip);
    return {};
}

BarraRegistre::BarraRegistre(const QStringList& botons, QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("AnuncTB"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const QString& nom : botons) {
        QAction* action = addAction(IconaBotoRegistre(nom), nom);
        action->setObjectName(nom);
        action->setToolTip(TooltipDe(nom));
        if (QWidget* button = widgetForAction(action)) button->setObjectName(nom);
        connect(action, &QAction::triggered, this, [this, nom] { emit ButtonClick(nom); });
    }
}

QAction* BarraRegistre::accio(const QString& boto) const {
    for (QAction* action : actions())
        if (action->objectName() == boto) return action;
    return nullptr;
}

QToolButton* BarraRegistre::boto(const QString& boto) const {
    QAction* action = accio(boto);
    return action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
}

}  // namespace orvalda
