#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "forms/aturada_consulta.h"
#include "forms/finestra_registre.h"
#include "forms/frm_llista.h"
#include "forms/model_consulta.h"
#include "forms/obre_cercar_llista.h"
#include "list_tables.h"
#include "support/columnes_llegibles.h"
#include "support/idle_statements.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

const QString kErrorSQL = "Error en la instrucció SQL de la llista";

struct Camp {
    QString nomCamp;
    Value titol;
    double tamany = 1000;
    bool ordre = false;
};

class FrmLlistaTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.openNewDatabase(test::listTables() + test::memberTables() +
                          QStringList{"INSERT INTO NomCamps VALUES ('CodiSoci', 'Codi'), ('Nom', 'Nom del soci')"});
        defineix("Abonats", "Select * From Socis",
                 {{"[CodiSoci]", "CodiSoci", 800}, {"[Nom]", "Nom", 2500, true}, {"[Quota]", "Quota"},
                  {"[Notes]", Value(), 3000}});
        socis = std::make_unique<Recordset>(t.context.Connexio, "SELECT * FROM Socis ORDER BY CodiSoci");
        situa(20);
    }

    void defineix(const QString& llista, const QString& sql, const std::vector<Camp>& camps) {
        Connection& db = t.context.Connexio;
        db.execute("INSERT INTO SeleccioLlistes VALUES (?, ?)", {llista, sql});
        int num = 0;
        for (const Camp& camp : camps)
            db.execute("INSERT INTO Llistes VALUES (?, ?, ?, ?, ?, ?)",
                       {llista, ++num, camp.nomCamp, camp.titol, camp.tamany, camp.ordre});
    }

    std::unique_ptr<frmLlista> prepara(const QString& llista, const QString& clau1 = "CodiSoci",
                                       const QString& clau2 = "", const QString& filtre = "") {
        auto frm = std::make_unique<frmLlista>(t.context);
        frm->NomLlista = llista;
        frm->Filtre = filtre;
        frm->NomCamp1Clau = clau1;
        frm->NomCamp2Clau = clau2;
        frm->NomCamp3Clau = "";
        frm->TaulaDades = socis.get();
        frm->QuinForm = [this] { ++refreshes; };
        return frm;
    }

    // Builds the list as the shown window does, without showing it.
    std::unique_ptr<frmLlista> construeix(const QString& llista, const QString& clau1 = "CodiSoci",
                                          const QString& clau2 = "", const QString& filtre = "") {
        auto frm = prepara(llista, clau1, clau2, filtre);
        frm->Form_Load();
        EXPECT_TRUE(frm->Form_Activate());
        return frm;
    }

    QStringList columna(frmLlista& frm, int c) {
        QStringList texts;
        for (int r = 0; r < frm.datLlistaRS().rowCount(); ++r) texts << frm.datLlistaRS().text(r, c);
        return texts;
    }
    void situa(int64_t codi) {
        socis->moveFirst();
        ASSERT_TRUE(socis->find({"CodiSoci", Criterion::Op::Equal, Value(codi)}));
    }
    int64_t actual() const { return socis->bof() || socis->eof() ? -1 : socis->value("CodiSoci").toLong(); }
    int64_t socisAlFitxer() { return t.context.Connexio.scalar("SELECT count(*) FROM Socis").toLong(); }

    TestContext t;
    std::unique_ptr<Recordset> socis;
    int refreshes = 0;
};

}  // namespace

