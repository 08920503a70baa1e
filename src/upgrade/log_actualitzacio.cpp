/*
 * Formats timestamped log lines and writes them through one QFile. Both public openers end in
 * obre, which closes whatever was open and throws when the file cannot be opened, while Escriu
 * reports a failure only through its return value. EscriuError flattens the failure with
 * LiniaError and then takes the same path as Escriu.
 */
#include "upgrade/log_actualitzacio.h"

#include "platform/clock.h"

namespace orvalda {

QString NomLogActualitzacio(const QString& versioPrograma) {
    return QStringLiteral("ConversioA") + versioPrograma + QStringLiteral(".log");
}

QString DataHoraLinia(const QDateTime& moment) {
    const QString data = moment.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (moment.time() == QTime(0, 0)) return data;
    return data + QLatin1Char(' ') + moment.time().toString(QStringLiteral("HH:mm:ss"));
}

void LogActualitzacio::Obre(const QString& cami) { obre(cami, QIODevice::Truncate); }

void LogActualitzacio::ObreAlFinal(const QString& cami) { obre(cami, QIODevice::Append); }

void LogActualitzacio::obre(const QString& cami, QIODevice::OpenModeFlag mode) {
    // QFile needs to be closed before its name changes; this lets one object be opened again on
    // another path.
    Tanca();
    file_.setFileName(cami);
    if (!file_.open(QIODevice::WriteOnly | mode | QIODevice::Unbuffered))
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("No es pot crear el fitxer '%1': %2").arg(cami, file_.errorString()));
}

bool LogActualitzacio::Escriu(const QString& text) {
    if (!file_.isOpen()) return false;
    const QByteArray linia = (DataHoraLinia(clock_.now()) + text + QStringLiteral("\r\n")).toUtf8();
    // A write that takes only part of the bytes also counts as a failure.
    return file_.write(linia) == linia.size();
}

QString LiniaError(const Error& error, const QString& comanda) {
    QString linia = QStringLiteral(":         Error: ") + QString::number(error.number()) + QLatin1Char(' ') +
                    error.description() + QStringLiteral(" Comanda: ") + comanda;
    // One failure, one line, whatever the engine's text holds.
    linia.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // The CR LF pair was replaced first, so a pair leaves one blank, not two.
    linia.replace(QLatin1Char('\r'), QLatin1Char(' '));
    linia.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return linia;
}

bool LogActualitzacio::EscriuError(const Error& error, const QString& comanda) { return Escriu(LiniaError(error, comanda)); }

void LogActualitzacio::Tanca() {
    if (file_.isOpen()) file_.close();
}

}  // namespace orvalda
