// Settings that live on the workstation rather than in the shared database.
// Per-user values are addressed by (application, section, value); machine-wide
// values by a key path ("Software\Quimbra\Orvalda\Registre") and a value
// name, the names the program and its tools look values up by. Both are INI
// files. The store also says where the system keeps the computer's machine id
// (platform/installation_id.h). Tests point the folders and the machine id
// elsewhere.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvalda {

class SettingsStore {
public:
    // Real folders: the user's configuration folder, and the system one when it
    // is writable (else a machine folder inside the user's).
    static SettingsStore forCurrentUser();
    // The same choice over given folders: `systemFolder` when this user may
    // write it, else "machine" inside `userFolder`.
    static SettingsStore forUser(const QString& userFolder, const QString& systemFolder,
                                 QStringList machineIdFiles = systemMachineIdFiles());
    SettingsStore(QString userFolder, QString machineFolder, QStringList machineIdFiles = systemMachineIdFiles());

    // Where the system keeps its machine id, the first that holds one wins:
    // /etc/machine-id, then D-Bus's copy.
    static QStringList systemMachineIdFiles();

    QString userValue(const QString& application, const QString& section, const QString& name,
                      const QString& fallback = QString()) const;
    // False when the value could not be written (a folder or file that
    // cannot be written, a file that is not in INI form).
    bool setUserValue(const QString& application, const QString& section, const QString& name,
                      const QString& value);
    // Whether a value is stored at all (an empty one counts), and its removal
    // (false when the store cannot be written): together they put a value
    // back exactly as it was, absent included.
    bool hasUserValue(const QString& application, const QString& section, const QString& name) const;
    bool removeUserValue(const QString& application, const QString& section, const QString& name);

    // Registry-style values by root and key path; an invalid QVariant when missing.
    enum class Root { LocalMachine, CurrentUser };
    QVariant registryValue(Root root, const QString& keyPath, const QString& name) const;
    bool setRegistryValue(Root root, const QString& keyPath, const QString& name, const QString& value);
    // The value as the file on disk holds it now. A process keeps what it read
    // of a settings file and trusts it while the file's size and time stay the
    // same; a file that another process made during that read is then taken
    // for empty until it changes again. Reads that decide whether to write
    // (under a lock another process also takes) use this one.
    QVariant registryValueOnDisk(Root root, const QString& keyPath, const QString& name) const;

    const QString& userFolder() const { return userFolder_; }
    const QString& machineFolder() const { return machineFolder_; }
    const QStringList& machineIdFiles() const { return machineIdFiles_; }

private:
    QString userFile(const QString& application) const;
    QString registryFile(Root root) const;
    QString userFolder_;
    QString machineFolder_;
    QStringList machineIdFiles_;
};

}  // namespace orvalda
