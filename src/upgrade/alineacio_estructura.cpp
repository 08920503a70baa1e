/*
 * Brings the table structure of the working file in line with the model database, in seven steps
 * driven by ComparaEstructura. Both schemas are first read into one snapshot, which the steps
 * consult instead of asking the files again. Foreign keys and indexes are dropped first, tables
 * and columns are then created or altered, and keys and indexes are rebuilt from the model. A
 * statement the engine refuses is logged and the run goes on; what has to be finished by hand is
 * also sent to the view as a note and sets calRevisioManual_.
 */
#include "upgrade/alineacio_estructura.h"

#include <QSet>
#include <algorithm>

#include "data/engine_error.h"
#include "data/recordset.h"
#include "data/schema_rowsets.h"
#include "data/sql_helpers.h"
#include "data/table_change.h"
#include "upgrade/log_actualitzacio.h"

namespace orvalda {
namespace {

const QString CRLF = QStringLiteral("\r\n");

// A schema rowset read once; its fields found by name in any case.
struct LlistaEsquema {
    SchemaRowset rs;

    // Returns the position of a field for use with valor and text on this same rowset. The case is
    // ignored because callers spell names differently, such as "ORDINAL" and "Ordinal". A missing
    // field throws, so no step goes on with a wrong column.
    int camp(const QString& nom) const {
        for (size_t i = 0; i < rs.fields.size(); ++i)
            if (rs.fields[i].name.compare(nom, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        throw Error(error_numbers::kUnspecified, QStringLiteral("La llista d'esquema no té el camp %1").arg(nom));
    }
    size_t files() const { return rs.rows.size(); }
    // Neither index is checked: `fila` must be below files() and `camp` must come from camp() of
    // this list, not of another rowset.
    const Value& valor(size_t fila, int camp) const { return rs.rows[fila][static_cast<size_t>(camp)]; }
    QString text(size_t fila, int camp) const { return valor(fila, camp).toString(); }
};

LlistaEsquema llegeix(Connection& connexio, int schema) { return LlistaEsquema{schemaRowset(connexio, schema)}; }

// A user table: exact comparisons, as the model names its own tables.
bool esTaulaUsuari(const QString& tipus, const QString& nom) {
    // The type test leaves out views and system tables; the two names are tables of type TABLE
    // that are left out all the same.
    return tipus == QLatin1String("TABLE") && nom != QLatin1String("MSysModules") &&
           nom != QLatin1String("MSysModules2");
}

// The rows of one table, in the rowset's order: filtered in code, so a name
// with an apostrophe is compared like any other.
std::vector<size_t> filesDe(const LlistaEsquema& llista, int campTaula, const QString& taula) {
    // The comparison is case-sensitive, so the caller must pass the name as this very rowset
    // spells it. The result holds row numbers into the list, not copies of rows, and is empty for
    // an unknown table.
    std::vector<size_t> files;
    for (size_t i = 0; i < llista.files(); ++i)
        if (llista.text(i, campTaula) == taula) files.push_back(i);
    return files;
}

}  // namespace

// Builds the text used after Add, after Alter Column and inside Create Table: name, type and null
// clause. A null length counts as 0. For a type without an Access equivalent only the null clause
// comes back; creaTaula and alineaColumnes test for that case beforehand and raise a note about
// the column.
QString DefinicioCamp(const ColumnaSchema& columna) {
    const int64_t tamany = columna.longitud.isNull() ? 0 : columna.longitud.toLong();
    const std::optional<QString> tipus = TipusCampAccess(columna.tipus, tamany, 0);
    const QString nul = columna.nullable ? QStringLiteral(" NULL ") : QStringLiteral(" NOT NULL ");
    return tipus ? NomCampSQL(columna.nom) + QLatin1Char(' ') + *tipus + nul : nul;
}

// Members ending in Buida come from the model, those ending in BD from the working file. The lists
// are not refreshed as the steps alter tables, so each one shows the state at the moment it was
// read.
struct AlineacioEstructura::Instantanies {
    LlistaEsquema TaulesBuida, ColumnesBuida, IndexsBuida, ForeignKeysBuida;
    LlistaEsquema TaulesBD, ForeignKeysBD, ColumnesBD, IndexsBD;
    QSet<QString> taulesModel;  // the model's user tables, upper case
};

AlineacioEstructura::AlineacioEstructura(Context& context, Connection& model, LogActualitzacio& log,
                                         VistaAlineacio& vista)
    : context_(context), model_(model), log_(log), vista_(vista) {}

// Defined here because Instantanies is complete only in this source, and destroying snap_ needs
// the complete type.
AlineacioEstructura::~AlineacioEstructura() = default;

// Runs one statement on the working file and turns an Error into false, so one refusal does not
// end the step. With `escriuError` false nothing is logged, and the caller has to report the
// failure itself, as revisaAtributsCamp does with a note.
bool AlineacioEstructura::executaGuardat(const QString& comanda, bool escriuError) {
    try {
        context_.Connexio.execute(comanda);
        return true;
    } catch (const Error& error) {
        if (escriuError) log_.EscriuError(error, comanda);
        return false;
    }
}

// The flag stays set until the next ComparaEstructura, so one note anywhere in the run is enough
// to mark it for manual work.
void AlineacioEstructura::afegeixNota(const QString& text) {
    vista_.nota(text);
    calRevisioManual_ = true;
}

static ColumnaSchema columnaDe(const LlistaEsquema& l, size_t fila) {
    ColumnaSchema c;
    c.nom = l.text(fila, l.camp(QStringLiteral("COLUMN_NAME")));
    c.tipus = static_cast<int>(l.valor(fila, l.camp(QStringLiteral("DATA_TYPE"))).toLong());
    // Kept as a Value because the length can be null; the code that compares or prints it turns
    // null into 0.
    c.longitud = l.valor(fila, l.camp(QStringLiteral("CHARACTER_MAXIMUM_LENGTH")));
    // Bit 0x20 of the flags marks a column that accepts null: flags 106 (64+32+8+2) give true,
    // flags 74 (64+8+2) give false.
    c.nullable = (l.valor(fila, l.camp(QStringLiteral("COLUMN_FLAGS"))).toLong() & 0x20) != 0;
    return c;
}

// The model's columns of a table in the order of their positions: every one,
// also after a gap in the numbers.
static std::vector<ColumnaSchema> columnesModel(const LlistaEsquema& l, const QString& taula) {
    std::vector<size_t> files = filesDe(l, l.camp(QStringLiteral("TABLE_NAME")), taula);
    const int posicio = l.camp(QStringLiteral("ORDINAL_POSITION"));
    // Only the row numbers are sorted, the rowset itself stays as read. Positions 1, 2 and 4 give
    // three columns, in that order.
    std::stable_sort(files.begin(), files.end(),
                     [&](size_t a, size_t b) { return l.valor(a, posicio).toLong() < l.valor(b, posicio).toLong(); });
    std::vector<ColumnaSchema> columnes;
    for (size_t fila : files) columnes.push_back(columnaDe(l, fila));
    return columnes;
}

// Must run before any step, since all of them read snap_. The working file's indexes are not read
// here: pas2 does that once the foreign keys have been dropped.
void AlineacioEstructura::llegeixInstantanies() {
    snap_ = std::make_unique<Instantanies>();
    Instantanies& s = *snap_;
    s.TaulesBuida = llegeix(model_, adSchemaTables);
    s.ColumnesBuida = llegeix(model_, adSchemaColumns);
    s.IndexsBuida = llegeix(model_, adSchemaIndexes);
    s.ForeignKeysBuida = llegeix(model_, adSchemaForeignKeys);
    s.TaulesBD = llegeix(context_.Connexio, adSchemaTables);
    s.ForeignKeysBD = llegeix(context_.Connexio, adSchemaForeignKeys);
    s.ColumnesBD = llegeix(context_.Connexio, adSchemaColumns);

    // Names are stored in upper case and looked up in upper case by taulesBDAlineades, so
    // "Clients" in one file matches "CLIENTS" in the other.
    const int nom = s.TaulesBuida.camp(QStringLiteral("TABLE_NAME"));
    const int tipus = s.TaulesBuida.camp(QStringLiteral("TABLE_TYPE"));
    for (size_t i = 0; i < s.TaulesBuida.files(); ++i)
        if (esTaulaUsuari(s.TaulesBuida.text(i, tipus), s.TaulesBuida.text(i, nom)))
            s.taulesModel.insert(s.TaulesBuida.text(i, nom).toUpper());
}

// The working tables that steps 1 and 2 strip: user tables the model has too.
static std::vector<QString> taulesBDAlineades(const LlistaEsquema& taules, const QSet<QString>& model, bool senseDiagrames) {
    const int nom = taules.camp(QStringLiteral("TABLE_NAME"));
    const int tipus = taules.camp(QStringLiteral("TABLE_TYPE"));
    std::vector<QString> resultat;
    for (size_t i = 0; i < taules.files(); ++i) {
        const QString taula = taules.text(i, nom);
        // A table that only the working file has is passed over, so it keeps its keys and indexes;
        // no later step would rebuild them, because those steps walk the model's tables.
        if (!esTaulaUsuari(taules.text(i, tipus), taula) || !model.contains(taula.toUpper())) continue;
        if (senseDiagrames && taula == QLatin1String("sysdiagrams")) continue;
        resultat.push_back(taula);
    }
    return resultat;
}

// The order of the steps matters. Relations go before the indexes they rest on, columns are
// altered once both are gone, and the rebuilding runs the other way: primary keys and unique
// indexes first, because a foreign key needs a unique key on the table it refers to.
void AlineacioEstructura::ComparaEstructura() {
    calRevisioManual_ = false;
    llegeixInstantanies();
    // Total for the progress of steps 1 and 2, which walk the working file's tables; pas3 replaces
    // it with the number of model tables.
    numTaules_ = static_cast<int>(taulesBDAlineades(snap_->TaulesBD, snap_->taulesModel, false).size());
    vista_.pas(1);

    DeferredTableChanges held(context_.Connexio);
    // held_ points at a local object, so revisaAtributsCamp, which reads it, may be called only
    // between this line and the one that sets it back to null.
    held_ = &held;
    // Steps 1 and 2 run once. A drop refused here stays refused: the key is
    // one a relation of a table only the working file has rests on, and
    // nothing between the two steps changes that, so a second run would
    // only log the same refusals again.
    pas1();
    pas2();
    // New tables receive their rows here, before step 6 adds any foreign key, so a child table can
    // be filled before its parent and the model's tables need no special order.
    pas3();
    pas4i5(true);
    pas4i5(false);
    pas6();
    pas7();
    // Applied after the last step, when every statement of the run has been issued, and before
    // held_ is cleared.
    held.apply();
    held_ = nullptr;
    snap_.reset();
    vista_.pas(8);
    log_.Escriu(QStringLiteral(": Final fase 2"));
}

void AlineacioEstructura::pas1() {
    log_.Escriu(QStringLiteral(": Inici fase 2 - Pas 1 - Eliminar Foreign Keys"));
    vista_.taula(QString(), 0, numTaules_);
    const LlistaEsquema& fk = snap_->ForeignKeysBD;
    const int taulaFk = fk.camp(QStringLiteral("FK_TABLE_NAME"));
    const int nomFk = fk.camp(QStringLiteral("FK_NAME"));
    const int ordinal = fk.camp(QStringLiteral("ORDINAL"));
    int numero = 0;
    for (const QString& taula : taulesBDAlineades(snap_->TaulesBD, snap_->taulesModel, false)) {
        vista_.taula(taula, ++numero, numTaules_);
        for (size_t fila : filesDe(fk, taulaFk, taula)) {
            // A key over several columns has one row per column, but must be dropped once. A key
            // on two columns gives rows with ordinal 1 and 2, and only the first issues the
            // command.
            if (fk.valor(fila, ordinal).toLong() != 1) continue;
            executaGuardat(QStringLiteral("Alter Table ") + NomCampSQL(taula) + QStringLiteral(" Drop Constraint ") +
                           NomCampSQL(fk.text(fila, nomFk)));
        }
    }
}

void AlineacioEstructura::pas2() {
    log_.Escriu(QStringLiteral(": Inici fase 2 - Pas 2 - Eliminar Index"));
    // Read at this point so that the list shows the indexes as they stand after the drops of step
    // 1.
    snap_->IndexsBD = llegeix(context_.Connexio, adSchemaIndexes);
    vista_.pas(2);
    vista_.taula(QString(), 0, numTaules_);
    const LlistaEsquema& ix = snap_->IndexsBD;
    const int taulaIx = ix.camp(QStringLiteral("TABLE_NAME"));
    const int nomIx = ix.camp(QStringLiteral("Index_Name"));
    int numero = 0;
    for (const QString& taula : taulesBDAlineades(snap_->TaulesBD, snap_->taulesModel, true)) {
        vista_.taula(taula, ++numero, numTaules_);
        const std::vector<size_t> files = filesDe(ix, taulaIx, taula);
        // There is no increment in the header: the inner loop moves `i` past the run, by at least
        // one row since the first row matches itself. Rows named A, A, B take `i` from 0 to 2 to 3
        // and give two commands. This relies on the rows of one index lying together in the
        // rowset.
        for (size_t i = 0; i < files.size();) {
            const QString index = ix.text(files[i], nomIx);
            // One command for a run of rows of one index.
            while (i < files.size() && ix.text(files[i], nomIx) == index) ++i;
            // The primary key is told apart by its name, the one pas4i5 gives it on every table,
            // and goes as a constraint; the others go as plain indexes.
            executaGuardat(index == QLatin1String("PrimaryKey")
                               ? QStringLiteral("Alter Table ") + NomCampSQL(taula) +
                                     QStringLiteral(" Drop Constraint [PrimaryKey] PrimaryKey")
                               : QStringLiteral("Drop Index ") + NomCampSQL(index) + QStringLiteral(" On ") +
                                     NomCampSQL(taula));
        }
    }
}

// The model's user tables in the order the rowset gives them.
static std::vector<QString> taulesModel(const LlistaEsquema& taules) {
    const int nom = taules.camp(QStringLiteral("TABLE_NAME"));
    const int tipus = taules.camp(QStringLiteral("TABLE_TYPE"));
    std::vector<QString> resultat;
    for (size_t i = 0; i < taules.files(); ++i)
        if (esTaulaUsuari(taules.text(i, tipus), taules.text(i, nom))) resultat.push_back(taules.text(i, nom));
    return resultat;
}

void AlineacioEstructura::pas3() {
    log_.Escriu(QStringLiteral(": Inici fase 2 - Pas 3 - Copiar Taules"));
    const std::vector<QString> taules = taulesModel(snap_->TaulesBuida);
    // From here to step 7 the total counts the model's tables, as all the remaining steps walk
    // that list.
    numTaules_ = static_cast<int>(taules.size());
    vista_.pas(3);
    vista_.taula(QString(), 0, numTaules_);

    const LlistaEsquema& bd = snap_->TaulesBD;
    const int nomBD = bd.camp(QStringLiteral("TABLE_NAME"));
    const int tipusBD = bd.camp(QStringLiteral("TABLE_TYPE"));
    int numero = 0;
    for (const QString& taula : taules) {
        vista_.taula(taula, ++numero, numTaules_);
        vista_.camp(QString(), 0, 0);
        vista_.dades(0, 0);
        // Only a table counts: a view of the same name is not a table to alter.
        std::optional<QString> taulaBD;
        for (size_t i = 0; i < bd.files() && !taulaBD; ++i)
            if (bd.text(i, tipusBD) == QLatin1String("TABLE") &&
                bd.text(i, nomBD).compare(taula, Qt::CaseInsensitive) == 0)
                taulaBD = bd.text(i, nomBD);
        // The working file's own spelling is passed along, because its column rows are looked up
        // by exact name. A table that already exists has only its columns aligned and receives no
        // rows from the model.
        if (taulaBD)
            alineaColumnes(taula, *taulaBD);
        else
            creaTaula(taula);
    }
}

void AlineacioEstructura::creaTaula(const QString& taula) {
    const std::vector<ColumnaSchema> columnes = columnesModel(snap_->ColumnesBuida, taula);
    const int total = static_cast<int>(columnes.size());
    QStringList definicions;
    int numero = 0;
    for (const ColumnaSchema& columna : columnes) {
        vista_.camp(columna.nom, ++numero, total);
        // Length 0 is enough here: the call only asks whether the type is known. The note does not
        // stop the loop, so the column still enters the statement.
        if (!TipusCampAccess(columna.tipus, 0, 0))
            afegeixNota(MissatgeTipusNoPrevist(columna.nom, columna.tipus) + CRLF);
        definicions << DefinicioCamp(columna);
    }
    const QString comanda = QStringLiteral("Create Table ") + NomCampSQL(taula) + QStringLiteral(" (") +
                            definicions.join(QLatin1Char(',')) + QLatin1Char(')');
    // Without the table there is nothing to fill, so the method ends here. The note carries every
    // column definition, enough to create the table by hand.
    if (!executaGuardat(comanda)) {
        afegeixNota(QStringLiteral("TAULA") + CRLF + NomCampSQL(taula) + CRLF + QStringLiteral("amb els camps") + CRLF +
                    definicions.join(CRLF) + CRLF + CRLF);
        return;
    }
    copiaFiles(taula, columnes);
}

// Fills a table that creaTaula has just created. It does not look for rows already present, so
// calling it on a filled table would insert them again.
void AlineacioEstructura::copiaFiles(const QString& taula, const std::vector<ColumnaSchema>& columnes) {
    const qint64 quants = model_.scalar(QStringLiteral("Select count(*) as Quants From ") + NomCampSQL(taula)).toLong();
    vista_.dades(0, quants);
    // With no columns the select and insert lists would be empty and the statements invalid.
    if (quants == 0 || columnes.empty()) return;

    QStringList noms, marques;
    for (const ColumnaSchema& columna : columnes) {
        noms << NomCampSQL(columna.nom);
        marques << QStringLiteral("?");
    }
    const QString llista = noms.join(QLatin1Char(','));
    // The same column list serves the select and the insert, so value n of a row meets mark n.
    // Three columns give "Values (?,?,?)", and the values are bound, whatever quotes they contain.
    const QString insereix = QStringLiteral("Insert Into ") + NomCampSQL(taula) + QStringLiteral(" (") + llista +
                             QStringLiteral(") Values (") + marques.join(QLatin1Char(',')) + QLatin1Char(')');
    // The rows are read first: no statement of the model stays open while
    // the working file is written.
    Recordset origen(model_, QStringLiteral("Select ") + llista + QStringLiteral(" From ") + NomCampSQL(taula));
    // Holds the whole table in memory until it has been written.
    std::vector<std::vector<Value>> files;
    for (; !origen.eof(); origen.moveNext()) {
        std::vector<Value> fila;
        for (int i = 0; i < origen.fieldCount(); ++i) fila.push_back(origen.value(i));
        files.push_back(std::move(fila));
    }
    origen.close();
    qint64 copiades = 0;
    // A refused row is logged and the next one tried. The counter moves for refused rows too, so
    // the bar still reaches its maximum.
    for (const std::vector<Value>& fila : files) {
        try {
            context_.Connexio.execute(insereix, fila);
        } catch (const Error& error) {
            log_.EscriuError(error, insereix);
        }
        vista_.dades(++copiades, quants);
    }
}

// Walks the model's columns and adds or alters each where needed; columns that only the working
// table has are not touched. ColumnesBD was read before any change, which is enough because each
// model column is handled once.
void AlineacioEstructura::alineaColumnes(const QString& taula, const QString& taulaBD) {
    const std::vector<ColumnaSchema> columnes = columnesModel(snap_->ColumnesBuida, taula);
    const LlistaEsquema& bd = snap_->ColumnesBD;
    const std::vector<size_t> filesBD = filesDe(bd, bd.camp(QStringLiteral("TABLE_NAME")), taulaBD);
    const int nomBD = bd.camp(QStringLiteral("Column_Name"));
    const int total = static_cast<int>(columnes.size());
    int numero = 0;
    for (const ColumnaSchema& c : columnes) {
        vista_.camp(c.nom, ++numero, total);
        if (!TipusCampAccess(c.tipus, 0, 0)) afegeixNota(MissatgeTipusNoPrevist(c.nom, c.tipus) + CRLF);
        // The exact name first, then one that differs only in case.
        std::optional<size_t> trobada;
        for (size_t fila : filesBD)
            if (bd.text(fila, nomBD) == c.nom) trobada = fila;
        for (size_t i = 0; i < filesBD.size() && !trobada; ++i)
            if (bd.text(filesBD[i], nomBD).compare(c.nom, Qt::CaseInsensitive) == 0) trobada = filesBD[i];

        if (!trobada) {
            const QString comanda =
                QStringLiteral("Alter Table ") + NomCampSQL(taula) + QStringLiteral(" Add ") + DefinicioCamp(c);
            if (executaGuardat(comanda)) {
                // The null setting is checked even after a successful Add, since the column may
                // not have ended up with the setting its definition asked for.
                revisaAtributsCamp(taulaBD, c);
            } else {
                afegeixNota(QStringLiteral("CAMP") + CRLF + DefinicioCamp(c) + CRLF + QStringLiteral("en la taula ") +
                            taula + CRLF + CRLF);
            }
            continue;
        }

        const ColumnaSchema w = columnaDe(bd, *trobada);
        // Null and 0 count as the same length, so a column without a length does not differ for
        // that reason alone.
        const int64_t llargModel = c.longitud.isNull() ? 0 : c.longitud.toLong();
        const int64_t llargBD = w.longitud.isNull() ? 0 : w.longitud.toLong();
        bool coincideix = c.tipus == w.tipus;
        // Length matters for type 130 alone, and in both directions: 50 in the model against 30 in
        // the file is a difference, and so is 30 against 50. For other types it is ignored.
        if (c.tipus == 130 && llargModel != llargBD) coincideix = false;
        bool nomesNul = false;
        // Tested only when type and length agree, so nomesNul means that the null setting is the
        // sole difference. It decides below whether a failure also raises a note.
        if (coincideix && c.nullable != w.nullable) {
            coincideix = false;
            nomesNul = true;
        }
        if (coincideix) {
            revisaAtributsCamp(taulaBD, c);
            continue;
        }
        const QString comanda =
            QStringLiteral("Alter Table ") + NomCampSQL(taula) + QStringLiteral(" Alter Column ") + DefinicioCamp(c);
        try {
            context_.Connexio.execute(comanda);
            revisaAtributsCamp(taulaBD, c);
        } catch (const Error& error) {
            // A change of type or length that failed is noted with the old and the new definition,
            // for doing by hand. When only the null setting differed, the failure goes to the log
            // alone.
            if (!nomesNul) {
                // Leaves out the null clause, and gives just the name when the type has no Access
                // equivalent.
                const auto definicio = [](const ColumnaSchema& col, int64_t llarg) {
                    const std::optional<QString> tipus = TipusCampAccess(col.tipus, llarg, 0);
                    return NomCampSQL(col.nom) + QLatin1Char(' ') + tipus.value_or(QString());
                };
                afegeixNota(QStringLiteral("CAMP") + CRLF + definicio(w, llargBD) + CRLF + QStringLiteral("a") + CRLF +
                            definicio(c, llargModel) + CRLF + QStringLiteral("en la taula ") + taula + CRLF + CRLF);
            }
            log_.EscriuError(error, comanda);
        }
    }
}

// The nullability as the model has it, through the emulator's Alter Column on
// the shared connection. Every text column of the file accepts "", so the
// zero-length permission has nothing to copy.
void AlineacioEstructura::revisaAtributsCamp(const QString& taulaBD, const ColumnaSchema& model) {
    // Asks held_ and not the snapshot, which still shows the column as it was before this run
    // altered it. An empty answer skips the attempt to alter and leads straight to the note.
    const std::optional<bool> nullable = held_->columnNullable(taulaBD, model.nom);
    if (nullable && *nullable == model.nullable) return;
    bool fet = false;
    if (nullable && TipusCampAccess(model.tipus, 0, 0)) {
        const int64_t llarg = model.longitud.isNull() ? 0 : model.longitud.toLong();
        const QString comanda = QStringLiteral("Alter Table ") + NomCampSQL(taulaBD) + QStringLiteral(" Alter Column ") +
                                NomCampSQL(model.nom) + QLatin1Char(' ') + *TipusCampAccess(model.tipus, llarg, 0) +
                                (model.nullable ? QStringLiteral(" Null") : QStringLiteral(" Not Null"));
        // The failure is kept out of the log because the note below reports it.
        fet = executaGuardat(comanda, false);
    }
    if (fet) return;
    afegeixNota(QStringLiteral("Cal marcar manualment el camp ") + model.nom + QStringLiteral(" de la taula ") + taulaBD +
                QStringLiteral(" com:") + CRLF +
                (model.nullable ? QStringLiteral("   - Requerido: No") + CRLF + QStringLiteral("   - Permitir longitud cero: Sí")
                                : QStringLiteral("   - Requerido: Sí") + CRLF + QStringLiteral("   - Permitir longitud cero: No")) +
                CRLF);
}

// The rows of the model's indexes of one table, and the column list of the
// index that starts at `i` (moved past its run of rows).
static QString llistaColumnes(const LlistaEsquema& ix, const std::vector<size_t>& files, size_t& i, int nomIx, int columna) {
    // `i` must point at a valid row on entry. It has moved to the next index on return, so callers
    // read the name or flags of the current one before the call. Columns keep the rowset's order,
    // which becomes their order in the new index.
    const QString index = ix.text(files[i], nomIx);
    QString llista;
    bool escrita = false;
    while (i < files.size() && ix.text(files[i], nomIx) == index) {
        if (escrita) llista += QLatin1Char(',');
        escrita = true;
        llista += NomCampSQL(ix.text(files[i], columna));
        ++i;
    }
    return llista;
}

// One walk over the model's indexes serves both steps, each run taking its own kind and passing
// over the rest. Both must be finished before pas6. If existing rows hold duplicates, the engine
// refuses the key or index; that is logged and the walk continues.
void AlineacioEstructura::pas4i5(bool primaryKeys) {
    if (primaryKeys) {
        vista_.pas(4);
        vista_.camp(QString(), 0, 0);
        vista_.dades(0, 0);
        log_.Escriu(QStringLiteral(": Inici fase 2 - Pas 4 - Crear Primary Keys"));
    } else {
        log_.Escriu(QStringLiteral(": Inici fase 2 - Pas 5 - Crear Index Únics"));
        vista_.pas(5);
    }
    vista_.taula(QString(), 0, numTaules_);
    const LlistaEsquema& ix = snap_->IndexsBuida;
    const int taulaIx = ix.camp(QStringLiteral("TABLE_NAME"));
    const int nomIx = ix.camp(QStringLiteral("INDEX_NAME"));
    const int clau = ix.camp(QStringLiteral("PRIMARY_KEY"));
    const int unic = ix.camp(QStringLiteral("UNIQUE"));
    const int columna = ix.camp(QStringLiteral("COLUMN_NAME"));
    int numero = 0;
    for (const QString& taula : taulesModel(snap_->TaulesBuida)) {
        vista_.taula(taula, ++numero, numTaules_);
        const std::vector<size_t> files = filesDe(ix, taulaIx, taula);
        for (size_t i = 0; i < files.size();) {
            const bool esClau = ix.valor(files[i], clau).toBool();
            const bool esUnic = ix.valor(files[i], unic).toBool();
            // Take two rows of a key on A and B, one of a unique index on C and one of a plain
            // index on D. The first run makes one constraint on A,B and steps over the other two
            // rows; the second steps over the key's rows, makes the index on C and steps over D.
            if (primaryKeys && esClau) {
                const QString llista = llistaColumnes(ix, files, i, nomIx, columna);
                executaGuardat(QStringLiteral("Alter Table ") + NomCampSQL(taula) +
                               QStringLiteral("Add Constraint [PrimaryKey] Primary Key (") + llista + QLatin1Char(')'));
            } else if (!primaryKeys && !esClau && esUnic) {
                const QString index = ix.text(files[i], nomIx);
                const QString llista = llistaColumnes(ix, files, i, nomIx, columna);
                executaGuardat(QStringLiteral("Create Unique  Index ") + NomCampSQL(index) + QStringLiteral(" On ") +
                               NomCampSQL(taula) + QStringLiteral(" (") + llista + QLatin1Char(')'));
            } else {
                // Rows of another kind are passed one by one; without this step the loop would not
                // end.
                ++i;
            }
        }
    }
}

void AlineacioEstructura::pas6() {
    log_.Escriu(QStringLiteral(": Inici fase 2 - Pas 6 - Crear Foreign Keys"));
    vista_.pas(6);
    vista_.taula(QString(), 0, numTaules_);
    const LlistaEsquema& fk = snap_->ForeignKeysBuida;
    const int taulaFk = fk.camp(QStringLiteral("FK_TABLE_NAME"));
    const int nomFk = fk.camp(QStringLiteral("FK_NAME"));
    const int columnaFk = fk.camp(QStringLiteral("FK_COLUMN_NAME"));
    const int taulaPk = fk.camp(QStringLiteral("PK_TABLE_NAME"));
    const int columnaPk = fk.camp(QStringLiteral("PK_COLUMN_NAME"));
    const int ordinal = fk.camp(QStringLiteral("Ordinal"));
    const int actualitza = fk.camp(QStringLiteral("UPDATE_RULE"));
    const int esborra = fk.camp(QStringLiteral("DELETE_RULE"));
    int numero = 0;
    for (const QString& taula : taulesModel(snap_->TaulesBuida)) {
        vista_.taula(taula, ++numero, numTaules_);
        const std::vector<size_t> files = filesDe(fk, taulaFk, taula);
        // The statement grows in two halves at once, the key's own columns and the columns
        // referred to, joined after the last row. A key on A,B that refers to X,Y of P gives
        // "Foreign Key (A,B" and ") References P (X,Y", then the rules, which begin with the
        // closing bracket.
        for (size_t i = 0; i < files.size();) {
            const size_t primera = files[i];
            QString comanda = QStringLiteral("Alter Table ") + NomCampSQL(fk.text(primera, taulaFk)) +
                              QStringLiteral(" Add Constraint ") + NomCampSQL(fk.text(primera, nomFk)) +
                              QStringLiteral(" Foreign Key (");
            QString referencia = QStringLiteral(") References ") + NomCampSQL(fk.text(primera, taulaPk)) +
                                 QStringLiteral(" (");
            // Both rules are taken as the text the rowset gives, such as CASCADE, from the key's
            // first row; they hold for the whole key.
            const QString regles = QStringLiteral(") On Update ") + fk.text(primera, actualitza) +
                                   QStringLiteral(" On Delete ") + fk.text(primera, esborra);
            const QString clau = fk.text(primera, nomFk);
            while (i < files.size() && fk.text(files[i], nomFk) == clau) {
                // The comma depends on the ordinal, not on the position in the loop, so the rows
                // of a key must arrive with ordinal 1 first.
                if (fk.valor(files[i], ordinal).toLong() != 1) {
                    comanda += QLatin1Char(',');
                    referencia += QLatin1Char(',');
                }
                comanda += NomCampSQL(fk.text(files[i], columnaFk));
                referencia += NomCampSQL(fk.text(files[i], columnaPk));
                ++i;
            }
            executaGuardat(comanda + referencia + regles);
        }
    }
}

void AlineacioEstructura::pas7() {
    log_.Escriu(QStringLiteral(": Inici fase 2 - Pas 7 - Crear Resta Index"));
    vista_.pas(7);
    vista_.taula(QString(), 0, numTaules_);
    const LlistaEsquema& ix = snap_->IndexsBuida;
    const int taulaIx = ix.camp(QStringLiteral("TABLE_NAME"));
    const int nomIx = ix.camp(QStringLiteral("INDEX_NAME"));
    const int clau = ix.camp(QStringLiteral("PRIMARY_KEY"));
    const int unic = ix.camp(QStringLiteral("Unique"));
    const int columna = ix.camp(QStringLiteral("Column_name"));
    int numero = 0;
    for (const QString& taula : taulesModel(snap_->TaulesBuida)) {
        vista_.taula(taula, ++numero, numTaules_);
        const std::vector<size_t> files = filesDe(ix, taulaIx, taula);
        for (size_t i = 0; i < files.size();) {
            // Together with pas4i5 this gives each index row one place: primary keys in step 4,
            // other unique indexes in step 5, everything else here.
            if (ix.valor(files[i], clau).toBool() || ix.valor(files[i], unic).toBool()) {
                ++i;
                continue;
            }
            // Read before llistaColumnes moves `i` to the next index.
            const QString index = ix.text(files[i], nomIx);
            const QString llista = llistaColumnes(ix, files, i, nomIx, columna);
            executaGuardat(QStringLiteral("Create  Index ") + NomCampSQL(index) + QStringLiteral(" On ") +
                           NomCampSQL(taula) + QStringLiteral(" (") + llista + QLatin1Char(')'));
        }
    }
}

}  // namespace orvalda
