/*
 * Builds the Error values that the encryption and signing members throw, and throws none itself.
 * For a failed provider step, failure pairs the number the caller hands over with the fixed text
 * of textOf; step() in the members file comes here whenever it catches a ProviderFailure. The
 * other functions cover causes found outside such a step and fix the number themselves, so their
 * callers supply only the length, path or reason to show.
 */
#include "archive/crypto_api_errors.h"

#include "archive/archive_errors.h"

namespace orvalda::crypto_api_errors {
namespace {

// The prefix points at the error's number, so this text makes sense only beside it. The rest is
// read as Latin-1, one character per byte, so keep it to plain ASCII.
QString dll(const char* rest) { return QStringLiteral("DLL error code shown above. ") + QString::fromLatin1(rest); }

}  // namespace

QString textOf(Step step) {
    switch (step) {
    case Step::GenerateKeyPair: return dll("Could not generate public/private key pair");
    case Step::SessionStart:
        return dll(" Error during CryptAcquireContext for a new key container.\r\n"
                   "A container with this name probably already exists.");
    case Step::ExportPublicBlob: return dll("Could not export the public key blob");
    case Step::ExportPrivateBlob: return dll("Could not export the private key blob");
    // No provider call has failed here, so the DLL prefix is left out; Import_KeyPair raises this
    // before it touches the key pair.
    case Step::ImportNoKeyText: return QStringLiteral("One of the ValueXXXKey properties must hold a valid key");
    case Step::ImportPrivateBlob:
        return dll("Could not import the PublicPrivate key.  Most likely an incorrect private key password was "
                   "entered.");
    case Step::ImportPublicBlob: return dll("Could not import the Public key");
    case Step::CreateHash: return dll("Could not create a Hash Object (CryptCreateHash API)");
    case Step::HashData: return dll("Could not calculate a Hash Value (CryptHashData API)");
    case Step::DeriveKey: return dll("Could not create a session key (CryptDeriveKey API)");
    case Step::RandomSalt: return dll("Could not generate a random SALT");
    case Step::SetSalt: return dll("Could not set the SALT.");
    case Step::Encrypt: return dll("Error during CryptEncrypt.");
    case Step::Decrypt: return dll("Error during CryptDecrypt.");
    case Step::KeyPairSessionKey: return dll("Could not create session key for use in key pair encryption");
    case Step::KeyPairPublicKey: return dll("Could not obtain public key for use in key pair encryption");
    case Step::KeyPairExportSessionKey:
        return dll("Could not export the session key during key pair encryption");
    case Step::KeyPairEncrypt: return dll("Error during key pair CryptEncrypt encryption.");
    case Step::KeyPairImportSessionKey:
        return dll("Could not import the session key during key pair decryption.  Most likely an incorrect "
                   "private key was used, thus it could not decrypt the session key.");
    case Step::KeyPairPrivateKey: return dll("Could not obtain private key for use in key pair decryption");
    case Step::KeyPairDecrypt: return dll("Error during key pair CryptDecrypt decryption.");
    case Step::SignHash: return dll("Could not sign the hash");
    // signingCore picks this step only for kBadSignature; any other failure of the check becomes
    // VerifySignature.
    case Step::BadSignature:
        return dll("Bad signature.  This might be because the data has changed, or the wrong public key was "
                   "used to check the signature.");
    case Step::VerifySignature: return dll("Could not verify the signature");
    }
    // Reached only by a value outside the enumeration, which gets an empty text.
    return QString();
}

Error failure(Step step, long lastError) { return Error(lastError, textOf(step)); }

// The length is the whole trailer without its length byte. A 2048-bit key signs in 256 bytes, one
// more than fits.
Error trailerTooLong(qsizetype length) {
    return Error(archive_errors::kOverflow,
                 QStringLiteral("Desbordament: una cua de %1 bytes no es pot desar al fitxer (el màxim és 255)")
                     .arg(length));
}

// A last byte of 20 needs a file of at least 22 bytes: one of data, the 20 and the length byte
// itself.
Error trailerPastStart(const QString& path) {
    return Error(archive_errors::kOutOfRange,
                 QStringLiteral("Subíndex fora de l'interval: el fitxer %1 no té les dades i la cua que indica el "
                                "seu darrer byte")
                     .arg(path));
}

Error sourceChanged(const QString& path) {
    return Error(archive_errors::kPathFileAccess,
                 QStringLiteral("El fitxer %1 s'ha escurçat mentre es llegia").arg(path));
}

Error sourceTooLarge(const QString& path) {
    return Error(archive_errors::kOverflow,
                 QStringLiteral("El fitxer %1 fa 2 GB o més: no es pot xifrar ni signar").arg(path));
}

// The range keeps value * 65536 inside 32 bits: 32767 gives 2147418112, while 32768 would give
// 2147483648, one past the maximum.
Error keyLengthOverflow(qint32 value) {
    return Error(archive_errors::kOverflow,
                 QStringLiteral("Desbordament: la longitud de clau %1 ha d'estar entre -32768 i 32767").arg(value));
}

// Provider::open throws this as a finished Error, not a ProviderFailure, so step() lets it through
// and the SessionStart text about an existing container does not replace it.
Error legacyProviderMissing(const QString& reason) {
    return Error(kProviderFailed,
                 QStringLiteral("No s'ha pogut carregar el proveïdor \"legacy\" d'OpenSSL, l'únic que fa RC4 "
                                "per als membres de xifratge: %1")
                     .arg(reason));
}

}  // namespace orvalda::crypto_api_errors
