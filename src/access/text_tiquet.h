// The visitor ticket's magnetic text, 33 characters: the entry moment at
// positions 6 to 15 (year in the 2000s, month, day, hour, minute, two digits
// each) and the ticket's internal number at 23 to 29. The desk reader and
// the exit turnstiles read the same positions, so what the pay desk stores
// is what the exit looks for.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace orvalda {

struct EntradaTiquet {
    QDate data;
    QTime hora;         // hours and minutes
    QString NumIntern;  // 7 characters, as read

    // As the pay desk's boxes show them: "dd/mm/yyyy" and "hh:mm".
    QString textData() const { return data.toString(QStringLiteral("dd/MM/yyyy")); }
    QString textHora() const { return hora.toString(QStringLiteral("hh:mm")); }
};

// The entry of a ticket text (position 1 first); nothing when the text is too
// short or its fields are no date and time (a month 13, a blank, a letter).
// The year's two digits always fall in the 2000s: "99" is 2099.
std::optional<EntradaTiquet> LlegeixEntradaTiquet(const QString& text);

}  // namespace orvalda
