#include "billing/retorn_banc.h"

#include <QXmlStreamReader>
#include <array>

#include "billing/recorre_files.h"

namespace orvalda {
namespace {

// Where each reported transaction sits, by local name from the root.
constexpr std::array<QLatin1StringView, 4> kCamiTransaccio = {
    QLatin1StringView("Document"), QLatin1StringView("CstmrPmtStsRpt"), QLatin1StringView("OrgnlPmtInfAndSts"),
    QLatin1StringView("TxInfAndSts")};
const QString kRebutjat = QStringLiteral("RJCT");

constexpr qsizetype kMidaRegistre = 164;  // 162 characters, CR, LF
constexpr qsizetype kMidaText = 162;

bool esCamiTransaccio(const std::vector<QString>& cami) {
    if (cami.size() != kCamiTransaccio.size()) return false;
    for (size_t i = 0; i < cami.size(); ++i)
        if (cami[i] != kCamiTransaccio[i]) return false;
    return true;
}

// One transaction of the report, as its elements go by.
struct Transaccio {
    std::optional<QString> instruccio;  // the first `OrgnlInstrId`
    std::optional<QString> estat;       // `TxSts`
};

}  // namespace

RetornLlegit LlegeixRetornXML(Connection& connexio, const QByteArray& bytes) {
    Statement existeix =
        connexio.prepare(QStringLiteral("Select Count(*) From Rebuts Where Serie=? And NumFactura=?"));
    RetornLlegit resultat;
    // The stream reader loads no DTD and fetches no external entity: a
    // reference to one stays unresolved. Internal entities expand up to the
    // reader's default limit.
    QXmlStreamReader xml(bytes);
    std::vector<QString> cami;
    bool hiHaElement = false;
    std::optional<Transaccio> transaccio;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            hiHaElement = true;
            cami.push_back(xml.name().toString());
            if (esCamiTransaccio(cami)) {
                transaccio.emplace();
            } else if (transaccio && cami.size() == kCamiTransaccio.size() + 1) {
                const QString& nom = cami.back();
                if (nom == QLatin1String("OrgnlInstrId") || nom == QLatin1String("TxSts")) {
                    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                    cami.pop_back();
                    if (nom == QLatin1String("TxSts")) transaccio->estat = text;
                    else if (!transaccio->instruccio) transaccio->instruccio = text;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (transaccio && esCamiTransaccio(cami)) {
                ++resultat.total;
                // Only a rejected debit (or one reported without a status) is returned.
                const bool retornat = !transaccio->estat || *transaccio->estat == kRebutjat;
                const QString id = transaccio->instruccio.value_or(QString());
                const auto barra = id.indexOf(QLatin1Char('/'));
                if (retornat && barra >= 0) {
                    const ClauRebut clau{id.left(barra), id.mid(barra + 1)};
                    bool hiEs = false;
                    RecorreFiles(existeix, {clau.Serie, clau.NumFactura}, [&](const Statement& fila) {
                        hiEs = fila.column(0).toLong() > 0;
                        return false;
                    });
                    if (hiEs) {
                        resultat.rebuts.push_back(clau);
                        ++resultat.processats;
                    }
                }
                transaccio.reset();
            }
            if (!cami.empty()) cami.pop_back();
        }
    }
    if (xml.hasError() || !hiHaElement) {
        // Nothing that could be XML at its top: the file did not arrive whole.
        if (!hiHaElement) throw ErrorRetorn(ErrorRetorn::Tipus::Comunicacio);
        throw ErrorRetorn(ErrorRetorn::Tipus::Analisi,
                          QStringLiteral("%1 (línia %2, columna %3)")
                              .arg(xml.errorString())
                              .arg(xml.lineNumber())
                              .arg(xml.columnNumber()),
                          static_cast<long>(xml.error()));
    }
    return resultat;
}

RetornLlegit LlegeixRetornN19(Connection& connexio, const QByteArray& bytes) {
    // Whole records only: the last one may lack its line end, no other may.
    const qsizetype resta = bytes.size() % kMidaRegistre;
    if (resta != 0 && resta != kMidaText) throw ErrorRetorn(ErrorRetorn::Tipus::FormatN19);
    const qsizetype registres = bytes.size() / kMidaRegistre + (resta != 0 ? 1 : 0);
    if (registres < 2) throw ErrorRetorn(ErrorRetorn::Tipus::FormatN19);
    for (qsizetype i = 0; i + 1 < registres || (i + 1 == registres && resta == 0); ++i)
        if (bytes.mid(i * kMidaRegistre + kMidaText, 2) != "\r\n") throw ErrorRetorn(ErrorRetorn::Tipus::FormatN19);

    // Every record after the headers is a returned debit or a total; the debits end at the first total.
    std::vector<QByteArray> retornats;
    bool totals = false;
    for (qsizetype i = 2; i < registres; ++i) {
        const QByteArray registre = bytes.mid(i * kMidaRegistre, kMidaText);
        if (registre.startsWith("5695")) {
            if (!totals) retornats.push_back(registre);
        } else if (registre.startsWith("58") || registre.startsWith("59")) {
            totals = true;
        } else {
            throw ErrorRetorn(ErrorRetorn::Tipus::FormatN19);
        }
    }

    // The member's receipts, latest first, until one ends in the reference:
    // a return names recent receipts, so the walk stops within a few rows.
    Statement cerca = connexio.prepare(
        QStringLiteral("Select Serie, NumFactura From Rebuts Where CodiSoci=? Order By Data Desc, Serie Desc"));
    RetornLlegit resultat;
    for (const QByteArray& registre : retornats) {
        ++resultat.total;
        const QString referencia = QString::fromLatin1(registre.mid(16, 6));
        const QString soci = QString::fromLatin1(registre.mid(23, 5)).trimmed();
        RecorreFiles(cerca, {soci}, [&](const Statement& fila) {
            const QString numero = fila.column(1).toString();
            if (numero.size() < referencia.size() || !numero.endsWith(referencia)) return true;
            resultat.rebuts.push_back({fila.column(0).toString(), numero});
            ++resultat.processats;
            return false;
        });
    }
    return resultat;
}

void MarcaRetornats(Connection& connexio, const std::vector<ClauRebut>& rebuts, const QDate& avui) {
    Transaction transaccio(connexio, true);
    Statement marca =
        connexio.prepare(QStringLiteral("Update Rebuts Set DataImpagament=? Where Serie=? And NumFactura=?"));
    for (const ClauRebut& clau : rebuts) RecorreFiles(marca, {Value(avui), clau.Serie, clau.NumFactura});
    transaccio.commit();
}

}  // namespace orvalda
