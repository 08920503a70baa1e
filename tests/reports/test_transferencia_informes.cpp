// Whole definitions copied to and from other data files, and the window that
// does it: export files made from the built Model.mdb, second data files made
// from Buida.mdb (plain and keyed), and every table read back row by row with
// the engines' own shells.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "forms/model_consulta.h"
#include "reports/frm_importar_informes.h"
#include "reports/informes_fixture.h"
#include "reports/transferencia_informes.h"

namespace orvalda::test {
namespace {

class TransferenciaTest : public InformesTest {
protected:
    // The other file, open on a connection of the test's own.
    Connection& obreAltra(const QString& cami, const QString& contrasenya = QString()) {
        altra.open(FormaCadenaConnexio(cami, contrasenya));
        return altra;
    }
    Connection altra;
};

TEST_F(TransferenciaTest, ARoundTripThroughAnExportFileGivesTheDefinitionsBackIdentical) {
    EscriuInforme(db(), "R1");
    EscriuInforme(db(), "D'Or ", 5);  // an apostrophe and a blank kept as part of the key
    const QString exportat = t.temp.file("Exportat.mdb");
    ASSERT_TRUE(QFile::copy(builtExportModelPath(), exportat));
    QFile::setPermissions(exportat, QFile::ReadOwner | QFile::WriteOwner);
    obreAltra(exportat);
    for (const QString clau : {"R1", "D'Or "}) EXPECT_TRUE(ExportaInforme(t.context, clau, altra, true));
    altra.close();

    // Into a keyed second data file, then back out of it into a plain one.
    const QString contrasenya = QStringLiteral("cl'au");
    const QString xifrat = CopiaBuida(t, "Xifrat.mdb", contrasenya);
    {
        TestContext segon;
        segon.context.CadenaConnexio = FormaCadenaConnexio(xifrat, contrasenya);
        segon.context.Connexio.open(segon.context.CadenaConnexio);
        Connection font;
        font.open(FormaCadenaConnexio(exportat, QString()));
        for (const QString clau : {"R1", "D'Or "}) EXPECT_TRUE(ImportaInforme(segon.context, clau, font, true));
        EXPECT_TRUE(segon.dialogs.calls().empty());
    }
    for (const QString clau : {"R1", "D'Or "}) {
        const QStringList original = FilesInforme(fitxer, clau);
        ASSERT_EQ(original.size(), 1 + 6 + (clau == "R1" ? 0 : 2) + 1 + 2) << original.join('\n').toStdString();
        EXPECT_EQ(FilesInforme(exportat, clau), original);
        EXPECT_EQ(FilesInforme(xifrat, clau, contrasenya), original);
    }
    EXPECT_EQ(consultaSqlite3(exportat, "SELECT count(*) FROM ImpressionsDefinicioGeneral"), "2");
}

TEST_F(TransferenciaTest, AnExistingReportIsReplacedWholeOnlyAfterYes) {
    EscriuInforme(db(), "R1", 2);
    const QString altraCami = CopiaBuida(t, "Altra.mdb");
    obreAltra(altraCami);
    EscriuInforme(altra, "R1", 6);
    altra.execute("Update ImpressionsDefinicioGeneral Set Descripcio = 'La de fora'");
    altra.execute("Delete From ImpressionsFiltres");
    const QStringList abans = FilesInforme(fitxer, "R1");

    // No: nothing read, nothing changed.
    t.dialogs.answerMessage(msg::No);
    EXPECT_FALSE(ImportaInforme(t.context, "R1", altra, true));
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "El informe 'R1' ja existeix. Vol sobreescriure?");
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question);
    EXPECT_EQ(FilesInforme(fitxer, "R1"), abans);

    // Yes: exactly the other file's rows, its missing filters included.
    t.dialogs.answerMessage(msg::Yes);
    EXPECT_TRUE(ImportaInforme(t.context, "R1", altra, true));
    EXPECT_EQ(FilesInforme(fitxer, "R1"), FilesInforme(altraCami, "R1"));
    EXPECT_EQ(compta("ImpressionsFiltres", "R1"), 0);
    EXPECT_EQ(compta("ImpressionsDefinicioCamps", "R1"), 6 + 3);
}

