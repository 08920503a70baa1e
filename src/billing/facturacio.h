// The invoicing run: for a billing date, one numbered receipt per member due
// (fee, discount, VAT and, when chosen, the member's unbilled excess charges),
// direct debits spread over the billing banks by their caps, the next receipt
// number written back. Called by `frmFacturacio`; works on any connection
// (the window gives it a private one on a worker thread).
//
// The whole run is one write-locked transaction: the counter is read, the
// receipts, the excess rows and the counter are written, and any failure
// leaves the data file as it was. Everything that would make the run fail or
// bill wrongly is looked for first, and reported together, with nothing
// written. Nothing here waits for the user.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

#include "data/connection.h"
#include "data/money.h"

namespace orvalda {

struct OpcionsFacturacio {
    QDate data;                    // the billing date
    bool facturarExcesos = true;   // bill the unbilled excess charges
    bool borrarExcesos = false;    // discard them instead; counts only without facturarExcesos
    float percentIVA = 16;         // `Parametres.PercentIVA`
    // How many receipts of the billing date the user agreed to bill beside
    // (the count the question showed, answered Yes); 0 when none were there.
    int64_t rebutsDeLaDataAcceptats = 0;
};

struct ResultatFacturacio {
    enum class Fi {
        Fet,        // the receipts are written (possibly none)
        Problemes,  // nothing written: see problemes
        Ocupat,     // nothing written: another station kept the data file locked past the busy wait
        JaFacturada,  // nothing written: the date has more receipts than the user agreed to (see rebutsDeLaData)
    };
    Fi fi = Fi::Fet;
    int rebuts = 0;
    Money total;                // the sum of the receipts' amounts as stored
    QString serie;
    int64_t primerNumero = 0;
    QStringList problemes;      // one line each
    int64_t rebutsDeLaData = 0;  // JaFacturada: the date's receipts found under the write lock
    // Time spent summing and marking excess charges (benchmarks report it).
    std::chrono::nanoseconds tempsExcesos{0};
};

// Told after each member: how many are done out of how many. Runs on the
// caller's thread.
using ProgresFacturacio = std::function<void(int fets, int total)>;

// Runs the invoicing. The receipts of the billing date are counted again
// under the write lock: when another station billed the date since the user
// was asked (there are more than `rebutsDeLaDataAcceptats`), nothing is
// written and the run says so, for the question to be asked again. Throws
// Error for a failure other than the file being busy, after rolling
// everything back.
ResultatFacturacio Factura(Connection& connexio, const OpcionsFacturacio& opcions,
                           const ProgresFacturacio& progres = {});

// How many receipts already carry the billing date (asked about before a run).
int64_t RebutsDeLaData(Connection& connexio, const QDate& data);

// The texts the window shows.
inline const QString kTextDataIncorrecte = QStringLiteral("Data Incorrecte");
inline const QString kTextMateixaData =
    QStringLiteral("Ja hi ha rebuts amb aquesta data.\r\nSegur que vol seguir?");
inline const QString kTextFacturacioOcupada = QStringLiteral(
    "La base de dades està ocupada per un altre ordinador: no s'ha creat cap rebut. "
    "Torneu a facturar d'aquí a una estona.");
// "S'han creat N rebuts per un import total de X"
QString TextFinalFacturacio(const ResultatFacturacio& resultat);
// Every problem found, one a line, under a heading saying nothing was written.
QString TextProblemesFacturacio(const QStringList& problemes);

}  // namespace orvalda
