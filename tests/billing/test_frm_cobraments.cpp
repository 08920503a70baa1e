// The collections window: what it shows, its filters and ordering, the
// selection, the actions and their messages, the bank chooser, rights, and
// the receipt print's job.
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "billing/frm_cbanc.h"
#include "billing/frm_cobraments.h"
#include "cobraments_fixture.h"
#include "support/columnes_llegibles.h"
#include "support/motor_sql.h"
#include "support/sqlite_cli.h"

namespace orvalda::test {
namespace {

struct Treball {
    QString clau, filtre1, filtre2;
};

class FrmCobraments : public CobramentsTest {
protected:
    void SetUp() override {
        CobramentsTest::SetUp();
        t.context.Parametres.DocRebut = QStringLiteral("REBUT");
    }

    std::unique_ptr<frmCobraments> obre() {
        auto f = std::make_unique<frmCobraments>(t.context);
        f->imprimeixInforme = [this](Context&, const QString& clau, const QString& f1, const QString& f2) {
            treballs.push_back({clau, f1, f2});
            return imprimeix;
        };
        f->Form_Activate();
        return f;
    }
    // The numbers the grid lists, in order.
    static QString llista(frmCobraments& f) {
        QStringList out;
        for (int fila = 0; fila < f.dcRebuts().rowCount(); ++fila)
            out << QString::number(f.dcRebuts().valor(fila, kColumnaNumFactura).toString().toInt());
        return out.join(',');
    }
    static int fila(frmCobraments& f, int numero) {
        for (int i = 0; i < f.dcRebuts().rowCount(); ++i)
            if (f.dcRebuts().valor(i, kColumnaNumFactura).toString().toInt() == numero) return i;
        return -1;
    }
    // Adds the receipt's row to the selection, as a Ctrl+click does.
    static void tria(frmCobraments& f, int numero) {
        const QModelIndex index = f.dcRebuts().index(fila(f, numero), 0);
        f.grdRebuts->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static void prem(frmCobraments& f, const char* boto) { f.boto(QString::fromLatin1(boto))->trigger(); }

    std::vector<Treball> treballs;
    bool imprimeix = true;
};

TEST_F(FrmCobraments, OpensOnEveryReceiptHighestNumberFirstWithTheGridsFormats) {
    auto f = obre();
    EXPECT_EQ(f->windowTitle(), "Gestió de cobraments");
    EXPECT_EQ(f->Label22->text(), "Nº Recibos / Importe total:");
    EXPECT_EQ(f->lblSuma->text(), "4 / 1.295,07 €");
    EXPECT_EQ(f->mtxtFields[0]->text(), "01/01/1980");
    EXPECT_EQ(f->mtxtFields[1]->text(), "01/01/2029");
    EXPECT_EQ(f->frmDates->title(), "Filtre per dates");
    EXPECT_EQ(f->cmbFiltreDates->text(), "Aplicar Filtre");
    EXPECT_TRUE(f->optEstat[0]->isChecked() && f->optImpres[0]->isChecked() && f->optForma[0]->isChecked() &&
                f->optQuin[0]->isChecked());
    EXPECT_FALSE(f->comboForma->isEnabled());
    EXPECT_EQ(llista(*f), "4,3,2,1");

    QStringList titols;
    for (int c = 0; c < 15; ++c) titols << f->dcRebuts().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titols, QStringList({"Matricula", "Primer Cognom", "Serie", "Nº Factura", "CodiSoci", "Import", "Emisió",
                                   "Imp.", "Cobrat", "Impagat", "Pagament", "Banc", "Primer", "BIC", "IBAN"}));
    EXPECT_TRUE(f->grdRebuts->isColumnHidden(kColumnaCodiBancFact));
    QStringList primera;
    for (int c = 0; c < 13; ++c) primera << f->dcRebuts().text(0, c);
    EXPECT_EQ(primera, QStringList({"1111AAA", "Puig", "A", "0000000004", "00001", "1.234,57 €", "01/04/26", "Sí", "",
                                    "09/04/26", "Domiciliat", "Banc u", "Sí"}));