TEST_F(TransferenciaTest, ItemsLeftUnderAKeyWithoutItsGeneralRowDoNotMergeIntoTheCopy) {
    const QString altraCami = CopiaBuida(t, "Altra.mdb");
    obreAltra(altraCami);
    EscriuInforme(altra, "R1", 1);
    // Left over from elsewhere: items and a filter of R1 with no general row.
    db().execute("Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, TipusCamp, NomCamp) "
                 "Values ('R1', 0, 40, 5, 'Sobrant')");
    db().execute("Insert Into ImpressionsFiltres (Clau, NumCos, NomCamp) Values ('R1', 3, 'Sobrant')");
    EXPECT_TRUE(ImportaInforme(t.context, "R1", altra, true));
    EXPECT_TRUE(t.dialogs.calls().empty()) << "no general row: nothing to ask";
    EXPECT_EQ(FilesInforme(fitxer, "R1"), FilesInforme(altraCami, "R1"));
}

TEST_F(TransferenciaTest, ExportWritesZeroForANullYesNoOfAnItemAndImportKeepsTheNull) {
    EscriuInforme(db(), "R1", 1);
    db().execute("Update ImpressionsDefinicioCamps Set Italica = Null, Sumar = Null Where NumLinia = 1 And NumCos = 0");
    db().execute("Update ImpressionsDefinicioGeneral Set Etiqueta = Null");
    const QString altraCami = CopiaBuida(t, "Altra.mdb");
    obreAltra(altraCami);
    EXPECT_TRUE(ExportaInforme(t.context, "R1", altra, false));
    const QString item = "SELECT quote(Italica) || ',' || quote(Sumar) FROM ImpressionsDefinicioCamps "
                         "WHERE Clau = 'R1' AND NumCos = 0 AND NumLinia = 1";
    EXPECT_EQ(consultaSqlite3(altraCami, item), "0,0");
    // Only items: the general row's Null stays.
    EXPECT_EQ(consultaSqlite3(altraCami, "SELECT quote(Etiqueta) FROM ImpressionsDefinicioGeneral"), "NULL");

    // Importing copies the Null as it stands.
    altra.execute("Update ImpressionsDefinicioCamps Set Italica = Null Where NumCos = 0 And NumLinia = 1");
    t.dialogs.answerMessage(msg::Yes);
    EXPECT_TRUE(ImportaInforme(t.context, "R1", altra, true));
    EXPECT_EQ(consultaSqlite3(fitxer, item), "NULL,0");
}

TEST_F(TransferenciaTest, AFailingCopyLeavesTheTargetAsItWas) {
    EscriuInforme(db(), "R1", 2);
    // The target's filters lack the last column: the report's filters cannot go.
    const QString altraCami = t.makeDatabase(
        {"Create Table ImpressionsDefinicioGeneral (Clau Text(50), Descripcio Text(50), Impresora Text(255), "
         "InstruccioSQL Memo, Proporcional Logical, NumCaracters Long, Etiqueta Logical, X1 Double, Y1 Double, "
         "DeltaX Double, DeltaY Double, NumX Long, NumY Long, ColorFons Long, Nivell SmallInt, Categoria Text(20))",
         "Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('R1', 'Abans')",
         "Create Table ImpressionsDefinicioCamps (Clau Text(50), NumCos SmallInt, NumLinia SmallInt, "
         "TipusCamp SmallInt, NomCamp Text(255), X1 Double, Y1 Double, X2 Double, Y2 Double, Gruix SmallInt, "
         "Color Long, LongitudMaxima SmallInt, MultiLinia Logical, Interliniat Double, NomFont Text(50), "
         "Italica Logical, Negreta Logical, MidaFont Double, Alineacio SmallInt, InstruccioSQL Memo, "
         "FormatNumeric Text(50), Sumar Logical, Absolut Logical, ImprimirEnPlanes SmallInt)",
         "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, NomCamp) Values ('R1', 0, 1, 'Abans')",
         "Create Table ImpressionsRelacions (Clau Text(50), NumCos1 SmallInt, NumCos2 SmallInt, NumLinia SmallInt, "
         "NomCamp1 Text(255), NomCamp2 Text(255), Separador Text(50))",
         "Create Table ImpressionsFiltres (Clau Text(50), NumCos SmallInt, NomCamp Text(255), Titol Text(100), "
         "TipusDada SmallInt, InstruccioSQL Memo)"},
        QString(), "Estret.mdb");
    obreAltra(altraCami);
    const QStringList abans = FilesInforme(altraCami, "R1");
    t.dialogs.answerMessage(msg::Yes);
    try {
        ExportaInforme(t.context, "R1", altra, true);
        ADD_FAILURE() << "the copy went through";
    } catch (const Error& error) {
        EXPECT_TRUE(error.description().contains("ImpressionsFiltres")) << error.description().toStdString();
        EXPECT_TRUE(error.description().contains("TipusCamp")) << error.description().toStdString();
    }
    EXPECT_FALSE(altra.inTransaction());
    EXPECT_EQ(FilesInforme(altraCami, "R1"), abans);
}

