// The next free member code. Several stations add members at once: the
// counter `CodiAbonat` of `Configuracio` is read, moved past every code that
// a member already has, and written back inside one write-locked transaction,
// so two stations never hand out the same code. Each code handed out stays
// used, whether or not the member it was given to is finally saved.
#pragma once

#include <QString>
#include <optional>

#include "data/context.h"

namespace orvalda {

// Why no code could be given; the window shows the matching text.
enum class FallaCodiAbonat {
    Ocupat,          // another station kept the data file locked past the busy wait
    ComptadorErroni, // the stored counter is not a number
    Exhaurit,        // the next code would need more than five digits
};

inline constexpr int kDigitsCodiAbonat = 5;
inline constexpr int kCodiAbonatMaxim = 99999;

inline const QString kTextCodiOcupat = QStringLiteral(
    "No s'ha pogut obtenir un codi d'abonat nou: la base de dades està ocupada per un altre ordinador. "
    "Torneu a gravar d'aquí a una estona.");
inline const QString kTextComptadorErroni =
    QStringLiteral("El comptador de codis d'abonat (CodiAbonat de Configuracio) no és un número: '%1'.");
inline const QString kTextCodisExhaurits =
    QStringLiteral("No queden codis d'abonat lliures: el codi d'abonat no pot passar de 99999.");

struct CodiAbonat {
    std::optional<QString> codi;     // the code handed out, with leading zeros
    std::optional<FallaCodiAbonat> falla;
    QString valorComptador;          // the counter as stored, for the message
};

// Takes the next free code on the connection. A missing counter row starts
// from the highest all-digit code in `Socis` and is created. Throws the data
// layer's Error for any failure other than the three above; nothing is
// written then.
CodiAbonat PrenCodiAbonat(Connection& connexio);

// `NouCodiAbonat`: the next free code, or "" after showing why there is none.
// The message is shown only once the transaction is over. Never throws: a
// database failure is shown as its number and description.
QString NouCodiAbonat(Context& context);

}  // namespace orvalda