// The member window's list: sorted by the marked column, titled by display
// names, and the caller follows every move of the current row; closing
// leaves the caller unfiltered on the member of the last current row.
TEST_F(FrmLlistaTest, TheCallerFollowsTheListAndStaysOnTheChosenRecord) {
    auto frm = prepara("Abonats");
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& f = static_cast<frmLlista&>(w);
        EXPECT_EQ(f.windowTitle(), "LLISTA (Ordenat per Nom del soci)");
        EXPECT_EQ(f.cmdOrdenar->text(), "Ordenar per Quota");
        ModelConsulta& rs = f.datLlistaRS();
        EXPECT_EQ(rs.headerData(0, Qt::Horizontal).toString(), "Codi");
        EXPECT_EQ(rs.headerData(1, Qt::Horizontal).toString(), "Nom del soci");
        EXPECT_EQ(rs.headerData(3, Qt::Horizontal).toString(), "") << "a Null title shows nothing";
        EXPECT_EQ(columna(f, 1), QStringList({"Anna Puig", "Marta 1250", "O'Neil Roca", "Pere Vila"}));
        EXPECT_EQ(rs.text(0, 2), "1.234,50 ");
        EXPECT_EQ(rs.data(rs.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
                  Qt::AlignRight);
        EXPECT_EQ(socis->recordCount(), 1) << "the caller is filtered to the first row's record";
        EXPECT_EQ(actual(), 10);

        const int abans = refreshes;
        f.grdLlista->setCurrentIndex(rs.index(2, 1));
        EXPECT_EQ(actual(), 30);
        EXPECT_EQ(socis->recordCount(), 1);
        EXPECT_GT(refreshes, abans) << "the caller's window is refreshed";
        f.cmdSortir_Click();
        return 0;
    });
    frm->Mostrar();
    EXPECT_EQ(t.dialogs.messages().size(), 0u);
    EXPECT_EQ(socis->recordCount(), 4);
    EXPECT_FALSE(socis->filtered());
    EXPECT_EQ(actual(), 30);
}

TEST_F(FrmLlistaTest, SortsColumnAfterColumnSkippingLongText) {
    defineix("Ordres", "Select * From Socis",
             {{"[Nom]", "Nom", 1000, true}, {"[Notes]", "Notes"}, {"[CodiSoci]", "CodiSoci"}});
    auto frm = construeix("Ordres");
    EXPECT_EQ(frm->ColumnaOrdre(), 0);
    EXPECT_EQ(frm->cmdOrdenar->text(), "Ordenar per Codi");
    std::vector<int> ordres;
    for (int i = 0; i < 4; ++i) {
        frm->cmdOrdenar_Click();
        ordres.push_back(frm->ColumnaOrdre());
    }
    EXPECT_EQ(ordres, (std::vector<int>{2, 0, 2, 0})) << "the long text column is never offered";
    frm->cmdOrdenar_Click();
    EXPECT_EQ(frm->windowTitle(), "LLISTA (Ordenat per Codi)");
    EXPECT_EQ(columna(*frm, 2), QStringList({"10", "20", "30", "40"}));
    EXPECT_EQ(actual(), 10) << "after a sort the caller follows the first row";

    // A click on a column's heading sorts by that column.
    frm->grdLlista_HeadClick(1);
    EXPECT_EQ(columna(*frm, 1), QStringList({"", "nota a", "nota b", "nota d"}));
    EXPECT_EQ(frm->cmdOrdenar->text(), "Ordenar per Codi");
    EXPECT_EQ(actual(), 30);

    // A list of nothing but long text keeps its order and the button its column.
    defineix("Notes", "Select * From Socis", {{"[Notes]", "Notes"}, {"[Notes] As N2", "Notes"}});
    auto notes = construeix("Notes");
    EXPECT_EQ(notes->SeguentColumnaOrdre(), notes->ColumnaOrdre());
    notes->cmdOrdenar_Click();
    EXPECT_EQ(notes->ColumnaOrdre(), 0);
}

TEST_F(FrmLlistaTest, SortsByTheItemWithoutItsAliasAndSurvivesAFailingSort) {
    defineix("Alies", "Select * From Socis",
             {{"[CodiSoci]", "CodiSoci"}, {"[Nom] as Persona", "Nom", 1000, true}, {"[Quota] Q", "Quota"}});
    auto frm = construeix("Alies");
    EXPECT_EQ(columna(*frm, 1), QStringList({"Anna Puig", "Marta 1250", "O'Neil Roca", "Pere Vila"}));
    EXPECT_TRUE(t.dialogs.messages().empty());

    // Sorting by an item whose alias has no "As" fails: the message, and the
    // list stays as it was, in its order and under its caption.
    frm->cmdOrdenar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{kErrorSQL});
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_EQ(frm->ColumnaOrdre(), 1);
    EXPECT_EQ(frm->windowTitle(), "LLISTA (Ordenat per Nom del soci)");
    EXPECT_EQ(columna(*frm, 1).first(), "Anna Puig");
}

TEST_F(FrmLlistaTest, ShowsAtMostTenColumns) {
    std::vector<Camp> camps;
    for (int i = 0; i < 11; ++i) camps.push_back({"[CodiSoci] As C" + QString::number(i), "C" + QString::number(i)});
    defineix("Onze", "Select * From Socis", camps);
    camps.pop_back();
    defineix("Deu", "Select * From Socis", camps);

    auto deu = construeix("Deu");
    EXPECT_EQ(deu->NumColumnes(), 10);
    EXPECT_TRUE(t.dialogs.messages().empty());

    auto onze = construeix("Onze");
    EXPECT_EQ(onze->NumColumnes(), 10);
    EXPECT_EQ(onze->datLlistaRS().columnCount(), 10);
    ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{"No s'admeten més de 10 camps en una  llista"});
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Information);
}

