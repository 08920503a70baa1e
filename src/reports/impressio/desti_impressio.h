// Where a job goes: a station setting naming a folder sends every job there
// as one PDF file; otherwise the printer chosen for the report on this
// computer. The PDF is written under a temporary name in that folder and
// renamed into place when it is complete, named by the report key and the
// moment, never over a file that is there.
#pragma once

#include <QString>
#include <memory>

class QIODevice;
class QTemporaryFile;
class QDateTime;

namespace orvalda {

class Connection;
class PrinterPort;
class SettingsStore;

// The station setting: per-user value `CarpetaPDF` of section `Impressio`.
inline const QString kSeccioImpressio = QStringLiteral("Impressio");
inline const QString kValorCarpetaPdf = QStringLiteral("CarpetaPDF");

// The folder every job goes to as a PDF; "" when the setting is unset. A
// relative folder is taken from the user's home folder.
QString CarpetaPdf(const SettingsStore& settings);

// The printer report `clau` goes to on computer `ordinador`: the row of
// `ImpressionsPerOrdinador` for the report and this computer (its name in any
// case), else the computer's "*" row, else the definition's `Impresora`,
// else the default printer. A name no installed printer has falls through to
// the next; "" when none is left. Names are matched in any case and given
// back as the system lists them.
QString ImpressoraInforme(Connection& connexio, const PrinterPort& impressores, const QString& ordinador,
                          const QString& clau, const QString& impresoraDefinicio);

// A PDF being written into the folder.
class FitxerPdf {
public:
    // Throws Error when the folder is missing or cannot be written.
    FitxerPdf(const QString& carpeta, const QString& clau, const QDateTime& moment);
    ~FitxerPdf();  // an unpublished file is removed
    QIODevice& dispositiu();
    // Closes the file and renames it to "<clau>_<yyyyMMdd-HHmmss>.pdf" (with
    // "-2", "-3"... when that name is taken). Returns the final path; throws
    // Error when it cannot be written or renamed (the temporary file goes).
    QString Publica();

private:
    QString carpeta_;
    QString base_;
    std::unique_ptr<QTemporaryFile> temporal_;
};

}  // namespace orvalda
