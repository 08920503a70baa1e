// Phase 4 on a copy of the built model as working file, against a trimmed or
// changed copy as the model, checked from outside with the sqlite3 shell.
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include "upgrade/actualitza_metadades.h"
#include "upgrade/frm_actualitzar_dades.h"
#include "upgrade/log_actualitzacio.h"
#include "upgrade_fixture.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

const QStringList kLiniesFamilies = {
    ": Inici actualitzacio informes",   ": Inici actualitzacio llistes",
    ": Inici actualitzacio pantalles",  ": Inici actualitzacio llista de camps",
    ": Inici actualitzacio definicio exportacions", ": Inici actualitzacio llista de taules"};

class MetadataRefresh : public ::testing::Test {
protected:
    MetadataRefresh() { treball = test::obreTreball(t); }

    // The refresh against `model`; the log's lines.
    QStringList refresca(const QString& model, bool buidaComuns = false) {
        const QString cami = t.temp.file("ConversioA1.0.log");
        LogActualitzacio log(t.clock);
        log.Obre(cami);
        Connection connexioModel;
        connexioModel.open(FormaCadenaConnexio(model, QString()));
        ActualitzacioMetadades actualitzacio(t.context.Connexio, connexioModel, log, buidaComuns);
        actualitzacio.Executa();
        log.Tanca();
        EXPECT_TRUE(test::NoActiveStatement(t.context.Connexio));
        EXPECT_FALSE(t.context.Connexio.inTransaction());
        return test::liniesLog(cami);
    }

    QString treballDiu(const QString& sql) {
        t.context.Connexio.close();
        const QString valor = test::consulta(treball, sql);
        t.context.Connexio.open(t.context.CadenaConnexio);
        return valor;
    }

    TestContext t;
    QString treball;
};

// Rows on both sides: a report, list, export and screen in both files with
// different contents, one only in the model, one only in the working file.
const QStringList kModelDiferent = {
    "Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('REBUT', 'Rebut del model')",
    "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, NomCamp) Values ('REBUT', 0, 1, 'Import')",
    "Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('L''informe', 'Nou')",
    "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, NomCamp) Values ('L''informe', 0, 1, 'Nom')",
    "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, NomCamp) Values ('L''informe', 0, 2, 'NIF')",
    "Delete From ImpressionsTipusCamps Where TipusCamp > 3",
    "Insert Into SeleccioLlistes (Llista, SQL) Values ('Rebuts', 'Select * From Rebuts')",
    "Insert Into Llistes (Llista, NumCamp, NomCamp) Values ('Rebuts', 1, '[NumFactura]')",
    "Update SeleccioLlistes Set SQL = 'Select Nom From Socis' Where Llista = 'Abonats'",
    "Insert Into TaulesAuxiliarsDefinicioPantalles (CodiPantalla, Descripcio) Values ('BANCS', 'Bancs')",
    "Insert Into TaulesAuxiliarsDefinicioCamps (CodiPantalla, NumCamp, NomCamp) Values ('BANCS', 1, 'Codi')",
    "Insert Into ExportacionsDefinicioGeneral (Clau, Descripcio) Values ('EXP', 'Del model')",
    "Insert Into ExportacionsDefinicioCamps (Clau, NumCamp, NomCamp) Values ('EXP', 1, 'Nom')",
    "Delete From ExportacionsTipusCamps Where TipusCamp = 4",
    "Update HistoricTaules Set Descripcio = 'Del model' Where NomTaula = 'Socis'",
    "Insert Into HistoricTaules (NomTaula, Versio) Values ('Exportacions', '1.1')",
    "Delete From NomCamps Where NomCamp <> 'Nom'",
    "Update NomCamps Set Traduccio0 = 'Nom del model'",
};
const QStringList kTreballDiferent = {
    "Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('REBUT', 'Rebut propi')",
    "Insert Into ImpressionsDefinicioCamps (Clau, NumCos, NumLinia, NomCamp) Values ('REBUT', 0, 1, 'Propi')",
    "Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio) Values ('LOCAL', 'Només aquí')",
    "Insert Into ImpressionsTipusCamps (TipusCamp, Descripcio) Values (99, 'Propi')",
    "Insert Into TaulesAuxiliarsDefinicioPantalles (CodiPantalla, Descripcio) Values ('BANCS', 'Vell')",
    "Insert Into TaulesAuxiliarsDefinicioCamps (CodiPantalla, NumCamp, NomCamp) Values ('BANCS', 7, 'Sobrant')",
    "Insert Into TaulesAuxiliarsDefinicioPantalles (CodiPantalla, Descripcio) Values ('PROPIA', 'Propia')",
    "Insert Into ExportacionsDefinicioGeneral (Clau, Descripcio) Values ('EXP', 'Propia')",
    "Insert Into NomCamps (NomCamp, Traduccio0) Values ('Propi', 'Propi')",
};

}  // namespace

