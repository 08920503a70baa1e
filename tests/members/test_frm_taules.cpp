// The auxiliary tables window on a keyed copy of the empty model database.
// After each grid action the tables, read with the sqlcipher shell on the
// data file, agree with what the grids show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include "data/connection_string.h"
#include "data/rewrite_data_file.h"
#include "members/frm_taules.h"
#include "members/tipus_auxiliars.h"
#include "net/qstring_printer.h"
#include "shell/frm_main.h"
#include "support/columnes_llegibles.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

// The data file is rewritten under this key in SetUp, and both the program's connection and the
// sqlcipher shell open it with the same key.
const QString kClau = "aparcament";
const QString kRepetit = "Ja hi ha una fila amb aquest valor a la columna 'Codi'";

// Each grid's stored rows, and the same rows as the shell reads them (grid
// column numbers, then the shell's expression and table).
struct Vista {
    // The order must follow the parts of `expressio`, since the two sides are compared as joined
    // text.
    std::vector<int> columnes;
    QString expressio;
    QString taula;
};
// In SQLite, joining NULL with || gives NULL, and group_concat skips NULLs, so without ifnull a
// row with an empty cell would vanish from the shell's list instead of showing a blank as the grid
// does.
const Vista kQuotes{{0, 1, 2}, "TipusQuota || '|' || ifnull(Descripcio, '') || '|' || ifnull(NumRebuts, '')",
                    "TipusQuota"};
// substr takes five characters from the twelfth, which in a date-time text such as 2000-01-01
// 08:00:00 leaves 08:00, the form the grid shows.
const Vista kSocis{{0, 1, 2, 3, 4},
                   "TipusSoci || '|' || ifnull(Descripcio, '') || '|' || ifnull(substr(HoraEntradaMinima, 12, 5), '') "
                   "|| '|' || ifnull(substr(HoraEntradaMaxima, 12, 5), '') || '|' || ifnull(DiesAcces, '')",
                   "TipusSoci"};
// Columns 4 and 3 are the hidden ones that hold the codes; the visible 0 and 1 show descriptions,
// which DefImports does not store. An Import of 45.5 becomes "45.50" and then "45,50 €". No
// thousands point is added, so from 1000 upwards this text differs from the grid's.
const Vista kImports{{4, 3, 2},
                     "TipusSoci || '|' || TipusQuota || '|' || replace(printf('%.2f', Import), '.', ',') || ' €'",
                     "DefImports"};
// The flag is turned into the words the grid shows: any non-zero value reads as Sí, and zero or
// NULL as No.
const Vista kFormes{{0, 1, 2},
                    "CodiFormaPagament || '|' || Descripcio || '|' || CASE WHEN RebutDomiciliat THEN 'Sí' ELSE 'No' END",
                    "FormesPagament"};
const Vista kLlistaBancs{{0, 1, 2}, "CodiBIC || '|' || NomBanc || '|' || ifnull(CodiBanc, '')", "LlistaBancs"};
const Vista kBancs{{0, 1, 2}, "CodiBancFact || '|' || ifnull(Descripcio, '') || '|' || ifnull(CodiBanc, '')", "BancsFact"};