    QStringList tips;
    for (QAction* a : f->AnuncTB->actions()) tips << a->toolTip();
    EXPECT_EQ(tips, QStringList({"Cobrar", "Impagar", "Canviar el Banc", "Marcar Tots", "Desmarcar Tots",
                                 "Borrar marca de primer rebut", "Imprimir", "Gravar Disquet", "Llegir Disquet", "Sortir"}));
    EXPECT_TRUE(f->boto("cmbGravarD")->isEnabled());
    EXPECT_TRUE(f->boto("cmbLlegirD")->isEnabled());
    EXPECT_TRUE(NoActiveStatement(db()));
}

TEST_F(FrmCobraments, FiltersApplyOnTheirClickAndBadDatesLeaveTheList) {
    auto f = obre();
    f->show();
    f->optEstat[1]->click();
    EXPECT_EQ(llista(*f), "4,1");
    f->optImpres[2]->click();
    EXPECT_EQ(llista(*f), "1");
    EXPECT_EQ(f->lblSuma->text(), "1 / 10,50 €");
    f->optEstat[0]->click();
    f->optImpres[0]->click();

    // "Una" with no entry chosen filters nothing; an entry filters by its code.
    f->optForma[1]->click();
    EXPECT_TRUE(f->comboForma->isEnabled());
    EXPECT_EQ(llista(*f), "4,3,2,1");
    f->comboForma->setCurrentIndex(f->comboForma->findText("Efectiu"));
    f->RefrescaGrid();
    EXPECT_EQ(llista(*f), "3");
    f->optForma[0]->click();
    f->optQuin[1]->click();
    f->comboBancFact->setCurrentIndex(f->comboBancFact->findText("Banc dos"));
    f->RefrescaGrid();
    EXPECT_EQ(llista(*f), "2");
    f->optQuin[0]->click();

    // Changing a date refreshes nothing until "Aplicar Filtre".
    const std::pair<const char*, const char*> dates[] = {{"31/02/2026", "01/01/2029"}, {"01/01/1980", "__/__/____"},
                                                         {"01/06/2026", "01/01/2026"}};
    f->mtxtFields[0]->setText(dates[0].first);
    EXPECT_EQ(llista(*f), "4,3,2,1");
    f->cmbFiltreDates->click();
    EXPECT_EQ(llista(*f), "4,3,2,1");
    f->mtxtFields[0]->setText(dates[1].first);
    f->mtxtFields[1]->clear();
    f->cmbFiltreDates->click();
    EXPECT_EQ(llista(*f), "4,3,2,1");
    EXPECT_EQ(f->lblSuma->text(), "4 / 1.295,07 €");
    f->mtxtFields[0]->setText(dates[2].first);
    f->mtxtFields[1]->setText(dates[2].second);
    f->cmbFiltreDates->click();
    EXPECT_EQ(llista(*f), "");
    EXPECT_EQ(f->lblSuma->text(), "0 / ");
    EXPECT_TRUE(t.dialogs.messages().empty());
}

TEST_F(FrmCobraments, DoubleClickOrdersByTheColumnThenReversesIt) {
    auto f = obre();
    const QModelIndex import = f->dcRebuts().index(0, 5);
    f->grdRebuts_DblClick(import);
    EXPECT_EQ(f->CampOrdenacio, "Import");
    EXPECT_EQ(llista(*f), "1,2,3,4");
    f->grdRebuts_DblClick(f->dcRebuts().index(0, 5));
    EXPECT_EQ(llista(*f), "4,3,2,1");
    f->grdRebuts_DblClick(f->dcRebuts().index(0, 11));
    EXPECT_EQ(f->CampOrdenacio, "BancsFact.Descripcio");
    EXPECT_FALSE(f->OrdreDescendent);
    EXPECT_EQ(llista(*f), "3,2,1,4");
}

TEST_F(FrmCobraments, AReadOnlyUserFiltersButHasNoActionThatWrites) {
    t.context.AccessosUsuari = QStringLiteral("ELEEEEEEEEE");
    auto f = obre();
    for (const char* nom : {"cmbCobrar", "cmbImpagar", "cmbBanc", "Command1", "cmbImprimir", "cmbGravarD", "cmbLlegirD"})
        EXPECT_FALSE(f->boto(nom)->isVisible()) << nom;
    for (const char* nom : {"cmbMarcar", "cmbDesmarcar", "Salida"}) EXPECT_TRUE(f->boto(nom)->isVisible()) << nom;
    f->optEstat[3]->click();
    EXPECT_EQ(llista(*f), "4,3");
    const QStringList abans = rebuts();
    prem(*f, "cmbMarcar");
    f->cmbCobrar_Click();
    f->cmbImprimir_Click();
    EXPECT_EQ(rebuts(), abans);
    EXPECT_TRUE(treballs.empty());
}

TEST_F(FrmCobraments, MarkAllSelectsTheWholeFilterAndTheActionsWriteIt) {
    auto f = obre();
    f->optEstat[1]->click();
    prem(*f, "cmbMarcar");
    EXPECT_TRUE(f->seleccio().esTotElFiltre());
    EXPECT_EQ(f->grdRebuts->selectionModel()->selectedRows().size(), 2);
    prem(*f, "cmbCobrar");
    // The paid receipts leave the pending list, and the selection with them:
    // nothing stays selected that the grid does not show.
    EXPECT_EQ(valor("Select Count(*) From Rebuts Where DataCobrament = #12/17/2026#"), "2");
    EXPECT_EQ(llista(*f), "");
    EXPECT_EQ(f->grdRebuts->selectionModel()->selectedRows().size(), 0);
    EXPECT_TRUE(f->seleccio().esBuida());
    EXPECT_TRUE(f->clausSeleccionades().empty());
    // So the next action has nothing to write.
    prem(*f, "cmbImpagar");
    EXPECT_EQ(valor("Select Count(*) From Rebuts Where DataImpagament Is Not Null"), "1");
    prem(*f, "cmbGravarD");
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Marcar algun registre!"}));
    t.dialogs.clear();

    f->optEstat[1]->click();
    prem(*f, "cmbMarcar");
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"No hi ha cap rebut per seleccionar"}));
    EXPECT_EQ(msg::iconOf(t.dialogs.calls().back().style), msg::Critical);
}

TEST_F(FrmCobraments, AfterAnActionTheSelectionHoldsOnlyTheReceiptsStillListed) {
    const struct {
        const char* cas;
        int estat;   // optEstat
        int impres;  // optImpres
        std::initializer_list<int> triats;
        const char* altra;  // what another station does first ("" nothing)
        const char* boto;
        bool imprimeix;
        const char* llista;  // after the action
        std::initializer_list<int> queden;
    } casos[] = {
        {"paid, out of the pending list", 1, 0, {4, 1}, "", "cmbCobrar", true, "", {}},
        {"still pending after Impagar", 1, 0, {4, 1}, "", "cmbImpagar", true, "4,1", {4, 1}},
        {"printed, out of the unprinted list", 0, 2, {1, 3}, "", "cmbImprimir", true, "", {}},
        {"the print failed: still unprinted", 0, 2, {3, 1}, "", "cmbImprimir", false, "3,1", {3, 1}},
        {"one of two paid elsewhere, then returned", 1, 0, {4, 1},
         "Update Rebuts Set DataCobrament='2026-12-16 00:00:00', DataImpagament=Null Where NumFactura='0000000004'",
         "cmbImpagar", true, "1", {1}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cas);
        rebutsInicials();
        imprimeix = c.imprimeix;
        auto f = obre();
        f->optEstat[c.estat]->click();
        f->optImpres[c.impres]->click();
        for (int numero : c.triats) tria(*f, numero);
        if (*c.altra) shell(QString::fromUtf8(c.altra));
        prem(*f, c.boto);
        EXPECT_EQ(llista(*f), QString::fromUtf8(c.llista));
        std::vector<ClauRebut> queden;
        for (int numero : c.queden) queden.push_back(clau(numero));
        EXPECT_EQ(f->clausSeleccionades(), queden);
        EXPECT_EQ(f->grdRebuts->selectionModel()->selectedRows().size(), static_cast<int>(queden.size()));
        t.dialogs.clear();
    }
}

