// The report catalogue and the per-computer printer editor, on a copy of the
// built Buida.mdb; what they wrote is read back with the sqlite3 shell.
#include <gtest/gtest.h>

#include "forms/activar_botons.h"
#include "forms/model_consulta.h"
#include "reports/frm_impresio_especifica.h"
#include "reports/frm_impresions.h"
#include "reports/frm_importar_informes.h"
#include "reports/frm_mod_imp_def_general.h"
#include "reports/informes_fixture.h"
#include "reports/rutines_impressions.h"

namespace orvalda::test {
namespace {

// Exercises the report catalogue and the editor of per-computer printers through their handlers,
// with dialogs answered from a queue. A test writes its rows first, since the lists are read in
// Form_Load; then it selects a row, queues the reply and calls the handler, which finds the reply
// waiting when it opens a dialog. Results are checked in the window's list models, in the data
// file or in both. EspecificaTest extends this fixture with a fixed printer list and a helper that
// opens the editor directly, and still uses the catalogue for the test that goes through both
// windows.
class CatalegTest : public InformesTest {
protected:
    // Loads the lists at once, so rows a test wants to see from the start must be written before
    // this call.
    std::unique_ptr<frmImpresions> obre() {
        auto f = std::make_unique<frmImpresions>(t.context);
        f->Form_Load();
        return f;
    }
    // Gives one column from top to bottom, in the order the list shows it. Column 0 is the key; in
    // the per-computer list column 1 is the computer.
    static QStringList claus(const ModelConsulta& model, int columna = 0) {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) out << model.valor(r, columna).toString();
        return out;
    }
    // Makes the row with this key the current one, which the handlers then act on. An unknown key
    // leaves the selection as it was, without failing the test.
    static void triaFila(QTableView& grid, const ModelConsulta& model, const QString& clau) {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.valor(r, 0).toString() == clau) grid.setCurrentIndex(model.index(r, 0));
    }
    // A definition's rows in the four tables without their key, to compare a copy with its original.
    QStringList senseClau(const QString& clau) {
        QStringList files = FilesInforme(fitxer, clau);
        // The key goes together with the bars on both sides, so the same letters inside a longer
        // field stay and still count in the comparison.
        for (QString& fila : files) fila.remove("|" + clau + "|");
        return files;
    }
};

TEST_F(CatalegTest, ListsBothTabsWithTheirCaptionsAndTooltips) {
    EscriuInforme(db(), "B");
    EscriuInforme(db(), "A");
    // Written out of order on purpose: the list has to sort by computer and then by key. The two
    // checks on it below read the same three rows, CAIXA with A, CAIXA with B and OFICINA with the
    // asterisk.
    db().execute("Insert Into ImpressionsPerOrdinador Values ('B', 'CAIXA', 'Tiquets')");
    db().execute("Insert Into ImpressionsPerOrdinador Values ('*', 'OFICINA', 'Laser')");
    db().execute("Insert Into ImpressionsPerOrdinador Values ('A', 'CAIXA', 'Laser')");
    auto f = obre();
    EXPECT_EQ(f->windowTitle(), "Configuració de impressions");
    EXPECT_EQ(f->SSTab1->tabText(0), "Genèrica");
    EXPECT_EQ(f->SSTab1->tabText(1), "Assignació");
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    EXPECT_EQ(claus(f->dcImpressions()), (QStringList{"A", "B"}));
    EXPECT_EQ(f->dcImpressions().headerData(1, Qt::Horizontal).toString(), "Descripció");
    EXPECT_TRUE(f->grdImpressions->isColumnHidden(3));
    EXPECT_EQ(claus(f->dcEspecific(), 1), (QStringList{"CAIXA", "CAIXA", "OFICINA"}));
    EXPECT_EQ(claus(f->dcEspecific()), (QStringList{"A", "B", "*"}));
    const std::vector<std::pair<QPushButton*, const char*>> tooltips = {
        {f->Altas, "Afegir clau"},           {f->Altas2, "Duplicar clau"},       {f->Borrar, "Esborrar clau"},
        {f->Importar, "Importar informes"}, {f->Exportar, "Exportar informes"}, {f->Salida, "Sortir"}};
    for (const auto& [boto, text] : tooltips) EXPECT_EQ(boto->toolTip(), QString::fromUtf8(text));
}