// Gives each test its own keyed copy of the database with a small known set of rows, and helpers
// that act on the grids and compare them with the file. Tests change rows or rights before calling
// obre(), so that the window is built on the changed state.
class FrmTaulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = t.temp.file("Orvalda.mdb");
        ASSERT_TRUE(QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path));
        // QFile::copy carries over the source's permissions, so a read-only model would otherwise
        // give a copy that cannot be written.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // The key goes on before the connection opens, because the connection string and the shell
        // queries both name it.
        RewriteDataFile(path, QString(), kClau);
        t.context.CadenaConnexio = FormaCadenaConnexio(path, kClau);
        t.context.Connexio.open(t.context.CadenaConnexio);
        // Two member types by three fee types make the six DefImports rows. The member uses DIA,
        // MEN and payment form 1, and the receipt uses form 1 and bank B1; ANY, TRI, NIT and forms
        // 2 and 3 stay unused. Tests rely on this split, and on row positions such as ANY 0, MEN
        // 1, TRI 2, so a new seed row can shift them.
        for (const char* sql : {
                 "Insert Into TipusSoci Values ('DIA', 'Diürn', #08:00#, #20:00#, 'LMXJV')",
                 "Insert Into TipusSoci Values ('NIT', 'Nocturn', #20:00#, #23:59#, 'LMXJVSD')",
                 "Insert Into TipusQuota Values ('ANY', 'Anual', 1)",
                 "Insert Into TipusQuota Values ('MEN', 'Mensual', 12)",
                 "Insert Into TipusQuota Values ('TRI', 'Trimestral', 4)",
                 "Insert Into DefImports Values ('DIA', 'ANY', 450)",
                 "Insert Into DefImports Values ('DIA', 'MEN', 45.5)",
                 "Insert Into DefImports Values ('DIA', 'TRI', 120)",
                 "Insert Into DefImports Values ('NIT', 'ANY', 300)",
                 "Insert Into DefImports Values ('NIT', 'MEN', 30)",
                 "Insert Into DefImports Values ('NIT', 'TRI', 80)",
                 "Insert Into FormesPagament Values (1, 'Domiciliat', True)",
                 "Insert Into FormesPagament Values (2, 'Efectiu', False)",
                 "Insert Into FormesPagament Values (3, 'Transferència', False)",
                 "Insert Into BancsFact (CodiBancFact, Descripcio, CodiBanc, Ordre, FinsAImport) "
                 "Values ('B1', 'Banc u', '2100', 1, 5000)",
                 "Insert Into LlistaBancs Values ('CAIXESBBXXX', 'CaixaBank', '2100')",
                 "Insert Into LlistaBancs Values ('BSCHESMMXXX', 'Santander', '0049')",
                 "Insert Into Socis (CodiSoci, Nom, TipusSoci, TipusQuota, FormaPagament) "
                 "Values ('00001', 'Joan', 'DIA', 'MEN', 1)",
                 "Insert Into Rebuts (CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, CodiBancFact) "
                 "Values ('00001', 'A', '0000000001', #12/1/2026#, 45.5, 1, 'b1')",
             })
            t.context.Connexio.execute(sql);
        t.context.UsuariActual = "ADMIN";
        // The sixth of these eleven letters is the one the read-only test replaces with L.
        t.context.AccessosUsuari = "EEEEEEEEEEE";
    }

    std::unique_ptr<frmTaules> obre() {
        auto frm = std::make_unique<frmTaules>(t.context);
        frm->show();
        return frm;
    }

    // Neither the grid nor group_concat is asked for an order, so both lists are sorted before
    // they are compared.
    static QStringList ordenades(QStringList files) {
        files.sort();
        return files;
    }
    // Counts filesDesades() rather than rowCount(), which leaves the add line out of the
    // comparison.
    QStringList graella(const ModelTaula& model, const Vista& vista) {
        QStringList files;
        for (int r = 0; r < model.filesDesades(); ++r) {
            QStringList cel·les;
            for (int c : vista.columnes) cel·les << model.text(r, c);
            files << cel·les.join('|');
        }
        return ordenades(files);
    }
    QStringList fitxer(const Vista& vista) {
        // The inner query makes one text per row and group_concat joins them with ';', so a seeded
        // value must not contain a semicolon or its row would be split in two. The shell reads the
        // file apart from the program's connection, so it sees what was really written.
        const auto text = test::consultaSqlcipher(
            path, kClau, QString("SELECT group_concat(r, ';') FROM (SELECT %1 AS r FROM %2)").arg(vista.expressio, vista.taula));
        // A failed read gives a list no grid can match, so the comparison fails with a readable
        // reason rather than passing as an empty table.
        if (!text) return {"<el fitxer no s'obre>"};
        return ordenades(text->split(';', Qt::SkipEmptyParts));
    }
    // The grid and the file agree, and the file holds `esperat` when given.
    void coincideixen(const ModelTaula& model, const Vista& vista, const QStringList& esperat = {}) {
        const QStringList alFitxer = fitxer(vista);
        EXPECT_EQ(graella(model, vista), alFitxer) << vista.taula.toStdString();
        if (!esperat.isEmpty()) {
            EXPECT_EQ(alFitxer, ordenades(esperat)) << vista.taula.toStdString();
        }
    }

    // Types into a row's cells as the user does, then leaves the row.
    void escriuFila(GraellaEditable* grid, int row, const std::map<int, QString>& cells) {
        ModelTaula& model = *grid->modelTaula();
        // The map walks the columns in ascending order, whatever order the caller lists them in.
        for (const auto& [column, text] : cells) {
            grid->setCurrentIndex(model.index(row, column));
            // setData accepting a text does not mean the row is valid: a text such as "vuitanta"
            // for an amount is taken here and refused when the row is left. On a failed assertion
            // just this helper returns, without leaving the row.
            ASSERT_TRUE(model.setData(model.index(row, column), text)) << row << "," << column;
        }
        surt(grid, row);
    }
    // Moving to another row is what makes the grid save. Row 0 moves to row 1 and any other row
    // moves to row 0, so a table with a single stored row needs its add line as the place to go.
    // When the save is refused, the grid comes back to the row.
    void surt(GraellaEditable* grid, int row) {
        grid->setCurrentIndex(grid->model()->index(row == 0 ? 1 : 0, 0));
        QApplication::processEvents();
    }
    void esborra(GraellaEditable* grid, int row) {
        // Stands for a mouse press on the row's header, so that Delete applies to the row and not
        // to a cell's text.
        emit grid->verticalHeader()->sectionPressed(row);
        QTest::keyClick(grid, Qt::Key_Delete);
    }
    // Listed in tab order, so that a tab's number is also the index of its model; a tab moved in
    // the window must be moved here too.
    std::vector<ModelTaula*> models(frmTaules& frm) {
        return {&frm.dcQuotes(), &frm.dcSocis(), &frm.dcImports(), &frm.dcFormes(), &frm.dcBancs(), &frm.dcLlistaBancs()};
    }

    // Besides the context it records the dialogs shown. A test that expects a message sets the
    // answer beforehand with answerMessage, and the others check that calls() is empty.
    TestContext t;
    QString path;
};

