#include "billing/grava_remesa.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>
#include <optional>
#include <sqlite3.h>

#include "billing/recorre_files.h"
#include "billing/remeses_pendents.h"
#include "platform/replacing_file.h"
#include "platform/signed_files.h"

namespace orvalda {
namespace {

// A receipt as it stood before the marks, and its row.
struct Anterior {
    Value fila, DataCobrament, DataImpagament, Impres;
};

// Keys compare in any case, as the data file's do.
ClauRebut clauRebut(const QString& serie, const QString& numero) { return {serie.toUpper(), numero.toUpper()}; }

// The receipts of every remittance still on its way, on any computer, with
// what names that remittance to the user. Read once: the table has no index
// by receipt.
QHash<ClauRebut, QString> rebutsEnCami(Connection& connexio) {
    QHash<ClauRebut, QString> rebuts;
    Statement consulta = connexio.prepare(QStringLiteral(
        "Select RemesesPendentsRebuts.Serie, RemesesPendentsRebuts.NumFactura, RemesesPendents.Cami, "
        "RemesesPendents.DataHora, RemesesPendents.Ordinador From RemesesPendentsRebuts Inner Join RemesesPendents "
        "On RemesesPendents.IdRemesa=RemesesPendentsRebuts.IdRemesa"));
    RecorreFiles(consulta, {}, [&](const Statement& fila) {
        const QString quan = fila.column(3).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        rebuts.insert(clauRebut(fila.column(0).toString(), fila.column(1).toString()),
                      kRemesaEnCami.arg(fila.column(2).toString(), quan, fila.column(4).toString()));
        return true;
    });
    return rebuts;
}

}  // namespace

RebutsCobratsDesDeMostrats::RebutsCobratsDesDeMostrats(std::vector<RebutRemesa> rebuts)
    : Error(error_numbers::kRowChangedElsewhere, MissatgeCobratsDesDeMostrats(rebuts)), rebuts_(std::move(rebuts)) {}

std::vector<RebutRemesa> CobratsDesDeMostrats(const std::vector<RebutRemesa>& rebuts) {
    std::vector<RebutRemesa> cobrats;
    for (const RebutRemesa& r : rebuts)
        if (r.mostrat && CobratDesDeMostrat(*r.mostrat, EstatDe(r.DataCobrament, r.DataImpagament)))
            cobrats.push_back(r);
    return cobrats;
}

QString MissatgeCobratsDesDeMostrats(const std::vector<RebutRemesa>& rebuts) {
    QStringList linies{kCobratsDesDeMostrats};
    for (const RebutRemesa& r : rebuts) linies << r.descripcio();
    return MissatgeFaltes(linies);
}

void GravaRemesa(Connection& connexio, SettingsStore& settings, const QString& cami, const QByteArray& bytes,
                 const std::vector<RebutRemesa>& rebuts, const QDate& avui) {
    // Without an id of its own, a run that died part-way would leave a row
    // that no later start of this computer knew as its own.
    const EstacioRemeses estacio = AquestaEstacio(settings);
    if (estacio.Id.isEmpty())
        throw Error(error_numbers::kUnspecified, kSenseInstalacio.arg(settings.machineFolder()));

    ReplacingFile fitxer(cami);
    fitxer.write(bytes.constData(), bytes.size());
    fitxer.flush();

    RemesaPendent remesa;
    remesa.IdRemesa = QUuid::createUuid().toString(QUuid::WithoutBraces);
    remesa.Ordinador = estacio.Ordinador;
    remesa.Execucio = ExecucioRemesa(estacio.Id);
    remesa.DataHora = QDateTime::currentDateTime();
    remesa.Cami = cami;
    remesa.CamiTemporal = fitxer.tempPath();
    remesa.Mida = bytes.size();
    remesa.Resum = QString::fromLatin1(Sha256::of(bytes).toHex());
    remesa.DataCobrament = avui;
    remesa.NumRebuts = static_cast<qint64>(rebuts.size());
    {
        Transaction transaccio(connexio, true);
        if (!TeRemesesPendents(connexio)) throw Error(error_numbers::kUnspecified, kSenseRemesesPendents);
        // A receipt another remittance is still charging (a run that died, on
        // this computer or another, or one writing now) would be charged twice
        // once that one is completed, or lose these marks if it is undone.
        const QHash<ClauRebut, QString> enCami = rebutsEnCami(connexio);
        AnotaRemesaPendent(connexio, remesa);
        // A receipt is marked only as it was read: same amount (to the four
        // decimals it is kept to), same bank, and still charged, paid or
        // returned as it was. One that another station changed or removed
        // meanwhile would be charged otherwise than the file says, or charged
        // twice (another station's remittance charged it).
        // Its values before the marks are kept beside the remittance's row.
        // It is found once by its key (comparing the key's texts is what
        // costs) and marked through its row number.
        Statement llegeix = connexio.prepare(QStringLiteral(
            "Select rowid, DataCobrament, DataImpagament, Impres From Rebuts Where Serie=? And NumFactura=? And "
            "Abs(Import-?)<0.00005 And (CodiBancFact=? Or (CodiBancFact Is Null And ? Is Null) Or "
            "(Trim(CodiBancFact)='' And ? Is Null))"));
        Statement anota = connexio.prepare(QStringLiteral(
            "Insert Into RemesesPendentsRebuts (IdRemesa, Serie, NumFactura, DataCobrament, DataImpagament, Impres) "
            "Values (?, ?, ?, ?, ?, ?)"));
        Statement marca = connexio.prepare(
            QStringLiteral("Update Rebuts Set DataCobrament=?, DataImpagament=Null, Impres=True Where rowid=?"));
        const Value dia(avui);
        std::vector<RebutRemesa> cobrats;  // since the list showed them
        for (const RebutRemesa& r : rebuts) {
            if (const auto altra = enCami.constFind(clauRebut(r.Serie, r.NumFactura)); altra != enCami.cend())
                throw Error(error_numbers::kRowChangedElsewhere, kRebutEnRemesaPendent.arg(r.referencia(), *altra));
            const Value banc = r.CodiBancFact ? Value(*r.CodiBancFact) : Value();
            std::optional<Anterior> anterior;
            RecorreFiles(llegeix, {r.Serie, r.NumFactura, r.Import, banc, banc, banc}, [&](const Statement& fila) {
                anterior = Anterior{fila.column(0), fila.column(1), fila.column(2), fila.column(3)};
                return false;
            });
            if (!anterior)
                throw Error(error_numbers::kRowChangedElsewhere,
                            QStringLiteral("El rebut %1 ha canviat en una altra estació des que s'ha llegit. Torni-ho "
                                           "a provar.")
                                .arg(r.referencia()));
            // Charged at another station since the list showed it, before
            // this press or while its dialogs were open: all of them are told.
            if (r.mostrat &&
                CobratDesDeMostrat(*r.mostrat, EstatDe(anterior->DataCobrament, anterior->DataImpagament))) {
                cobrats.push_back(r);
                continue;
            }
            if (anterior->DataCobrament != r.DataCobrament || anterior->DataImpagament != r.DataImpagament)
                throw Error(error_numbers::kRowChangedElsewhere, kRebutCobratEnAltraEstacio.arg(r.referencia()));
            RecorreFiles(anota, {remesa.IdRemesa, r.Serie, r.NumFactura, anterior->DataCobrament,
                                 anterior->DataImpagament, anterior->Impres});
            RecorreFiles(marca, {dia, anterior->fila});
        }
        if (!cobrats.empty()) throw RebutsCobratsDesDeMostrats(std::move(cobrats));
        transaccio.commit();
    }

    try {
        fitxer.commit();
    } catch (const Error& error) {
        // The file that was there stays; the marks go back in a second transaction.
        try {
            DesfesMarquesRemesa(connexio, remesa.IdRemesa);
        } catch (const Error& desfer) {
            throw Error(error.number(),
                        error.description() +
                            QStringLiteral("\nEls rebuts consten com a cobrats fins que no es desfacin les marques "
                                           "(%1): es desfaran a la propera remesa o al proper inici del programa.")
                                .arg(desfer.description()));
        }
        throw;
    }
    // The file and its marks are in place. Should the row stay (a busy data
    // file), the next remittance or start sees the file whole and removes it.
    try {
        TreuRemesaPendent(connexio, remesa.IdRemesa);
    } catch (const Error& error) {
        qWarning("remittance %s: in place, its pending row left for the next start: %s", qPrintable(cami),
                 qPrintable(error.numberAndDescription()));
    }
}

}  // namespace orvalda
