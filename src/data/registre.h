// Program settings kept on the workstation under the machine-wide key
// "Software\Quimbra\<program>\<section>", falling back to (and copying up)
// the per-user settings of the same program.
#pragma once

#include <QString>

#include "data/value.h"
#include "platform/settings_store.h"

namespace orvalda {

using RegistryRoot = SettingsStore::Root;

// Raw read of one value: "" when the key or value is missing; a text holding
// a NUL is cut at its first NUL.
Value LlegirClauRegistre(const SettingsStore& store, RegistryRoot root, const QString& keyPath, const QString& name);
// Raw write of one value as text, trimmed. A write the workstation refuses is lost.
void EscriureClauRegistre(SettingsStore& store, RegistryRoot root, const QString& keyPath, const QString& name,
                          const Value& value);

Value LlegirRegistre(SettingsStore& store, bool machineWide, const QString& application, const QString& section,
                     const QString& name, const Value& defaultValue);
void EscriureRegistre(SettingsStore& store, bool machineWide, const QString& application, const QString& section,
                      const QString& name, const Value& value);

QString machineKeyPath(const QString& application, const QString& section);

}  // namespace orvalda
