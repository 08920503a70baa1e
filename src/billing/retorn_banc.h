// The bank's return files: the debits of a remittance that the bank could
// not collect, read back so that their receipts become returned. Two forms:
// the ISO 20022 payment status report (pain.002, `CstmrPmtStsRpt`), which
// names each debit by the instruction identifier of the SEPA remittance
// ("A/0000000123"), and the Norma 19 return file, whose "5695" records carry
// the reference of the Norma 19 remittance (the invoice number's last six
// digits, then the member code). The readers take the file's bytes and find
// the receipts; MarcaRetornats then marks them in one transaction. Nothing
// here shows a message or waits for the user.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "billing/accions_cobraments.h"
#include "data/connection.h"

namespace orvalda {

struct RetornLlegit {
    // The receipts to mark returned, once per entry that names one (a receipt
    // listed twice is there twice).
    std::vector<ClauRebut> rebuts;
    int64_t processats = 0;  // entries that named a receipt
    int64_t total = 0;       // entries read
};

// A file the readers cannot take: what the window shows and how.
class ErrorRetorn : public std::runtime_error {
public:
    enum class Tipus {
        Comunicacio,   // empty, or no XML at its top: "Error en la comunicació"
        Analisi,       // a parse error: the parser's reason and its number
        FormatN19,     // not whole 164-byte records of a return: "Format d'arxiu no reconegut"
        Refusat,       // a file the readers do not take (too large, markup past bounds): the reason
        Cancellat,     // the user stopped the reading
    };
    ErrorRetorn(Tipus tipus, QString motiu = QString(), long codi = 0)
        : std::runtime_error(motiu.toStdString()), tipus_(tipus), motiu_(std::move(motiu)), codi_(codi) {}
    Tipus tipus() const { return tipus_; }
    const QString& motiu() const { return motiu_; }
    long codi() const { return codi_; }

private:
    Tipus tipus_;
    QString motiu_;
    long codi_;
};

// The largest return file read: a bank's return of a remittance is far smaller.
inline constexpr int64_t kMidaMaximaRetorn = 64LL * 1024 * 1024;
// "El fitxer fa N MB: ..." for a file of `bytes` over that size.
QString TextRetornMassaGran(int64_t bytes);

// Told as a reading goes (at its start, every few hundredths of a second and
// at its end) how much of it is done: `fet` of `total`, in the reader's own
// units. Returns false to stop the reading (ErrorRetorn::Tipus::Cancellat).
// It is called with no transaction of the reading open, so it may let the
// window's events run.
using ProgresRetorn = std::function<bool(int64_t fet, int64_t total)>;

// The pain.002 report: each `TxInfAndSts` of Document/CstmrPmtStsRpt/
// OrgnlPmtInfAndSts counts; its `OrgnlInstrId` names a receipt to mark when
// its `TxSts` is "RJCT" or missing (an accepted debit stays paid). Elements
// are matched by local name, whatever their namespace or prefix. No DTD is
// loaded and no external entity is fetched. The report is read in time in
// proportion to its size: one with a document type declaration, or with more
// attributes on an element or namespaces in scope than any bank's report
// has, is refused. Throws ErrorRetorn for a file that is no such XML (or too
// large), Error for the data file.
RetornLlegit LlegeixRetornXML(Connection& connexio, const QByteArray& bytes, const ProgresRetorn& progres = {});

// The Norma 19 return: records of 164 bytes (162 and CR LF; the last one's
// line end may be missing); two headers, then one "5695" record per returned
// debit, up to the totals records ("58..", "59.."). Each names the receipt
// whose `NumFactura` ends in the six characters 17-22 and whose member is
// characters 24-28 (trimmed); among several, the latest, then the highest
// series. Throws ErrorRetorn for a file not in that form (or too large),
// Error for the data file.
RetornLlegit LlegeixRetornN19(Connection& connexio, const QByteArray& bytes, const ProgresRetorn& progres = {});

// Gives the receipts `DataImpagament` = `avui` (`DataCobrament` stays), all
// in one write-locked transaction: a failure changes nothing.
void MarcaRetornats(Connection& connexio, const std::vector<ClauRebut>& rebuts, const QDate& avui);

}  // namespace orvalda
