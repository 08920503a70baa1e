// A new file that takes the place of a target only once it is whole: it is
// written under a temporary name in the target's folder, flushed to disk and
// renamed over the target, with the target's mode and group (never wider
// than the mode it was created with). Until commit() the target is untouched;
// a file that is never committed disappears. Restoring over the database
// relies on this.
//
// A file that goes with rows marked in the data file (a bank remittance) is
// put in place with commitRevocably() before the marks' transaction commits:
// the file it replaced is kept aside until confirm(), and revoke() (or
// destruction before confirm()) puts it back, so a failed commit leaves the
// folder as it was.
#pragma once

#include <QByteArray>
#include <QString>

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
    // Flushes, closes and renames over the target; throws Error on failure,
    // leaving the target as it was.
    void commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

    // Like commit(), keeping the file it replaces aside (as a hidden name in
    // the same folder) until confirm() or revoke(). Throws Error on failure,
    // leaving the target as it was.
    void commitRevocably();
    // The new file stays; the one it replaced is gone for good.
    void confirm();
    // The replaced file is back under the target's name (none: the target is
    // removed). Never throws; returns whether the folder is as it was.
    bool revoke();

    const QString& target() const { return target_; }

private:
    QString target_;
    QByteArray tempPath_;  // encoded for the file system
    QByteArray keptPath_;  // the replaced file, while a revocable commit is pending
    bool revocable_ = false;
    int fd_ = -1;
    unsigned newFileMode_;
};

}  // namespace orvalda