TEST_F(CatalegTest, RightsAndTabsShowTheButtonsThatApply) {
    struct Cas {
        const char* accessos;
        bool escriptura;
    };
    // The eighth letter decides: E there allows changes, L does not, and a string of seven
    // letters, with no eighth at all, counts as read-only.
    for (const Cas& cas : {Cas{"EEEEEEEEE", true}, Cas{"EEEEEEELE", false}, Cas{"EEEEEEE", false}}) {
        SCOPED_TRACE(cas.accessos);
        // Set before the window is opened, and a new window is opened for each string.
        t.context.AccessosUsuari = QString::fromLatin1(cas.accessos);
        auto f = obre();
        for (const char* boto : {"Altas", "Altas2", "Borrar", "Importar"})
            EXPECT_EQ(BotoVisible(*f, boto), cas.escriptura) << boto;
        EXPECT_TRUE(BotoVisible(*f, "Exportar"));
        f->SSTab1->setCurrentIndex(1);
        // These three act on definitions, so the second tab hides them whatever the rights; adding
        // stays, still subject to the rights.
        for (const char* boto : {"Altas2", "Importar", "Exportar"}) EXPECT_FALSE(BotoVisible(*f, boto)) << boto;
        EXPECT_EQ(BotoVisible(*f, "Altas"), cas.escriptura);
        // Coming back must bring the buttons out again for a user who may write, and keep them
        // hidden for one who may not.
        f->SSTab1->setCurrentIndex(0);
        EXPECT_EQ(BotoVisible(*f, "Altas2"), cas.escriptura);
        EXPECT_EQ(BotoVisible(*f, "Importar"), cas.escriptura);
        EXPECT_TRUE(BotoVisible(*f, "Exportar"));
    }
}

TEST_F(CatalegTest, DuplicatingCopiesTheDefinitionUnderTheNewKeyInOneGo) {
    // The quote in the key would break any statement that pasted it in unescaped, and 300 makes
    // the definition a large one to copy.
    EscriuInforme(db(), "D'Or", 300);
    // The per-computer row is there to show that a copy leaves it behind.
    db().execute("Insert Into ImpressionsPerOrdinador Values ('D''Or', 'CAIXA', 'Tiquets')");
    auto f = obre();
    triaFila(*f->grdImpressions, f->dcImpressions(), "D'Or");
    t.dialogs.answerInput(" Còpia d'or ");
    f->Altas2_Click();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].kind, DialogCall::Input);
    EXPECT_EQ(t.dialogs.calls()[0].text, "Nova Clau");
    EXPECT_EQ(t.dialogs.calls()[0].folder, "D'Or") << "the current key is offered";
    // The new key keeps its outer spaces and its case exactly as typed.
    EXPECT_EQ(senseClau(" Còpia d'or "), senseClau("D'Or"));
    // The original has 307 rows, so the equality above cannot come from two empty lists.
    EXPECT_EQ(senseClau("D'Or").size(), 1 + 303 + 1 + 2);
    EXPECT_EQ(compta("ImpressionsPerOrdinador", " Còpia d'or "), 0);
    // The list was read again after the copy; the leading space sorts the new key before D.
    EXPECT_EQ(claus(f->dcImpressions()), (QStringList{" Còpia d'or ", "D'Or"}));
}

TEST_F(CatalegTest, DuplicatingOntoATakenOrBlankKeyCopiesNothing) {
    EscriuInforme(db(), "A", 1);
    EscriuInforme(db(), "B", 2);
    const QStringList a = FilesInforme(fitxer, "A");
    const QStringList b = FilesInforme(fitxer, "B");
    auto f = obre();
    triaFila(*f->grdImpressions, f->dcImpressions(), "A");
    struct Cas {
        const char* resposta;
        std::vector<QString> missatges;
    };
    // A small b clashes with B, so keys are compared without regard to case. Blanks and an empty
    // answer, which is also how a cancelled input would look, end quietly with no message.
    for (const Cas& cas : {Cas{"A", {"Clau duplicada"}}, Cas{"b", {"Clau duplicada"}}, Cas{"   ", {}}, Cas{"", {}}}) {
        SCOPED_TRACE(cas.resposta);
        t.dialogs.clear();
        t.dialogs.answerInput(QString::fromUtf8(cas.resposta));
        f->Altas2_Click();
        EXPECT_EQ(t.dialogs.messages(), cas.missatges);
    }
    // A refused copy must not add to or replace rows of the definition already under that key.
    EXPECT_EQ(FilesInforme(fitxer, "A"), a);
    EXPECT_EQ(FilesInforme(fitxer, "B"), b);
    EXPECT_EQ(db().scalar("Select Count(*) From ImpressionsDefinicioGeneral").toLong(), 2);
    // A definition another station removed meanwhile is not copied either.
    db().execute("Delete From ImpressionsDefinicioGeneral Where Clau = 'A'");
    t.dialogs.clear();
    t.dialogs.answerInput("C");
    f->Altas2_Click();
    // Counted in the fields table, because fields copied without their general row would be left
    // under C with no definition to own them.
    EXPECT_EQ(compta("ImpressionsDefinicioCamps", "C"), 0);
    EXPECT_EQ(t.dialogs.messages().size(), 1u);
}