// A list that cannot be built is reported and never shown; a stored query
// that writes is refused without running, and the rows stay.
TEST_F(FrmLlistaTest, RefusesListsItCannotBuildAndNeverRunsAWritingQuery) {
    defineix("Esborra", "DELETE FROM Socis", {{"[CodiSoci]", "CodiSoci"}});
    defineix("Dues", "Select * From Socis; Delete From Socis", {{"[CodiSoci]", "CodiSoci"}});
    defineix("Actualitza", "UPDATE Socis SET Nom = 'X' WHERE CodiSoci IN (SELECT CodiSoci FROM Socis)",
             {{"[CodiSoci]", "CodiSoci"}});
    defineix("Camp", "Select * From Socis", {{"[NoHiEs]", "NoHiEs"}});
    defineix("SenseFrom", "Select 1", {{"[CodiSoci]", "CodiSoci"}});
    defineix("SenseColumnes", "Select * From Socis", {});
    defineix("AmbOrdre", "Select * From Socis Order By Nom", {{"[CodiSoci]", "CodiSoci"}});
    const struct {
        QString llista, missatge;
    } cases[] = {
        {"NoExisteix", "No s'ha trobat cap llista disponible"},
        {"Esborra", kErrorSQL},
        {"Dues", kErrorSQL},
        {"Actualitza", kErrorSQL},
        {"Camp", kErrorSQL},
        {"SenseFrom", kErrorSQL},
        {"SenseColumnes", kErrorSQL},
        {"AmbOrdre", kErrorSQL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.llista.toStdString());
        situa(30);
        socis->setFilter({{{"CodiTipus", Criterion::Op::Equal, 1}}});
        situa(30);
        t.dialogs.clear();
        auto frm = prepara(c.llista);
        frm->Mostrar();
        ASSERT_EQ(t.dialogs.calls().size(), 1u) << "a message and no window";
        EXPECT_EQ(t.dialogs.calls()[0].text, c.missatge);
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
        EXPECT_FALSE(socis->filtered()) << "closing still drops the caller's filter";
        EXPECT_EQ(actual(), 30);
    }
    EXPECT_EQ(socisAlFitxer(), 4);
    EXPECT_EQ(t.context.Connexio.scalar("SELECT count(*) FROM Socis WHERE Nom = 'X'").toLong(), 0);
}

