// The exit check of a paid visitor ticket: the hub loop hands it the ticket
// text read at an exit turnstile, and a ticket collected at the pay desk and
// not used yet opens the turnstile once. The console holds one for as long
// as it drives turnstiles.
#pragma once

#include <QString>

#include "access/bucle_principal.h"
#include "data/context.h"

namespace orvalda {

class MostradorPassos;

class ValidacioTiquets : public ComprovadorTiquets {
public:
    // A marking refused because another station marked the row first is
    // tried again on the next such row, this many times in all.
    static constexpr int kIntents = 3;

    ValidacioTiquets(Context& context, MostradorPassos& llista) : context_(context), llista_(llista) {}

    // True when the ticket `Lectura` (33 characters, position 1 first) was
    // collected with that entry date, time and internal number and not used
    // yet; that one ticket row is then marked used. A text whose entry is no
    // date and time is refused without reading anything. Never throws: a
    // database failure keeps the turnstile closed and is shown on the list.
    bool ValidaTiquetSortida(const QString& Lectura, int IndexTorn) override;

private:
    bool marca(const QString& Lectura);

    Context& context_;
    MostradorPassos& llista_;
};

}  // namespace orvalda
