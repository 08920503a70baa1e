// Installing one program-side file into a program folder: the pieces that the
// start-up refresh and Tresvin share. A file is written under a temporary
// name beside its target while it is hashed, and renamed into place only
// when it is whole and, for the files that must be signed, only when the
// maker's signed manifest of the folder it came from lists its digest: a
// shared folder that users can write is never trusted by itself.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

#include "platform/signed_files.h"

namespace orvalda::fitxers_programa {

// The system's program files, without an extension on this platform.
inline const QStringList kProgrames = {QStringLiteral("Orvalda"), QStringLiteral("Plomvik"),
                                       QStringLiteral("Ferrundo"), QStringLiteral("Tresvin"),
                                       QStringLiteral("Impressio")};
inline const QString kTresvin = QStringLiteral("Tresvin");
inline const QString kImpressio = QStringLiteral("Impressio");

// Set in the environment of a program started again after a replacement
// that did not happen: that run hands nothing to Tresvin, so a file that
// cannot be installed is not offered over and over.
inline constexpr char kRelleuFallit[] = "ORVALDA_RELLEU_FALLIT";
// The system configuration folder that holds the key's setting; tests name
// another one here.
inline constexpr char kCarpetaSistema[] = "ORVALDA_CARPETA_SISTEMA";

// Whether the name (any case) is one of the program files.
bool EsPrograma(const QString& nom);
// Program files and the two model databases install only when signed.
bool CalSignatura(const QString& nom);

// The name under which an ordinary file (not hidden, not a folder) of that
// name in any case lies in the folder; empty when there is none. An exact
// match wins over one in another case.
QString NomPresent(const QString& carpeta, const QString& nom);
// The same among the names of a listing already made.
QString NomEntre(const QStringList& noms, const QString& nom);
// The names of a listing under which a file to be installed may lie: the
// exact name alone when it is there, else every name that differs from it
// only in case. Several are a clash: none of them installs.
QStringList NomsEntre(const QStringList& noms, const QString& nom);

// The number and text of a clash, naming the folder and the names.
inline constexpr long kNomsRepetits = 58;  // "file already exists"
Error NomsRepetits(const QString& carpeta, const QStringList& noms);
// The ordinary files of a folder (not hidden, not folders).
QStringList Fitxers(const QString& carpeta);
// Whether two paths are one folder on disk (the same device and inode).
bool MateixaCarpeta(const QString& a, const QString& b);

// Joins a folder and a name with one separator.
QString Cami(const QString& carpeta, const QString& nom);

// The signed manifests of source folders, each opened once, when a file of
// that folder first needs one. A missing key, or a missing, unreadable,
// malformed or badly signed manifest leaves the folder without one, and
// nothing of it that must be signed installs.
class Manifests {
public:
    explicit Manifests(QString carpetaSistema = signed_files::kSystemConfigFolder);
    // Null when the folder has no valid manifest, or several whose names
    // differ only in case and none exactly.
    const SignedManifest* de(const QString& carpeta);
    // Reads the folder's manifest again at its next use (one was restored
    // into the folder).
    void oblida(const QString& carpeta);
    // Whether the file carpeta/nom is the one the maker signed (read whole).
    bool signat(const QString& carpeta, const QString& nom);

private:
    QString carpetaSistema_;
    std::optional<std::optional<MakerKey>> clau_;
    std::map<QString, std::optional<SignedManifest>> manifests_;
};

// Copies origen over desti through a temporary name, keeping the source's
// modification time; a program gets mode 0755. With a manifest, the copy is
// kept only when the manifest lists nomSignat with the copied bytes' digest:
// false, and the target untouched, when it does not. Throws Error when a
// file cannot be read or written (the target then stays as it was).
bool InstallaFitxer(const QString& origen, const QString& desti, bool programa, const SignedManifest* manifest,
               const QString& nomSignat);

}  // namespace orvalda::fitxers_programa