TEST_F(MetadataRefresh, CopiesWhatIsMissingRewritesScreensAndKeepsTheWorkingFilesOwn) {
    const QString model = test::posaModel(t, kModelDiferent);
    for (const QString& sql : kTreballDiferent) t.context.Connexio.execute(sql);
    const QByteArray abans = QCryptographicHash::hash(test::bytesDe(model), QCryptographicHash::Sha256);

    EXPECT_EQ(refresca(model), kLiniesFamilies);

    // Reports: present in both, kept; missing, added with its items (a key
    // with an apostrophe too); only here, kept. Item types: the model's.
    // The model's own documents (keys "Doc...") come along; the rest as below.
    EXPECT_EQ(treballDiu("SELECT count(*) FROM ImpressionsDefinicioGeneral WHERE Clau LIKE 'Doc%'"), "4");
    EXPECT_EQ(treballDiu("SELECT group_concat(Clau || '=' || Descripcio, '|') FROM (SELECT * FROM "
                         "ImpressionsDefinicioGeneral WHERE Clau NOT LIKE 'Doc%' ORDER BY Clau)"),
              "L'informe=Nou|LOCAL=Només aquí|REBUT=Rebut propi");
    EXPECT_EQ(treballDiu("SELECT group_concat(Clau || NumLinia || NomCamp, '|') FROM (SELECT * FROM "
                         "ImpressionsDefinicioCamps WHERE Clau NOT LIKE 'Doc%' ORDER BY Clau, NumLinia)"),
              "L'informe1Nom|L'informe2NIF|REBUT1Propi");
    EXPECT_EQ(treballDiu("SELECT group_concat(TipusCamp, '|') FROM ImpressionsTipusCamps"), "1|2|3");
    // Lists: the members' list is in both and stays as it was.
    EXPECT_EQ(treballDiu("SELECT SQL FROM SeleccioLlistes WHERE Llista = 'Abonats'"), "Select * From Socis");
    EXPECT_EQ(treballDiu("SELECT NomCamp FROM Llistes WHERE Llista = 'Rebuts'"), "[NumFactura]");
    // Screens: the model's rewritten, field rows included; the file's own kept.
    EXPECT_EQ(treballDiu("SELECT group_concat(CodiPantalla || '=' || Descripcio, '|') FROM (SELECT * FROM "
                         "TaulesAuxiliarsDefinicioPantalles ORDER BY CodiPantalla)"),
              "BANCS=Bancs|PROPIA=Propia");
    EXPECT_EQ(treballDiu("SELECT group_concat(NumCamp || NomCamp, '|') FROM TaulesAuxiliarsDefinicioCamps"), "1Codi");
    // Field names and export types: exactly the model's.
    EXPECT_EQ(treballDiu("SELECT group_concat(NomCamp || '=' || Traduccio0, '|') FROM NomCamps"), "Nom=Nom del model");
    EXPECT_EQ(treballDiu("SELECT group_concat(TipusCamp, '|') FROM ExportacionsTipusCamps"), "1|2|3");
    // Exports present in both kept; history only gains rows.
    EXPECT_EQ(treballDiu("SELECT Descripcio FROM ExportacionsDefinicioGeneral"), "Propia");
    EXPECT_EQ(treballDiu("SELECT count(*) FROM ExportacionsDefinicioCamps"), "0");
    EXPECT_EQ(treballDiu("SELECT Descripcio FROM HistoricTaules WHERE NomTaula = 'Socis'"), "Abonats");
    EXPECT_EQ(treballDiu("SELECT Versio FROM HistoricTaules WHERE NomTaula = 'Exportacions'"), "1.1");
    // The model is only read.
    EXPECT_EQ(QCryptographicHash::hash(test::bytesDe(model), QCryptographicHash::Sha256), abans);

    // Overwriting: reports, lists and exports in both are copied again.
    EXPECT_EQ(refresca(model, true), kLiniesFamilies);
    EXPECT_EQ(treballDiu("SELECT Descripcio FROM ImpressionsDefinicioGeneral WHERE Clau = 'REBUT'"), "Rebut del model");
    EXPECT_EQ(treballDiu("SELECT group_concat(NomCamp) FROM ImpressionsDefinicioCamps WHERE Clau = 'REBUT'"), "Import");
    EXPECT_EQ(treballDiu("SELECT SQL FROM SeleccioLlistes WHERE Llista = 'Abonats'"), "Select Nom From Socis");
    EXPECT_EQ(treballDiu("SELECT Descripcio FROM ExportacionsDefinicioGeneral"), "Del model");
    EXPECT_EQ(treballDiu("SELECT Descripcio FROM ImpressionsDefinicioGeneral WHERE Clau = 'LOCAL'"), "Només aquí");
    EXPECT_EQ(treballDiu("SELECT Descripcio FROM HistoricTaules WHERE NomTaula = 'Socis'"), "Abonats");
}