// A list whose query would never end: the user stops it with Escape, or with
// the Cancel button that shows after about a second; a list that would make a
// value of 400 MB is stopped by itself. Each stop is told as a stop, the list
// closes, and the caller's records and the file are as they were.
TEST_F(FrmLlistaTest, ARunawayListIsStoppedAndToldSo) {
    // Counting the rows of eighteen copies of the members, joined: no end in sight.
    QString copies = "Socis s0";
    for (int i = 1; i < 18; ++i) copies += QStringLiteral(", Socis s%1").arg(i);
    defineix("SenseFi", "Select * From Socis Where CodiSoci <> (Select Count(*) From " + copies + ")",
             {{"[CodiSoci]", "CodiSoci"}, {"[Nom]", "Nom"}});
    defineix("Enorme", "Select * From Socis", {{"[CodiSoci]", "CodiSoci"}, {"zeroblob(400000000) As Gran", "Nom"}});

    enum class Com { Escape, BotoCancel, Sol };
    const struct {
        QString llista;
        Com com;
        QString missatge;
    } cases[] = {
        {"SenseFi", Com::Escape, "9 Consulta detenida por el usuario."},
        {"SenseFi", Com::BotoCancel, "9 Consulta detenida por el usuario."},
        {"Enorme", Com::Sol, "18 Consulta detenida: un valor pasa de 32 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missatge.toStdString());
        situa(30);
        t.dialogs.clear();
        auto frm = prepara(c.llista);
        AturadaConsulta& aturada = frm->aturada();
        QElapsedTimer rellotge;
        rellotge.start();
        qint64 botoAls = -1;
        QTimer usuari;
        usuari.setInterval(50);
        QObject::connect(&usuari, &QTimer::timeout, [&] {
            if (!aturada.enMarxa()) return;
            if (c.com == Com::Escape && rellotge.elapsed() > 200) QTest::keyClick(frm.get(), Qt::Key_Escape);
            // Anything else the user does meanwhile waits: the list is not closed under the query.
            if (c.com == Com::BotoCancel) QTest::keyClick(frm->grdLlista, Qt::Key_Down);
            if (c.com == Com::BotoCancel && aturada.finestraAturar() && aturada.finestraAturar()->isVisible() &&
                botoAls < 0) {
                botoAls = rellotge.elapsed();
                QTest::mouseClick(aturada.cmdCancelar(), Qt::LeftButton);
            }
        });
        usuari.start();
        frm->Mostrar();
        usuari.stop();
        ASSERT_EQ(t.dialogs.calls().size(), 1u) << "the stop and no window";
        EXPECT_EQ(t.dialogs.calls()[0].text, c.missatge);
        EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
        if (c.com == Com::BotoCancel) {
            EXPECT_GE(botoAls, AturadaConsulta::kMsFinsAlBoto);
            EXPECT_EQ(aturada.cmdCancelar()->text(), "Cancel·lar");
            EXPECT_FALSE(aturada.finestraAturar()->isVisible());
        }
        EXPECT_FALSE(aturada.enMarxa());
        EXPECT_FALSE(socis->filtered());
        EXPECT_EQ(actual(), 30);
    }
    EXPECT_EQ(socisAlFitxer(), 4);
    // The list's query went with its stop: the next list opens at once.
    auto abonats = construeix("Abonats");
    EXPECT_EQ(abonats->datLlistaRS().rowCount(), 4);
}

TEST_F(FrmLlistaTest, TakesTheStoredQueryFromItsFromOnAndFiltersByEveryKey) {
    defineix("Tipus", "select distinct CodiTipus from Socis", {{"[CodiTipus]", "CodiTipus"}});
    auto tipus = construeix("Tipus", "CodiTipus");
    EXPECT_EQ(tipus->ConsultaBase(), "Select Distinct [CodiTipus] from Socis");
    EXPECT_EQ(tipus->datLlistaRS().rowCount(), 2);
    EXPECT_EQ(socis->recordCount(), 2) << "the caller shows the members of the first type";

    auto filtrada = construeix("Abonats", "CodiSoci", "", " Where Quota > 40");
    EXPECT_EQ(columna(*filtrada, 0), QStringList({"10", "40"}));

    // Two keys: the caller is filtered on both; a quote in a key is a character.
    defineix("Claus", "SELECT Socis.*, TipusSoci.Descripcio FROM Socis INNER JOIN TipusSoci "
                      "ON Socis.CodiTipus = TipusSoci.CodiTipus",
             {{"[Socis].[CodiTipus]", "CodiTipus", 1000, true}, {"[Nom]", "Nom"}, {"[Descripcio]", "Descripcio"}});
    auto claus = construeix("Claus", "CodiTipus", "nom");
    claus->grdLlista->setCurrentIndex(claus->datLlistaRS().index(1, 0));
    EXPECT_EQ(claus->datLlistaRS().text(1, 1), "O'Neil Roca");
    EXPECT_EQ(socis->recordCount(), 1);
    EXPECT_EQ(actual(), 30);

    // A list without a column of the first key cannot tell the caller's record:
    // the caller is left alone.
    claus.reset();
    socis->clearFilter();
    situa(20);
    defineix("Noms", "Select * From Socis", {{"[Nom]", "Nom"}});
    auto noms = construeix("Noms");
    EXPECT_FALSE(socis->filtered());
    EXPECT_EQ(actual(), 20);
}

TEST_F(FrmLlistaTest, EveryWayOfClosingLeavesTheCallerOnARecord) {
    // Double-click closes on the current row.
    auto frm = prepara("Abonats");
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& f = static_cast<frmLlista&>(w);
        f.grdLlista->setCurrentIndex(f.datLlistaRS().index(3, 0));
        f.grdLlista_DblClick();
        EXPECT_FALSE(f.isVisible());
        return 0;
    });
    frm->Mostrar();
    EXPECT_EQ(actual(), 20);
    EXPECT_FALSE(socis->filtered());

    // Esc on a shown window, likewise.
    auto shown = construeix("Abonats");
    shown->show();
    shown->grdLlista->setCurrentIndex(shown->datLlistaRS().index(1, 0));
    QTest::keyClick(shown->grdLlista, Qt::Key_Escape);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(actual(), 40);
    EXPECT_FALSE(socis->filtered());

    // A list row whose record the caller does not have: the caller is not
    // left without a record; it goes back to the one it was on.
    Recordset sensePere(t.context.Connexio, "SELECT * FROM Socis WHERE CodiSoci <> 20 ORDER BY CodiSoci");
    sensePere.moveLast();
    auto absent = prepara("Abonats");
    absent->TaulaDades = &sensePere;
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& f = static_cast<frmLlista&>(w);
        f.grdLlista->setCurrentIndex(f.datLlistaRS().index(3, 0));  // Pere Vila, 20
        EXPECT_EQ(sensePere.recordCount(), 0);
        f.cmdSortir_Click();
        return 0;
    });
    absent->Mostrar();
    EXPECT_FALSE(sensePere.filtered());
    EXPECT_EQ(sensePere.value("CodiSoci").toLong(), 40);
}

