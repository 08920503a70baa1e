// This installation of the program on its computer. Several computers share
// one data file, and stock installs often share a host name too ("debian"):
// rows that only the computer that wrote them may settle (a remittance left
// half-done by a run that died) carry this id beside the computer name. It is
// made at random at the first start and kept in the machine-wide settings, so
// it outlives every run and every user of the same settings. A cloned disk
// image copies it: the README says how a clone is given its own.
#pragma once

#include <QString>

#include "platform/settings_store.h"

namespace orvalda {

// Where the id is kept in the machine-wide settings.
inline const QString kClauInstalacio = QStringLiteral("Software\\Quimbra\\Orvalda\\Estacio");
inline const QString kValorInstalacio = QStringLiteral("IdInstalacio");

// Sixteen lowercase hexadecimal digits: the stored id, or one made now and
// stored when there is none (or the stored value is not an id). Two runs that
// start together agree on one id. "" when the settings cannot keep it (a
// folder that cannot be written): then there is no id a later run would
// know again.
QString InstallationId(SettingsStore& settings);

// Whether a text has the form of an installation id.
bool IsInstallationId(const QString& text);

}  // namespace orvalda
