// A new file that takes the place of a target only once it is whole: it is
// written under a temporary name in the target's folder, flushed to disk and
// renamed over the target, with the target's mode and group (never wider
// than the mode it was created with). Until commit() the target is untouched;
// a file that is never committed disappears. Restoring over the database
// relies on this.
//
// While it is being written the temporary file is locked, so a later run can
// tell the temporary file of a run that died (no one holds its lock) from one
// being written now: RemoveAbandonedTempFiles clears the first kind away.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvalda {

class ReplacingFile {
public:
    // Creates the temporary file, with newFileMode under the umask; throws
    // Error when the folder does not exist or cannot be written, or when
    // target is a folder.
    explicit ReplacingFile(const QString& target, unsigned newFileMode = 0666);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void write(const char* bytes, qint64 size);
    void writeAt(qint64 offset, const QByteArray& bytes);
    // Puts what is written so far on the disk, under the temporary name (a
    // caller that records the file elsewhere before renaming it). Throws
    // Error, removing the temporary file.
    void flush();
    // Flushes and renames over the target; throws Error on failure, leaving
    // the target as it was.
    void commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

    const QString& target() const { return target_; }
    // The temporary file's path; "" once committed or discarded.
    QString tempPath() const;

private:
    QString target_;
    QByteArray tempPath_;  // encoded for the file system
    int fd_ = -1;
    unsigned newFileMode_;
};

// Removes from `folder` the temporary files of ReplacingFile that no run is
// writing (their lock is free), except those whose paths `keep` names.
// Returns the paths removed. A file whose lock cannot be tested (a file
// system without locks, a file this user may not open) stays.
QStringList RemoveAbandonedTempFiles(const QString& folder, const QStringList& keep = {});

// What the user is told of each file it removed from a folder of theirs.
inline const QString kTemporalAbandonatEsborrat =
    QStringLiteral("S'ha esborrat el fitxer temporal %1, que havia deixat una feina interrompuda.");

}  // namespace orvalda
