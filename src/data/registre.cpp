/*
 * Reads and writes program settings through a SettingsStore, per user or machine-wide as the
 * caller's flag selects. Per-user calls go straight to the store; machine-wide ones build a key
 * path and pass through the raw registry pair. A machine-wide read can also write, which is why it
 * takes a non-const store.
 */
#include "data/registre.h"

namespace orvalda {

QString machineKeyPath(const QString& application, const QString& section) {
    return QStringLiteral("Software\\Quimbra\\") + application + QLatin1Char('\\') + section;
}

Value LlegirClauRegistre(const SettingsStore& store, RegistryRoot root, const QString& keyPath, const QString& name) {
    const QVariant stored = store.registryValue(root, keyPath, name);
    if (!stored.isValid()) return QString();
    // Only these two integer types stay numbers; other types, unsigned ones included, become text.
    if (stored.typeId() == QMetaType::Int || stored.typeId() == QMetaType::LongLong)
        return static_cast<int64_t>(stored.toLongLong());
    QString text = stored.toString();
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0) text.truncate(nul);
    return text;
}

void EscriureClauRegistre(SettingsStore& store, RegistryRoot root, const QString& keyPath, const QString& name,
                          const Value& value) {
    store.setRegistryValue(root, keyPath, name, value.toString().trimmed());
}

Value LlegirRegistre(SettingsStore& store, bool machineWide, const QString& application, const QString& section,
                     const QString& name, const Value& defaultValue) {
    if (!machineWide) return store.userValue(application, section, name, defaultValue.toString());
    const QString key = machineKeyPath(application, section);
    const Value machine = LlegirClauRegistre(store, RegistryRoot::LocalMachine, key, name);
    // Blank counts as missing: a stored "  " trims to empty and falls through to the per-user
    // value.
    if (!machine.toString().trimmed().isEmpty()) return machine;
    // Missing machine-wide: the per-user value (or the default) moves up.
    const Value user = store.userValue(application, section, name, defaultValue.toString());
    // Once a non-blank default is stored here, later reads find it and ignore a different
    // defaultValue.
    EscriureClauRegistre(store, RegistryRoot::LocalMachine, key, name, user);
    return user;
}

void EscriureRegistre(SettingsStore& store, bool machineWide, const QString& application, const QString& section,
                      const QString& name, const Value& value) {
    if (!machineWide) {
        store.setUserValue(application, section, name, value.toString());
        return;
    }
    EscriureClauRegistre(store, RegistryRoot::LocalMachine, machineKeyPath(application, section), name, value);
}

}  // namespace orvalda
