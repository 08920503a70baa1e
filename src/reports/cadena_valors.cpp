#include "reports/cadena_valors.h"

#include "forms/text_helpers.h"

namespace orvalda {

bool CadenaValorsCorrecta(const QString& text) {
    // Read one character at a time: `comencada` once the entry has its first
    // character, `completa` once it has a second one (or a label after ";"),
    // `ambEtiqueta` once it has had its ";".
    bool comencada = false, completa = false, ambEtiqueta = false;
    for (const QChar c : TreuBlancs(text)) {
        if (c == QLatin1Char(';')) {
            if (!comencada || completa || ambEtiqueta) return false;
            ambEtiqueta = true;
        } else if (c == QLatin1Char('/')) {
            if (!completa) return false;
            comencada = completa = ambEtiqueta = false;
        } else if (!comencada) {
            comencada = true;
        } else if (!completa) {
            completa = true;
        }
    }
    return comencada && completa;
}

}  // namespace orvalda
