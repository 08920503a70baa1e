// The per-user secret that protects the stored database password in place of
// the Windows data protection: 32 random bytes in a file that only the user
// can read (mode 0600), kept in the user's settings folder. A value protected
// with one user's key does not unprotect with another's.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace orvalda {

class UserKey {
public:
    static constexpr int kSize = 32;

    // The key file inside a settings folder.
    static QString pathIn(const QString& folder);

    // The key when the file exists and is a key; nothing otherwise.
    static std::optional<UserKey> load(const QString& folder);

    // The key, made first when there is none. Throws orvalda::Error when the
    // folder cannot hold one or the file there is not a key (it is never
    // overwritten: values protected under it would be lost).
    static UserKey loadOrCreate(const QString& folder);

    const QByteArray& bytes() const { return bytes_; }

    UserKey(const UserKey&) = default;
    UserKey& operator=(const UserKey&) = default;
    ~UserKey();

private:
    explicit UserKey(QByteArray bytes) : bytes_(std::move(bytes)) {}
    QByteArray bytes_;
};

}  // namespace orvalda