TEST_F(FrmCobraments, TheSelectionIsKeptByReceiptInTheOrderChosen) {
    auto f = obre();
    tria(*f, 1);
    tria(*f, 3);
    prem(*f, "cmbImpagar");  // 3 is returned already, 1 pending: nothing changes
    EXPECT_EQ(f->grdRebuts->selectionModel()->selectedRows().size(), 2);
    const std::vector<ClauRebut> triades = {clau(1), clau(3)};
    EXPECT_EQ(f->clausSeleccionades(), triades);
    // A plain click starts again from that row alone.
    f->grdRebuts->selectRow(fila(*f, 2));
    const std::vector<ClauRebut> una = {clau(2)};
    EXPECT_EQ(f->clausSeleccionades(), una);
    prem(*f, "cmbImpagar");
    EXPECT_EQ(valor("Select DataImpagament From Rebuts Where NumFactura='0000000002'"), "2026-12-17 00:00:00");
    prem(*f, "Command1");
    EXPECT_EQ(valor("Select PrimerRebut From Socis Where CodiSoci='00002'"), "0");
}

TEST_F(FrmCobraments, TheBankChooserChangesBanksOnlyOnAConfirmedChoice) {
    auto f = obre();
    prem(*f, "cmbBanc");
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "Ha de sel·leccionar com a mínim un banc!!");
    EXPECT_EQ(t.dialogs.calls()[0].title, "Error");
    EXPECT_EQ(msg::iconOf(t.dialogs.calls()[0].style), msg::Exclamation);
    t.dialogs.clear();

    tria(*f, 1);
    tria(*f, 3);
    // Sortir, then the close box: no change.
    t.dialogs.answerModal([](QWidget& w) {
        auto& c = dynamic_cast<frmcbanc&>(w);
        EXPECT_EQ(c.windowTitle(), "Canvi de domicialiació bancària");
        EXPECT_EQ(c.Label1->text(), "Sel·leccionar nou Banc");
        EXPECT_EQ(c.cmdGravar->toolTip(), "Gravar");
        EXPECT_EQ(c.cmdSortir->toolTip(), "Sortir");
        QStringList bancs;
        for (int i = 0; i < c.comboBanc->count(); ++i) bancs << c.comboBanc->itemText(i);
        EXPECT_EQ(bancs, QStringList({"Banc dos", "Banc u"}));
        c.comboBanc->setCurrentIndex(0);
        c.cmdSortir_Click();
        return c.result();
    });
    prem(*f, "cmbBanc");
    tria(*f, 1);
    tria(*f, 3);
    t.dialogs.answerModal([](QWidget& w) {
        auto& c = dynamic_cast<frmcbanc&>(w);
        c.comboBanc->setCurrentIndex(0);
        c.reject();
        return c.result();
    });
    f->cmbBanc_Click();
    EXPECT_EQ(valor("Select CodiBancFact From Rebuts Where NumFactura='0000000001'"), "B1");
    EXPECT_TRUE(f->CanviBanc.isEmpty());

    // Nothing chosen, then No, then Yes.
    tria(*f, 1);
    tria(*f, 3);
    t.dialogs.answerMessage(msg::OK);
    t.dialogs.answerMessage(msg::No);
    t.dialogs.answerMessage(msg::Yes);
    t.dialogs.answerModal([](QWidget& w) {
        auto& c = dynamic_cast<frmcbanc&>(w);
        c.cmdGravar_Click();
        c.comboBanc->setCurrentIndex(0);
        c.cmdGravar_Click();
        EXPECT_EQ(c.result(), 0);
        c.cmdGravar_Click();
        return c.result();
    });
    f->cmbBanc_Click();
    const std::vector<DialogCall>& calls = t.dialogs.calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3].text, "Ha de sel·leccionar un banc!!");
    EXPECT_EQ(calls[calls.size() - 3].title, "Error");
    EXPECT_EQ(calls[calls.size() - 2].text, "Està segur de canviar el codi del banc?");
    EXPECT_EQ(calls[calls.size() - 2].title, "Gravar Dades");
    EXPECT_EQ(msg::buttonsOf(calls[calls.size() - 2].style), msg::YesNo);
    EXPECT_EQ(f->CanviBanc, "B2");
    // Receipt 3 has no bank and keeps none.
    EXPECT_EQ(files("Select CodiBancFact From Rebuts Where NumFactura In ('0000000001', '0000000003') Order By "
                    "NumFactura"),
              QStringList({"B2", "Null"}));
}

