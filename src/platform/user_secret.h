// Secrets kept on this workstation for this user only, sealed with the user's
// own key (user_key.h) in AES-256-GCM: a version byte, the nonce, the
// ciphertext and the tag. A label names what the secret is for and is
// authenticated with it, so a sealed value moved to another use (the database
// password into a key container, one container entry into another) does not
// open there.
#pragma once

#include <QByteArray>
#include <optional>

namespace orvalda {

class UserKey;

// Nothing only when the system gives no random numbers.
std::optional<QByteArray> SealWithUserKey(const UserKey& key, const QByteArray& clear, const QByteArray& label);

// Nothing when the value was sealed under another key or label, or altered.
std::optional<QByteArray> OpenWithUserKey(const UserKey& key, const QByteArray& sealed, const QByteArray& label);

}  // namespace orvalda
