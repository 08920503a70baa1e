// `RevisioWeb`: asks the update server whether newer program files and news
// exist. It reads the address list, finds this program's update list in it,
// asks that list with the running version and the values the address list
// names, and keeps the answer for the update download window: the files to
// fetch, the news text, and (in the context) the address of the news page.
// Start-up calls it with `Avisar` True, the update window with `Avisar` False.
//
// What comes from the server is only read, never run: addresses other than
// http and https count as missing, the documents are parsed with no DTD or
// external entity loaded, and the request's names and values are escaped.
#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include "data/context.h"
#include "platform/cursor_espera.h"

namespace orvalda {

// The running program's major, minor and revision numbers.
struct VersioNumeros {
    int major = 0, minor = 0, revision = 0;
    // From "major.minor.revision"; a missing or non-numeric part counts as 0.
    static VersioNumeros de(const QString& text);
};

// Messages of the search, as the user sees them.
namespace missatges_revisio {
inline const QString ErrorComunicacio = QStringLiteral("Error en la comunicació");
inline const QString CodiError = QStringLiteral(" Codi d'error: ");
inline const QString SenseAdreca = QStringLiteral("No es pot obtenir l'adreça de les actualitzacions");
inline const QString Pendents =
    QStringLiteral("ATENCIÓ\r\n\r\nHi ha actualitzacions pendents de instal·lar");
inline const QString TitolPendents = QStringLiteral("Avís d'actualitzacions");
}  // namespace missatges_revisio

// Numbers shown after " Codi d'error: " when a fetched body is no document.
namespace codis_xml {
constexpr int DocumentBuit = 1;    // the server answered with an empty body
constexpr int MalFormat = 2;       // the body is not well-formed XML
}  // namespace codis_xml

// Fetches and parses one document, as `CarregaXML` does for the update
// search and the remote-support address: with `mostraErrors` a failure shows
// "Error en la comunicació" (a fetch that failed) or the parser's reason and
// " Codi d'error: " with a number of codis_xml, after putting back the
// hourglass `espera` when one is given.
bool CarregaDocumentXML(Context& context, const QString& adreca, QDomDocument& document, bool mostraErrors,
                        int tempsMaximMs, CursorEspera* espera);

class RevisioWeb {
public:
    // `nomPrograma`: the program's file name, which names its entry in the
    // address list and its settings; `versio`: the running program's.
    RevisioWeb(QString nomPrograma, VersioNumeros versio);

    // The search. True when the update list was read and at least one file
    // is to be fetched. Shows its own messages (see the header comment).
    bool CercaActualitzacions(Context& context, bool Avisar, bool TotsElsArxius);
    // Fetches and parses one document; on failure shows its message when
    // `mostraErrors` and returns false.
    bool CarregaXML(Context& context, const QString& adreca, QDomDocument& document, bool mostraErrors);
    // The running program's version, as the search sends it.
    const VersioNumeros& versio() const { return versio_; }
    // True when `versio` is greater than the running program's, part by part.
    bool VersioMesNova(const QString& versio) const;
    // Line breaks and blanks of the news' HTML as plain text.
    static QString HTMLATexte(QString text);

    // The address of the address list: the machine-wide value "URLAdreces"
    // of section "Registre", else the installation's default.
    QString AdrecaAdreces(Context& context) const;
    static QString AdrecaAdrecesPerDefecte();

    // What the last search found (module globals of the search).
    short NumParametresWeb = 0;
    QStringList ParametresWeb;
    short NumArxiusWeb = 0;
    QStringList NomsArxiusWeb;
    QStringList URLsArxiusWeb;
    QString TextNovetats;

    // The news text stops growing once it holds this many characters.
    static constexpr int kMidaMaximaNovetats = 16384;
    // How long each fetch may take; tests shorten it.
    int tempsMaximMs;

private:
    void llegeixArxius(const QDomElement& arxius, bool TotsElsArxius);
    void llegeixNovetats(Context& context, const QDomElement& novetats, bool TotsElsArxius);
    QString peticioActualitzacions(Context& context, const QString& adrecaLlista) const;

    QString nomPrograma_;
    CursorEspera* espera_ = nullptr;  // the search's hourglass, put back before a message
    VersioNumeros versio_;
};

}  // namespace orvalda