TEST_F(CatalegTest, DeletingADefinitionTakesEverythingUnderItsKey) {
    EscriuInforme(db(), "D'Or", 2);
    // A neighbour with the same contents, to catch a delete that reaches beyond its key.
    EscriuInforme(db(), "Altre", 2);
    for (const char* sql : {"Insert Into ImpressionsPerOrdinador Values ('D''Or', 'CAIXA', 'Tiquets')",
                            "Insert Into ImpressionsPerOrdinador Values ('Altre', 'CAIXA', 'Tiquets')"})
        db().execute(QString::fromUtf8(sql));
    const QStringList altre = FilesInforme(fitxer, "Altre");
    auto f = obre();
    triaFila(*f->grdImpressions, f->dcImpressions(), "D'Or");
    t.dialogs.answerMessage(msg::No);
    f->Borrar_Click();
    EXPECT_EQ(t.dialogs.calls()[0].text, "¿Segur que vol borrar aquest element?");
    // The second button is the default, so a hasty Enter answers No.
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton2);
    EXPECT_EQ(compta("ImpressionsDefinicioGeneral", "D'Or"), 1);

    t.dialogs.answerMessage(msg::Yes);
    f->Borrar_Click();
    // The per-computer rows go too, or they would point at a definition that no longer exists.
    for (const char* taula : {"ImpressionsDefinicioGeneral", "ImpressionsDefinicioCamps", "ImpressionsRelacions",
                              "ImpressionsFiltres", "ImpressionsPerOrdinador"})
        EXPECT_EQ(compta(QString::fromLatin1(taula), "D'Or"), 0) << taula;
    // Compares the neighbour's full rows, not just their number.
    EXPECT_EQ(FilesInforme(fitxer, "Altre"), altre);
    EXPECT_EQ(claus(f->dcImpressions()), QStringList{"Altre"});
    // The list on the other tab is refreshed as well, though that tab was never opened.
    EXPECT_EQ(claus(f->dcEspecific()), QStringList{"Altre"});
}

TEST_F(CatalegTest, DeletingAPerComputerRowTakesOnlyThatRowAndEndsWhenItWasGone) {
    // Both rows share the key A, so a delete by key alone would take the two of them.
    for (const char* sql : {"Insert Into ImpressionsPerOrdinador Values ('A', 'CAIXA', 'Tiquets')",
                            "Insert Into ImpressionsPerOrdinador Values ('A', 'OFICINA', 'Laser')"})
        db().execute(QString::fromUtf8(sql));
    auto f = obre();
    f->SSTab1->setCurrentIndex(1);
    // The list sorts by computer, so row 0 is CAIXA.
    f->grdEspecific->setCurrentIndex(f->dcEspecific().index(0, 0));
    t.dialogs.answerMessage(msg::Yes);
    f->Borrar_Click();
    EXPECT_EQ(claus(f->dcEspecific(), 1), QStringList{"OFICINA"});
    // Another station removed the row meanwhile: one refresh, no wait.
    f->grdEspecific->setCurrentIndex(f->dcEspecific().index(0, 0));
    // Deleted behind the window's back: the list still shows the row when Borrar is pressed, and
    // the delete then finds nothing.
    db().execute("Delete From ImpressionsPerOrdinador");
    t.dialogs.answerMessage(msg::Yes);
    f->Borrar_Click();
    EXPECT_EQ(f->dcEspecific().rowCount(), 0);
    // No current row: nothing is asked.
    t.dialogs.clear();
    f->Borrar_Click();
    // An empty list has no current row, and Borrar must leave before asking for confirmation.
    EXPECT_TRUE(t.dialogs.calls().empty());
}

