// Putting a remittance file in place and marking its receipts charged, as
// one step: the bytes go under a temporary name in the chosen folder and are
// flushed; then, in one write-locked transaction, each receipt is marked, the
// file is renamed into place and the transaction commits. A receipt changed
// elsewhere since it was read, a failed rename or a failed commit leaves no
// receipt marked and the chosen path as it was (a file it replaced put back).
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

#include "billing/remesa.h"
#include "data/connection.h"

namespace orvalda {

// Writes `bytes` to `cami` and gives each receipt `DataCobrament` = `avui`,
// `DataImpagament` Null and `Impres` True (`PrimerRebut` stays). Throws Error
// with number and description; then nothing is marked or written.
void GravaRemesa(Connection& connexio, const QString& cami, const QByteArray& bytes,
                 const std::vector<RebutRemesa>& rebuts, const QDate& avui);

}  // namespace orvalda
