// File dialog filters: the system writes them as its common dialog took them
// ("Caption|*.a;*.b|..."); Qt takes "Caption (*.a *.b);;...". File names on
// Linux keep their case, so each pattern is widened to match any case of its
// letters, as the system's own file dialog did.
#include <QStringList>

#include "platform/dialog_port.h"

namespace orvalda {
namespace {

QString anyCase(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

}  // namespace

bool EsFiltreSistema(const QString& filtre) {
    return filtre.contains(QLatin1Char('|')) && !filtre.contains(QStringLiteral(";;"));
}

QString FiltreQt(const QString& filtre) {
    if (!EsFiltreSistema(filtre)) return filtre;
    const QStringList parts = filtre.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << anyCase(p.trimmed());
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

}  // namespace orvalda
