// A file of the archive class opened for reading only, closed however the
// call ends. Failures raise the archive errors (archive_errors.h): a missing
// file, a folder where a file is wanted, a read that fails.
#pragma once

#include <QString>

namespace orvalda {

class InputFile {
public:
    explicit InputFile(const QString& path);
    ~InputFile() { close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size the file system gave when the file was opened.
    qint64 size() const { return size_; }
    void close();

    // Up to max bytes; fewer only at the end of the file.
    qint64 read(char* buffer, qint64 max);
    // The same from a position, leaving the place of read() where it was.
    qint64 readAt(qint64 offset, char* buffer, qint64 max);

private:
    // From offset, or from where the last read() ended when offset is negative.
    qint64 readFrom(qint64 offset, char* buffer, qint64 max);

    QString path_;
    int fd_ = -1;
    qint64 size_ = 0;
};

}  // namespace orvalda
