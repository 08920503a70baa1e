#include "upgrade/actualitza_metadades.h"

#include <QSet>
#include <sqlite3.h>

#include "data/sql_helpers.h"
#include "forms/text_helpers.h"
#include "upgrade/esmenes_documents.h"
#include "upgrade/log_actualitzacio.h"

namespace orvalda {
namespace {

enum class Quan {
    SiFalta,           // the working file has no row with the key
    SiFaltaOComuns,    // the same, or always with `BuidaComuns`
    Sempre,
};

struct Familia {
    QString llistat;      // model table listed, one key per row
    QString textLog;
    QString textEtiqueta;
    QString taulaTipus;   // replaced as a whole before the rows ("" none)
    QString clau;
    QStringList esborra;  // the key's rows deleted from these, in order
    QStringList copia;    // then copied into these, in order
    Quan quan;
    bool logAbans = false;  // the line is written before the model is asked
    bool buidaTot = false;  // the first table is emptied before the rows
};

const std::vector<Familia>& families() {
    static const std::vector<Familia> llista = {
        {QStringLiteral("ImpressionsDefinicioGeneral"), QStringLiteral(": Inici actualitzacio informes"),
         QStringLiteral("Actualitzant informes"), QStringLiteral("ImpressionsTipusCamps"), QStringLiteral("Clau"),
         {QStringLiteral("ImpressionsDefinicioGeneral"), QStringLiteral("ImpressionsDefinicioCamps"),
          QStringLiteral("ImpressionsFiltres"), QStringLiteral("ImpressionsRelacions")},
         {QStringLiteral("ImpressionsDefinicioGeneral"), QStringLiteral("ImpressionsDefinicioCamps"),
          QStringLiteral("ImpressionsFiltres"), QStringLiteral("ImpressionsRelacions")},
         Quan::SiFaltaOComuns},
        {QStringLiteral("SeleccioLlistes"), QStringLiteral(": Inici actualitzacio llistes"),
         QStringLiteral("Actualitzant llistes"), QString(), QStringLiteral("Llista"),
         {QStringLiteral("SeleccioLlistes"), QStringLiteral("Llistes"), QStringLiteral("LlistesPossibles")},
         {QStringLiteral("SeleccioLlistes"), QStringLiteral("Llistes"), QStringLiteral("LlistesPossibles")},
         Quan::SiFaltaOComuns},
        {QStringLiteral("TaulesAuxiliarsDefinicioPantalles"), QStringLiteral(": Inici actualitzacio pantalles"),
         QStringLiteral("Actualitzant pantalles"), QString(), QStringLiteral("CodiPantalla"),
         {QStringLiteral("TaulesAuxiliarsDefinicioCamps"), QStringLiteral("TaulesAuxiliarsRelacionsExternes"),
          QStringLiteral("TaulesAuxiliarsDefinicioPantalles")},
         {QStringLiteral("TaulesAuxiliarsDefinicioPantalles"), QStringLiteral("TaulesAuxiliarsRelacionsExternes"),
          QStringLiteral("TaulesAuxiliarsDefinicioCamps")},
         Quan::Sempre},
        {QStringLiteral("NomCamps"), QStringLiteral(": Inici actualitzacio llista de camps"),
         QStringLiteral("Actualitzant llista de camps"), QString(), QStringLiteral("NomCamp"), {},
         {QStringLiteral("NomCamps")}, Quan::Sempre, false, true},
        {QStringLiteral("ExportacionsDefinicioGeneral"), QStringLiteral(": Inici actualitzacio definicio exportacions"),
         QStringLiteral("Actualitzant def. exportacions"), QStringLiteral("ExportacionsTipusCamps"),
         QStringLiteral("Clau"),
         {QStringLiteral("ExportacionsDefinicioGeneral"), QStringLiteral("ExportacionsDefinicioCamps"),
          QStringLiteral("ExportacionsRelacions")},
         {QStringLiteral("ExportacionsDefinicioGeneral"), QStringLiteral("ExportacionsDefinicioCamps"),
          QStringLiteral("ExportacionsRelacions")},
         Quan::SiFaltaOComuns},
        {QStringLiteral("HistoricTaules"), QStringLiteral(": Inici actualitzacio llista de taules"),
         QStringLiteral("Actualitzant llista de taules"), QString(), QStringLiteral("NomTaula"), {},
         {QStringLiteral("HistoricTaules")}, Quan::SiFalta, true},
    };
    return llista;
}

QString seleccio(const QString& taula) { return QStringLiteral("Select * From ") + NomCampSQL(taula); }

// The statement as the log shows it, with the key written in place of `?`.
QString textAmbClau(const QString& sql, const Value& clau) {
    QString text = sql;
    const qsizetype at = text.indexOf(QLatin1Char('?'));
    if (at >= 0) text.replace(at, 1, QLatin1Char('\'') + DoblaCometes(clau.toString()) + QLatin1Char('\''));
    return text;
}

// The key values of a model table, in its order, each once (keys compare as
// Jet compares text, without regard to case).
std::vector<Value> clausDelModel(Connection& model, const QString& taula, const QString& clau) {
    std::vector<Value> claus;
    QSet<QString> vistes;
    Statement llistat = model.prepare(QStringLiteral("Select ") + NomCampSQL(clau) + QStringLiteral(" From ") +
                                      NomCampSQL(taula));
    while (llistat.step()) {
        const Value valor = llistat.column(0);
        const QString vista = valor.isNull() ? QString() : valor.toString().toCaseFolded();
        if (valor.isNull() || vistes.contains(vista)) continue;
        vistes.insert(vista);
        claus.push_back(valor);
    }
    return claus;
}

}  // namespace

// How the rows of one table go from the model to the working file: the
// model's columns that the working table has, matched by name in any case.
struct ActualitzacioMetadades::Copia {
    QString taula;
    std::vector<int> columnesModel;  // positions in the model's `Select *`
    QString insercio;                // into the working table, by its own names
};

ActualitzacioMetadades::ActualitzacioMetadades(Connection& treball, Connection& model, LogActualitzacio& log,
                                               bool buidaComuns)
    : treball_(treball), model_(model), log_(log), buidaComuns_(buidaComuns) {}

ActualitzacioMetadades::~ActualitzacioMetadades() = default;

ActualitzacioMetadades::Copia& ActualitzacioMetadades::copiaDe(const QString& taula) {
    for (const auto& copia : copies_)
        if (copia->taula.compare(taula, Qt::CaseInsensitive) == 0) return *copia;

    auto copia = std::make_unique<Copia>();
    copia->taula = taula;
    QHash<QString, QString> deTreball;  // folded name -> the working table's name
    {
        Statement columnes = treball_.prepare(seleccio(taula));
        for (int i = 0; i < columnes.columnCount(); ++i)
            deTreball.insert(columnes.columnName(i).toCaseFolded(), columnes.columnName(i));
    }
    QStringList noms, marques;
    Statement model = model_.prepare(seleccio(taula));
    for (int i = 0; i < model.columnCount(); ++i) {
        const QString nom = model.columnName(i);
        const auto trobada = deTreball.constFind(nom.toCaseFolded());
        if (trobada == deTreball.constEnd()) {
            log_.EscriuError(Error(error_numbers::kItemNotFound,
                                   QStringLiteral("La taula %1 no té la columna %2 del model: no es copia.").arg(taula, nom)),
                             seleccio(taula));
            continue;
        }
        copia->columnesModel.push_back(i);
        noms << NomCampSQL(*trobada);
        marques << QStringLiteral("?");
    }
    copia->insercio = QStringLiteral("Insert Into ") + NomCampSQL(taula) + QStringLiteral(" (") +
                      noms.join(QStringLiteral(", ")) + QStringLiteral(") Values (") +
                      marques.join(QStringLiteral(", ")) + QLatin1Char(')');
    copies_.push_back(std::move(copia));
    return *copies_.back();
}

qint64 ActualitzacioMetadades::CopiaRegistres(const QString& taula, const QString& filtre, const Value& clau) {
    const Copia& copia = copiaDe(taula);
    if (copia.columnesModel.empty()) return 0;
    QString sql = seleccio(taula);
    if (!filtre.isEmpty()) sql += QStringLiteral(" Where ") + filtre;
    // The model's rows are read whole before the working file is written: no
    // statement stays open on either file between two rows.
    std::vector<std::vector<Value>> files;
    {
        Statement origen = model_.prepare(sql);
        if (!filtre.isEmpty()) origen.bind(1, clau);
        while (origen.step()) {
            std::vector<Value> fila;
            fila.reserve(copia.columnesModel.size());
            for (const int i : copia.columnesModel) fila.push_back(origen.column(i));
            files.push_back(std::move(fila));
        }
    }
    for (const auto& fila : files) treball_.execute(copia.insercio, fila);
    return static_cast<qint64>(files.size());
}

void ActualitzacioMetadades::Executa(const ProgresMetadades& progres) {
    for (const Familia& familia : families()) {
        if (familia.logAbans) log_.Escriu(familia.textLog);

        // A table the model lacks: the family is passed over.
        std::vector<Value> claus;
        try {
            claus = clausDelModel(model_, familia.llistat, familia.clau);
        } catch (const Error& error) {
            log_.EscriuError(error, seleccio(familia.llistat));
            continue;
        }
        if (!familia.logAbans) log_.Escriu(familia.textLog);

        Transaction transaccio(treball_, true);
        if (!familia.taulaTipus.isEmpty()) {
            // The type table is replaced whole or not at all: a failure keeps
            // the rows it had, never half of the model's.
            QString comanda = QStringLiteral("Delete From ") + NomCampSQL(familia.taulaTipus);
            treball_.execute(QStringLiteral("SAVEPOINT tipus"));
            try {
                treball_.execute(comanda);
                comanda = seleccio(familia.taulaTipus);
                CopiaRegistres(familia.taulaTipus);
                treball_.execute(QStringLiteral("RELEASE tipus"));
            } catch (const Error& error) {
                treball_.execute(QStringLiteral("ROLLBACK TO tipus"));
                treball_.execute(QStringLiteral("RELEASE tipus"));
                log_.EscriuError(error, comanda);
            }
        }

        if (progres.familia) progres.familia(familia.textEtiqueta);
        if (progres.maxim) progres.maxim(static_cast<qint64>(claus.size()));
        if (familia.buidaTot) treball_.execute(QStringLiteral("Delete From ") + NomCampSQL(familia.copia.first()));

        const QString filtre = NomCampSQL(familia.clau) + QStringLiteral(" = ?");
        const QString primera = familia.esborra.isEmpty() ? familia.copia.first() : familia.esborra.first();
        const QString existeix =
            QStringLiteral("Select 1 From ") + NomCampSQL(primera) + QStringLiteral(" Where ") + filtre;
        qint64 fetes = 0;
        for (const Value& clau : claus) {
            bool toca = familia.quan == Quan::Sempre || (familia.quan == Quan::SiFaltaOComuns && buidaComuns_);
            if (!toca) toca = treball_.scalar(existeix, {clau}).isNull();
            if (toca) {
                for (const QString& taula : familia.esborra)
                    treball_.execute(QStringLiteral("Delete From ") + NomCampSQL(taula) + QStringLiteral(" Where ") + filtre,
                                     {clau});
                for (const QString& taula : familia.copia) {
                    try {
                        CopiaRegistres(taula, filtre, clau);
                    } catch (const Error& error) {
                        // Said with the statement that failed, then the run ends.
                        log_.EscriuError(error, textAmbClau(seleccio(taula) + QStringLiteral(" Where ") + filtre, clau));
                        throw;
                    }
                }
            }
            if (progres.valor) progres.valor(++fetes);
        }
        if (familia.llistat == QLatin1String("ImpressionsDefinicioGeneral")) {
            // The documents a site kept as an earlier version shipped them get
            // the mends of their layout (its own designs stay as they are).
            const QStringList esmenats = EsmenaDocuments(treball_, model_);
            if (!esmenats.isEmpty()) log_.Escriu(QStringLiteral(": Documents esmenats: ") + esmenats.join(QStringLiteral(", ")));
        }
        transaccio.commit();
    }
}

}  // namespace orvalda
