// The lock file beside a data file. Every open connection holds it shared; an
// operation that needs the file alone (repair, password change, restore) must
// take it exclusively. Open-file-description locks are used so that two
// connections of one process also see each other, as two connections did.
//
// Stations may run as different users: the lock file is made readable and
// writable by every user that can write the data file, and a station that
// may only read it still takes its shared lock (read locks need no write
// access). Sole use is never granted on a lock that is not really held.
//
// A lock is held only on the file its path names when the lock is taken: a
// lock file removed or replaced between opening and locking is opened again,
// so a holder that removes its lock file (releaseRemoving) never leaves two
// holders on two different files.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvalda {

class LockFile {
public:
    enum class Mode { Shared, Exclusive };
    enum class Outcome {
        Held,        // the lock is held
        InUse,       // another holder's lock conflicts
        Unavailable  // no lock file could be opened for this mode; why() says why
    };

    static QString pathFor(const QString& dataFile);

    LockFile() = default;
    ~LockFile() { release(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    LockFile(LockFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }
    LockFile& operator=(LockFile&& other) noexcept;

    Outcome acquire(const QString& dataFile, Mode mode);
    void release();
    // Releases the lock and removes the lock file when nobody else holds it
    // (it can be taken exclusively). Only for a file that no station shares
    // through it: a program that does not check what it locked, as older
    // ones did not, could be left holding a lock file no one else sees.
    void releaseRemoving();
    bool held() const { return fd_ >= 0; }
    // Whether another holder has the lock too (another connection, of this
    // process or another); true when it cannot be told (no lock held).
    bool othersHold() const;
    // The system's reason the last acquire gave Unavailable.
    const QString& why() const { return why_; }

private:
    int fd_ = -1;
    QByteArray path_;  // the lock file's, while held
    QString why_;
};

}  // namespace orvalda