TEST_F(FrmLlistaTest, AListWithoutRowsUsesTheFilterBuiltBefore) {
    defineix("Cap", "Select * From Socis Where CodiSoci < 0", {{"[CodiSoci]", "CodiSoci"}});
    auto frm = construeix("Cap");
    EXPECT_EQ(frm->datLlistaRS().rowCount(), 0);
    EXPECT_FALSE(socis->filtered());
    EXPECT_EQ(actual(), 10) << "no filter built yet: the caller goes to its first record";
}

TEST_F(FrmLlistaTest, WideListsFitTheScreenAndTheirTotalDoesNotOverflow) {
    std::vector<Camp> camps;
    for (int i = 0; i < 10; ++i) camps.push_back({"[Nom] As N" + QString::number(i), "Nom", 5000.5});
    defineix("Ampla", "Select * From Socis", camps);
    auto frm = construeix("Ampla");
    EXPECT_EQ(frm->AmpladaTotal(), 50000) << "each width to the nearest even whole number";
    EXPECT_LE(frm->width(), frm->screen()->availableGeometry().width());
    EXPECT_GT(frm->grdLlista->columnWidth(0), 300);
}

namespace {

class FinestraSocis : public FinestraRegistre {
public:
    explicit FinestraSocis(Context& context) : FinestraRegistre(context, 1, BarraRegistre::totsElsBotons()) {
        codi = new QLineEdit(this);
        nom = new QLineEdit(this);
        disposicio()->addWidget(codi);
        disposicio()->addWidget(nom);
        binder().bindText(codi, "CodiSoci");
        binder().bindText(nom, "Nom");
        setObreLlista(ObreFrmLlista("Abonats", "CodiSoci"));
        ObreRegistres("SELECT * FROM Socis ORDER BY CodiSoci");
    }
    bool ComprovaRegistre() override { return true; }
    QLineEdit *codi, *nom;
};

}  // namespace

TEST_F(FrmLlistaTest, TheRecordToolbarOpensTheWindowsList) {
    t.context.AccessosUsuari = "EDDDDDDDDDD";
    FinestraSocis f(t.context);
    QStringList shown;
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& llista = static_cast<frmLlista&>(w);
        EXPECT_EQ(llista.windowTitle(), "LLISTA (Ordenat per Nom del soci)");
        shown << f.nom->text();
        llista.grdLlista->setCurrentIndex(llista.datLlistaRS().index(1, 0));
        shown << f.nom->text();
        llista.cmdSortir_Click();
        return 0;
    });
    f.Llista_Click();
    EXPECT_EQ(shown, QStringList({"Anna Puig", "Marta 1250"}));
    EXPECT_EQ(f.codi->text(), "40");
    EXPECT_EQ(f.registres().recordCount(), 4);
}

