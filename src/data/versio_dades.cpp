#include "data/versio_dades.h"

#include <QRegularExpression>

namespace orvalda {

std::optional<VersioDades> LlegeixVersio(const QString& text) {
    static const QRegularExpression forma(QStringLiteral("^([0-9]{1,9})\\.([0-9]{1,9})$"));
    const QRegularExpressionMatch match = forma.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    return VersioDades{match.captured(1).toInt(), match.captured(2).toInt()};
}

EstatVersio ComparaVersio(const QString& versioDades, const QString& versioPrograma) {
    const std::optional<VersioDades> dades = LlegeixVersio(versioDades);
    const std::optional<VersioDades> programa = LlegeixVersio(versioPrograma);
    // A mark that is not two numbers was never written by a program of ours
    // that knew better: the file is taken as older and upgraded.
    if (!dades || !programa) return EstatVersio::MesAntiga;
    if (*dades == *programa) return EstatVersio::AlDia;
    return *dades < *programa ? EstatVersio::MesAntiga : EstatVersio::MesNova;
}

QString MissatgeBaseMesNova(const QString& versioDades, const QString& versioPrograma) {
    return QStringLiteral("La base de dades és de la versió %1, més nova que aquest programa (%2): cal actualitzar el programa.")
        .arg(versioDades.trimmed(), versioPrograma);
}

}  // namespace orvalda
