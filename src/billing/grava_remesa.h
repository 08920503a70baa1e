// Putting a remittance file in place and marking its receipts charged, so
// that whatever happens the folder and the data file agree: either the file
// is in place and its receipts are marked, or neither. The bytes go under a
// temporary name in the chosen folder and are flushed; the receipts' marks
// and a row naming the file, its temporary name, its size and digest and the
// receipts' earlier values (billing/remeses_pendents.h) commit together; the
// file is renamed into place; the row goes. A receipt changed elsewhere since
// it was read, or a failed commit, leaves nothing marked and the chosen path
// as it was; a failed rename undoes the marks. A run that dies part-way
// leaves the row, and the next start finishes or undoes the remittance
// (billing/remeses_interrompudes.h).
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

#include "billing/remesa.h"
#include "data/connection.h"
#include "platform/settings_store.h"

namespace orvalda {

// Writes `bytes` to `cami` and gives each receipt `DataCobrament` = `avui`,
// `DataImpagament` Null and `Impres` True (`PrimerRebut` stays). The row
// names this computer (its name and id, platform/installation_id.h), whose
// starts alone settle it should the run die. Throws Error with number and
// description; then nothing is marked or written.
void GravaRemesa(Connection& connexio, SettingsStore& settings, const QString& cami, const QByteArray& bytes,
                 const std::vector<RebutRemesa>& rebuts, const QDate& avui);

// Why a data file made before the remittances' bookkeeping writes no remittance.
inline const QString kSenseRemesesPendents = QStringLiteral(
    "No s'ha generat el disquet: a la base de dades li falta la taula RemesesPendents. L'actualització de la base de "
    "dades l'afegeix.");

// Why a station without a machine id, whose machine settings cannot keep an
// installation id either, writes no remittance.
inline const QString kSenseInstalacio = QStringLiteral(
    "No s'ha generat el disquet: el sistema no dóna l'identificador d'aquest ordinador (/etc/machine-id) i no s'ha "
    "pogut desar el d'aquesta instal·lació a la configuració de l'ordinador (%1). Sense cap dels dos, una remesa "
    "interrompuda no es podria resoldre en aquest ordinador.");

}  // namespace orvalda
