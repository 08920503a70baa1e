// The main window's commands that work on the data file itself: filling the
// members' and billing banks' missing BIC and IBAN codes, the backup around
// the backup window, starting the external database program on the data
// file, and compacting and repairing the file.
#pragma once

#include <functional>

#include "data/context.h"
#include "shell/serveis.h"

namespace orvalda {

// As the system has always written it.
inline const QString kProcesFinalitzat = QStringLiteral("Procés finaliztat");
// Heading of the members and billing banks the fill left without an IBAN.
inline const QString kIBANsNoFets = QStringLiteral(
    "No s'ha omplert l'IBAN d'aquests socis i bancs de cobrament perquè els dígits de control del seu compte no són "
    "correctes. Corregeixi el compte i torni a fer \"BIC I IBAN\":");

// Fills missing BIC codes from `LlistaBancs` and missing IBANs from the
// 20-digit domestic accounts whose control digits are right, then shows
// "Procés finaliztat", followed by the rows whose account has wrong control
// digits, which get no IBAN. Throws the engine's error when a statement
// fails; rows already written stay written.
void OmpleBICIBAN(Context& context);

// Closes the shared connection, shows the backup window (when that window
// exists) and opens the connection again; stores the folder the window chose
// in `RutaBackup`. When the window put the data file back from a copy,
// `dadesRecuperades` runs once the connection is open on it. Throws Error
// when the connection cannot be opened again.
void CopiaSeguretat(Context& context, const Serveis& serveis,
                    const std::function<void()>& dadesRecuperades = {});

// Starts the external database program `CamiAccess` with the data file as its
// one argument, without a shell and without waiting; a path relative or from
// "~" is taken from the user's home folder. A station with no
// program set is told where to set it; a program that cannot be started is
// reported with why (not there, not a program) and where its path is set.
void ObreProgramaInformes(Context& context);

// Closes the shared connection, checks that nobody else has the file open,
// compacts and repairs it, and opens the connection again. Throws Error when
// the connection cannot be opened again.
void ReparaBaseDades(Context& context);

}  // namespace orvalda