// Titles read by their display names and values wider than the list's
// stored widths widen their columns; a stored width is the least.
TEST_F(FrmLlistaTest, EveryColumnShowsItsTitleAndValuesWholeAndTheWindowHoldsThem) {
    t.context.Connexio.execute("INSERT INTO NomCamps VALUES ('Tarja', 'Tarja assignada')");
    t.context.Connexio.execute("UPDATE Socis SET Nom = 'Maria Antònia Fontanals de la Riba' WHERE CodiSoci = 20");
    defineix("Targes", "Select * From Socis", {{"[CodiSoci]", "Tarja", 400}, {"[Nom]", "Nom", 900}, {"[Quota]", "Quota", 3000}});
    auto frm = construeix("Targes");
    frm->show();
    EXPECT_EQ(frm->datLlistaRS().headerData(0, Qt::Horizontal).toString(), "Tarja assignada");
    EXPECT_TRUE(test::ColumnesLlegibles(*frm->grdLlista));
    EXPECT_GE(frm->grdLlista->columnWidth(2), 3000 * frm->grdLlista->logicalDpiX() / 1440);
    // Room for every column beside the scroll bar a long list shows.
    EXPECT_GE(frm->grdLlista->minimumWidth(), frm->grdLlista->horizontalHeader()->length() +
                                                  frm->grdLlista->verticalScrollBar()->sizeHint().width() +
                                                  2 * frm->grdLlista->frameWidth());
}

// Another station keeps the data file to itself (the engine's shell in
// exclusive locking mode after a write) while the user goes to the end of a
// long list: its next page cannot be read. The user is told once, however
// long she goes on trying, and every try fails at once; once the file is
// free the page is read as the grid next shows the end of the list, the
// caller follows the rows read then, and every member shows once.
TEST_F(FrmLlistaTest, APageTheFileWouldNotGiveIsToldOnceAndReadOnceItIsFree) {
    Connection& db = t.context.Connexio;
    {
        Transaction afegeix(db);
        for (int codi = 100; codi < 546; ++codi)
            db.execute("INSERT INTO Socis (CodiSoci, Nom) VALUES (?, ?)", {codi, QStringLiteral("Soci %1").arg(codi)});
        afegeix.commit();
    }
    defineix("Molts", "Select * From Socis", {{"[CodiSoci]", "CodiSoci", 800, true}, {"[Nom]", "Nom", 2500}});
    socis = std::make_unique<Recordset>(db, "SELECT * FROM Socis ORDER BY CodiSoci");
    situa(20);
    // The caller's recordset shares the program's connection: its filter waits little.
    db.setBusyWait(300);
    auto frm = construeix("Molts");
    frm->show();
    QTableView& grid = *frm->grdLlista;
    ModelConsulta& rs = frm->datLlistaRS();
    const auto acaba = [] {
        QApplication::processEvents();
        QApplication::processEvents();
    };
    const auto prem = [&](Qt::Key tecla, Qt::KeyboardModifiers modificadors = {}) {
        QTest::keyClick(&grid, tecla, modificadors);
        acaba();
    };
    acaba();
    ASSERT_EQ(rs.rowCount(), ModelConsulta::kFilesPerPagina);

    auto altra = std::make_unique<test::ShellExclusiveHolder>(db.dataFile(), QString(),
                                                               "UPDATE Socis SET Nom = Nom WHERE CodiSoci = 10");
    t.dialogs.answerMessage(msg::OK);
    prem(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text,
              "No s'han pogut llegir totes les files de la llista:\n5 La base de dades està bloquejada per una altra "
              "estació\n\nEs llegiran quan hi torni, un cop la base de dades quedi lliure.");
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_EQ(rs.rowCount(), ModelConsulta::kFilesPerPagina) << "nothing kept of the page not read";

    // Going on at the end of the list, or the grid drawn again, tries again
    // at once and tells nothing more.
    QElapsedTimer rellotge;
    rellotge.start();
    for (int i = 0; i < 3; ++i) {
        prem(Qt::Key_PageUp);
        prem(Qt::Key_End, Qt::ControlModifier);
        grid.viewport()->repaint();
        acaba();
    }
    EXPECT_LT(rellotge.elapsed(), Connection::kBusyTimeoutMs) << "no try waited on the file";
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(rs.rowCount(), ModelConsulta::kFilesPerPagina);

    // The file free, the next drawing of the list's end reads on, and so
    // does going to its end.
    altra->release();
    grid.viewport()->update();
    acaba();
    EXPECT_EQ(rs.rowCount(), 2 * ModelConsulta::kFilesPerPagina);
    for (int i = 0; i < 5 && rs.canFetchMore(); ++i) prem(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(rs.rowCount(), 450);
    prem(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex().row(), 449);
    EXPECT_EQ(actual(), 545) << "the caller follows the last row read";
    QStringList codis{"10", "20", "30", "40"};
    for (int codi = 100; codi < 546; ++codi) codis << QString::number(codi);
    EXPECT_EQ(columna(*frm, 0), codis) << "every member once, in order";
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(test::NoActiveStatement(db));
}