// The window, as the catalogue opens it.
class ImportarTest : public TransferenciaTest {
protected:
    std::unique_ptr<frmImportarInformes> obre(bool importacio) {
        auto f = std::make_unique<frmImportarInformes>(t.context);
        f->EsImportacio = importacio;
        f->Form_Load();
        return f;
    }
    // Chooses the file in the dialog the button opens.
    void tria(frmImportarInformes& f, const QString& cami) {
        t.dialogs.answerFile(cami);
        f.cmdSeleccio_Click();
    }
    void posaModel() {
        ASSERT_TRUE(QFile::copy(builtExportModelPath(), QDir(t.context.programFolder).filePath("Model.mdb")));
    }
    QStringList informesLlistats(const frmImportarInformes& f) {
        QStringList claus;
        for (int r = 0; f.datInformes() && r < f.datInformes()->rowCount(); ++r)
            claus << f.datInformes()->valor(r, 0).toString();
        return claus;
    }
};

TEST_F(ImportarTest, ExportIntoANewFileMadeFromTheModelThenImportBack) {
    EscriuInforme(db(), "A", 2, "Primer");
    EscriuInforme(db(), "B", 2, "Segon");
    posaModel();
    auto f = obre(false);
    EXPECT_EQ(f->windowTitle(), "Exportació de informes");
    EXPECT_EQ(f->Gravar->toolTip(), "Exportar els informes");
    EXPECT_EQ(informesLlistats(*f), (QStringList{"A", "B"}));
    EXPECT_TRUE(f->grdInformes->isColumnHidden(0));

    const QString nou = t.temp.file("nou.mdb");
    tria(*f, nou);
    ASSERT_TRUE(QFile::exists(nou));
    EXPECT_EQ(f->txtArxiu->text(), "NOU.MDB");
    EXPECT_FALSE(f->txtData->text().isEmpty());
    ASSERT_EQ(t.dialogs.calls().back().kind, DialogCall::SaveFile);
    EXPECT_EQ(t.dialogs.calls().back().filter, "Arxius MDB|*.mdb|Tots els arxius|*.*");
    f->Marcar_Click();
    f->Gravar_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "S'han exportat 2 informes amb èxit");
    EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Information);
    EXPECT_EQ(f->pbInformes->value(), 2);
    f->Sortir_Click();

    // Back into the working file: both exist, one is declined.
    t.dialogs.clear();
    db().execute("Update ImpressionsDefinicioGeneral Set Descripcio = 'Canviat'");
    db().execute("Delete From ImpressionsDefinicioCamps Where Clau = 'A' And NumCos = 1");
    auto g = obre(true);
    EXPECT_EQ(g->windowTitle(), "Importació de informes");
    EXPECT_FALSE(g->frameInformes->isVisibleTo(g.get()));
    EXPECT_FALSE(g->Gravar->isEnabled());
    tria(*g, nou);
    EXPECT_TRUE(g->frameInformes->isVisibleTo(g.get()));
    EXPECT_TRUE(g->Gravar->isEnabled());
    EXPECT_EQ(informesLlistats(*g), (QStringList{"A", "B"}));
    g->Marcar_Click();
    t.dialogs.answerMessage(msg::Yes);
    t.dialogs.answerMessage(msg::No);
    g->Gravar_Click();
    EXPECT_EQ(t.dialogs.messages(), (std::vector<QString>{"El informe 'A' ja existeix. Vol sobreescriure?",
                                                          "El informe 'B' ja existeix. Vol sobreescriure?",
                                                          "S'ha importat 1 informe amb èxit"}));
    EXPECT_EQ(FilesInforme(fitxer, "A"), FilesInforme(nou, "A"));
    EXPECT_EQ(db().scalar("Select Descripcio From ImpressionsDefinicioGeneral Where Clau = 'B'").toString(), "Canviat");
}

