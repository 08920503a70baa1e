// A new file that takes the place of a target only once it is whole: it is
// written under a temporary name in the target's folder, flushed to disk and
// renamed over the target, with the target's mode and group (never wider
// than the mode it was created with). Until commit() the target is untouched;
// a file that is never committed disappears. Restoring over the database
// relies on this.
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

    const QString& target() const { return target_; }

private:
    QString target_;
    QByteArray tempPath_;  // encoded for the file system
    int fd_ = -1;
    unsigned newFileMode_;
};

}  // namespace orvalda
