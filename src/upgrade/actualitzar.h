// The program-side refresh at every start, before the database opens: what
// the web update left in the data folder's "DadesCorreu", and what was put in
// the data folder itself for every station, is installed into this station's
// program folder (program files, model databases, manual, pictures,
// spreadsheets, documents and fonts). The running program file is replaced by
// Tresvin once this program has ended.
//
// What is taken from "DadesCorreu" (its archives, what they hold, and every
// file installed from it) is taken only when that folder's signed manifest
// lists it with its digest: anyone who can write the shared data folder can
// write there. From the data folder itself, program files and model databases
// need its own manifest; the site's documents, pictures and fonts do not.
// Names that differ only in case in one folder install none of them. Every
// file that cannot be installed, and every such clash, is named in one
// message at the end of the refresh, and the start goes on.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "data/context.h"
#include "upgrade/fitxers_programa.h"

namespace orvalda {

// What the refresh needs from the running program and the system.
struct EntornActualitzacio {
    QString carpetaPrograma;  // the running program's folder
    QString nomPrograma = QStringLiteral("Orvalda");  // its file name
    QStringList arguments;    // its arguments, without the program
    QString carpetaSistema = signed_files::kSystemConfigFolder;
    // Tresvin could not replace the program in the run before this one: this
    // run hands nothing over.
    bool relleuFallit = false;
    // Starts a program without waiting for it; false when it could not start.
    std::function<bool(const QString& programa, const QStringList& arguments)> inicia;
    // Registers a newly copied font with the running program.
    std::function<void(const QString& fitxer)> registraFont;
};

// The settings application and value that remember Impressio's date.
inline const QString kDataImpressioEXE = QStringLiteral("DataImpressioEXE");

class Actualitzar {
public:
    Actualitzar(Context& context, EntornActualitzacio entorn);

    // The nine steps; false only when Tresvin has taken over the replacement
    // of the running program file and the program must end now.
    bool ActualitzaPrograma();

    // Installs one file when missing from the target folder or newer in the source.
    void CopiaFitxer(const QString& origen, const QString& desti, const QString& nom);
    // CopiaFitxer for every ordinary file of the source that matches the pattern.
    void CopiaFitxers(const QString& origen, const QString& desti, const QString& patro);
    // Restores every archive of the folder into it, and deletes each archive restored.
    void DescomprimeixArxius(const QString& carpeta);

    bool acabat() const { return acabat_; }

private:
    void copia(const QString& origen, const QString& desti, const QString& nomOrigen);
    bool lliuraATresvin(const QString& origen, const QString& nom);
    void iniciaImpressio();
    // Keeps a failure for the refresh's one message.
    void avisa(const Error& error);
    void mostraAvisos();
    // The listing of a folder, made once per refresh and kept up to date with
    // what the refresh itself adds.
    const QStringList& llistat(const QString& carpeta);
    // Whether the file is present (target folders: an exact name wins, else
    // the first in another case).
    QString present(const QString& carpeta, const QString& nom);
    // The one name under which a file to install lies in a source folder;
    // empty when absent, and when several differ only in case (named).
    QString origenUnic(const QString& carpeta, const QString& nom);
    bool esCorreu(const QString& carpeta) const;

    QHash<QString, QStringList> llistats_;
    QString correu_;  // the received-files folder, "" when there is no data folder
    QStringList avisos_;

    Context& context_;
    EntornActualitzacio entorn_;
    fitxers_programa::Manifests manifests_;
    QString carpetaFonts_;
    bool fontNova_ = false;
    bool acabat_ = false;
};

// Serveis::ActualitzaPrograma of the running program, with its own arguments.
bool ActualitzaPrograma(Context& context);

// The path of a special folder, ending in "/"; only the fonts folder (20) is
// known here, created when missing. Empty for any other number.
QString CarpetaEspecial(int numero);
// The text up to its first NUL.
QString TallaNul(const QString& text);

}  // namespace orvalda