TEST_F(ImportarTest, MissingReportTablesAreMadeInAnExistingFile) {
    EscriuInforme(db(), "A", 1);
    const QString buit = t.makeDatabase({"Create Table Altres (Codi Long)"}, QString(), "Buit.mdb");
    auto f = obre(false);
    tria(*f, buit);
    f->Marcar_Click();
    f->Gravar_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "S'ha exportat 1 informe amb èxit");
    f->Sortir_Click();
    EXPECT_EQ(FilesInforme(buit, "A"), FilesInforme(fitxer, "A"));
}

TEST_F(ImportarTest, FilesThatCannotBeUsedAreRefusedWithTheirMessages) {
    EscriuInforme(db(), "A", 1);
    QFile text(t.temp.file("text.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    const QString xifrat = CopiaBuida(t, "Xifrat.mdb", "secret");
    const QString senseTaula = t.makeDatabase({"Create Table Altres (Codi Long)"}, QString(), "SenseTaula.mdb");
    const QString senseInformes = CopiaBuida(t, "SenseInformes.mdb");
    ASSERT_TRUE(QFile::link(fitxer, t.temp.file("enllac.mdb")));

    struct Cas {
        bool importacio;
        QString cami;
        QString missatge;
    };
    const std::vector<Cas> casos = {
        {true, t.temp.file("text.mdb"), "Error obrint la base de dades especificada"},
        {true, xifrat, "Error obrint la base de dades especificada"},
        {true, senseTaula, "La base de dades especificada no és correcta"},
        {true, senseInformes, "No hi ha informes per importar"},
        {true, fitxer, "No pot seleccionar la base de dades de treball"},
        {false, t.temp.file("enllac.mdb"), "No pot seleccionar la base de dades de treball"},
        {false, t.temp.file("sense_model.mdb"), "Atenció: No existeix la base de dades model"},
    };
    for (const Cas& cas : casos) {
        SCOPED_TRACE(cas.cami.toStdString());
        t.dialogs.clear();
        auto f = obre(cas.importacio);
        tria(*f, cas.cami);
        ASSERT_EQ(t.dialogs.messages(), std::vector<QString>{cas.missatge});
        EXPECT_EQ(t.dialogs.calls().back().icon(), msg::Critical);
        EXPECT_FALSE(f->ConnexioAltraBD().isOpen());
        if (cas.importacio) EXPECT_FALSE(f->Gravar->isEnabled());
        f->Sortir_Click();
    }
    EXPECT_FALSE(QFile::exists(t.temp.file("sense_model.mdb")));
    // A cancelled dialog: nothing, no message.
    t.dialogs.clear();
    auto f = obre(true);
    tria(*f, QString());
    EXPECT_TRUE(t.dialogs.messages().empty());
}

TEST_F(ImportarTest, AKeyedWorkingFileIsStillRecognised) {
    t.context.Connexio.close();
    const QString xifrat = CopiaBuida(t, "Treball.mdb", "clau");
    t.context.CadenaConnexio = FormaCadenaConnexio(xifrat, "clau");
    t.context.Connexio.open(t.context.CadenaConnexio);
    auto f = obre(true);
    tria(*f, xifrat);
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"No pot seleccionar la base de dades de treball"});
}

