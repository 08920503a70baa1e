// Files signed by the maker: the one check that stands between the network
// (or a shared folder users can write) and a program file, model database or
// document that this station would install or run.
//
// Two signed forms, both ending in the same trailer: the signed bytes, the
// 64-byte Ed25519 signature of every byte before it, and one byte 0x40 (the
// signature's length, as the archive class's signed files end).
//  - A signed program: the program's bytes with the trailer.
//  - The manifest `Orvalda.manifest`: UTF-8 text with LF line ends, first line
//    "ORVALDA-MANIFEST 1", then one line per file: its SHA-256 in 64
//    lower-case hex digits, a blank, its version a.b.c, a blank, and its plain
//    file name (the rest of the line); then the trailer.
// The public key is a PEM file (an Ed25519 public key) whose path is a
// machine-wide setting read only from the system's configuration folder, which
// users cannot write; with no readable key nothing verifies.
//
// Callers hash a file while they copy it to its temporary name in the place it
// is installed (Sha256), and rename it into place only when the digest is the
// manifest's: never check a file in a shared folder and copy it afterwards.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "platform/error.h"

typedef struct evp_pkey_st EVP_PKEY;
typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace orvalda {

namespace signed_files {
inline const QString kManifestName = QStringLiteral("Orvalda.manifest");
inline constexpr char kManifestHeader[] = "ORVALDA-MANIFEST 1";
inline constexpr int kSignatureSize = 64;
inline constexpr char kTrailerByte = 0x40;
inline constexpr int kTrailerSize = kSignatureSize + 1;
inline constexpr int kDigestSize = 32;

// Where the key's path is set: the system's configuration folder, its
// machine-wide settings file, key and value (tests give another folder).
inline const QString kSystemConfigFolder = QStringLiteral("/etc/xdg/Orvalda");
inline const QString kKeySettingPath = QStringLiteral("Software\\Quimbra\\Orvalda\\Actualitzacions");
inline const QString kKeySettingName = QStringLiteral("ClauPublica");
// The key's path when the setting is absent, inside the system folder.
inline const QString kDefaultKeyName = QStringLiteral("ClauPublica.pem");

// Numbers of the failures (orvalda::Error), and their descriptions.
constexpr long kNoKey = 7301;         // no key file, or not an Ed25519 public key
constexpr long kBadSignature = 7302;  // no trailer, or a signature that does not verify
constexpr long kBadManifest = 7303;   // signed, but not a manifest
constexpr long kUnreadable = 7304;    // a file that cannot be read
}  // namespace signed_files

// SHA-256 fed piece by piece, as a file is copied.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const char* bytes, qint64 size);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    // The 32-byte digest; the object is done with after it.
    QByteArray result();

    static QByteArray of(const QByteArray& bytes);
    // Of a whole file, read in pieces; throws Error (kUnreadable).
    static QByteArray ofFile(const QString& path);

private:
    EVP_MD_CTX* ctx_;
};

// The maker's public key.
class MakerKey {
public:
    // Throws Error (kNoKey) when the file is missing, unreadable or holds no
    // Ed25519 public key.
    static MakerKey load(const QString& pemPath);
    // The installation's key: the path set in `systemFolder` (the setting
    // above, else kDefaultKeyName there). Never the per-user settings.
    static MakerKey installed(const QString& systemFolder = signed_files::kSystemConfigFolder);
    static QString installedPath(const QString& systemFolder = signed_files::kSystemConfigFolder);

    bool verifies(const QByteArray& message, const QByteArray& signature) const;

private:
    explicit MakerKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> key_;
};

// The signed bytes of a form that ends in the trailer, once its signature
// verifies; throws Error (kBadSignature) otherwise.
QByteArray OpenSigned(const QByteArray& signedBytes, const MakerKey& key);

struct ManifestEntry {
    QByteArray sha256;  // 32 bytes
    QString version;    // "a.b.c"
    QString name;       // a plain file name
};

class SignedManifest {
public:
    // Throws Error: kBadSignature, or kBadManifest for a text that breaks the
    // form above (another first line, a CR, an empty or malformed line, a name
    // with a folder in it, a name listed twice, text that is not UTF-8).
    static SignedManifest open(const QByteArray& signedBytes, const MakerKey& key);
    // The same for a file; kUnreadable when it cannot be read.
    static SignedManifest openFile(const QString& path, const MakerKey& key);

    enum class Lookup { Found, Missing, Ambiguous };
    // The entry of a file name. Names compare in any case; an entry in the
    // name's exact case wins; several entries differing only in case and none
    // exact make the name ambiguous, and it has no entry.
    const ManifestEntry* entryFor(const QString& name, Lookup* lookup = nullptr) const;
    // Whether a file of that name with that digest is the one the maker signed.
    bool lists(const QString& name, const QByteArray& sha256) const;

    const QList<ManifestEntry>& entries() const { return entries_; }

private:
    QList<ManifestEntry> entries_;
};

}  // namespace orvalda
