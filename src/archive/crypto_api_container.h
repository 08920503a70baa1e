// The key container `CryptoAPIExample` of the archive class's key-pair
// members, in place of the Windows key store: one file in the user's own
// settings folder (never the shared data folder), mode 0600, holding at most
// one key pair of each kind. Each pair is kept as its private-key blob sealed
// with the user's own key (platform/user_secret.h), as the stored database
// password is, so the file is of no use to another user or on another machine.
//
// File layout: "OVKC", a version byte 1, then per key pair its kind (one
// byte, 1 or 2), the length of the sealed blob (four bytes, little-endian)
// and the sealed blob. The file is replaced whole, never written in place.
//
// Every call throws crypto_api::ProviderFailure with the provider's code.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>

#include "archive/crypto_api_provider.h"

namespace orvalda::crypto_api {

class KeyContainer {
public:
    static constexpr char kName[] = "CryptoAPIExample";
    // The container's file inside a settings folder.
    static QString pathIn(const QString& folder);

    // Opens the container, making a new empty one first when there is none
    // (kBadKeyset when neither can be done, kKeysetEntryBad for a file that
    // is not a container).
    static KeyContainer acquire(const QString& folder);

    // The container's own key pair of a kind (kNoKey when it holds none,
    // kBadKeyset when it does not open with this user's key).
    RsaKey keyPair(const Provider& provider, qint32 kind) const;
    // Puts a key pair in the container under its own kind, replacing the one
    // there; the file is rewritten before this returns.
    void store(const RsaKey& key);

private:
    explicit KeyContainer(QString folder) : folder_(std::move(folder)) {}
    void write() const;

    QString folder_;
    std::map<qint32, QByteArray> sealed_;  // kind -> sealed private-key blob
};

}  // namespace orvalda::crypto_api
