/*
 * Splits a script into lines, reads it from disk and moves it under a timestamped name.
 * LlegeixScript decodes the whole file before LiniesScript splits it. DestiScriptApartat only
 * chooses a path; ApartaScript does the rename, and FitxerDelScript derives sibling names from a
 * script's path.
 */
#include "upgrade/script_canvis.h"

#include <QFile>
#include <QFileInfo>

#include "platform/error.h"
#include "platform/script_text.h"

namespace orvalda {

std::vector<QString> LiniesScript(const QString& text) {
    std::vector<QString> linies;
    qsizetype inici = 0;
    const qsizetype mida = text.size();
    for (qsizetype i = 0; i < mida; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        linies.push_back(text.mid(inici, i - inici));
        // Skipping the line feed makes CR LF one ending: "a", CR LF, CR LF, "b" gives "a", an
        // empty line and "b".
        if (c == QLatin1Char('\r') && i + 1 < mida && text[i + 1] == QLatin1Char('\n')) ++i;
        inici = i + 1;
    }
    // A text that ends in a line ending has inici equal to mida here, so no extra empty line is
    // added.
    if (inici < mida) linies.push_back(text.mid(inici));
    return linies;
}

std::vector<QString> LlegeixScript(const QString& cami) {
    QFile file(cami);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("No es pot llegir el fitxer '%1': %2").arg(cami, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even after a failure; without this check a script cut short
    // would pass for a whole one.
    if (file.error() != QFileDevice::NoError)
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("No es pot llegir el fitxer '%1': %2").arg(cami, file.errorString()));
    return LiniesScript(decodeScript(bytes));
}

QString NomScriptApartat(const QDateTime& moment) {
    return QStringLiteral("Canvis-") + moment.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString DestiScriptApartat(const QString& nomSQL, const QDateTime& moment) {
    const QString base = QFileInfo(nomSQL).absolutePath() + QLatin1Char('/') + NomScriptApartat(moment);
    QString desti = base + QStringLiteral(".SQL");
    // Two starts within one second: the second takes the next free name.
    for (int n = 2; QFileInfo::exists(desti) && n < 100; ++n) desti = base + QStringLiteral("-%1.SQL").arg(n);
    // If every name up to "-99" is taken, that last one is returned anyway, and ApartaScript then
    // throws because QFile::rename does not overwrite.
    return desti;
}

void ApartaScript(const QString& nomSQL, const QString& desti) {
    QFile file(nomSQL);
    if (!file.rename(desti))
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("No es pot apartar el fitxer '%1' per executar-lo: %2").arg(nomSQL, file.errorString()));
}

QString FitxerDelScript(const QString& script, const QString& extensio) {
    const QFileInfo info(script);
    // Only the last extension is dropped, so a "-2" suffix stays in the sibling's name.
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extensio;
}

}  // namespace orvalda
