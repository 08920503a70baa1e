// Ticket pricing: the price of a stay under one of the four tariffs, band by
// band, and the change the pay desk gives back. Both read only the settings
// record; the pay desk and the member passage decision call them.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

#include "data/dades_parametres.h"
#include "data/money.h"

namespace orvalda {

// Tariff index of "no charge".
constexpr int kSenseTarifa = -1;

// The price of the stay from (DataIn, HoraIn) to (DataOut, HoraOut) under
// tariff index `Tarifa` (0..3, or -1 for no charge), rounded to cents. The
// seconds of both times are ignored; the grace is taken off the stay, the
// minimum raises it, and the billing units are priced through the cumulative
// bands of the settings.
Money CalculaImport(const DadesParametres& parametres, const QDate& DataIn, const QTime& HoraIn,
                    const QDate& DataOut, const QTime& HoraOut, int Tarifa);

// Plain decimal text with the decimal comma and no trailing zeros ("2,5",
// "0", "-1,35"), as a currency value turns into text under the euro settings.
QString TextSimple(Money amount);

// What the pay desk shows for a collected amount.
struct Canvi {
    std::optional<Money> canvi;  // collected less the price; nothing when the text is no amount
    QString text;                // the change as plain number text ("7,5", "0", "-1,35"); "" for no amount
    bool cobrarHabilitat = false;  // the collect button may be pressed: the change is 0 or more
};

// The change for the collected text `cobratEuros` (typed with the decimal
// comma; an empty text counts as "0") against the priced amount.
Canvi CalculaCanvi(const QString& cobratEuros, Money importEuros);

}  // namespace orvalda
