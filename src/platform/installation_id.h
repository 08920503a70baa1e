// Which computer this is, for rows that only the computer that wrote them may
// settle (a remittance left half-done by a run that died). Several computers
// share one data file, and stock installs often share a host name too
// ("debian"), so such rows carry an id beside the computer name.
//
// The id comes from the system's machine id, which every user of the
// computer shares (a run of any user settles what a run of another left) and
// which cloning tools make anew on each clone; the machine id itself is kept
// confidential, so only a keyed digest of it is written. Where the system has
// no machine id, the id is this installation's own, made at random at the
// first start and kept in the machine-wide settings (so it is shared by the
// users of those settings only). The README says how a cloned disk image is
// given its own.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/settings_store.h"

namespace orvalda {

// Where the installation's own id is kept in the machine-wide settings.
inline const QString kClauInstalacio = QStringLiteral("Software\\Quimbra\\Orvalda\\Estacio");
inline const QString kValorInstalacio = QStringLiteral("IdInstalacio");

// The id that names this computer: sixteen lowercase hexadecimal digits
// derived from the machine id; where the system has none, InstallationId.
// "" when neither can be had.
QString StationId(SettingsStore& settings);

// The machine id, 32 lowercase hexadecimal digits, from the first of `files`
// that holds one; "" when none does (no file, an emptied one on an image
// made for cloning, "uninitialized" during a first boot).
QString MachineId(const QStringList& files);

// Sixteen lowercase hexadecimal digits: the stored id, or one made now and
// stored when there is none (or the stored value is not an id). Two runs that
// start together agree on one id. "" when the settings cannot keep it (a
// folder that cannot be written): then there is no id a later run would
// know again.
QString InstallationId(SettingsStore& settings);

// The stored installation id, without making one: "" when none is stored.
// Rows written under it stay this computer's when it has a machine id now.
QString StoredInstallationId(const SettingsStore& settings);

// Whether a text has the form of a station or installation id.
bool IsInstallationId(const QString& text);

}  // namespace orvalda