// Includes hidden columns, which is why the Imports captions are cut to the first three.
QStringList capcaleres(const ModelTaula& model) {
    QStringList titols;
    for (int c = 0; c < model.columnCount(); ++c) titols << model.headerData(c, Qt::Horizontal).toString();
    return titols;
}

}  // namespace

TEST_F(FrmTaulesTest, ShowsTheSixTablesWithTheirCaptionsAndFormats) {
    auto frm = obre();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>());
    EXPECT_EQ(frm->windowTitle(), "Taules Auxiliars");
    QStringList pestanyes;
    for (int i = 0; i < frm->tabDades->count(); ++i) pestanyes << frm->tabDades->tabText(i);
    EXPECT_EQ(pestanyes, QStringList({"Tipus Quota", "Tipus Socis", "Imports", "Formes Pag.", "Bancs propis", "Bancs"}));
    EXPECT_EQ(capcaleres(frm->dcQuotes()), QStringList({"Codi", "Descripció", "Nº Rebuts"}));
    EXPECT_EQ(capcaleres(frm->dcSocis()),
              QStringList({"Codi", "Descripció", "Hora Mínima", "Hora Màxima", "Dies d'acces"}));
    EXPECT_EQ(capcaleres(frm->dcImports()).mid(0, 3), QStringList({"Soci", "Quota", "Import"}));
    EXPECT_TRUE(frm->grdImports->isColumnHidden(3) && frm->grdImports->isColumnHidden(4));
    EXPECT_EQ(capcaleres(frm->dcFormes()), QStringList({"Codi", "Descripció", "Rebut?"}));
    EXPECT_EQ(capcaleres(frm->dcBancs()),
              QStringList({"Codi", "Descripció", "C.Banc", "Oficina", "DC", "Compte", "IBAN", "BIC", "Titular", "NIF",
                           "Sufixe", "Adreca", "Poblacio", "CP", "Telefon", "Fax", "Contacte", "Ordre", "FinsAImport"}));
    EXPECT_EQ(capcaleres(frm->dcLlistaBancs()), QStringList({"CodiBIC", "NomBanc", "CodiBanc"}));
    EXPECT_EQ(frm->AnuncTB->accio("Salida")->toolTip(), "Sortir");

    coincideixen(frm->dcQuotes(), kQuotes, {"ANY|Anual|1", "MEN|Mensual|12", "TRI|Trimestral|4"});
    coincideixen(frm->dcSocis(), kSocis, {"DIA|Diürn|08:00|20:00|LMXJV", "NIT|Nocturn|20:00|23:59|LMXJVSD"});
    coincideixen(frm->dcImports(), kImports);
    // A view with no expression serves for reading the grid alone. The first two columns show the
    // descriptions of DIA and MEN, not their codes.
    EXPECT_TRUE(graella(frm->dcImports(), {{0, 1, 2}, {}, {}}).contains("Diürn|Mensual|45,50 €"));
    coincideixen(frm->dcFormes(), kFormes, {"1|Domiciliat|Sí", "2|Efectiu|No", "3|Transferència|No"});
    coincideixen(frm->dcLlistaBancs(), kLlistaBancs);
    // Column 18 is FinsAImport, which kBancs does not cover. Its format ends in a space and has no
    // euro sign.
    EXPECT_EQ(frm->dcBancs().text(0, 18), "5.000,00 ");
}

