// What an installed printer's driver offers, for the printer-kind assignment
// window: its paper forms (`OmplePapers`), its trays (`OmpleSafates`) and
// whether it prints in landscape (`OrientacioImpressora`). The printer is
// found by its exact device name. On Linux papers are the printer's page
// sizes (with their standard paper code where one exists), trays its input
// slots numbered by position, and landscape what the queue reports.
#pragma once

#include <QString>
#include <vector>

#include "data/context.h"

namespace orvalda {

struct DadesPaper {
    QString Nom;     // at most 64 characters
    int Numero = 0;  // the standard paper code
    int Ample = 0;   // tenths of a millimetre, portrait
    int Alt = 0;
};

struct DadesSafata {
    QString Nom;     // at most 24 characters
    int Numero = 0;  // position among the printer's trays, from 1
};

// Fill the list (entries 1..n as callers number them are indexes 0..n-1) and give its
// count. A name no installed printer has gives 0 at once, the list untouched
// and no message. A driver that offers nothing or cannot be asked shows
// "Paper sizes: " (or "Bins: ") + number + " : " + description with the stop
// icon, empties the list and gives 0.
long OmplePapers(Context& context, const QString& impressora, std::vector<DadesPaper>& papers);
long OmpleSafates(Context& context, const QString& impressora, std::vector<DadesSafata>& safates);
// True when the printer offers landscape, or its driver cannot say; false for
// a name no installed printer has.
bool OrientacioImpressora(Context& context, const QString& impressora);

}  // namespace orvalda
