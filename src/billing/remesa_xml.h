// The SEPA core direct-debit remittance (ISO 20022 pain.008.001.02): one
// billing bank as creditor, a block of first debits and one of recurrent
// debits, one transaction per receipt. The bytes are built in memory; the
// receipts are marked only once the file is safely in place (grava_remesa.h).
#pragma once

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <vector>

#include "billing/remesa.h"
#include "platform/clock.h"

namespace orvalda {

// The creditor identifier: "ES", the check digits of the bank's NIF, its
// suffix, its NIF ("ES37000A00000000" for A00000000 and suffix 000).
QString IdentificadorCreditor(const BancRemesa& banc);
// A debtor's identifier: "ES", the check digits of the member's NIF, the NIF.
QString IdentificadorDeutor(const RebutRemesa& rebut);

// What would make the bank reject the file, one line per fault, by bank or by
// receipt and member ("A/0000000123 (soci 00012 ...): ..."); empty when the
// file may be written.
QStringList FaltesRemesaXML(const BancRemesa& banc, const std::vector<RebutRemesa>& rebuts);

// The file's bytes: UTF-8, no indentation. The clock gives the message's and
// the blocks' time stamps. Expects receipts that FaltesRemesaXML passes.
QByteArray GeneraRemesaXML(const BancRemesa& banc, const std::vector<RebutRemesa>& rebuts, const QDate& DataCarrec,
                           const Clock& rellotge);

}  // namespace orvalda
