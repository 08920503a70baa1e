// The rows that say a remittance file is on its way into place
// (`RemesesPendents`, and `RemesesPendentsRebuts` with the values its marks
// replaced): written together with the receipts' marks, removed once the file
// is renamed into place. What is left of them after a run died is finished
// or undone by billing/remeses_interrompudes.h.
//
// A remittance undone while its folder could not be seen (a stick taken out)
// keeps its `RemesesPendents` row, without receipts and with a Null
// `DataCobrament`: the file may be whole in that folder with none of its
// receipts charged, and the next start or remittance that sees the folder
// sets it aside. The row goes with the undo's own transaction, so no crash
// forgets such a file.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

#include "data/connection.h"
#include "platform/settings_store.h"

namespace orvalda {

struct RemesaPendent {
    QString IdRemesa;
    QString Ordinador;  // the name of the computer that writes it
    QString Execucio;   // its station and run: see ExecucioRemesa
    QDateTime DataHora;
    QString Cami;          // where the file goes
    QString CamiTemporal;  // where it is written first
    qint64 Mida = 0;
    QString Resum;         // SHA-256 of the whole file, hexadecimal
    QDate DataCobrament;   // the date the marks carry
    qint64 NumRebuts = 0;
    bool Desfeta = false;  // its marks are undone and its file was not seen (Null DataCobrament)
};

// The station that writes remittances and settles what its runs left: the
// computer's name (platform/computer_name.h) and its id (platform/
// installation_id.h: from the machine id, shared by every user of the
// computer), "" when the system has no machine id and the machine settings
// cannot keep one. `IdInstalacio` is the installation id the settings hold,
// under which this computer's rows were written before its machine id keyed
// them ("" when none).
struct EstacioRemeses {
    QString Ordinador;
    QString Id;
    QString IdInstalacio;
};
EstacioRemeses AquestaEstacio(SettingsStore& settings);

// What a remittance's `Execucio` holds: the station and the run that writes
// it, "<station id>/<run>" (platform/run_identity.h); the run alone for a
// station without an id.
QString ExecucioRemesa(const QString& idEstacio);

// Who settles a remittance still on its way.
enum class QuiResol {
    // This run: this station wrote it (same computer name, one of its ids)
    // in a run that has ended, or in this very run.
    AquestaExecucio,
    // This station, in a run that is still writing it.
    UnaAltraExecucio,
    // Another computer, or one this station cannot tell from another (its
    // name with an id that is not this station's): only that computer's own
    // start, whose runs cannot be seen from here. A row written before
    // stations were told apart names only a run: it keeps the rule it was
    // written under (the computer name and a run that has ended here).
    UnAltreOrdinador,
};
QuiResol QuiResolLaRemesa(const RemesaPendent& remesa, const EstacioRemeses& estacio);

// Whether the remittance names one of this station's ids, whatever the
// computer's name was then (false for a row of an earlier build, which names
// no id).
bool EscritaAmbAquestId(const RemesaPendent& remesa, const EstacioRemeses& estacio);

// Whether the data file has the tables (a file made before them gets them
// from the upgrade's structure alignment).
bool TeRemesesPendents(Connection& connexio);

// Adds the remittance's row; its receipts' rows are added by the writer as it
// marks them. Inside the caller's transaction. Throws the engine's Error.
void AnotaRemesaPendent(Connection& connexio, const RemesaPendent& remesa);

// Every remittance still on its way, and every undone one whose file was
// not seen. Throws the engine's Error.
std::vector<RemesaPendent> LlegeixRemesesPendents(Connection& connexio);

// What undoing a remittance's marks did.
struct MarquesDesfetes {
    bool trobada = false;  // false: its rows were gone already (another run dealt with it)
    int desfets = 0;       // receipts back as they were before the marks
    int canviats = 0;      // receipts changed since the marks, left as they are
};

// In one write-locked transaction: each receipt still as the remittance left
// it (paid on its date, not returned, printed) gets back its earlier values;
// then the remittance's rows go, or, with `recordaFitxer` (its file could not
// be seen), its receipts' rows go and its own row stays as an undone one.
// Throws the engine's Error, changing nothing.
MarquesDesfetes DesfesMarquesRemesa(Connection& connexio, const QString& IdRemesa, bool recordaFitxer = false);

// Removes the remittance's rows, its file being in place. Throws the engine's Error.
void TreuRemesaPendent(Connection& connexio, const QString& IdRemesa);

// Takes an undone remittance for this run before its file is dealt with:
// its `Execucio` becomes this run's, so that no other run deals with it
// meanwhile and, should this run die, the next one looks for its file
// where this run may have set it aside. False when another run took it or
// forgot it since `remesa` was read. Throws the engine's Error.
bool PrenRemesaDesfeta(Connection& connexio, const RemesaPendent& remesa, const QString& execucio);

// Forgets an undone remittance whose file has been dealt with (a pending one
// stays). False when another run forgot it first. Throws the engine's Error.
bool OblidaRemesaDesfeta(Connection& connexio, const QString& IdRemesa);

}  // namespace orvalda
