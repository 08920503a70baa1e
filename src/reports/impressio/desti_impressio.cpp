/*
 * Settles where a job goes and, for a folder, writes the PDF there. CarpetaPdf and
 * ImpressoraInforme both answer "" when they find no destination, so the caller picks its route by
 * testing for an empty string. FitxerPdf has a fixed order of use: construct it, write through
 * dispositiu(), then call Publica() once. Until Publica() succeeds the data sits in a temporary
 * file that QTemporaryFile deletes, so an exception on the way leaves nothing under a final name.
 */
#include "reports/impressio/desti_impressio.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "data/recordset.h"
#include "platform/error.h"
#include "platform/printers.h"
#include "platform/settings_store.h"

namespace orvalda {
namespace {

// "Path not found", "Permission denied": the numbers the system gives a file it cannot make.
constexpr long kCamiNoTrobat = 76;
constexpr long kPermisDenegat = 70;

QString Installada(const PrinterPort& impressores, const QString& nom) {
    const QString buscat = nom.trimmed();
    if (buscat.isEmpty()) return {};
    for (const QString& n : impressores.printerNames())
        if (n.compare(buscat, Qt::CaseInsensitive) == 0) return n;
    return {};
}

// A key as a file name: letters, digits, "-" and "_" stay; anything else
// (a "/" above all) becomes "_".
QString NomSegur(const QString& clau) {
    QString s;
    for (const QChar c : clau.trimmed())
        s += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    // " Vendes/2 " gives "Vendes_2"; a key that is blank after trimming still gets a stem before
    // the timestamp.
    return s.isEmpty() ? QStringLiteral("Informe") : s;
}

}  // namespace

QString CarpetaPdf(const SettingsStore& settings) {
    const QString carpeta = settings.userValue(QStringLiteral("Orvalda"), kSeccioImpressio, kValorCarpetaPdf).trimmed();
    if (carpeta.isEmpty()) return {};
    // absoluteFilePath leaves an absolute path as it is. Whether the folder exists is not checked
    // here but in the FitxerPdf constructor.
    return QDir(QDir::homePath()).absoluteFilePath(carpeta);
}

QString ImpressoraInforme(Connection& connexio, const PrinterPort& impressores, const QString& ordinador,
                          const QString& clau, const QString& impresoraDefinicio) {
    QString perInforme, perOrdinador;
    Recordset files(connexio,
                    QStringLiteral("Select Clau, Impressora From ImpressionsPerOrdinador "
                                   "Where UCase(Ordinador) = UCase(?) And (Clau = ? Or Clau = '*')"),
                    {ordinador.trimmed(), clau});
    for (; !files.eof(); files.moveNext()) {
        const Value impressora = files.value(QStringLiteral("Impressora"));
        if (impressora.isNull()) continue;
        // The query sets no row order, so each printer is filed by its row's key and the priority
        // is applied afterwards. Among several rows of one kind, the last one with a non-null
        // printer wins.
        if (files.value(QStringLiteral("Clau")).toString() == QLatin1String("*")) perOrdinador = impressora.toString();
        else perInforme = impressora.toString();
    }
    for (const QString& candidata : {perInforme, perOrdinador, impresoraDefinicio, impressores.defaultPrinter()}) {
        const QString nom = Installada(impressores, candidata);
        if (!nom.isEmpty()) return nom;
    }
    return {};
}

FitxerPdf::FitxerPdf(const QString& carpeta, const QString& clau, const QDateTime& moment)
    : carpeta_(carpeta), base_(NomSegur(clau) + QLatin1Char('_') + moment.toString(QStringLiteral("yyyyMMdd-HHmmss"))) {
    // Tested before the temporary file is made, so that a missing folder gets its own error number
    // and not the one for a refused write.
    if (!QFileInfo(carpeta).isDir())
        throw Error(kCamiNoTrobat, QStringLiteral("No s'ha trobat la carpeta dels PDF: ") + carpeta);
    // The temporary file is made in the destination folder itself, so publishing is a rename
    // within one folder and not a copy between disks.
    temporal_ = std::make_unique<QTemporaryFile>(QDir(carpeta).filePath(QStringLiteral(".") + base_ + QStringLiteral("-XXXXXX.part")));
    if (!temporal_->open())
        throw Error(kPermisDenegat, QStringLiteral("No es pot escriure a la carpeta dels PDF %1: %2").arg(carpeta, temporal_->errorString()));
}

// Defined here because the header only declares QTemporaryFile, and unique_ptr needs the complete
// type to delete it.
FitxerPdf::~FitxerPdf() = default;

QIODevice& FitxerPdf::dispositiu() { return *temporal_; }

QString FitxerPdf::Publica() {
    if (!temporal_->flush() || temporal_->error() != QFileDevice::NoError)
        throw Error(kPermisDenegat, QStringLiteral("No s'ha pogut escriure el PDF: ") + temporal_->errorString());
    // QTemporaryFile creates its file for the owner alone; without this the published PDF would
    // keep that and other users could not read it.
    temporal_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther);
    for (int n = 1; n < 1000; ++n) {
        const QString nom = base_ + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".pdf");
        const QString cami = QDir(carpeta_).filePath(nom);
        if (QFileInfo::exists(cami)) continue;
        // The rename never replaces a file: one made meanwhile makes it fail, and the next name is tried.
        if (temporal_->rename(cami)) {
            // Without this the destructor would delete the PDF just published.
            temporal_->setAutoRemove(false);
            return cami;
        }
        // If the name is still free, the rename failed for a reason other than a clash, and the
        // other numbers would fare no better.
        if (!QFileInfo::exists(cami)) break;
    }
    throw Error(kPermisDenegat, QStringLiteral("No s'ha pogut desar el PDF a %1: %2").arg(carpeta_, temporal_->errorString()));
}

}  // namespace orvalda