// A file made by an earlier version holds the documents as that version
// shipped them: the closings' footer pushed off the page by the body, the
// receipt's composite texts without a bottom. The refresh mends the items
// that still stand as shipped and leaves what the site changed.
TEST_F(MetadataRefresh, ShippedDocumentsThatStandAsShippedTakeTheMendsOfTheirLayout) {
    for (const char* sql : {
             "Update ImpressionsDefinicioCamps Set Absolut = False Where Clau In ('DocTancament', 'DocTancamentEspecial') "
             "And NumCos = 0 And Y1 = 280",
             "Update ImpressionsDefinicioCamps Set Y2 = 0 Where Clau = 'DocRebut' And TipusCamp = 14",
             // The site's own change: this one stays as the site has it.
             "Update ImpressionsDefinicioCamps Set Y1 = 281 Where Clau = 'DocTancamentEspecial' And NumCos = 0 And NumLinia = 4",
         })
        t.context.Connexio.execute(QString::fromUtf8(sql));
    const QString model = test::posaModel(t);

    QStringList linies = kLiniesFamilies;
    linies.insert(1, QStringLiteral(": Documents esmenats: DocTancament, DocTancamentEspecial, DocRebut"));
    EXPECT_EQ(refresca(model), linies);
    EXPECT_EQ(treballDiu("SELECT group_concat(Clau || NumLinia || ':' || Absolut, '|') FROM (SELECT * FROM ImpressionsDefinicioCamps "
                         "WHERE Y1 >= 280 ORDER BY Clau, NumLinia)").toStdString(),
              "DocTancament4:-1|DocTancament5:-1|DocTancamentEspecial3:-1|DocTancamentEspecial4:0");
    EXPECT_EQ(treballDiu("SELECT group_concat(NumLinia || ':' || Y2, '|') FROM (SELECT * FROM ImpressionsDefinicioCamps "
                         "WHERE Clau = 'DocRebut' AND TipusCamp = 14 ORDER BY NumLinia)"),
              "3:17.0|8:39.0");
    // Once mended, there is nothing left to mend.
    EXPECT_EQ(refresca(model), kLiniesFamilies);
}

TEST_F(MetadataRefresh, ATrimmedModelSkipsWhatItLacksAndEmptyTablesEmptyTheirCopies) {
    const QString model = test::posaModel(t, {"Drop Table HistoricTaules", "Drop Table ExportacionsDefinicioCamps",
                                              "Drop Table ExportacionsDefinicioGeneral", "Delete From NomCamps"});
    t.context.Connexio.execute("Insert Into HistoricTaules (NomTaula) Values ('Propia')");
    const QStringList linies = refresca(model);
    // The export family is passed over with a failure line and no line of its
    // own; the history's line is written before the model is asked.
    ASSERT_EQ(linies.size(), 7) << linies.join("\n").toStdString();
    EXPECT_EQ(linies.mid(0, 4), kLiniesFamilies.mid(0, 4));
    EXPECT_TRUE(linies[4].startsWith(":         Error: 1 No existeix la taula ExportacionsDefinicioGeneral"))
        << linies[4].toStdString();
    EXPECT_EQ(linies[5], ": Inici actualitzacio llista de taules");
    EXPECT_TRUE(linies[6].contains("No existeix la taula HistoricTaules Comanda: Select * From [HistoricTaules]"))
        << linies[6].toStdString();
    EXPECT_EQ(treballDiu("SELECT count(*) FROM NomCamps"), "0");
    EXPECT_EQ(treballDiu("SELECT group_concat(NomTaula) FROM HistoricTaules WHERE NomTaula = 'Propia'"), "Propia");
}