TEST_F(ImportarTest, CopyingWithoutAFileOrAMarkSaysSo) {
    EscriuInforme(db(), "A", 1);
    auto f = obre(false);
    f->Gravar_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "No s'ha seleccionat cap informe");
    // Marked, but no target chosen yet: the export fails and says why.
    f->Marcar_Click();
    f->Gravar_Click();
    EXPECT_TRUE(t.dialogs.messages().back().startsWith(
        "Ha hagut problemes en la exportació dels informes.\r\nError: "))
        << t.dialogs.messages().back().toStdString();
    // An import without a file has nothing to mark.
    auto g = obre(true);
    t.dialogs.clear();
    g->Marcar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"No hi ha cap informe per seleccionar"});
}

TEST_F(ImportarTest, MarkingSelectsEveryRowOnceAndUnmarkingClearsThem) {
    for (int i = 0; i < 250; ++i) db().execute("Insert Into ImpressionsDefinicioGeneral (Clau) Values (?)", {QString::number(i)});
    auto f = obre(false);
    f->Marcar_Click();
    f->Marcar_Click();
    EXPECT_EQ(f->grdInformes->selectionModel()->selectedRows().size(), 250) << "past the first page too";
    f->Desmarcar_Click();
    EXPECT_TRUE(f->grdInformes->selectionModel()->selectedRows().isEmpty());
    f->Marcar_Click();
    EXPECT_EQ(f->grdInformes->selectionModel()->selectedRows().size(), 250);
    EXPECT_TRUE(t.dialogs.messages().empty());
}

TEST_F(ImportarTest, AFailingReportStopsTheExportAndKeepsTheOnesBefore) {
    EscriuInforme(db(), "A", 1, "1 primer");
    db().execute("Delete From ImpressionsFiltres Where Clau = 'A'");
    EscriuInforme(db(), "B", 1, "2 segon");
    EscriuInforme(db(), "C", 1, "3 tercer");
    db().execute("Delete From ImpressionsFiltres Where Clau = 'C'");
    // A target whose filters table has one column fewer.
    const QString estret = CopiaBuida(t, "Estret.mdb");
    {
        Connection c;
        c.open(FormaCadenaConnexio(estret, QString()));
        c.execute("Drop Table ImpressionsFiltres");
        c.execute("Create Table ImpressionsFiltres (Clau Text(50), NumCos SmallInt, NomCamp Text(255))");
    }
    auto f = obre(false);
    tria(*f, estret);
    f->Marcar_Click();
    f->Gravar_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("Ha hagut problemes en la exportació dels informes.\r\nError: "));
    f->Sortir_Click();
    EXPECT_EQ(FilesInforme(estret, "A"), FilesInforme(fitxer, "A"));
    EXPECT_EQ(consultaSqlite3(estret, "SELECT count(*) FROM ImpressionsDefinicioCamps WHERE Clau <> 'A'"), "0");
    EXPECT_EQ(consultaSqlite3(estret, "SELECT count(*) FROM ImpressionsDefinicioGeneral"), "1");
}

TEST_F(ImportarTest, ImportNeedsTheRightToChangeDefinitions) {
    const QString altraCami = CopiaBuida(t, "Altra.mdb");
    {
        Connection c;
        c.open(FormaCadenaConnexio(altraCami, QString()));
        EscriuInforme(c, "A", 1);
    }
    t.context.AccessosUsuari = QStringLiteral("EEEEEEELE");
    auto f = obre(true);
    tria(*f, altraCami);
    f->Marcar_Click();
    f->Gravar_Click();
    EXPECT_EQ(compta("ImpressionsDefinicioGeneral", "A"), 0);
}

}  // namespace
}  // namespace orvalda::test