TEST_F(FrmTaulesTest, ASavedNewTypeFillsTheImportsTabAtOnceWithZeroForEveryTypeOfTheOtherKind) {
    auto frm = obre();
    // Rows 0 to 2 are stored, so row 3 is the add line. "Nº Rebuts" is left untouched and is
    // stored as empty, hence the bare bar at the end of "SET|Setmanal|".
    escriuFila(frm->grdQuotes, 3, {{0, "SET"}, {1, "Setmanal"}});
    coincideixen(frm->dcQuotes(), kQuotes, {"ANY|Anual|1", "MEN|Mensual|12", "TRI|Trimestral|4", "SET|Setmanal|"});
    // Six fee rows plus SET for DIA and for NIT make eight. The Imports tab has not been opened or
    // reloaded by the test, so the count shows that saving the type refreshed it.
    EXPECT_EQ(frm->dcImports().filesDesades(), 8);
    QStringList imports = fitxer(kImports);
    EXPECT_TRUE(imports.contains("DIA|SET|0,00 €") && imports.contains("NIT|SET|0,00 €"));
    coincideixen(frm->dcImports(), kImports);

    // The short "0:00" is typed on purpose: it has to come back as 00:00 from both grid and file.
    escriuFila(frm->grdSocis, 2, {{0, "TOT"}, {1, "Tot el dia"}, {2, "0:00"}, {3, "23:59"}, {4, "LMXJVSD"}});
    coincideixen(frm->dcSocis(), kSocis,
                 {"DIA|Diürn|08:00|20:00|LMXJV", "NIT|Nocturn|20:00|23:59|LMXJVSD", "TOT|Tot el dia|00:00|23:59|LMXJVSD"});
    // Three member types by four fee types, the SET saved above among them.
    EXPECT_EQ(frm->dcImports().filesDesades(), 12);
    imports = fitxer(kImports);
    for (const char* quota : {"ANY", "MEN", "TRI", "SET"})
        EXPECT_TRUE(imports.contains(QString("TOT|%1|0,00 €").arg(quota))) << quota;
    coincideixen(frm->dcImports(), kImports);
    EXPECT_TRUE(t.dialogs.calls().empty());
}

// ANY and NIT are used by no member, so neither deletion is refused. Removing ANY takes its two
// fee rows and leaves four; removing NIT takes two more. No question is asked on the way.
TEST_F(FrmTaulesTest, DeletingATypeRemovesItsFeeRows) {
    auto frm = obre();
    // The row the grid opened on, never moved to.
    esborra(frm->grdQuotes, 0);
    coincideixen(frm->dcQuotes(), kQuotes, {"MEN|Mensual|12", "TRI|Trimestral|4"});
    coincideixen(frm->dcImports(), kImports,
                 {"DIA|MEN|45,50 €", "DIA|TRI|120,00 €", "NIT|MEN|30,00 €", "NIT|TRI|80,00 €"});
    esborra(frm->grdSocis, 1);
    coincideixen(frm->dcSocis(), kSocis, {"DIA|Diürn|08:00|20:00|LMXJV"});
    coincideixen(frm->dcImports(), kImports, {"DIA|MEN|45,50 €", "DIA|TRI|120,00 €"});
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(FrmTaulesTest, ANewTypeAbandonedBeforeItsFirstSaveWritesNothing) {
    auto frm = obre();
    const QStringList imports = fitxer(kImports);
    for (GraellaEditable* grid : {frm->grdQuotes, frm->grdSocis}) {
        const int nova = grid->modelTaula()->filesDesades();
        // `nova` is the add line's row, one past the last stored row.
        grid->setCurrentIndex(grid->model()->index(nova, 0));
        ASSERT_TRUE(grid->model()->setData(grid->model()->index(nova, 0), "NOU"));
        // Escape drops the typed code first, so that leaving the row in the next step finds
        // nothing to save. Had the row been saved, new zero fee rows would appear in DefImports.
        QTest::keyClick(grid, Qt::Key_Escape);
        surt(grid, nova);
    }
    coincideixen(frm->dcQuotes(), kQuotes, {"ANY|Anual|1", "MEN|Mensual|12", "TRI|Trimestral|4"});
    coincideixen(frm->dcSocis(), kSocis, {"DIA|Diürn|08:00|20:00|LMXJV", "NIT|Nocturn|20:00|23:59|LMXJVSD"});
    EXPECT_EQ(fitxer(kImports), imports);
}

TEST_F(FrmTaulesTest, ACodeThatMembersOrReceiptsUseIsNeitherChangedNorDeleted) {
    auto frm = obre();
    const struct {
        GraellaEditable* grid;
        int row;
        QString nouCodi;  // "" deletes the row
        // The row numbers below point at seeded codes in use: MEN, DIA, form 1 and B1.
        QString missatge;
    } cases[] = {
        {frm->grdQuotes, 1, "MES", kCodiEnUs},  {frm->grdQuotes, 1, "", kEsborratEnUs},
        {frm->grdSocis, 0, "DIURN", kCodiEnUs}, {frm->grdSocis, 0, "", kEsborratEnUs},
        {frm->grdFormes, 0, "9", kCodiEnUs},    {frm->grdFormes, 0, "", kEsborratEnUs},
        // A receipt carries the bank as "b1": codes compare without regard to case.
        {frm->grdBancs, 0, "B9", "No es pot canviar el codi: hi ha rebuts que el fan servir"},
        {frm->grdBancs, 0, "", "No es pot esborrar: hi ha rebuts que el fan servir"},
    };
    // Taken once before the loop, so that a change let through by an earlier case also shows up in
    // the later ones.
    const QStringList quotes = fitxer(kQuotes), socis = fitxer(kSocis), imports = fitxer(kImports),
                      formes = fitxer(kFormes), bancs = fitxer(kBancs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nouCodi.toStdString() + " " + c.grid->objectName().toStdString());
        // Clears the previous case's message, so that the check below sees exactly one.
        t.dialogs.clear();
        t.dialogs.answerMessage(msg::OK);
        if (c.nouCodi.isEmpty()) esborra(c.grid, c.row);
        else escriuFila(c.grid, c.row, {{0, c.nouCodi}});
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({c.missatge}));
        EXPECT_EQ(fitxer(kQuotes), quotes);
        EXPECT_EQ(fitxer(kSocis), socis);
        EXPECT_EQ(fitxer(kImports), imports);
        EXPECT_EQ(fitxer(kFormes), formes);
        EXPECT_EQ(fitxer(kBancs), bancs);
        if (!c.nouCodi.isEmpty()) {
            EXPECT_EQ(c.grid->modelTaula()->filaEnEdicio(), c.row) << "the row stays in edit";
            EXPECT_EQ(c.grid->currentIndex().row(), c.row);
            // A refused code change leaves its row in edit, and Escape must drop it before the
            // next case starts on the same grid. A refused deletion puts no row in edit, so it
            // needs no Escape.
            QTest::keyClick(c.grid, Qt::Key_Escape);
        }
    }
    coincideixen(frm->dcQuotes(), kQuotes);
    coincideixen(frm->dcSocis(), kSocis);
    coincideixen(frm->dcFormes(), kFormes);
    coincideixen(frm->dcBancs(), kBancs);
}