TEST_F(MetadataRefresh, ColumnsArePairedByNameAndAMissingOneIsLeftOutWithAFailureLine) {
    // The working table's columns in another order and one short; the model
    // with a column the working file lacks.
    t.context.Connexio.execute("Drop Table NomCamps");
    t.context.Connexio.execute("Create Table NomCamps (traduccio0 Text (100), NOMCAMP Text (64) Not Null Primary Key)");
    const QString model = test::posaModel(
        t, {"Alter Table NomCamps Add Column Traduccio1 Text (100)", "Update NomCamps Set Traduccio1 = 'x'"});
    const QStringList linies = refresca(model);
    ASSERT_EQ(linies.size(), 7);
    EXPECT_EQ(linies[4], ":         Error: 3265 La taula NomCamps no té la columna Traduccio1 del model: no es copia. "
                         "Comanda: Select * From [NomCamps]");
    EXPECT_EQ(treballDiu("SELECT traduccio0 FROM NomCamps WHERE NOMCAMP = 'DataAlta'"), "Data d'alta");
    EXPECT_EQ(treballDiu("SELECT count(*) FROM NomCamps"),
              test::consulta(test::builtModelPath(), "SELECT count(*) FROM NomCamps"));
}

TEST_F(MetadataRefresh, AFailureInTheRowsRollsItsFamilyBackAndKeepsTheOnesBefore) {
    const QString model = test::posaModel(t, kModelDiferent);
    // The working file lost a table of the lists: family 2 cannot delete.
    t.context.Connexio.execute("Drop Table LlistesPossibles");
    const QString cami = t.temp.file("ConversioA1.0.log");
    LogActualitzacio log(t.clock);
    log.Obre(cami);
    Connection connexioModel;
    connexioModel.open(FormaCadenaConnexio(model, QString()));
    ActualitzacioMetadades actualitzacio(t.context.Connexio, connexioModel, log, false);
    EXPECT_THROW(actualitzacio.Executa(), Error);
    log.Tanca();
    EXPECT_FALSE(t.context.Connexio.inTransaction());
    EXPECT_EQ(test::liniesLog(cami), kLiniesFamilies.mid(0, 2));
    EXPECT_EQ(treballDiu("SELECT count(*) FROM ImpressionsDefinicioGeneral WHERE Clau = 'L''informe'"), "1")
        << "the reports were committed";
    EXPECT_EQ(treballDiu("SELECT count(*) FROM SeleccioLlistes WHERE Llista = 'Rebuts'"), "0")
        << "the lists were rolled back";
}

TEST_F(MetadataRefresh, TheWindowNamesEachFamilyAndWaitsForSalida) {
    const QString model = test::posaModel(t, kModelDiferent);
    LogActualitzacio log(t.clock);
    log.Obre(t.temp.file("ConversioA1.0.log"));
    frmActualitzarDades finestra(t.context, model, "1.0", log);
    EXPECT_EQ(finestra.windowTitle(), "Actualizació a 1.0 Fase 4");
    EXPECT_EQ(finestra.lblTaula->text(), "Actualización Nº");
    EXPECT_EQ(finestra.Salida->text(), "Salir");
    EXPECT_FALSE(finestra.Salida->isEnabled());
    QStringList vistes;
    QObject::connect(finestra.pbSQL, &QProgressBar::valueChanged, [&](int) {
        if (vistes.isEmpty() || vistes.last() != finestra.lblTaula->text()) vistes << finestra.lblTaula->text();
    });
    finestra.show();
    finestra.Form_Activate();
    EXPECT_EQ(vistes, (QStringList{"Actualitzant informes", "Actualitzant llistes", "Actualitzant pantalles",
                                   "Actualitzant llista de camps", "Actualitzant def. exportacions",
                                   "Actualitzant llista de taules"}));
    EXPECT_EQ(finestra.lblTaula->text(), "Proces finalitzat");
    EXPECT_TRUE(finestra.Salida->isEnabled());
    EXPECT_TRUE(finestra.fet());
    EXPECT_TRUE(finestra.isVisible());
    finestra.Salida_Click();
    EXPECT_FALSE(finestra.isVisible());
}

TEST_F(MetadataRefresh, AModelThatIsNotADatabaseIsShownAndStopsTheWindow) {
    const QString model = t.temp.file("Buida.mdb");
    {
        QFile file(model);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'x'));
    }
    LogActualitzacio log(t.clock);
    log.Obre(t.temp.file("ConversioA1.0.log"));
    frmActualitzarDades finestra(t.context, model, "1.0", log);
    finestra.show();
    finestra.Form_Activate();
    EXPECT_TRUE(finestra.fallada());
    EXPECT_FALSE(finestra.isVisible());
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("-2147217843 ")) << t.dialogs.messages()[0].toStdString();
}
