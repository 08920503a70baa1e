// The Spanish banks' domestic direct-debit file (Norma 19): records of 162
// characters in Windows-1252, each ended by CR LF. A presenter (5180), one
// ordering party, the holder of the billing bank's account (5380), three
// records per receipt (5680 the debit, 5681 its VAT breakdown, 5682 its
// total) and the totals (5880, 5980). The bank's return file names each
// receipt by the reference written in its 5680 record.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <vector>

#include "billing/remesa.h"
#include "platform/clock.h"

namespace orvalda {

inline constexpr int kLlargadaRegistreN19 = 162;

// A receipt's reference: the last six digits of `NumFactura`, then the
// member's code as six digits ("000123" + "012345").
QString ReferenciaN19(const RebutRemesa& rebut);

// What would make the bank reject the file or make it unreadable (a field
// that is not exactly its width in digits, an account whose control digits
// are wrong, an amount or total past ten digits of cents), one line per
// fault, by bank or by receipt and member ("A/0000000123 (soci 00012 ...):
// ..."); empty when the file may be written.
QStringList FaltesRemesaN19(const BancRemesa& banc, const std::vector<RebutRemesa>& rebuts);

// The file's bytes. The clock gives the day the file is made; `PercentIVA`
// splits each amount into base and VAT. A character outside Windows-1252 is
// written "?". Expects receipts that FaltesRemesaN19 passes.
QByteArray GeneraRemesaN19(const BancRemesa& banc, const std::vector<RebutRemesa>& rebuts, const QDate& DataCarrec,
                           const Clock& rellotge, float PercentIVA);

}  // namespace orvalda
