// The archive class: turns one file into one archive file and back, and
// compresses byte arrays and texts in memory. Orvalda (backups, updates, mail
// attachments) and Plomvik both use it; it is the only writer and reader of the
// archive format (archive_header.h).
//
// Results are zlib's codes (archive_result.h), 0 for success. A 0-byte source
// or archive gives archive_result::EmptyFile after the class's own warning, and
// nothing is written. Files that cannot be found, read or written, a source of
// 2 GiB or more and a stored name that is no file name raise orvalda::Error.
// A target is replaced only by a complete new file (written beside it and
// renamed into place): any failure leaves it as it was.
//
// The encryption and signing members (crypto_api_members.cpp) belong to this
// class as well and share no state with the compression members. Nothing in
// the program calls them; they keep files that they wrote elsewhere readable.
// Their RC4 is weak (crypto_api_provider.h) and must not protect real data.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "platform/dialog_port.h"
#include "platform/error.h"

namespace orvalda {

class clsCryptoAPIandCompression {
public:
    explicit clsCryptoAPIandCompression(DialogPort& dialogs);
    // The key container of the key-pair members lives in keyFolder; by
    // default it is the user's own settings folder.
    clsCryptoAPIandCompression(DialogPort& dialogs, QString keyFolder);
    // Ends any session still open.
    ~clsCryptoAPIandCompression();
    clsCryptoAPIandCompression(const clsCryptoAPIandCompression&) = delete;
    clsCryptoAPIandCompression& operator=(const clsCryptoAPIandCompression&) = delete;

    // --- Encryption and signing -------------------------------------------
    // Every failure raises orvalda::Error with the provider's last-error code
    // (crypto_api_errors.h) and the step's text. The five key texts carry raw
    // bytes, one Windows-1252 character per byte; texts, arrays and passwords
    // reach the provider as those bytes.

    // Salt of the last password encryption: one NUL character, since the
    // provider's RC4 keys have no salt.
    QString ValueSALT() const;
    void setValueSALT(const QString& value);
    // The private-key blob wrapped with a password key; writing it empties ValuePublicKey.
    QString ValuePublicPrivateKey() const;
    void setValuePublicPrivateKey(const QString& value);
    // The public-key blob; writing it empties ValuePublicPrivateKey.
    QString ValuePublicKey() const;
    void setValuePublicKey(const QString& value);
    // The session-key blob of the last key-pair encryption.
    QString ValueSessionKey() const;
    void setValueSessionKey(const QString& value);
    // The signature of the last signing, least significant byte first.
    QString ValueSignature() const;
    void setValueSignature(const QString& value);
    // Key length in bits for Generate_KeyPair, 0 for the provider's 1024. It
    // is kept times 65536; a value outside a signed 16-bit one overflows.
    qint32 KeyLength() const;
    void setKeyLength(qint32 value);

    // Password encryption (RC4 under the first 16 bytes of the password's
    // SHA-1). A wrong password is not detected: it gives other bytes of the
    // same length. The files get the salt trailer: the data, ValueSALT, one
    // length byte. An empty source file raises an index-out-of-range error.
    void EncryptFile(const QString& SourceFile, const QString& DestFile, const QString& Password);
    void DecryptFile(const QString& SourceFile, const QString& DestFile, const QString& Password);
    QString EncryptString(const QString& Text, const QString& Password);
    QString DecryptString(const QString& Text, const QString& Password);
    void EncryptByteArray(QByteArray& arrByteArray, const QString& Password);
    void DecryptByteArray(QByteArray& arrByteArray, const QString& Password);

    // Key pairs: RSA, made (after a message naming the length and provider)
    // and imported into the key container; exchange pairs when asked, else
    // signature pairs.
    void Generate_KeyPair(bool UseExchangeKeyPair);
    void Export_KeyPair(const QString& PrivateKeyPassword);
    void Import_KeyPair(const QString& PrivateKeyPassword, bool UseExchangeKeyPair);

    // Key-pair encryption: a random RC4 session key, wrapped to the
    // container's own key pair of the current kind (ValueSessionKey). The
    // files get the session-key trailer.
    void EncryptFile_KeyPair(const QString& SourceFile, const QString& DestFile);
    void DecryptFile_KeyPair(const QString& SourceFile, const QString& DestFile);
    QString EncryptString_KeyPair(const QString& Text);
    QString DecryptString_KeyPair(const QString& Text);
    void EncryptByteArray_KeyPair(QByteArray& arrByteArray);
    void DecryptByteArray_KeyPair(QByteArray& arrByteArray);

    // Opens the provider and the key container; every other member but the
    // properties and ListAvailableProviders needs a session.
    void SessionStart();
    void SessionEnd();

    // Signing with the container's signature pair (PKCS #1 v1.5 over SHA-1);
    // checking with the current key pair. SignFile_KeyPair writes the source
    // unchanged with the signature trailer; ValidateFile_KeyPair writes the
    // data only when the signature matches.
    void SignFile_KeyPair(const QString& SourceFile, const QString& DestFile);
    void ValidateFile_KeyPair(const QString& SourceFile, const QString& DestFile);
    void SignByteArray_KeyPair(const QByteArray& arrByteArray);
    void ValidateByteArray_KeyPair(const QByteArray& arrByteArray);
    QString SignString_KeyPair(const QString& Text);
    QString ValidateString_KeyPair(const QString& Text);

    // One line per provider, name, a blank and type, each ending in CR LF.
    QString ListAvailableProviders();

    // --- Compression --------------------------------------------------------

    // Sizes of the compressed and uncompressed sides of the last operation.
    qint32 ValueCompressedSize() const { return compressedSize_; }
    qint32 ValueDecompressedSize() const { return decompressedSize_; }

    // TheData is replaced by its zlib stream (compress2 at the level). An empty
    // array raises an index-out-of-range error.
    qint32 CompressByteArray(QByteArray& TheData, qint16 CompressionLevel);
    // The text's characters as Windows-1252 bytes; the result one character per byte.
    qint32 CompressString(QString& Text, qint16 CompressionLevel);
    // TheData is replaced by the inflated bytes, at most the buffer that
    // OriginalSize allows (OriginalSize + 1 % + 12 bytes). An empty array
    // raises an index-out-of-range error; a negative OriginalSize gives -2.
    qint32 DecompressByteArray(QByteArray& TheData, qint32 OriginalSize);
    qint32 DecompressString(QString& Text, qint32 OriginalSize);

    // Writes an archive of FilePathIn at FilePathOut, replacing any file there.
    qint32 CompressFile(const QString& FilePathIn, const QString& FilePathOut, qint16 CompressionLevel);
    // Restores the archive FilePathIn at FilePathOut; a FilePathOut ending in
    // "/" (or "\") is a folder, and the stored name's last component is
    // appended to it and handed back. The archive stays in place. A damaged
    // archive gives -3 and writes nothing.
    qint32 DecompressFile(const QString& FilePathIn, QString& FilePathOut);

    // Restored files are written in pieces of this size (31 MiB).
    static constexpr qint64 kRestorePiece = 31 * 1048576;

private:
    qint32 compressBytes(QByteArray& data, int level);
    qint32 decompressBytes(QByteArray& data, qint32 originalSize);

    // The encryption members' state and steps (crypto_api_members.cpp).
    struct CryptoState;

    DialogPort& dialogs_;
    std::unique_ptr<CryptoState> crypto_;
    qint32 compressedSize_ = 0;
    qint32 decompressedSize_ = 0;
};

}  // namespace orvalda