TEST_F(FrmTaulesTest, AnUnusedCodeChangesAndItsFeeRowsFollowIt) {
    // The seeded receipt is what holds bank B1, so it goes before B1 can become B3. The member
    // stays, and the rows renamed below (TRI, NIT and form 3) are ones it does not use.
    t.context.Connexio.execute("Delete From Rebuts");
    auto frm = obre();
    escriuFila(frm->grdBancs, 0, {{0, "B3"}});
    coincideixen(frm->dcBancs(), kBancs, {"B3|Banc u|2100"});
    escriuFila(frm->grdQuotes, 2, {{0, "TRM"}});
    escriuFila(frm->grdSocis, 1, {{0, "NOCT"}});
    escriuFila(frm->grdFormes, 2, {{0, "4"}});
    EXPECT_TRUE(t.dialogs.calls().empty());
    coincideixen(frm->dcQuotes(), kQuotes, {"ANY|Anual|1", "MEN|Mensual|12", "TRM|Trimestral|4"});
    coincideixen(frm->dcSocis(), kSocis, {"DIA|Diürn|08:00|20:00|LMXJV", "NOCT|Nocturn|20:00|23:59|LMXJVSD"});
    // The amounts must survive both renames: the 80 of NIT and TRI passes through NIT and TRM and
    // ends under NOCT and TRM.
    coincideixen(frm->dcImports(), kImports,
                 {"DIA|ANY|450,00 €", "DIA|MEN|45,50 €", "DIA|TRM|120,00 €", "NOCT|ANY|300,00 €", "NOCT|MEN|30,00 €",
                  "NOCT|TRM|80,00 €"});
    coincideixen(frm->dcFormes(), kFormes, {"1|Domiciliat|Sí", "2|Efectiu|No", "4|Transferència|No"});
}

