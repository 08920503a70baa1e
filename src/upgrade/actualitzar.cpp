#include "upgrade/actualitzar.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

#include "archive/archive_result.h"
#include "archive/crypto_api_and_compression.h"
#include "data/registre.h"

namespace orvalda {

namespace fp = fitxers_programa;

namespace {

const QString kApplicacio = QStringLiteral("Orvalda");
const QString kSeccio = QStringLiteral("Dades");
constexpr int kCarpetaFonts = 20;
// "File not found", as a program that cannot be started is reported.
constexpr long kNoEsPotIniciar = 53;
// "Path/File access error".
constexpr long kErrorAcces = 75;

QString AmbBarra(const QString& carpeta) {
    if (carpeta.isEmpty() || carpeta.endsWith(QLatin1Char('/'))) return carpeta;
    return carpeta + QLatin1Char('/');
}

// Ordinary files of the folder matching the pattern in any case, in listing order.
QStringList Llista(const QString& carpeta, const QString& patro) {
    if (carpeta.isEmpty()) return {};
    QDir dir(carpeta);
    dir.setNameFilters({patro});
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

bool DataPosterior(const QString& origen, const QString& desti) {
    const QFileInfo a(origen), b(desti);
    return a.lastModified() > b.lastModified();
}

bool EsFont(const QString& nom) { return nom.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive); }

}  // namespace

QString TallaNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString CarpetaEspecial(int numero) {
    if (numero != kCarpetaFonts) return QString();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    base = TallaNul(base).trimmed();
    if (base.isEmpty()) return QString();
    const QString fonts = AmbBarra(base) + QStringLiteral("fonts");
    if (!QDir().mkpath(fonts)) return QString();
    return AmbBarra(fonts);
}

Actualitzar::Actualitzar(Context& context, EntornActualitzacio entorn)
    : context_(context), entorn_(std::move(entorn)), manifests_(entorn_.carpetaSistema) {
    entorn_.carpetaPrograma = AmbBarra(entorn_.carpetaPrograma);
    if (!entorn_.inicia)
        entorn_.inicia = [](const QString& programa, const QStringList& arguments) {
            return QProcess::startDetached(programa, arguments);
        };
    if (!entorn_.registraFont)
        entorn_.registraFont = [](const QString& fitxer) {
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QFontDatabase::addApplicationFont(fitxer);
        };
    // A data path without a folder gives no source folders at all: nothing is
    // read from the working directory.
    const QString dades = AmbBarra(context_.DirectoriDades);
    correu_ = dades.isEmpty() ? QString() : dades + QStringLiteral("DadesCorreu/");
}

void Actualitzar::avisa(const Error& error) {
    const QString text = error.numberAndDescription();
    if (!avisos_.contains(text)) avisos_ << text;
}

void Actualitzar::mostraAvisos() {
    if (avisos_.isEmpty()) return;
    context_.dialogs.messageBox(avisos_.join(QStringLiteral("\r\n")), msg::OKOnly | msg::Critical, QString());
    avisos_.clear();
}

bool Actualitzar::ActualitzaPrograma() {
    const QString programa = entorn_.carpetaPrograma;
    const QString dades = AmbBarra(context_.DirectoriDades);
    const QString& correu = correu_;
    // Manifests that differ only in case are named; their folder has none.
    for (const QString& carpeta : {correu, dades})
        if (!carpeta.isEmpty() && !fp::MateixaCarpeta(carpeta, programa))
            origenUnic(carpeta, signed_files::kManifestName);

    // After a hand-over the program ends at once and says nothing: the program
    // started again refreshes anew and names what still fails.
    DescomprimeixArxius(correu);                                                     // 1
    QStringList programes = fp::kProgrames;                                          // 2
    if (!programes.contains(entorn_.nomPrograma, Qt::CaseInsensitive)) programes << entorn_.nomPrograma;
    for (const QString& nom : programes) {
        CopiaFitxer(correu, programa, nom);
        if (acabat_) return false;
    }
    for (const char* nom : {"Buida.mdb", "Model.mdb", "Manual.pdf"})                // 3
        CopiaFitxer(correu, programa, QString::fromLatin1(nom));
    for (const char* patro : {"*.bmp", "*.xls", "*.doc"}) CopiaFitxers(correu, programa, QString::fromLatin1(patro));  // 4
    for (const char* patro : {"*.bmp", "*.xls", "*.doc"}) CopiaFitxers(dades, programa, QString::fromLatin1(patro));   // 5
    for (const QString& nom : {QStringLiteral("Model.mdb"), QStringLiteral("Buida.mdb"), QStringLiteral("Manual.pdf"),
                               fp::kTresvin, fp::kImpressio, entorn_.nomPrograma}) {                                   // 6
        CopiaFitxer(dades, programa, nom);
        if (acabat_) return false;
    }
    iniciaImpressio();                                                               // 7

    carpetaFonts_ = CarpetaEspecial(kCarpetaFonts);
    if (!carpetaFonts_.isEmpty()) {
        CopiaFitxers(correu, carpetaFonts_, QStringLiteral("*.TTF"));                // 8
        CopiaFitxers(dades, carpetaFonts_, QStringLiteral("*.ttf"));                 // 9
        if (fontNova_) entorn_.inicia(QStringLiteral("fc-cache"), {carpetaFonts_});
    }
    mostraAvisos();
    return true;
}

const QStringList& Actualitzar::llistat(const QString& carpeta) {
    auto it = llistats_.find(carpeta);
    if (it == llistats_.end()) it = llistats_.insert(carpeta, fp::Fitxers(carpeta));
    return *it;
}

QString Actualitzar::present(const QString& carpeta, const QString& nom) { return fp::NomEntre(llistat(carpeta), nom); }

QString Actualitzar::origenUnic(const QString& carpeta, const QString& nom) {
    const QStringList noms = fp::NomsEntre(llistat(carpeta), nom);
    if (noms.size() > 1) avisa(fp::NomsRepetits(AmbBarra(carpeta), noms));
    return noms.size() == 1 ? noms.first() : QString();
}

bool Actualitzar::esCorreu(const QString& carpeta) const {
    return !correu_.isEmpty() && (AmbBarra(carpeta) == correu_ || fp::MateixaCarpeta(carpeta, correu_));
}

void Actualitzar::CopiaFitxers(const QString& origen, const QString& desti, const QString& patro) {
    if (origen.isEmpty() || fp::MateixaCarpeta(origen, desti)) return;
    const QStringList noms = Llista(origen, patro);
    // Names that differ only in case are one file to this program: which of
    // them was meant cannot be known, so none installs.
    QHash<QString, QStringList> iguals;
    for (const QString& nom : noms) iguals[nom.toCaseFolded()] << nom;
    for (const QString& nom : noms) {
        const QStringList& grup = iguals[nom.toCaseFolded()];
        if (grup.size() > 1) {
            if (grup.first() == nom) avisa(fp::NomsRepetits(AmbBarra(origen), grup));
            continue;
        }
        CopiaFitxer(origen, desti, nom);
        if (acabat_) return;
    }
}

void Actualitzar::CopiaFitxer(const QString& origen, const QString& desti, const QString& nom) {
    if (origen.isEmpty() || desti.isEmpty() || fp::MateixaCarpeta(origen, desti)) return;
    try {
        copia(origen, desti, nom);
    } catch (const Error& error) {
        avisa(error);
    }
}

void Actualitzar::copia(const QString& origen, const QString& desti, const QString& nom) {
    const QString nomOrigen = origenUnic(origen, nom);
    if (nomOrigen.isEmpty()) return;
    const bool programaPropi = nomOrigen.compare(entorn_.nomPrograma, Qt::CaseInsensitive) == 0;
    // Everything received must be signed; from the data folder, what runs or
    // shapes the data.
    const bool signat = esCorreu(origen) || fp::CalSignatura(nomOrigen) || programaPropi;
    const QString nomDesti = present(desti, nom);
    const QString camiOrigen = fp::Cami(origen, nomOrigen);

    if (!nomDesti.isEmpty()) {
        // An older or same-dated source never replaces the installed file.
        if (!DataPosterior(camiOrigen, fp::Cami(desti, nomDesti))) return;
        if (fp::MateixaCarpeta(desti, entorn_.carpetaPrograma) &&
            nomDesti.compare(entorn_.nomPrograma, Qt::CaseInsensitive) == 0) {
            // The running program: checked here, and again by Tresvin once this program has ended.
            if (!manifests_.signat(origen, nomOrigen)) return;
            if (lliuraATresvin(origen, nomOrigen)) acabat_ = true;
            return;
        }
    }

    const SignedManifest* manifest = nullptr;
    if (signat) {
        manifest = manifests_.de(origen);
        if (!manifest) return;  // counts as absent
    }
    const QString cami = fp::Cami(desti, nomDesti.isEmpty() ? nomOrigen : nomDesti);
    if (!fp::InstallaFitxer(camiOrigen, cami, fp::EsPrograma(nomOrigen) || programaPropi, manifest, nomOrigen)) {
        qWarning("program refresh: %s is not a file the maker signed, not installed", qPrintable(camiOrigen));
        return;
    }
    if (nomDesti.isEmpty()) llistats_[desti] << nomOrigen;
    // A font is registered when it is new here, not when it replaces itself.
    if (nomDesti.isEmpty() && EsFont(nomOrigen) && fp::MateixaCarpeta(desti, carpetaFonts_)) {
        entorn_.registraFont(cami);
        fontNova_ = true;
    }
}

bool Actualitzar::lliuraATresvin(const QString& origen, const QString& nom) {
    const QString tresvin = fp::NomPresent(entorn_.carpetaPrograma, fp::kTresvin);
    if (tresvin.isEmpty() || entorn_.relleuFallit) return false;
    // One argument each, never joined: a data path with blanks reaches the
    // program started again as the one argument it was.
    const QStringList arguments = QStringList{QString::number(QCoreApplication::applicationPid()),
                                              entorn_.carpetaPrograma, AmbBarra(origen), nom} +
                                  entorn_.arguments;
    return entorn_.inicia(entorn_.carpetaPrograma + tresvin, arguments);
}

void Actualitzar::iniciaImpressio() {
    const QString nom = fp::NomPresent(entorn_.carpetaPrograma, fp::kImpressio);
    if (nom.isEmpty()) return;
    const QString cami = entorn_.carpetaPrograma + nom;
    const QString data = QFileInfo(cami).lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QString desada =
        LlegirRegistre(context_.settings, true, kApplicacio, kSeccio, kDataImpressioEXE, QString()).toString();
    if (desada == data) return;
    if (!entorn_.inicia(cami, {})) {
        avisa(Error(kNoEsPotIniciar, QStringLiteral("No s'ha pogut iniciar ") + cami));
        return;
    }
    EscriureRegistre(context_.settings, true, kApplicacio, kSeccio, kDataImpressioEXE, data);
}

void Actualitzar::DescomprimeixArxius(const QString& carpeta) {
    if (carpeta.isEmpty()) return;
    const QStringList noms = Llista(carpeta, QStringLiteral("*.vkz"));
    if (noms.isEmpty()) return;
    // Only archives that the folder's manifest lists are restored; the others
    // stay as they are.
    const SignedManifest* manifest = manifests_.de(carpeta);
    if (!manifest) return;
    // Each archive is copied into a folder of this user alone while it is
    // hashed, and restored from that copy: the one checked is the one read.
    std::optional<QTemporaryDir> privada;
    bool restaurat = false;
    for (const QString& nom : noms) {
        const QString arxiu = fp::Cami(carpeta, nom);
        // Another station may have restored and deleted it meanwhile.
        if (!QFileInfo::exists(arxiu) || !manifest->entryFor(nom)) continue;
        if (!privada) privada.emplace();
        if (!privada->isValid()) {
            avisa(Error(kErrorAcces,
                        QStringLiteral("No s'ha pogut crear una carpeta temporal: ") + privada->errorString()));
            break;
        }
        const QString copia = privada->filePath(nom);
        qint32 resultat = 0;
        try {
            if (!fp::InstallaFitxer(arxiu, copia, false, manifest, nom)) {
                qWarning("program refresh: %s is not an archive the maker signed, not restored", qPrintable(arxiu));
                continue;
            }
            clsCryptoAPIandCompression classe(context_.dialogs);
            QString desti = AmbBarra(carpeta);
            resultat = classe.DecompressFile(copia, desti);
        } catch (const Error& error) {
            if (QFileInfo::exists(arxiu)) avisa(error);
            QFile::remove(copia);
            continue;
        }
        QFile::remove(copia);
        if (resultat != 0 && resultat != archive_result::EmptyFile) {
            // Its only copy: kept for another try.
            avisa(Error(resultat, QStringLiteral("No s'ha pogut restaurar l'arxiu ") + arxiu));
            continue;
        }
        // Restored; or empty, which the class has warned of and which goes too.
        QFile::remove(arxiu);  // a station that removed it first has done the same
        restaurat = true;
    }
    llistats_.remove(AmbBarra(carpeta));
    llistats_.remove(carpeta);
    // An archive may have brought the folder's manifest.
    if (restaurat) manifests_.oblida(carpeta);
}

bool ActualitzaPrograma(Context& context) {
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    EntornActualitzacio entorn;
    entorn.carpetaPrograma = context.programFolder;
    entorn.nomPrograma = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    entorn.arguments = arguments;
    // Once only: the programs this one starts do not inherit it.
    entorn.relleuFallit = qEnvironmentVariableIsSet(fp::kRelleuFallit);
    qunsetenv(fp::kRelleuFallit);
    Actualitzar actualitzar(context, std::move(entorn));
    return actualitzar.ActualitzaPrograma();
}

}  // namespace orvalda
