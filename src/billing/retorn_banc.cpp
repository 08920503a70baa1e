#include "billing/retorn_banc.h"

#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>

#include "billing/recorre_files.h"
#include "platform/bounded_xml.h"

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

// The readers look receipts up a statement at a time, inside short read
// transactions: the connection keeps its pages and the file's shared lock for
// a few hundredths of a second instead of taking and checking the file at
// every statement, and another station's commit waits no longer than that.
// Between two of them, with no transaction open, the progress is told.
class LecturaPerTrams {
public:
    static constexpr qint64 kMsPerTram = 50;

    LecturaPerTrams(Connection& connexio, const ProgresRetorn& progres, int64_t total)
        : connexio_(connexio), progres_(progres), total_(total), propia_(!connexio.inTransaction()) {
        digues(0);
        rellotge_.start();
    }
    ~LecturaPerTrams() {
        if (!oberta_) return;
        try {
            connexio_.rollback();
        } catch (...) {
            // Only reads were made: ending them loses nothing.
        }
    }
    LecturaPerTrams(const LecturaPerTrams&) = delete;
    LecturaPerTrams& operator=(const LecturaPerTrams&) = delete;

    // Before each lookup.
    void consulta() {
        if (oberta_ || !propia_) return;
        connexio_.begin();
        oberta_ = true;
    }
    // As the reading goes: past a slice's time the transaction ends and the
    // progress is told.
    void avanca(int64_t fet) {
        if (rellotge_.elapsed() < kMsPerTram) return;
        tanca();
        digues(fet);
        rellotge_.restart();
    }
    void acaba() {
        tanca();
        digues(total_);
    }

private:
    void tanca() {
        if (!oberta_) return;
        oberta_ = false;
        connexio_.commit();
    }
    void digues(int64_t fet) {
        if (progres_ && !progres_(std::min(fet, total_), total_)) throw ErrorRetorn(ErrorRetorn::Tipus::Cancellat);
    }

    Connection& connexio_;
    const ProgresRetorn& progres_;
    const int64_t total_;
    const bool propia_;  // a transaction the caller opened is the caller's to end
    bool oberta_ = false;
    QElapsedTimer rellotge_;
};

void refusaMassaGran(const QByteArray& bytes) {
    if (bytes.size() > kMidaMaximaRetorn)
        throw ErrorRetorn(ErrorRetorn::Tipus::Refusat, TextRetornMassaGran(bytes.size()));
}

}  // namespace

QString TextRetornMassaGran(int64_t bytes) {
    constexpr int64_t kMB = 1024 * 1024;
    return QStringLiteral("El fitxer fa %1 MB: un fitxer de retorn del banc no pot passar de %2 MB.")
        .arg((bytes + kMB - 1) / kMB)
        .arg(kMidaMaximaRetorn / kMB);
}

RetornLlegit LlegeixRetornXML(Connection& connexio, const QByteArray& bytes, const ProgresRetorn& progres) {
    refusaMassaGran(bytes);
    // Decoded and looked through once here: what would take the stream
    // reader more than linear time is refused before it reads.
    const XmlDocument document = PrepareXml(bytes);
    if (!document.refusal.isEmpty()) throw ErrorRetorn(ErrorRetorn::Tipus::Refusat, document.refusal);
    Statement existeix =
        connexio.prepare(QStringLiteral("Select Count(*) From Rebuts Where Serie=? And NumFactura=?"));
    RetornLlegit resultat;
    LecturaPerTrams lectura(connexio, progres, document.text.size());
    // The stream reader loads no DTD and fetches no external entity, and the
    // document has no DTD to declare one.
    QXmlStreamReader xml(document.text);
    std::vector<QString> cami;
    bool hiHaElement = false;
    std::optional<Transaccio> transaccio;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        lectura.avanca(xml.characterOffset());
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
                    lectura.consulta();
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
    lectura.acaba();
    return resultat;
}

RetornLlegit LlegeixRetornN19(Connection& connexio, const QByteArray& bytes, const ProgresRetorn& progres) {
    refusaMassaGran(bytes);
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
    // The member's index holds all it reads, in that order.
    Statement cerca = connexio.prepare(
        QStringLiteral("Select Serie, NumFactura From Rebuts Where CodiSoci=? Order By Data Desc, Serie Desc"));
    RetornLlegit resultat;
    LecturaPerTrams lectura(connexio, progres, static_cast<int64_t>(retornats.size()));
    for (const QByteArray& registre : retornats) {
        lectura.avanca(resultat.total);
        ++resultat.total;
        const QString referencia = QString::fromLatin1(registre.mid(16, 6));
        const QString soci = QString::fromLatin1(registre.mid(23, 5)).trimmed();
        lectura.consulta();
        RecorreFiles(cerca, {soci}, [&](const Statement& fila) {
            const QString numero = fila.column(1).toString();
            if (numero.size() < referencia.size() || !numero.endsWith(referencia)) return true;
            resultat.rebuts.push_back({fila.column(0).toString(), numero});
            ++resultat.processats;
            return false;
        });
    }
    lectura.acaba();
    return resultat;
}

void MarcaRetornats(Connection& connexio, const std::vector<ClauRebut>& rebuts, const QDate& avui) {
    Transaction transaccio(connexio, true);
    // A batch of keys a statement: a receipt listed twice is marked the same.
    EscriuPerLots(connexio, rebuts, QStringLiteral("Update Rebuts Set DataImpagament=? Where %1"), {Value(avui)});
    transaccio.commit();
}

}  // namespace orvalda