TEST_F(FrmTaulesTest, ATypeChangeTheDatabaseRefusesLeavesDefImportsExactlyAsItWas) {
    auto frm = obre();
    // Compares stored amounts in the order the shell returns them, without rounding or sorting, so
    // that rows deleted and put back differently would tend to show.
    const QString defImports = "SELECT group_concat(TipusSoci || TipusQuota || Import, ',') FROM DefImports";
    const auto abans = test::consultaSqlcipher(path, kClau, defImports);
    // Without this, two failed reads would compare as equal and the test would pass on nothing.
    ASSERT_TRUE(abans.has_value());
    t.dialogs.answerMessage(msg::OK);
    // TRI renamed to ANY collides with the existing ANY. Had the fee rows been moved before the
    // refusal, DIA and NIT would each have lost their TRI amount.
    escriuFila(frm->grdQuotes, 2, {{0, "ANY"}});
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({kRepetit}));
    EXPECT_EQ(test::consultaSqlcipher(path, kClau, defImports), abans);
    EXPECT_EQ(frm->dcQuotes().filaEnEdicio(), 2);
    // Drops the typed ANY, so that row 2 shows TRI again before the grid is compared with the
    // file.
    QTest::keyClick(frm->grdQuotes, Qt::Key_Escape);
    coincideixen(frm->dcQuotes(), kQuotes, {"ANY|Anual|1", "MEN|Mensual|12", "TRI|Trimestral|4"});
    coincideixen(frm->dcImports(), kImports);
}

TEST_F(FrmTaulesTest, InTheImportsTabOnlyAmountsChange) {
    auto frm = obre();
    ModelTaula& imports = frm->dcImports();
    ASSERT_EQ(imports.rowCount(), 6) << "no add line";
    for (int c : {0, 1}) EXPECT_FALSE(imports.flags(imports.index(0, c)) & Qt::ItemIsEditable) << c;
    EXPECT_TRUE(imports.flags(imports.index(0, 2)) & Qt::ItemIsEditable);
    esborra(frm->grdImports, 0);
    EXPECT_EQ(fitxer(kImports).size(), 6);

    // The row is searched for by its hidden codes, since the grid's order is not assumed; the seed
    // guarantees that NIT with TRI is there.
    int fila = 0;
    while (imports.text(fila, 4) != "NIT" || imports.text(fila, 3) != "TRI") ++fila;
    t.dialogs.answerMessage(msg::OK);
    escriuFila(frm->grdImports, fila, {{2, "vuitanta"}});
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"La columna 'Import' només admet un import"}));
    // Ends the refused edit, so that the next amount starts from the stored 80.
    QTest::keyClick(frm->grdImports, Qt::Key_Escape);
    escriuFila(frm->grdImports, fila, {{2, "82,5"}});
    EXPECT_EQ(imports.text(fila, 2), "82,50 €");
    coincideixen(imports, kImports,
                 {"DIA|ANY|450,00 €", "DIA|MEN|45,50 €", "DIA|TRI|120,00 €", "NIT|ANY|300,00 €", "NIT|MEN|30,00 €",
                  "NIT|TRI|82,50 €"});
    // A thousands point is read as the euro form has it, never as decimals.
    escriuFila(frm->grdImports, fila, {{2, "1.500"}});
    EXPECT_EQ(imports.text(fila, 2), "1.500,00 €");
    // Grid and file are checked apart here: the grid writes 1.500,00 € while kImports gives
    // 1500,00 € without the point, so coincideixen would fail on a correct value.
    EXPECT_TRUE(fitxer(kImports).contains("NIT|TRI|1500,00 €")) << "as the file holds it";
}