TEST_F(CatalegTest, OpeningADefinitionComesBackToItAndAddingRefreshesTheList) {
    for (const char* clau : {"A", "B", "C"}) EscriuInforme(db(), clau, 1);
    auto f = obre();
    triaFila(*f->grdImpressions, f->dcImpressions(), "B");
    // The new key 0 is written while the definition window is open and sorts before A, so B moves
    // from row 1 to row 2. Going back to the old row number would land on A; the catalogue has to
    // look the key up again.
    t.dialogs.answerModal([this](QWidget& w) {
        auto& definicio = static_cast<frmModImpDefGeneral&>(w);
        EXPECT_FALSE(definicio.Afegint);
        EXPECT_EQ(definicio.Clau, "B");
        db().execute("Insert Into ImpressionsDefinicioGeneral (Clau) Values ('0')");
        return 0;
    });
    f->grdImpressions_DblClick();
    EXPECT_EQ(f->dcImpressions().valor(f->grdImpressions->currentIndex().row(), 0).toString(), "B");

    // This time the reply works the window itself: it fills in the fields and saves before
    // returning, so the row is stored by the time the catalogue reads its list again.
    t.dialogs.answerModal([](QWidget& w) {
        auto& definicio = static_cast<frmModImpDefGeneral&>(w);
        EXPECT_TRUE(definicio.Afegint);
        EXPECT_EQ(definicio.Clau, "");
        definicio.PosaTextCamp(0, "NOU");
        definicio.PosaTextCamp(1, "Nou informe");
        definicio.cmbImpresora->setEditText("Laser");
        definicio.Aceptar_Click();
        return 0;
    });
    f->Altas_Click();
    // Holds both additions, the one made behind the first window and the one saved in the second.
    EXPECT_EQ(claus(f->dcImpressions()), (QStringList{"0", "A", "B", "C", "NOU"}));
}

TEST_F(CatalegTest, ImportAndExportOpenTheTransferWindowAndAnImportShowsAtOnce) {
    auto f = obre();
    t.dialogs.answerModal([this](QWidget& w) {
        auto& transferencia = static_cast<frmImportarInformes&>(w);
        EXPECT_TRUE(transferencia.EsImportacio);
        // Stands in for a real import: the row appears while the window is open, and the catalogue
        // must read its list again once it closes.
        db().execute("Insert Into ImpressionsDefinicioGeneral (Clau) Values ('IMPORTAT')");
        return 0;
    });
    f->Importar_Click();
    EXPECT_EQ(claus(f->dcImpressions()), QStringList{"IMPORTAT"});
    t.dialogs.answerModal([](QWidget& w) {
        EXPECT_FALSE(static_cast<frmImportarInformes&>(w).EsImportacio);
        return 0;
    });
    f->Exportar_Click();
    // One window for each button; an extra dialog would raise this count.
    EXPECT_EQ(t.dialogs.calls().size(), 2u);
}

