#include "access/text_tiquet.h"

namespace orvalda {
namespace {

// Two digits at the 1-based position, or -1: blanks, signs and letters are
// no part of a ticket's date, whatever a lenient date reader would accept.
int dosDigits(const QString& text, int posicio) {
    const QChar a = text.at(posicio - 1);
    const QChar b = text.at(posicio);
    if (a < QLatin1Char('0') || a > QLatin1Char('9') || b < QLatin1Char('0') || b > QLatin1Char('9')) return -1;
    return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

constexpr int kLlargadaMinima = 29;  // up to the internal number's last character

}  // namespace

std::optional<EntradaTiquet> LlegeixEntradaTiquet(const QString& text) {
    if (text.size() < kLlargadaMinima) return std::nullopt;
    const int any = dosDigits(text, 6);
    const int mes = dosDigits(text, 8);
    const int dia = dosDigits(text, 10);
    const int hora = dosDigits(text, 12);
    const int minut = dosDigits(text, 14);
    if (any < 0 || mes < 0 || dia < 0 || hora < 0 || minut < 0) return std::nullopt;
    EntradaTiquet entrada;
    entrada.data = QDate(2000 + any, mes, dia);
    entrada.hora = QTime(hora, minut);
    if (!entrada.data.isValid() || !entrada.hora.isValid()) return std::nullopt;
    entrada.NumIntern = text.mid(22, 7);
    return entrada;
}

}  // namespace orvalda
