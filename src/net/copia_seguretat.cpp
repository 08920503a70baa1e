#include "net/copia_seguretat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_result.h"
#include "archive/crypto_api_and_compression.h"
#include "data/rewrite_data_file.h"
#include "platform/replacing_file.h"

namespace orvalda {
namespace {

void removeWithJournal(const QString& file) {
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
}

}  // namespace

QString FitxerRecuperacio(const QString& dataFile) {
    const QFileInfo info(dataFile);
    return QDir(info.absolutePath()).filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".recuperant"));
}

int FesCopiaSeguretat(clsCryptoAPIandCompression& arxiu, const QString& dataFile, const QString& password,
                      const QString& target, int level) {
    SettleDataFile(dataFile, password);
    return arxiu.CompressFile(dataFile, target, static_cast<qint16>(level));
}

QStringList EsborraRestesRecuperacio(const QString& dataFile, const QStringList& keep) {
    QStringList avisos;
    const QString restored = FitxerRecuperacio(dataFile);
    for (const QString& file : {restored, restored + QStringLiteral("-journal")}) {
        if (!QFileInfo::exists(file)) continue;
        QFile leftover(file);
        if (leftover.remove())
            avisos << kRestaRecuperacioEsborrada.arg(file);
        else
            qWarning("restore leftover %s not removed: %s", qPrintable(file), qPrintable(leftover.errorString()));
    }
    // The restored copy is written under a temporary name first.
    for (const QString& file : RemoveAbandonedTempFiles(QFileInfo(dataFile).absolutePath(), keep))
        avisos << kTemporalAbandonatEsborrat.arg(file);
    return avisos;
}

int RecuperaCopiaSeguretat(clsCryptoAPIandCompression& arxiu, const QString& archive, const QString& dataFile,
                           const QString& password, QStringList* avisos) {
    QString restored = FitxerRecuperacio(dataFile);
    // Only a restore that was cut short leaves them; the caller holds the file
    // alone, so no other restore is writing them now.
    const QStringList restes = EsborraRestesRecuperacio(dataFile);
    if (avisos) *avisos += restes;
    int result = archive_result::Ok;
    try {
        result = arxiu.DecompressFile(archive, restored);
    } catch (...) {
        removeWithJournal(restored);
        throw;
    }
    if (result != archive_result::Ok) {
        removeWithJournal(restored);
        return result;
    }
    ReplaceDataFile(dataFile, restored, password, FileCheck::Quick, QStringLiteral("Configuracio"));
    return result;
}

}  // namespace orvalda