TEST_F(FrmCobraments, PrintMarksTheSelectionSendsOneJobAndUndoesOnFailure) {
    t.context.UsuariActual = QStringLiteral("D'ARC");
    auto f = obre();
    prem(*f, "cmbImprimir");
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Marcar algun registre!"}));
    EXPECT_TRUE(treballs.empty());

    db().execute(QStringLiteral("Update Rebuts Set Marca=? Where NumFactura='0000000002'"), {t.context.UsuariActual});
    tria(*f, 3);
    tria(*f, 1);
    prem(*f, "cmbImprimir");
    ASSERT_EQ(treballs.size(), 1u);
    EXPECT_EQ(treballs[0].clau, "REBUT");
    EXPECT_EQ(treballs[0].filtre1, "(((Rebuts.Marca)='D''ARC'))");
    EXPECT_EQ(treballs[0].filtre2, treballs[0].filtre1);
    const auto llegits = sortidaShell(QStringLiteral("sqlcipher"), path, contrasenya(),
                                      QStringLiteral("Select CAST(NumFactura AS INTEGER) From Rebuts Where ") +
                                          treballs[0].filtre1 + QStringLiteral(" Order By NumFactura"));
    ASSERT_TRUE(llegits.has_value());
    EXPECT_EQ(*llegits, QStringList({"1", "3"}));
    EXPECT_EQ(f->dcRebuts().text(fila(*f, 3), 7), "Sí");

    // A print that fails leaves unprinted what it found unprinted.
    imprimeix = false;
    f->cmbDesmarcar_Click();
    tria(*f, 4);
    db().execute(QStringLiteral("Update Rebuts Set Impres=False Where NumFactura In ('0000000001', '0000000003')"));
    tria(*f, 1);
    prem(*f, "cmbImprimir");
    EXPECT_EQ(treballs.size(), 2u);
    EXPECT_EQ(files("Select Impres From Rebuts Where NumFactura In ('0000000001', '0000000004') Order By NumFactura"),
              QStringList({"0", "-1"}));

    // Coming to the front clears this user's marks, not another's.
    db().execute(QStringLiteral("Update Rebuts Set Marca='ALTRE' Where NumFactura='0000000002'"));
    f->Form_Activate();
    EXPECT_EQ(files("Select Marca From Rebuts Where Marca<>'' Order By NumFactura"), QStringList({"ALTRE"}));
}

TEST_F(FrmCobraments, AWindowOpenedAsTheProgramOpensItPrintsThroughTheProgramsEngine) {
    // The program's engine factory, writing each job to the user's job log.
    const QString registre = t.temp.file("Impressions.log");
    auto motors = std::make_shared<TreballsEnregistrats>(t.dialogs, registre);
    t.context.motorsImpressio = motors;
    t.context.UsuariActual = QStringLiteral("JOAN");
    frmCobraments f(t.context);
    f.Form_Activate();
    tria(f, 2);
    prem(f, "cmbImprimir");
    EXPECT_TRUE(t.dialogs.messages().empty());
    ASSERT_EQ(motors->treballs().size(), 1u);
    const TreballImpressio& treball = motors->treballs()[0];
    EXPECT_EQ(treball.ClauInforme, "REBUT");
    EXPECT_EQ(treball.Filtre1, "(((Rebuts.Marca)='JOAN'))");
    EXPECT_EQ(treball.Filtre2, treball.Filtre1);
    QFile log(registre);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count('\n'), 1);
    EXPECT_EQ(valor("Select Marca From Rebuts Where NumFactura='0000000002'"), "JOAN");
}

TEST_F(FrmCobraments, OnlyAnotherChildGivingWayActivatesTheWindow) {
    QMdiArea area;
    auto* altra = area.addSubWindow(new QWidget);
    auto* f = new frmCobraments(t.context);
    QMdiSubWindow* sub = area.addSubWindow(f);
    area.show();
    altra->show();
    sub->show();
    area.setActiveSubWindow(sub);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->lblSuma->text(), "4 / 1.295,07 €");

    const auto marca = [&] {
        db().execute(QStringLiteral("Update Rebuts Set Marca='JOAN' Where NumFactura='0000000001'"));
    };
    marca();
    area.setActiveSubWindow(altra);
    area.setActiveSubWindow(sub);
    EXPECT_EQ(valor("Select Count(*) From Rebuts Where Marca='JOAN'"), "0");
    marca();
    // The program losing and regaining the focus is no activation.
    emit area.subWindowActivated(nullptr);
    emit area.subWindowActivated(sub);
    EXPECT_EQ(valor("Select Count(*) From Rebuts Where Marca='JOAN'"), "1");
}

TEST_F(FrmCobraments, EveryColumnShowsItsCaptionAndItsValuesWhole) {
    db().execute(QStringLiteral("Update Socis Set IBAN='ES9121000418450200051332', BIC='CAIXESBBXXX' "
                                "Where CodiSoci='00001'"));
    auto f = obre();
    f->resize(1280, 700);
    f->show();
    EXPECT_TRUE(ColumnesLlegibles(*f->grdRebuts));
    EXPECT_GE(f->grdRebuts->columnWidth(kColumnaNumFactura), AmpladaText(*f->grdRebuts, "0000000004"));
    // The window's designed widths stay the least: "Banc" was drawn at 1605 twips.
    EXPECT_GE(f->grdRebuts->columnWidth(11), 1605 * f->grdRebuts->logicalDpiX() / 1440);
    // Read again for another order, the columns are sized again.
    f->grdRebuts_DblClick(f->dcRebuts().index(0, 1));
    EXPECT_TRUE(ColumnesLlegibles(*f->grdRebuts));
}

// A thousand and four receipts: five pages and a few rows more.
class FrmCobramentsLlarga : public FrmCobraments {
protected:
    void SetUp() override {
        FrmCobraments::SetUp();
        omple();
    }
    void omple() {
        ExecutaMotor(db(), QStringLiteral(
                               "WITH RECURSIVE s(n) AS (SELECT 11 UNION ALL SELECT n + 1 FROM s WHERE n < 1010) "
                               "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, Impres) "
                               "SELECT substr('0000' || (1 + n % 3), -5), 'A', substr('000000000' || n, -10), "
                               "'2026-06-01 00:00:00', 10, 1, 0 FROM s"));
    }
    std::unique_ptr<frmCobraments> mostra() {
        auto f = obre();
        f->resize(1100, 600);
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        return f;
    }
    static int numero(frmCobraments& f, int fila) {
        return f.dcRebuts().valor(fila, kColumnaNumFactura).toString().toInt();
    }
    static ClauRebut clauDe(frmCobraments& f, int fila) {
        return {f.dcRebuts().valor(fila, kColumnaSerie).toString(), f.dcRebuts().valor(fila, kColumnaNumFactura).toString()};
    }
    // The list's last row is wholly in sight.
    static bool darreraALaVista(frmCobraments& f) {
        const QRect fila = f.grdRebuts->visualRect(f.dcRebuts().index(f.dcRebuts().rowCount() - 1, 0));
        return fila.top() >= 0 && fila.bottom() < f.grdRebuts->viewport()->height();
    }
    using Trams = std::vector<std::pair<int, int>>;
};

