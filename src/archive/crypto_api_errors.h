// The failures of the archive class's encryption and signing members. Each
// step that can fail has its fixed text; the error's number is the provider's
// last-error code for the cause, numbered the way the Windows key providers
// number theirs (NTE_* and Win32 codes), so a caller that tests for a bad
// signature tests for the same number everywhere.
#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/error.h"

namespace orvalda::crypto_api_errors {

// An error code as Windows writes it (0x8009...), as the signed 32-bit number
// that callers see.
constexpr long code(quint32 value) { return static_cast<qint32>(value); }

// Last-error codes of the provider layer.
constexpr long kAccessDenied = 5;                   // ERROR_ACCESS_DENIED: the container cannot be written
constexpr long kDiskFull = 112;                     // ERROR_DISK_FULL
constexpr long kInvalidParameter = 87;              // ERROR_INVALID_PARAMETER: no session (no provider handle)
constexpr long kBadKey = code(0x80090003);          // NTE_BAD_KEY: no key, or a key that cannot do this
constexpr long kBadData = code(0x80090005);         // NTE_BAD_DATA: a blob that is not one, a wrong password
constexpr long kBadSignature = code(0x80090006);    // NTE_BAD_SIGNATURE
constexpr long kBadAlgorithm = code(0x80090008);    // NTE_BAD_ALGID: a blob of another algorithm
constexpr long kBadFlags = code(0x80090009);        // NTE_BAD_FLAGS: a key length the provider cannot make
constexpr long kNoKey = code(0x8009000D);           // NTE_NO_KEY: the container holds no key of that kind
constexpr long kBadKeyset = code(0x80090016);       // NTE_BAD_KEYSET: the container cannot be opened
constexpr long kKeysetEntryBad = code(0x8009001A);  // NTE_KEYSET_ENTRY_BAD: the container file is damaged
constexpr long kProviderFailed = code(0x8009001D);  // NTE_PROVIDER_DLL_FAIL: OpenSSL's legacy provider is missing
constexpr long kFail = code(0x80090020);            // NTE_FAIL: OpenSSL failed for another reason
constexpr long kNoKeyText = code(0x80040001);       // Import_KeyPair with both key texts empty

// The steps that report a failure, each with its own text.
enum class Step {
    GenerateKeyPair,
    SessionStart,
    ExportPublicBlob,
    ExportPrivateBlob,
    ImportNoKeyText,
    ImportPrivateBlob,
    ImportPublicBlob,
    CreateHash,
    HashData,
    DeriveKey,
    RandomSalt,
    SetSalt,
    Encrypt,
    Decrypt,
    KeyPairSessionKey,
    KeyPairPublicKey,
    KeyPairExportSessionKey,
    KeyPairEncrypt,
    KeyPairImportSessionKey,
    KeyPairPrivateKey,
    KeyPairDecrypt,
    SignHash,
    BadSignature,
    VerifySignature,
};

QString textOf(Step step);
Error failure(Step step, long lastError);

// A trailer longer than its one length byte can tell (overflow, 6).
Error trailerTooLong(qsizetype length);
// A file whose last byte names a trailer longer than what comes before it,
// or that holds no data before its trailer (index out of range, 9).
Error trailerPastStart(const QString& path);
// A source that grew shorter while it was read (path/file access, 75).
Error sourceChanged(const QString& path);
// A source of 2 GiB or more (overflow, 6).
Error sourceTooLarge(const QString& path);
// A KeyLength outside a signed 16-bit value (overflow, 6).
Error keyLengthOverflow(qint32 value);
// OpenSSL's legacy provider, which alone does RC4, cannot be loaded.
Error legacyProviderMissing(const QString& reason);

}  // namespace orvalda::crypto_api_errors
