// The rows that say a remittance file is on its way into place
// (`RemesesPendents`, and `RemesesPendentsRebuts` with the values its marks
// replaced): written together with the receipts' marks, removed once the file
// is renamed into place. What is left of them after a run died is finished
// or undone by billing/remeses_interrompudes.h.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

#include "data/connection.h"

namespace orvalda {

struct RemesaPendent {
    QString IdRemesa;
    QString Ordinador;  // the computer that writes it
    QString Execucio;   // the run that writes it (platform/run_identity.h)
    QDateTime DataHora;
    QString Cami;          // where the file goes
    QString CamiTemporal;  // where it is written first
    qint64 Mida = 0;
    QString Resum;         // SHA-256 of the whole file, hexadecimal
    QDate DataCobrament;   // the date the marks carry
    qint64 NumRebuts = 0;
};

// Whether the data file has the tables (a file made before them gets them
// from the upgrade's structure alignment).
bool TeRemesesPendents(Connection& connexio);

// Adds the remittance's row; its receipts' rows are added by the writer as it
// marks them. Inside the caller's transaction. Throws the engine's Error.
void AnotaRemesaPendent(Connection& connexio, const RemesaPendent& remesa);

// Every remittance still on its way. Throws the engine's Error.
std::vector<RemesaPendent> LlegeixRemesesPendents(Connection& connexio);

// What undoing a remittance's marks did.
struct MarquesDesfetes {
    bool trobada = false;  // false: its rows were gone already (another run dealt with it)
    int desfets = 0;       // receipts back as they were before the marks
    int canviats = 0;      // receipts changed since the marks, left as they are
};

// In one write-locked transaction: each receipt still as the remittance left
// it (paid on its date, not returned, printed) gets back its earlier values;
// then the remittance's rows go. Throws the engine's Error, changing nothing.
MarquesDesfetes DesfesMarquesRemesa(Connection& connexio, const QString& IdRemesa);

// Removes the remittance's rows, its file being in place. Throws the engine's Error.
void TreuRemesaPendent(Connection& connexio, const QString& IdRemesa);

}  // namespace orvalda