TEST_F(FrmCobramentsLlarga, CtrlEndGoesToTheLastReceiptAtOnceReadingOnlyTheLastPage) {
    auto f = mostra();
    ModelConsulta& model = f->dcRebuts();
    ASSERT_EQ(f->lblSuma->text().section(' ', 0, 0), "1.004");
    EXPECT_EQ(model.rowCount(), 1004) << "the whole filter from the start";
    f->grdRebuts->setFocus();
    f->grdRebuts->setCurrentIndex(model.index(0, 0));
    QTest::keyClick(f->grdRebuts, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(f->grdRebuts->currentIndex().row(), 1003);
    EXPECT_EQ(numero(*f, 1003), 1) << "highest number first: the last row is the lowest";
    EXPECT_EQ(numero(*f, 1000), 4);
    EXPECT_EQ(model.tramsLlegits(200, 799), Trams{}) << "nothing in between was read";
    EXPECT_TRUE(darreraALaVista(*f));
    EXPECT_TRUE(ColumnesLlegibles(*f->grdRebuts));
    EXPECT_TRUE(NoActiveStatement(db()));

    // Ctrl+Home goes back; the scroll bar's end shows the last row again.
    QTest::keyClick(f->grdRebuts, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(numero(*f, f->grdRebuts->currentIndex().row()), 1010);
    EXPECT_FALSE(darreraALaVista(*f));
    f->grdRebuts->verticalScrollBar()->setValue(f->grdRebuts->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(darreraALaVista(*f));
    EXPECT_EQ(model.tramsLlegits(200, 799), Trams{});
}

TEST_F(FrmCobramentsLlarga, TheSelectionFollowsTheRowsWhereverTheyAreRead) {
    auto f = mostra();
    ModelConsulta& model = f->dcRebuts();
    f->grdRebuts->setFocus();
    f->grdRebuts->setCurrentIndex(model.index(0, 0));
    const auto clica = [&](int fila, Qt::KeyboardModifiers tecles) {
        QTest::mouseClick(f->grdRebuts->viewport(), Qt::LeftButton, tecles,
                          f->grdRebuts->visualRect(model.index(fila, 1)).center());
    };
    // Ctrl+End, then a click on the last row and a Ctrl+click on the one above it.
    QTest::keyClick(f->grdRebuts, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    clica(1003, {});
    clica(1002, Qt::ControlModifier);
    EXPECT_EQ(f->clausSeleccionades(), (std::vector<ClauRebut>{clau(1), clau(2)}));

    // From a row near the end, the scroll bar to the top and a Shift+click on
    // the first row: every row between, most of them never read.
    clica(1001, {});
    f->grdRebuts->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    clica(0, Qt::ShiftModifier);
    const std::vector<ClauRebut> claus = f->clausSeleccionades();
    ASSERT_EQ(claus.size(), 1002u);
    EXPECT_EQ(claus[0], clau(3)) << "the row clicked first";
    EXPECT_EQ(claus[1], clau(1010));
    EXPECT_EQ(claus[501], clau(510));
    EXPECT_EQ(claus.back(), clau(4));
    EXPECT_EQ(model.tramsLlegits(200, 799), Trams{}) << "the keys were read without keeping the pages";

    // A page read afterwards shows its rows selected.
    f->grdRebuts->scrollTo(model.index(500, 0));
    QApplication::processEvents();
    EXPECT_FALSE(model.tramsLlegits(500, 500).empty());
    EXPECT_TRUE(f->grdRebuts->selectionModel()->isRowSelected(500, {}));
    EXPECT_FALSE(f->grdRebuts->selectionModel()->isRowSelected(1003, {}));

    // "Cobrar" acts on exactly the rows chosen.
    prem(*f, "cmbCobrar");
    EXPECT_EQ(valor("Select Count(*) From Rebuts Where DataCobrament = #12/17/2026#"), "1002");
    EXPECT_EQ(valor("Select Count(*) From Rebuts Where NumFactura In ('0000000001', '0000000002') And "
                    "DataCobrament = #12/17/2026#"),
              "0");
}

// Another station (the engine's own shell, a process of its own) adds and
// removes receipts while the list is read, in rows read and in rows not read
// yet: read down with Page Down, or up from Ctrl+End with Page Up, no receipt
// shows twice and none is missing or empty. Rows already read show as they
// were read; everywhere else the list shows what the file holds when the user
// gets there, and is as long as what it shows. The count and sum are read
// again once the list is found changed.
TEST_F(FrmCobramentsLlarga, AListReadWhileAnotherStationAddsAndRemovesReceiptsShowsEachOnce) {
    const auto numero = [](int n) { return QStringLiteral("substr('000000000' || %1, -10)").arg(n); };
    const auto afegeix = [&](const char* serie, int desDe, int finsA) {
        return QStringLiteral("INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, Impres) "
                              "SELECT '00001', '%1', substr('000000000' || value, -10), '2026-06-01 00:00:00', 10, 1, 0 "
                              "FROM (WITH RECURSIVE s(value) AS (SELECT %2 UNION ALL SELECT value + 1 FROM s WHERE "
                              "value < %3) SELECT value FROM s);")
            .arg(QString::fromLatin1(serie))
            .arg(desDe)
            .arg(finsA);
    };
    const auto treu = [&](int desDe, int finsA) {
        return QStringLiteral("DELETE FROM Rebuts WHERE Serie = 'A' AND NumFactura BETWEEN %1 AND %2;")
            .arg(numero(desDe), numero(finsA));
    };
    const struct {
        const char* cas;
        bool amunt;
        QString altra;
    } casos[] = {
        // Down: read from 1010 to 611. Four added and nine removed ahead (a
        // net +4 and -9), three added near the end; four added at the top and
        // one removed among the rows read.
        {"read down", false,
         afegeix("B", 700, 703) + treu(500, 508) + afegeix("A", 6, 8) + afegeix("A", 2001, 2004) + treu(1000, 1000)},
        // Up from the end: read from 1 to 406, and the first page (1010 to
        // 811) since the list was opened. Four added and nine removed ahead,
        // one added among the rows read at the end, one removed in the first page.
        {"read up from Ctrl+End", true,
         afegeix("B", 700, 703) + treu(900, 908) + afegeix("B", 2, 2) + treu(1005, 1005) + afegeix("A", 2001, 2004)},
    };
    // A receipt's place: higher number first, then higher series.
    const auto abans = [](const ClauRebut& a, const ClauRebut& b) {
        return a.NumFactura != b.NumFactura ? a.NumFactura > b.NumFactura : a.Serie > b.Serie;
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cas);
        rebutsInicials();
        omple();
        auto f = mostra();
        ModelConsulta& model = f->dcRebuts();
        GraellaRebuts& grid = *f->grdRebuts;
        grid.setFocus();
        grid.setCurrentIndex(model.index(0, 0));
        const auto prem = [&](Qt::Key tecla, Qt::KeyboardModifiers modificadors = {}) {
            QTest::keyClick(&grid, tecla, modificadors);
            QApplication::processEvents();
        };
        if (c.amunt) prem(Qt::Key_End, Qt::ControlModifier);
        const auto fets = [&] {
            const int fila = grid.currentIndex().row();
            return c.amunt ? model.rowCount() - 1 - fila : fila;
        };
        for (int i = 0; i < 200 && fets() < 300; ++i) prem(c.amunt ? Qt::Key_PageUp : Qt::Key_PageDown);
        ASSERT_GE(fets(), 300);

        ASSERT_EQ(shell(c.altra), "");
        // What the user will see: the rows read as they were read, and
        // between them what the file holds now.
        std::vector<ClauRebut> esperat;
        std::vector<std::pair<std::optional<ClauRebut>, std::optional<ClauRebut>>> buits;
        std::optional<ClauRebut> anterior;
        int seguent = 0;
        for (const auto& [primera, darrera] : model.tramsLlegits(0, model.rowCount() - 1)) {
            if (primera > seguent) buits.emplace_back(anterior, clauDe(*f, primera));
            for (int fila = primera; fila <= darrera; ++fila) esperat.push_back(clauDe(*f, fila));
            anterior = esperat.back();
            seguent = darrera + 1;
        }
        if (seguent < model.rowCount()) buits.emplace_back(anterior, std::nullopt);
        int alFitxer = 0;
        for (const QString& fila : files(QStringLiteral("Select Rebuts.Serie, Rebuts.NumFactura From Socis Inner Join "
                                                        "Rebuts On Socis.CodiSoci = Rebuts.CodiSoci"))) {
            const ClauRebut clau{fila.section('|', 0, 0), fila.section('|', 1, 1)};
            ++alFitxer;
            for (const auto& [dalt, baix] : buits)
                if ((!dalt || abans(*dalt, clau)) && (!baix || abans(clau, *baix))) esperat.push_back(clau);
        }
        std::sort(esperat.begin(), esperat.end(), abans);

        for (int i = 0; i < 300 && fets() < model.rowCount() - 1; ++i) prem(c.amunt ? Qt::Key_PageUp : Qt::Key_PageDown);
        ASSERT_EQ(fets(), model.rowCount() - 1) << "at the other end";
        ASSERT_EQ(model.tramsLlegits(0, model.rowCount() - 1), (Trams{{0, model.rowCount() - 1}})) << "every row read";
        std::vector<ClauRebut> vistos;
        for (int fila = 0; fila < model.rowCount(); ++fila) vistos.push_back(clauDe(*f, fila));
        EXPECT_EQ(vistos, esperat);
        EXPECT_EQ(model.rowCount(), static_cast<int>(esperat.size()));
        EXPECT_EQ(f->lblSuma->text().section(' ', 0, 0), QLocale(QLocale::Catalan).toString(alFitxer))
            << "the count read again";
        EXPECT_TRUE(t.dialogs.messages().empty());
        EXPECT_TRUE(NoActiveStatement(db()));
    }
}

// The columns are sized once each time the list is read: scrolling to rows
// with a longer name leaves every width as it was (the name is cut, its tool
// tip shows it whole), and dates and amounts further down fit all the same.
TEST_F(FrmCobramentsLlarga, WidthsAreSetOncePerReadOfTheList) {
    soci("00004", "Puigdollers i Vilaseca de la Ribera", "4444DDD", false);
    rebut(9, "00004", QDate(2026, 1, 9), "98.765,43", 1, "B1", false, QDate(2026, 12, 31), {});
    auto f = mostra();
    GraellaRebuts& grid = *f->grdRebuts;
    const auto amplades = [&] {
        std::vector<int> a;
        for (int c = 0; c < f->dcRebuts().columnCount(); ++c) a.push_back(grid.columnWidth(c));
        return a;
    };
    const std::vector<int> obertes = amplades();
    grid.setFocus();
    grid.setCurrentIndex(f->dcRebuts().index(0, 0));
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(&grid, Qt::Key_PageUp);
        QApplication::processEvents();
    }
    ASSERT_EQ(numero(*f, f->dcRebuts().rowCount() - 5), 9);
    EXPECT_EQ(amplades(), obertes);
    EXPECT_LT(grid.columnWidth(1), AmpladaText(grid, "Puigdollers i Vilaseca de la Ribera"));
    for (const char* text : {"98.765,43 €", "1.234,57 €"}) EXPECT_GE(grid.columnWidth(5), AmpladaText(grid, text)) << text;
    for (int c : {6, 8, 9}) EXPECT_GE(grid.columnWidth(c), AmpladaText(grid, "31/12/26")) << c;
    // Read again for the same filter, from its first rows again.
    f->RefrescaGrid();
    EXPECT_EQ(amplades(), obertes);
}

// Reading up from the end finds the list shorter or longer above the rows in
// sight (another station removed or added receipts there): the rows inserted
// or removed there leave the receipts in sight where they were.
TEST_F(FrmCobramentsLlarga, RowsTheListGainsOrLosesAboveTheRowsInSightLeaveThemInPlace) {
    const struct {
        const char* cas;
        const char* altra;
        int canvi;
    } casos[] = {
        {"removed", "DELETE FROM Rebuts WHERE Serie = 'A' AND NumFactura BETWEEN '0000000400' AND '0000000699';", -300},
        {"added", "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, Impres) SELECT "
                  "'00001', 'B', NumFactura, Data, 10, 1, 0 FROM Rebuts WHERE NumFactura BETWEEN '0000000400' AND "
                  "'0000000449';",
         50},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cas);
        rebutsInicials();
        omple();
        auto f = mostra();
        ModelConsulta& model = f->dcRebuts();
        GraellaRebuts& grid = *f->grdRebuts;
        QScrollBar& barra = *grid.verticalScrollBar();
        barra.setValue(barra.maximum());
        QApplication::processEvents();
        // The first row in sight among the last rows read; the rows between
        // the first page and them not read yet.
        grid.scrollTo(model.index(model.rowCount() - 150, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        const int dalt = grid.rowAt(0);
        ASSERT_GE(dalt, model.rowCount() - 200);
        ASSERT_EQ(model.tramsLlegits(200, 803), Trams{});
        const ClauRebut vista = clauDe(*f, dalt);
        ASSERT_EQ(shell(QString::fromUtf8(c.altra)), "");
        // The rows above, read up to the first page.
        model.llegeixFiles(300, dalt - 1);
        QApplication::processEvents();
        EXPECT_EQ(model.rowCount(), 1004 + c.canvi);
        EXPECT_EQ(grid.rowAt(0), dalt + c.canvi);
        EXPECT_EQ(clauDe(*f, grid.rowAt(0)), vista) << "the same receipt first in sight";
    }
}

// A jump far into a long list takes a while: the rows are read under the
// wait pointer, which goes once they are drawn.
TEST_F(FrmCobramentsLlarga, AJumpFarIntoTheListReadsUnderTheWaitPointer) {
    ExecutaMotor(db(), QStringLiteral(
                           "WITH RECURSIVE s(n) AS (SELECT 2000 UNION ALL SELECT n + 1 FROM s WHERE n < 12999) "
                           "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, Impres) "
                           "SELECT '00002', 'A', substr('000000000' || n, -10), '2026-06-01 00:00:00', 10, 1, 0 FROM s"));
    auto f = mostra();
    ASSERT_EQ(f->dcRebuts().rowCount(), 12004);
    std::vector<bool> ambEspera;
    QObject::connect(&f->dcRebuts(), &ModelGraella::filesLlegides, [&] {
        ambEspera.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    });
    QScrollBar& barra = *f->grdRebuts->verticalScrollBar();
    barra.setValue(barra.maximum() / 2);
    QApplication::processEvents();
    EXPECT_EQ(ambEspera, std::vector<bool>{true});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(f->dcRebuts().tramsLlegits(6000, 6000).empty());
}

// "Aplicar Filtre" with another filter, or another order, shows the new
// list's first rows; the same list read again (coming back to the window)
// stays where the user was.
TEST_F(FrmCobramentsLlarga, ANewFilterShowsItsFirstRowsAndTheSameOneStaysWhereItWas) {
    auto f = mostra();
    GraellaRebuts& grid = *f->grdRebuts;
    const auto alFinal = [&] {
        grid.setFocus();
        grid.setCurrentIndex(f->dcRebuts().index(0, 0));
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        return darreraALaVista(*f);
    };
    const auto primeraFila = [&] { return grid.rowAt(0); };
    ASSERT_TRUE(alFinal());
    f->Form_Activate();
    QApplication::processEvents();
    EXPECT_TRUE(darreraALaVista(*f)) << "the same list stays at its end";
    f->mtxtFields[0]->setText("01/02/2026");
    f->cmbFiltreDates->click();
    QApplication::processEvents();
    EXPECT_EQ(primeraFila(), 0);
    EXPECT_EQ(numero(*f, 0), 1010);
    ASSERT_TRUE(alFinal());
    f->optImpres[2]->click();
    QApplication::processEvents();
    EXPECT_EQ(primeraFila(), 0);
    ASSERT_TRUE(alFinal());
    f->grdRebuts_DblClick(f->dcRebuts().index(0, kColumnaNumFactura));
    QApplication::processEvents();
    EXPECT_EQ(primeraFila(), 0);
    EXPECT_EQ(numero(*f, 0), 3) << "lowest number first (of the receipts not printed since February)";
}

// Another station keeps the data file to itself (the engine's shell in
// exclusive locking mode after a write) while the user goes to the end of the
// list. The rows there cannot be read: the user is told once, however long
// she scrolls over them, and a blank row is never selected, so no action
// takes one for a receipt. Once the file is free the rows are read when she
// goes back to them, or when the window comes to the front, and the list
// read through shows every receipt once.
TEST_F(FrmCobramentsLlarga, RowsTheFileWouldNotGiveAreToldOnceNeverSelectedAndReadOnceItIsFree) {
    const QString kText = QStringLiteral(
        "No s'han pogut llegir alguns rebuts de la llista:\n5 La base de dades està bloquejada per una altra "
        "estació\n\nLes files en blanc no es poden seleccionar. Es llegiran quan hi torni, un cop la base de dades "
        "quedi lliure.");
    const QString kOcupa = QStringLiteral("UPDATE Rebuts SET Impres = Impres WHERE NumFactura = '0000000011'");
    auto f = mostra();
    ModelConsulta& model = f->dcRebuts();
    GraellaRebuts& grid = *f->grdRebuts;
    db().setBusyWait(300);
    grid.setFocus();
    grid.setCurrentIndex(model.index(0, 0));
    // The grid draws, then the window tells what the drawing could not read.
    const auto acaba = [] {
        QApplication::processEvents();
        QApplication::processEvents();
    };
    const auto prem = [&](Qt::Key tecla, Qt::KeyboardModifiers modificadors = {}) {
        QTest::keyClick(&grid, tecla, modificadors);
        acaba();
    };
    const auto clica = [&](int fila, Qt::KeyboardModifiers tecles) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, tecles, grid.visualRect(model.index(fila, 1)).center());
        acaba();
    };
    // The grid shows selected exactly the receipts the actions take: rows read, each its receipt.
    const auto coherent = [&] {
        std::vector<ClauRebut> mostrades;
        for (const QModelIndex& fila : grid.selectionModel()->selectedRows()) {
            if (model.tramsLlegits(fila.row(), fila.row()).empty()) return false;
            mostrades.push_back(clauDe(*f, fila.row()));
        }
        std::vector<ClauRebut> triades = f->clausSeleccionades();
        const auto ordre = [](const ClauRebut& a, const ClauRebut& b) { return a.NumFactura < b.NumFactura; };
        std::sort(mostrades.begin(), mostrades.end(), ordre);
        std::sort(triades.begin(), triades.end(), ordre);
        return mostrades == triades;
    };
    const auto darreresLlegides = [&] {
        const int darrera = model.rowCount() - 1;
        return model.tramsLlegits(darrera - 20, darrera) == Trams{{darrera - 20, darrera}};
    };

    auto altra = std::make_unique<ShellExclusiveHolder>(path, contrasenya(), kOcupa);
    t.dialogs.answerMessage(msg::OK);
    prem(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, kText);
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    EXPECT_EQ(model.rowCount(), 1004);
    EXPECT_EQ(model.tramsLlegits(200, 1003), Trams{}) << "nothing kept of the rows not read";

    // Scrolling over rows that cannot be read tells nothing more.
    for (int i = 0; i < 3; ++i) prem(Qt::Key_PageUp);
    prem(Qt::Key_Home, Qt::ControlModifier);
    prem(Qt::Key_End, Qt::ControlModifier);
    grid.viewport()->repaint();
    EXPECT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_FALSE(darreresLlegides());

    // A click, a Ctrl+click and a Shift+click on blank rows select nothing.
    clica(1003, {});
    clica(1001, Qt::ControlModifier);
    clica(995, Qt::ShiftModifier);
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
    EXPECT_TRUE(f->clausSeleccionades().empty());
    EXPECT_EQ(t.dialogs.calls().size(), 1u);

    // The file free, the rows are read as the user goes back to them.
    altra->release();
    clica(1002, Qt::ControlModifier);
    EXPECT_TRUE(coherent());
    prem(Qt::Key_Home, Qt::ControlModifier);
    prem(Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(darreresLlegides());
    EXPECT_EQ(numero(*f, 1003), 1);
    EXPECT_TRUE(coherent());
    // The receipt clicked is the receipt shown, and the one "Cobrar" pays.
    clica(1003, {});
    EXPECT_EQ(f->clausSeleccionades(), std::vector<ClauRebut>{clau(1)});
    EXPECT_TRUE(coherent());
    f->boto("cmbCobrar")->trigger();
    EXPECT_EQ(valor("Select Count(*) From Rebuts Where DataCobrament = #12/17/2026#"), "1");
    EXPECT_EQ(valor("Select NumFactura From Rebuts Where DataCobrament = #12/17/2026#"), "0000000001");
    EXPECT_EQ(t.dialogs.calls().size(), 1u);

    // Held again, the window coming to the front reads the list once the file is free.
    f->cmbDesmarcar_Click();
    altra = std::make_unique<ShellExclusiveHolder>(path, contrasenya(), kOcupa);
    t.dialogs.answerMessage(msg::OK);
    grid.scrollTo(model.index(600, 0));
    acaba();
    ASSERT_EQ(t.dialogs.calls().size(), 2u) << "a new failure is told";
    EXPECT_EQ(t.dialogs.calls()[1].text, kText);
    EXPECT_TRUE(model.tramsLlegits(600, 600).empty());
    altra->release();
    f->Form_Activate();
    QApplication::processEvents();
    EXPECT_FALSE(model.tramsLlegits(600, 600).empty());

    // Read through, every receipt once.
    for (int i = 0; i < 300 && !(model.tramsLlegits(0, model.rowCount() - 1) == Trams{{0, model.rowCount() - 1}}); ++i) {
        grid.scrollTo(model.index(std::min(i * 20, model.rowCount() - 1), 0));
        QApplication::processEvents();
    }
    ASSERT_EQ(model.tramsLlegits(0, model.rowCount() - 1), (Trams{{0, model.rowCount() - 1}}));
    QStringList vistos;
    for (int fila = 0; fila < model.rowCount(); ++fila) vistos << QString::number(numero(*f, fila));
    QStringList alFitxer;
    for (int n = 1010; n >= 11; --n) alFitxer << QString::number(n);
    for (int n : {4, 3, 2, 1}) alFitxer << QString::number(n);
    EXPECT_EQ(vistos, alFitxer);
    EXPECT_EQ(t.dialogs.calls().size(), 2u);
    EXPECT_TRUE(NoActiveStatement(db()));
}

}  // namespace
}  // namespace orvalda::test
