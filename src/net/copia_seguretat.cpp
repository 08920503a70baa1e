#include "net/copia_seguretat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_result.h"
#include "archive/crypto_api_and_compression.h"
#include "data/rewrite_data_file.h"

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

int RecuperaCopiaSeguretat(clsCryptoAPIandCompression& arxiu, const QString& archive, const QString& dataFile,
                           const QString& password) {
    QString restored = FitxerRecuperacio(dataFile);
    // Only a restore that was cut short leaves one; the caller holds the file
    // alone, so no other restore is writing it now.
    removeWithJournal(restored);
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