TEST_F(FrmTaulesTest, AUserWithoutWriteAccessBrowsesEveryTabAndChangesNothing) {
    // Set before the window is built, with the sixth letter changed from E to L.
    t.context.AccessosUsuari = "EEEEELEEEEE";
    auto frm = obre();
    const QStringList quotes = fitxer(kQuotes), imports = fitxer(kImports);
    for (int pestanya = 0; pestanya < frm->tabDades->count(); ++pestanya) {
        frm->tabDades->setCurrentIndex(pestanya);
        EXPECT_EQ(frm->tabDades->currentIndex(), pestanya);
        ModelTaula& model = *models(*frm)[static_cast<size_t>(pestanya)];
        EXPECT_EQ(model.rowCount(), model.filesDesades()) << "no add line on tab " << pestanya;
        // The checkable flag is tested as well, because a tick box could be changed without the
        // cell being editable.
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                EXPECT_FALSE(model.flags(model.index(r, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    }
    esborra(frm->grdQuotes, 2);
    // The model itself must refuse the write, not just hide editing through its flags.
    EXPECT_FALSE(frm->dcQuotes().setData(frm->dcQuotes().index(0, 1), "Altre"));
    EXPECT_EQ(fitxer(kQuotes), quotes);
    EXPECT_EQ(fitxer(kImports), imports);
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(FrmTaulesTest, ARowInEditIsWrittenWhenItsTabOrTheWindowIsLeft) {
    auto frm = obre();
    frm->tabDades->setCurrentIndex(5);
    ModelTaula& llista = frm->dcLlistaBancs();
    // Row 2 is the add line after two stored banks. The values go in through the model without
    // moving the grid's current cell, so leaving the tab is the one thing that can save the row.
    ASSERT_TRUE(llista.setData(llista.index(2, 0), "CAHMESMMXXX"));
    ASSERT_TRUE(llista.setData(llista.index(2, 1), "Bankia"));
    frm->tabDades->setCurrentIndex(4);
    coincideixen(llista, kLlistaBancs, {"BSCHESMMXXX|Santander|0049", "CAIXESBBXXX|CaixaBank|2100", "CAHMESMMXXX|Bankia|"});

    // A refused row keeps the window open on its tab; Escape lets it go.
    ModelTaula& bancs = frm->dcBancs();
    // Column 17 is Ordre, a whole number. The word is accepted into the cell and refused when the
    // row has to be written.
    ASSERT_TRUE(bancs.setData(bancs.index(0, 17), "primer"));
    t.dialogs.answerMessage(msg::OK);
    EXPECT_FALSE(frm->close());
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"La columna 'Ordre' només admet un nombre enter"}));
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(frm->tabDades->currentIndex(), 4);
    // Changing tab tries to write the same row again, which is why a second message is counted
    // below.
    frm->tabDades->setCurrentIndex(0);
    EXPECT_EQ(frm->tabDades->currentIndex(), 4) << "nor does the tab change";
    EXPECT_EQ(t.dialogs.messages().size(), 2u);

    // With a valid number in the same row, closing writes it and goes through.
    ASSERT_TRUE(bancs.setData(bancs.index(0, 17), "3"));
    EXPECT_TRUE(frm->close());
    EXPECT_EQ(test::consultaSqlcipher(path, kClau, "SELECT Ordre FROM BancsFact WHERE CodiBancFact = 'B1'"), "3");
}

TEST_F(FrmTaulesTest, InsideTheMainWindowItOpensMaximisedAndSalidaClosesItsFrame) {
    Serveis serveis;
    frmMain main(t.context, serveis);
    main.Form_Load();
    main.show();
    // Made with plain new and not held by a unique_ptr: inside the MDI area it belongs to its
    // sub-window's frame, which takes it along when it goes.
    auto* frm = new frmTaules(t.context);
    main.mostraFinestra(frm);
    ASSERT_EQ(main.mdiArea->subWindowList().size(), 1);
    EXPECT_TRUE(main.mdiArea->subWindowList().front()->isMaximized());
    EXPECT_EQ(main.portaAlDavant("frmTaules"), frm);
    EXPECT_EQ(frm->dcQuotes().filesDesades(), 3);

    frm->AnuncTB->boto("Salida")->click();
    // Objects released with deleteLater wait for a DeferredDelete event, which is sent here by
    // hand because no event loop is running; until then the closed frame could still be listed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.mdiArea->subWindowList().empty());
}

namespace {

// Types into the cells of a grid's add line as the user does: the cell
// opened with F2, the text typed, then `tecla` (Enter in the cell, or Down).
void teclejaLiniaNova(GraellaEditable* grid, const std::map<int, QString>& cells, Qt::Key tecla) {
    const int nova = grid->modelTaula()->filesDesades();
    for (const auto& [column, text] : cells) {
        grid->setCurrentIndex(grid->model()->index(nova, column));
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        // If F2 opened no editor, the grid would keep the focus and the text would be typed into
        // it as commands.
        ASSERT_NE(editor, grid) << "a cell is open";
        QTest::keyClicks(editor, text);
        // The binding refers to the key inside the map, so comparing addresses tells whether this
        // is the last cell. With cells 0 and 1, Tab follows the first, and the second stays open
        // to receive `tecla`.
        if (&column != &cells.rbegin()->first) QTest::keyClick(editor, Qt::Key_Tab);
    }
    QTest::keyClick(QApplication::focusWidget(), tecla);
    QApplication::processEvents();
}

}  // namespace

TEST_F(FrmTaulesTest, EnterOrDownOnTheAddLineSavesTheNewRowAndOpensTheNextAddLine) {
    // Starts from an empty table, so that the rows saved in the loop are numbered from 0.
    t.context.Connexio.execute("Delete From LlistaBancs");
    auto frm = obre();
    frm->tabDades->setCurrentIndex(5);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    GraellaEditable* grid = frm->grdLlistaBancs;
    ModelTaula& llista = frm->dcLlistaBancs();
    ASSERT_EQ(llista.rowCount(), 1) << "an empty table shows its add line alone";
    grid->setFocus();

    const struct {
        Qt::Key tecla;
        std::map<int, QString> cells;
        QString fila;
    } cases[] = {
        {Qt::Key_Return, {{0, "CAIXESBBXXX"}, {1, "CaixaBank"}}, "CAIXESBBXXX|CaixaBank|"},
        {Qt::Key_Down, {{0, "BSCHESMMXXX"}, {1, "Santander"}, {2, "0049"}}, "BSCHESMMXXX|Santander|0049"},
        {Qt::Key_Enter, {{0, "BBVAESMMXXX"}, {1, "BBVA"}}, "BBVAESMMXXX|BBVA|"},
    };
    QStringList files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fila.toStdString());
        teclejaLiniaNova(grid, c.cells, c.tecla);
        files << c.fila;
        coincideixen(llista, kLlistaBancs, files);
        EXPECT_FALSE(llista.enEdicio());
        // The stored rows plus the add line: two after the first case, four after the third.
        EXPECT_EQ(llista.rowCount(), files.size() + 1);
        EXPECT_EQ(grid->currentIndex(), llista.index(files.size(), 0)) << "on the next add line";
    }

    // Down on the add line with nothing typed adds nothing.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    // Still the three saved rows and one add line.
    EXPECT_EQ(llista.rowCount(), 4);
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(FrmTaulesTest, ANewRowRefusedOnEnterStaysInEditWithItsMessage) {
    auto frm = obre();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    GraellaEditable* grid = frm->grdQuotes;
    grid->setFocus();
    const QStringList quotes = fitxer(kQuotes), imports = fitxer(kImports);
    t.dialogs.answerMessage(msg::OK);
    teclejaLiniaNova(grid, {{0, "ANY"}, {1, "Repetit"}}, Qt::Key_Return);
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({kRepetit}));
    // Row 3 was the add line; it keeps what was typed, and "Repetit" is saved below without being
    // typed again.
    EXPECT_EQ(frm->dcQuotes().filaEnEdicio(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(fitxer(kQuotes), quotes);

    // Put right, Down saves it through the same checks, and its fee rows follow.
    grid->setCurrentIndex(frm->dcQuotes().index(3, 0));
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    // Selects the old ANY so that BIA replaces it. The slot is called by name because the editor
    // is known here just as a QWidget.
    editor->metaObject()->invokeMethod(editor, "selectAll");
    QTest::keyClicks(editor, "BIA");
    QTest::keyClick(editor, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(t.dialogs.messages().size(), 1u);
    coincideixen(frm->dcQuotes(), kQuotes, {"ANY|Anual|1", "MEN|Mensual|12", "TRI|Trimestral|4", "BIA|Repetit|"});
    // BIA gets one fee row for DIA and one for NIT.
    EXPECT_EQ(fitxer(kImports).size(), imports.size() + 2);
    // Row 3 is now stored, so the current row is the new add line.
    EXPECT_EQ(grid->currentIndex().row(), 4);
}

TEST_F(FrmTaulesTest, EveryGridShowsItsCaptionsAndValuesWholeAndTheLastColumnKeepsItsWidth) {
    // A long description makes the column grow beyond its caption, so that the widths must follow
    // the values too.
    t.context.Connexio.execute("Update TipusQuota Set Descripcio = 'Quota anual amb descompte per família nombrosa' "
                               "Where TipusQuota = 'ANY'");
    auto frm = obre();
    // Wide enough to leave free space beside the columns of Tipus Quota, without which the last
    // check would prove nothing.
    frm->resize(1400, 700);
    for (int pestanya = 0; pestanya < frm->tabDades->count(); ++pestanya) {
        // The tab is brought to the front before measuring, since a hidden page may not have its
        // final layout yet.
        frm->tabDades->setCurrentIndex(pestanya);
        auto* grid = static_cast<GraellaEditable*>(frm->tabDades->currentWidget());
        EXPECT_TRUE(test::ColumnesLlegibles(*grid)) << pestanya;
    }
    frm->tabDades->setCurrentIndex(0);
    // "Nº Rebuts" takes what its caption needs, not the window's breadth.
    EXPECT_LE(frm->grdQuotes->columnWidth(2), std::max(90, test::AmpladaTitol(*frm->grdQuotes, "Nº Rebuts") + 8));
    // The columns together end short of the visible area, which shows that the last one is not
    // stretched to fill it.
    EXPECT_LT(frm->grdQuotes->horizontalHeader()->length(), frm->grdQuotes->viewport()->width());
}
