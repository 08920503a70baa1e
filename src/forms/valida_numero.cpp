#include "forms/valida_numero.h"

#include <cmath>

#include "forms/text_helpers.h"
#include "platform/dialog_port.h"

namespace orvalda {
std::optional<double> LlegeixNumero(const QString& text) {
    // Rebuilt in the C form ("1234.56e3") and read by Qt, which ignores the
    // process's locale.
    QString plain;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) plain += text[i++];

    // Whole part: plain digits, or groups of three after the first group
    // separated by ".". A lone point between digits ("1.5") is refused rather
    // than read as fifteen.
    qsizetype groupStart = i;
    int digits = 0;
    bool grouped = false;
    while (i < n) {
        if (isAsciiDigit(text[i])) {
            plain += text[i++];
            ++digits;
        } else if (text[i] == QLatin1Char('.')) {
            const qsizetype group = i - groupStart;
            if (digits == 0 || (grouped ? group != 3 : group > 3)) return std::nullopt;
            grouped = true;
            groupStart = ++i;
        } else {
            break;
        }
    }
    if (grouped && i - groupStart != 3) return std::nullopt;

    if (i < n && text[i] == QLatin1Char(',')) {
        plain += QLatin1Char('.');
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            plain += text[i++];
            ++digits;
        }
    }
    if (digits == 0) return std::nullopt;

    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        plain += QLatin1Char('e');
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) plain += text[i++];
        if (i >= n || !isAsciiDigit(text[i])) return std::nullopt;
        while (i < n && isAsciiDigit(text[i])) plain += text[i++];
    }
    if (i != n) return std::nullopt;

    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool ValidaNumero(DialogPort& dialogs, QString& text, int tipus) {
    text = TreuBlancs(text);
    const int kind = tipus >= tipus_numero::kSenseMissatge ? tipus - tipus_numero::kSenseMissatge : tipus;
    const auto value = LlegeixNumero(text);
    bool acceptable = value.has_value();
    if (acceptable) {
        const bool whole = std::floor(*value) == *value;
        switch (kind) {
        case tipus_numero::kEnterPositiu: acceptable = whole && *value >= 0; break;
        case tipus_numero::kPercentatge: acceptable = *value >= 0 && *value <= 100; break;
        case tipus_numero::kEnter: acceptable = whole; break;
        default: break;
        }
    }
    if (!acceptable && tipus < tipus_numero::kSenseMissatge)
        dialogs.messageBox(QStringLiteral("Valor incorrecte"), msg::OKOnly | msg::Critical, QString());
    return !acceptable;
}

bool ValidaNumero(DialogPort& dialogs, const QString& text, int tipus) {
    QString copy = text;
    return ValidaNumero(dialogs, copy, tipus);
}

}  // namespace orvalda
