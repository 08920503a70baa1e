// The lock file beside a data file. Every open connection holds it shared; an
// operation that needs the file alone (repair, password change, restore) must
// take it exclusively. Open-file-description locks are used so that two
// connections of one process also see each other, as two connections did.
#pragma once

#include <QString>

namespace orvalda {

class LockFile {
public:
    enum class Mode { Shared, Exclusive };

    static QString pathFor(const QString& dataFile);

    LockFile() = default;
    ~LockFile() { release(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    LockFile(LockFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    LockFile& operator=(LockFile&& other) noexcept;

    // False when another holder's lock conflicts. A folder where no lock file
    // can be made (a read-only share) gives true and holds nothing.
    bool acquire(const QString& dataFile, Mode mode);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace orvalda
