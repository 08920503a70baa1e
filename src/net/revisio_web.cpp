#include "net/revisio_web.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QUrl>
#include <array>
#include <limits>

#include "data/registre.h"
#include "net/descarrega_web.h"
#include "platform/adreca_web.h"
#include "platform/cursor_espera.h"

namespace orvalda {
namespace {

const QString kRegistre = QStringLiteral("Registre");

// The numeric value of the leading digits of a part ("5a" is 5, "a5" is 0),
// held at the largest int rather than overflowing.
int valorInicial(const QString& part) {
    qint64 valor = 0;
    for (const QChar c : part) {
        if (!c.isDigit() || c.digitValue() < 0) break;
        valor = qMin<qint64>(valor * 10 + c.digitValue(), std::numeric_limits<int>::max());
    }
    return int(valor);
}

// The first three parts of a version text; a missing part counts as 0.
std::array<int, 3> partsVersio(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    std::array<int, 3> numeros{0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) numeros[size_t(i)] = valorInicial(parts[i]);
    return numeros;
}

bool nomEs(const QDomElement& element, const QString& nom) {
    return element.nodeName().toUpper() == nom.toUpper();
}

// The child elements, in document order (text and comments between them are skipped).
template <typename Fn>
void perCadaFill(const QDomElement& pare, Fn&& fn) {
    for (QDomNode n = pare.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement()) fn(n.toElement());
}

// An address the server gave: kept only when it is a web address.
QString adrecaWebORes(const QString& text) { return AdrecaWeb(text) ? text : QString(); }

}  // namespace

VersioNumeros VersioNumeros::de(const QString& text) {
    const auto p = partsVersio(text);
    return {p[0], p[1], p[2]};
}

RevisioWeb::RevisioWeb(QString nomPrograma, VersioNumeros versio)
    : tempsMaximMs(kTempsMaximWebMs), nomPrograma_(std::move(nomPrograma)), versio_(versio) {}

QString RevisioWeb::AdrecaAdrecesPerDefecte() {
    return QStringLiteral(ORVALDA_UPDATE_BASE_URL) + QStringLiteral("ActualitzarPerWeb/Adreces.xml");
}

QString RevisioWeb::AdrecaAdreces(Context& context) const {
    const QString valor = LlegirClauRegistre(context.settings, RegistryRoot::LocalMachine,
                                             machineKeyPath(nomPrograma_, kRegistre), QStringLiteral("URLAdreces"))
                              .toString()
                              .trimmed();
    return valor.isEmpty() ? AdrecaAdrecesPerDefecte() : valor;
}

bool RevisioWeb::CercaActualitzacions(Context& context, bool Avisar, bool TotsElsArxius) {
    CursorEspera espera;
    espera_ = &espera;
    const auto oblida = qScopeGuard([this] { espera_ = nullptr; });
    context.URLNovetats.clear();
    TextNovetats.clear();
    QCoreApplication::processEvents();

    QDomDocument adreces;
    if (!CarregaXML(context, AdrecaAdreces(context), adreces, !Avisar)) return false;

    NumParametresWeb = 0;
    ParametresWeb.clear();
    QString adrecaLlista;
    perCadaFill(adreces.documentElement(), [&](const QDomElement& programa) {
        if (!nomEs(programa, nomPrograma_)) return;
        perCadaFill(programa, [&](const QDomElement& e) {
            if (nomEs(e, QStringLiteral("URL"))) {
                adrecaLlista = e.text();
            } else if (nomEs(e, QStringLiteral("PARAMETRES"))) {
                perCadaFill(e, [&](const QDomElement& par) {
                    if (!nomEs(par, QStringLiteral("PAR"))) return;
                    ParametresWeb << par.text();
                    ++NumParametresWeb;
                });
            }
        });
    });

    // An address that is not a web page counts as none.
    if (!AdrecaWeb(adrecaLlista)) {
        espera.restaura();
        if (Avisar) context.dialogs.messageBox(missatges_revisio::SenseAdreca, msg::OKOnly | msg::Critical, QString());
        return false;
    }

    QDomDocument llista;
    if (!CarregaXML(context, peticioActualitzacions(context, adrecaLlista), llista, !Avisar)) return false;

    NumArxiusWeb = 0;
    perCadaFill(llista.documentElement(), [&](const QDomElement& e) {
        if (nomEs(e, QStringLiteral("ARXIUS"))) llegeixArxius(e, TotsElsArxius);
        else if (nomEs(e, QStringLiteral("NOVETATS"))) llegeixNovetats(context, e, TotsElsArxius);
    });

    if (!context.URLNovetats.trimmed().isEmpty())
        EscriureRegistre(context.settings, true, nomPrograma_, kRegistre, QStringLiteral("URLNovetats"),
                         context.URLNovetats);
    espera.restaura();
    if (Avisar && NumArxiusWeb >= 1)
        context.dialogs.messageBox(missatges_revisio::Pendents, msg::OKOnly, missatges_revisio::TitolPendents);
    return NumArxiusWeb != 0;
}

QString RevisioWeb::peticioActualitzacions(Context& context, const QString& adrecaLlista) const {
    QString peticio = adrecaLlista + QStringLiteral("?VersioActual=%1.%2.%3")
                                         .arg(versio_.major)
                                         .arg(versio_.minor)
                                         .arg(versio_.revision);
    for (int i = 0; i < NumParametresWeb; ++i) {
        const QString& nom = ParametresWeb[i];
        // Only values of section "Registre" are sent: a name that would reach
        // into another section (or none) is sent with an empty value.
        QString valor;
        if (!nom.isEmpty() && !nom.contains(QLatin1Char('/')) && !nom.contains(QLatin1Char('\\')))
            valor = LlegirRegistre(context.settings, true, nomPrograma_, kRegistre, nom, QString()).toString();
        // Escaped, so that a value can neither add nor break a field.
        peticio += QLatin1Char('&') + QString::fromLatin1(QUrl::toPercentEncoding(nom)) + QLatin1Char('=') +
                   QString::fromLatin1(QUrl::toPercentEncoding(valor));
    }
    return peticio;
}

void RevisioWeb::llegeixArxius(const QDomElement& arxius, bool TotsElsArxius) {
    // The version carries over from one file to the next, as the server's
    // lists have always been read: a file without one is judged by the one before.
    QString versio;
    perCadaFill(arxius, [&](const QDomElement& arxiu) {
        if (!nomEs(arxiu, QStringLiteral("ARXIU"))) return;
        while (NomsArxiusWeb.size() <= NumArxiusWeb) NomsArxiusWeb << QString();
        while (URLsArxiusWeb.size() <= NumArxiusWeb) URLsArxiusWeb << QString();
        // A slot left by a file found not newer starts empty, so a file
        // without a name or address never inherits the other file's.
        NomsArxiusWeb[NumArxiusWeb].clear();
        URLsArxiusWeb[NumArxiusWeb].clear();
        perCadaFill(arxiu, [&](const QDomElement& e) {
            if (nomEs(e, QStringLiteral("NOM"))) NomsArxiusWeb[NumArxiusWeb] = e.text();
            else if (nomEs(e, QStringLiteral("URL"))) URLsArxiusWeb[NumArxiusWeb] = adrecaWebORes(e.text());
            else if (nomEs(e, QStringLiteral("VERSIO"))) versio = e.text();
        });
        if ((TotsElsArxius || VersioMesNova(versio)) && NumArxiusWeb < std::numeric_limits<short>::max())
            ++NumArxiusWeb;
    });
}

void RevisioWeb::llegeixNovetats(Context& context, const QDomElement& novetats, bool TotsElsArxius) {
    perCadaFill(novetats, [&](const QDomElement& e) {
        const QString nom = e.nodeName();
        if (nom.toUpper().startsWith(QStringLiteral("VERSIO"))) {
            const QString versio = nom.mid(6);
            if ((VersioMesNova(versio) || TotsElsArxius) && TextNovetats.size() < kMidaMaximaNovetats) {
                TextNovetats += QStringLiteral("VERSIÓ ") + versio + QStringLiteral("\r\n") + HTMLATexte(e.text()) +
                                QStringLiteral("\r\n\r\n") + QString(90, QLatin1Char('-')) + QStringLiteral("\r\n");
            }
        } else if (nomEs(e, QStringLiteral("URLNOVETATS"))) {
            context.URLNovetats = adrecaWebORes(e.text());
        }
    });
}

bool CarregaDocumentXML(Context& context, const QString& adreca, QDomDocument& document, bool mostraErrors,
                        int tempsMaximMs, CursorEspera* espera) {
    document = QDomDocument();
    const auto url = AdrecaWeb(adreca);
    const RespostaWeb resposta = url ? DescarregaWeb(*url, tempsMaximMs) : RespostaWeb{};
    if (!resposta.correcta) {
        if (mostraErrors) {
            if (espera) espera->restaura();
            context.dialogs.messageBox(missatges_revisio::ErrorComunicacio, msg::OKOnly | msg::Information, QString());
        }
        return false;
    }

    // Qt's parser reads no DTD and resolves no external entity: a served
    // document can make the program read or fetch nothing else.
    QString motiu;
    int codi = 0;
    int linia = 0, columna = 0;
    if (resposta.cos.trimmed().isEmpty()) {
        codi = codis_xml::DocumentBuit;
        motiu = QStringLiteral("El document és buit");
    } else if (!document.setContent(resposta.cos, false, &motiu, &linia, &columna)) {
        codi = codis_xml::MalFormat;
        motiu = QStringLiteral("%1 (línia %2, columna %3)").arg(motiu).arg(linia).arg(columna);
    } else {
        return true;
    }
    document = QDomDocument();
    if (mostraErrors) {
        if (espera) espera->restaura();
        context.dialogs.messageBox(motiu + QStringLiteral("\r\n") + missatges_revisio::CodiError + QString::number(codi),
                                   msg::OKOnly | msg::Critical, QString());
    }
    return false;
}

bool RevisioWeb::CarregaXML(Context& context, const QString& adreca, QDomDocument& document, bool mostraErrors) {
    return CarregaDocumentXML(context, adreca, document, mostraErrors, tempsMaximMs, espera_);
}

bool RevisioWeb::VersioMesNova(const QString& versio) const {
    const auto p = partsVersio(versio);
    const int meva[3] = {versio_.major, versio_.minor, versio_.revision};
    for (int i = 0; i < 3; ++i)
        if (p[size_t(i)] != meva[i]) return p[size_t(i)] > meva[i];
    return false;
}

QString RevisioWeb::HTMLATexte(QString text) {
    text.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return text;
}

}  // namespace orvalda