// The per-computer printer editor.
class EspecificaTest : public CatalegTest {
protected:
    void SetUp() override {
        CatalegTest::SetUp();
        std::vector<FixedPrinters::Printer> impressores;
        // The names run from P01 to P31, padded to two digits; one more than the thirty the
        // editor's list takes.
        for (int i = 1; i <= 31; ++i) impressores.push_back({QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'))});
        t.context.printers = std::make_shared<FixedPrinters>(impressores);
        // Has to follow the assignment above, as it works on the context that now holds these
        // printers.
        InicialitzaImpressores(t.context);
        // B goes in before A so that the sorted key list cannot be mere insertion order.
        for (const char* clau : {"B", "A"}) db().execute("Insert Into ImpressionsDefinicioGeneral (Clau) Values (?)", {clau});
    }
    // Sets the fields before loading, as the editor takes its starting values and its locks from
    // them, then activates the window by hand. With afegint true the three texts may stay empty.
    std::unique_ptr<frmImpresioEspecifica> especifica(bool afegint, const QString& clau = {},
                                                       const QString& ordinador = {}, const QString& impresora = {}) {
        auto f = std::make_unique<frmImpresioEspecifica>(t.context);
        f->Afegint = afegint;
        f->Clau = clau;
        f->Ordinador = ordinador;
        f->Impresora = impresora;
        f->Form_Load();
        f->Form_Activate();
        return f;
    }
    // In SQLite, joining with a null gives null, so a null in one column blanks the whole line.
    // The key and computer are pasted in unescaped and must hold no quote.
    QString fila(const QString& clau, const QString& ordinador) {
        return consultaSqlite3(fitxer, QStringLiteral("SELECT Clau || '|' || Ordinador || '|' || Impressora FROM "
                                                      "ImpressionsPerOrdinador WHERE Clau = '%1' AND Ordinador = '%2'")
                                           .arg(clau, ordinador))
            .value_or("(error)");
    }
};

TEST_F(EspecificaTest, AddingStoresTheComputerInCapitalsThenEditsThatRow) {
    auto f = especifica(true);
    EXPECT_EQ(f->windowTitle(), "Modificar desti de impressió");
    // The asterisk comes first, then the keys of the two definitions in order.
    ASSERT_EQ(f->cmbClaus->count(), 3);
    EXPECT_EQ(f->cmbClaus->itemText(0), "*");
    EXPECT_EQ(f->cmbClaus->itemText(1), "A");
    EXPECT_EQ(f->cmbClaus->itemText(2), "B");
    EXPECT_EQ(f->cmbImpresora->count(), 30);
    // P31 is left out: the list stops at thirty.
    EXPECT_EQ(f->cmbImpresora->itemText(29), "P30");
    EXPECT_TRUE(f->cmbClaus->isEnabled());

    f->cmbClaus->setCurrentText("*");
    f->txtFields(1)->setText(" caixa ");
    // A printer that is not in the list can be typed in and is stored as written.
    f->cmbImpresora->setEditText("Escrita a mà");
    f->Aceptar_Click();
    EXPECT_TRUE(t.dialogs.calls().empty());
    // The computer is put in capitals but not trimmed, and the box itself keeps what was typed.
    EXPECT_EQ(fila("*", " CAIXA "), "*| CAIXA |Escrita a mà");
    EXPECT_EQ(f->txtFields(1)->text(), " caixa ");
    EXPECT_FALSE(f->Afegint);
    // Key and computer identify the row, so they are locked once it exists; the printer can still
    // be changed.
    EXPECT_FALSE(f->cmbClaus->isEnabled());
    EXPECT_FALSE(f->txtFields(1)->isEnabled());

    f->cmbImpresora->setCurrentIndex(2);
    // The box still reads caixa in small letters, so this save must find the row under the
    // capitals it was stored with. Index 2 is P03.
    f->Aceptar_Click();
    EXPECT_EQ(fila("*", " CAIXA "), "*| CAIXA |P03");
    EXPECT_EQ(db().scalar("Select Count(*) From ImpressionsPerOrdinador").toLong(), 1);
}

TEST_F(EspecificaTest, EmptyFieldsAndATakenPairAreRefused) {
    db().execute("Insert Into ImpressionsPerOrdinador Values ('A', 'CAIXA', 'P01')");
    struct Cas {
        const char* clau;
        const char* ordinador;
        const char* impresora;
        const char* missatge;
    };
    // Three cases leave one field empty or blank; spaces alone count as empty. In the last one
    // caixa becomes CAIXA before the check and meets the row already stored for A.
    for (const Cas& cas : {Cas{"", "CAIXA", "P01", "Tots els camps són obligatoris."},
                           Cas{"A", "   ", "P01", "Tots els camps són obligatoris."},
                           Cas{"A", "CAIXA", "  ", "Tots els camps són obligatoris."},
                           Cas{"A", "caixa", "P02", "Registre duplicat"}}) {
        SCOPED_TRACE(cas.ordinador);
        t.dialogs.clear();
        auto f = especifica(true);
        // An empty key means leaving the combo as the window loaded it, with nothing chosen.
        if (*cas.clau) f->cmbClaus->setCurrentText(QString::fromLatin1(cas.clau));
        f->txtFields(1)->setText(QString::fromLatin1(cas.ordinador));
        f->cmbImpresora->setEditText(QString::fromLatin1(cas.impresora));
        f->Aceptar_Click();
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{QString::fromUtf8(cas.missatge)});
        EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
        // A refused save leaves the window adding, with the key still open to correction.
        EXPECT_TRUE(f->Afegint);
        EXPECT_TRUE(f->cmbClaus->isEnabled());
    }
    // The duplicate asked for P02; the stored row must keep P01.
    EXPECT_EQ(fila("A", "CAIXA"), "A|CAIXA|P01");
}

TEST_F(EspecificaTest, AnExistingRowOpensLockedAndARowGoneMeanwhileIsReported) {
    db().execute("Insert Into ImpressionsPerOrdinador Values ('Esborrat', 'CAIXA', 'No instal·lada')");
    // Neither the key nor the printer is among those the lists offer, yet both must be shown, or
    // the row could not be read or corrected.
    auto f = especifica(false, "Esborrat", "CAIXA", "No instal·lada");
    EXPECT_EQ(f->cmbClaus->currentText(), "Esborrat") << "a key no definition has any more is still shown";
    EXPECT_EQ(f->txtFields(1)->text(), "CAIXA");
    EXPECT_EQ(f->cmbImpresora->currentText(), "No instal·lada");
    EXPECT_FALSE(f->cmbClaus->isEnabled());
    EXPECT_FALSE(f->txtFields(1)->isEnabled());

    db().execute("Delete From ImpressionsPerOrdinador");
    f->cmbImpresora->setEditText("P01");
    // The update finds no row: the user is told, and the row is not created again.
    f->Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{"Aquest element ja no existeix: l'ha esborrat un altre usuari"});
    EXPECT_EQ(db().scalar("Select Count(*) From ImpressionsPerOrdinador").toLong(), 0);
}

TEST_F(EspecificaTest, AReadOnlyUserCannotSave) {
    db().execute("Insert Into ImpressionsPerOrdinador Values ('A', 'CAIXA', 'P01')");
    t.context.AccessosUsuari = QStringLiteral("EEEEEEELE");
    auto f = especifica(false, "A", "CAIXA", "P01");
    EXPECT_FALSE(BotoVisible(*f, "Aceptar"));
    EXPECT_TRUE(BotoVisible(*f, "Cancelar"));
    f->cmbImpresora->setEditText("P02");
    // Calls the handler directly, past the hidden button, so the refusal has to be in the handler
    // too.
    f->Aceptar_Click();
    EXPECT_EQ(fila("A", "CAIXA"), "A|CAIXA|P01");
}

TEST_F(EspecificaTest, TheCatalogueOpensTheEditorOnItsRows) {
    db().execute("Insert Into ImpressionsPerOrdinador Values ('A', 'CAIXA', 'P01')");
    auto f = obre();
    f->SSTab1->setCurrentIndex(1);
    f->grdEspecific->setCurrentIndex(f->dcEspecific().index(0, 0));
    // The fields are checked first, as they are how the catalogue passes the row on; the reply
    // then saves from inside the window.
    t.dialogs.answerModal([](QWidget& w) {
        auto& e = static_cast<frmImpresioEspecifica&>(w);
        EXPECT_FALSE(e.Afegint);
        EXPECT_EQ(e.Clau, "A");
        EXPECT_EQ(e.Ordinador, "CAIXA");
        EXPECT_EQ(e.Impresora, "P01");
        e.cmbImpresora->setEditText("P09");
        e.Aceptar_Click();
        return 0;
    });
    f->grdEspecific_DblClick();
    // Column 2 is the printer, already showing the new value without a reload by the test.
    EXPECT_EQ(f->dcEspecific().valor(0, 2).toString(), "P09");
    t.dialogs.answerModal([](QWidget& w) {
        auto& e = static_cast<frmImpresioEspecifica&>(w);
        EXPECT_TRUE(e.Afegint);
        // Adding starts with an empty key even though a row is selected in the list.
        EXPECT_EQ(e.Clau, "");
        e.cmbClaus->setCurrentText("B");
        e.txtFields(1)->setText("oficina");
        e.cmbImpresora->setEditText("P02");
        e.Aceptar_Click();
        return 0;
    });
    f->Altas_Click();
    // The second row comes from the save made inside the window, listed in its stored capitals.
    EXPECT_EQ(claus(f->dcEspecific(), 1), (QStringList{"CAIXA", "OFICINA"}));
}

}  // namespace
}  // namespace orvalda::test
