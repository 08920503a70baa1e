// "Gravar Disquet" at one station while another station, a process of its
// own on the same data file, charges the same receipts: by its remittance,
// by "Cobrar", or by a remittance whose writer was killed after its marks
// and which its next start completes. The receipts are judged as the list
// showed them when they were chosen: those charged since go into no second
// bank file; the user is told which (chosen one by one) or how many
// ("Marcar Tots"), and the list is read again. A receipt the list shows
// charged, chosen all the same, is charged again. "Cobrar" and "Impagar"
// leave such receipts as they are and name them.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

#include "billing/frm_cobraments.h"
#include "billing/grava_remesa.h"
#include "platform/signed_files.h"
#include "remesa_fixture.h"

namespace orvalda::test {
namespace {

// What the other station does to receipts 1 and 2 while this one has them chosen.
enum class Accio { Remesa, Cobrar };
// When: after they were chosen, or while one of the press's dialogs is open.
enum class Quan { AbansDePremer, DataDeCarrec, Norma, Desar };

class RemesaEstacions : public RemesaTest {
protected:
    void SetUp() override {
        RemesaTest::SetUp();
        carpeta = t.temp.file(QStringLiteral("disquets"));
        QDir().mkpath(carpeta);
        seva = carpeta + QStringLiteral("/seva.xml");
        nostra = carpeta + QStringLiteral("/nostra.xml");
        // The other station is another computer: its settings and machine id.
        altra = {t.temp.file(QStringLiteral("altra/user")), t.temp.file(QStringLiteral("altra/machine")),
                 t.temp.file(QStringLiteral("altra-machine-id"))};
        TestContext::writeMachineId(altra[2]);
        vigila();
    }

    // While each dialog is open: no transaction, and `mentre`. A press that
    // goes on where it should have stopped asks its charge date without end
    // (no answer is planned): it is stopped there.
    void vigila(std::function<void()> mentre = {}) {
        t.dialogs.whileShown([this, mentre] {
            EXPECT_FALSE(db().inTransaction());
            if (t.dialogs.calls().size() > 12) throw std::runtime_error("the press asks again and again");
            if (mentre) mentre();
        });
    }

    std::unique_ptr<frmCobraments> obre() {
        auto f = std::make_unique<frmCobraments>(t.context);
        f->Form_Activate();
        return f;
    }
    static int fila(frmCobraments& f, int numero) {
        for (int i = 0; i < f.dcRebuts().rowCount(); ++i)
            if (f.dcRebuts().valor(i, kColumnaNumFactura).toString().toInt() == numero) return i;
        return -1;
    }
    // Chooses the receipts' rows, as Ctrl+clicks do.
    static void tria(frmCobraments& f, const std::vector<int>& numeros) {
        for (int numero : numeros)
            f.grdRebuts->selectionModel()->select(f.dcRebuts().index(fila(f, numero), 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static QString cobrat(frmCobraments& f, int numero) { return f.dcRebuts().text(fila(f, numero), kColumnaDataCobrament); }
    // The answers of a whole remittance: the charge date, SEPA, the file.
    void planeja(const QString& cami) {
        t.dialogs.answerInput(QStringLiteral("19/12/2026"));
        t.dialogs.answerMessage(msg::Yes);
        t.dialogs.answerFile(cami);
    }

    void engega(QProcess& proces, const QString& programa, const QStringList& arguments,
                const QString& reten = QString()) {
        QProcessEnvironment entorn = QProcessEnvironment::systemEnvironment();
        if (!reten.isEmpty()) {
            entorn.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RENAME_HOLD));
            entorn.insert(QStringLiteral("ORVALDA_RETEN_RENAME"), reten);
        }
        proces.setProcessEnvironment(entorn);
        proces.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        proces.start(programa, arguments);
    }
    // The other station's remittance of receipts 1 and 2 into its own file,
    // written whole, or held before its rename (`reten`) for the test to kill.
    void remesaAltra(QProcess& proces, bool reten = false) {
        engega(proces, QStringLiteral(REMESA_PEER),
               QStringList{QStringLiteral("grava"), t.context.CadenaConnexio, seva, QStringLiteral("1-2")} + altra,
               reten ? QStringLiteral("abans:") + seva : QString());
        ASSERT_TRUE(LiniaEstacio(proces).startsWith("ready ")) << proces.readAllStandardError().toStdString();
        proces.write("go\n");
        EXPECT_EQ(LiniaEstacio(proces), reten ? "retingut" : "done") << proces.readAllStandardError().toStdString();
    }
    void remesaAltra() {
        QProcess proces;
        remesaAltra(proces);
        proces.waitForFinished(30000);
    }
    // The other station's "Cobrar" on receipts 1 and 2.
    void cobraAltra() {
        QProcess proces;
        engega(proces, QStringLiteral(COBRAMENTS_PEER),
               {t.context.CadenaConnexio, QStringLiteral("--cobra"), QStringLiteral("17/12/2026"), QStringLiteral("1"),
                QStringLiteral("2")});
        ASSERT_EQ(LiniaEstacio(proces), "open") << proces.readAllStandardError().toStdString();
        proces.write("go\n");
        EXPECT_EQ(LiniaEstacio(proces), "done 2") << proces.readAllStandardError().toStdString();
        proces.waitForFinished(30000);
    }
    // A start of the other station: what it settles of its remittances.
    QStringList iniciaAltra() {
        QProcess proces;
        engega(proces, QStringLiteral(REMESA_PEER),
               QStringList{QStringLiteral("inicia"), t.context.CadenaConnexio, carpeta} + altra);
        QStringList dit;
        for (QByteArray l; !(l = LiniaEstacio(proces)).isEmpty() && l != "done";) dit << QString::fromUtf8(l);
        proces.waitForFinished(30000);
        return dit;
    }
    void fes(Accio accio) {
        if (accio == Accio::Remesa) remesaAltra();
        else cobraAltra();
    }

    // The receipts a bank file debits, by their references in order, once
    // the file passes the schema.
    static QString debitats(const QString& cami) {
        if (!QFileInfo::exists(cami)) return QStringLiteral("<cap fitxer>");
        if (const QString errors = errorsEsquema(cami); !errors.isEmpty()) return errors;
        QStringList referencies;
        const QString text = QString::fromUtf8(llegeixFitxer(cami));
        static const QRegularExpression referencia(QStringLiteral("<EndToEndId>([^<]*)</EndToEndId>"));
        for (const QRegularExpressionMatch& m : referencia.globalMatch(text)) referencies << m.captured(1);
        referencies.sort();
        return referencies.join(QLatin1Char(','));
    }
    void tornaAComencar() {
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=Null, DataImpagament=Null, Impres=0"));
        db().execute(QStringLiteral("Delete From RemesesPendents"));
        db().execute(QStringLiteral("Delete From RemesesPendentsRebuts"));
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        t.dialogs.clear();
    }

    QString carpeta, seva, nostra;
    QStringList altra;  // user settings, machine settings, machine id file
};

const QString kRefusats = QStringLiteral(
    "No s'ha generat el disquet:\nUna altra estació ha cobrat aquests rebuts després que la llista els mostrés. "
    "S'han tret de la selecció i la llista s'ha tornat a llegir:\nA/0000000001 (soci 00001 Núria Puig Sàez)\n"
    "A/0000000002 (soci 00002 Jordi Vila)");

// Receipts 1, 2 and 4 chosen pending here; the other station charges 1 and
// 2, by its remittance or by "Cobrar", after they were chosen or while a
// dialog of the press is open. Nothing is written or marked here, both are
// named, and they leave the selection; the list shows them charged. The
// press again writes receipt 4 alone.
TEST_F(RemesaEstacions, ReceiptsChargedElsewhereAfterTheyWereChosenGoIntoNoSecondFile) {
    const struct {
        Accio accio;
        Quan moment;
    } casos[] = {
        {Accio::Remesa, Quan::AbansDePremer}, {Accio::Remesa, Quan::DataDeCarrec}, {Accio::Remesa, Quan::Norma},
        {Accio::Remesa, Quan::Desar},         {Accio::Cobrar, Quan::AbansDePremer}, {Accio::Cobrar, Quan::Desar},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << (c.accio == Accio::Remesa ? "remesa" : "cobrar") << " "
                                        << static_cast<int>(c.moment));
        tornaAComencar();
        auto f = obre();
        tria(*f, {1, 2, 4});
        ASSERT_EQ(cobrat(*f, 1), "");
        bool fet = false;
        vigila([&] {
            const DialogCall& obert = t.dialogs.calls().back();
            const bool ara = (c.moment == Quan::DataDeCarrec && obert.kind == DialogCall::Input) ||
                             (c.moment == Quan::Norma && obert.kind == DialogCall::Message) ||
                             (c.moment == Quan::Desar && obert.kind == DialogCall::SaveFile);
            if (ara && !fet) {
                fet = true;
                fes(c.accio);
            }
        });
        if (c.moment == Quan::AbansDePremer) {
            fes(c.accio);
            fet = true;
        } else {
            planeja(nostra);
        }
        f->cmbGravarD_Click();
        vigila();
        ASSERT_TRUE(fet);
        ASSERT_FALSE(t.dialogs.messages().empty());
        EXPECT_EQ(t.dialogs.messages().back(), kRefusats);
        EXPECT_EQ(t.dialogs.calls().back().style, msg::OKOnly | msg::Exclamation);
        EXPECT_EQ(t.dialogs.calls().size(), c.moment == Quan::AbansDePremer ? 1u : 4u);
        EXPECT_FALSE(QFileInfo::exists(nostra));
        EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden),
                  c.accio == Accio::Remesa ? QStringList{"seva.xml"} : QStringList{});
        if (c.accio == Accio::Remesa) {
            EXPECT_EQ(debitats(seva), "A/0000000001,A/0000000002");
        }
        const QString hui = QStringLiteral("2026-12-17 00:00:00");
        const QString impres = c.accio == Accio::Remesa ? QStringLiteral("-1") : QStringLiteral("0");
        EXPECT_EQ(marques(), QStringList({"1|" + hui + "|Null|" + impres, "2|" + hui + "|Null|" + impres,
                                          "3|Null|Null|0", "4|Null|Null|0"}));
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendents")), "0");
        // Read again: the list shows them charged, and only receipt 4 stays chosen.
        EXPECT_EQ(cobrat(*f, 1), "17/12/26");
        EXPECT_EQ(f->clausSeleccionades(), claus({4}));
        EXPECT_TRUE(f->grdRebuts->selectionModel()->isRowSelected(fila(*f, 4), {}));
        EXPECT_FALSE(f->grdRebuts->selectionModel()->isRowSelected(fila(*f, 1), {}));
    }
    // What stays chosen is written.
    tornaAComencar();
    auto f = obre();
    tria(*f, {1, 2, 4});
    cobraAltra();
    f->cmbGravarD_Click();
    planeja(nostra);
    f->cmbGravarD_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "Disquet generat");
    EXPECT_EQ(debitats(nostra), "A/0000000004");
}

// The other station's remittance was killed after its marks and before its
// file went into place. Its next start completes it; then, or before, this
// station's press on the receipts it had chosen pending writes nothing: the
// only bank file holding them is the other station's.
TEST_F(RemesaEstacions, AKilledRemittanceCompletedByItsNextStartIsNotWrittenAgain) {
    for (const bool completada : {true, false}) {
        SCOPED_TRACE(completada ? "completada" : "per acabar");
        tornaAComencar();
        auto f = obre();
        tria(*f, {1, 2, 4});
        {
            QProcess escriptora;
            remesaAltra(escriptora, true);
            ::kill(static_cast<pid_t>(escriptora.processId()), SIGKILL);
            ASSERT_TRUE(escriptora.waitForFinished(30000));
        }
        ASSERT_EQ(QDir(carpeta).entryList({QStringLiteral("*.xml")}, QDir::Files), QStringList{});
        if (completada) {
            const QStringList dit = iniciaAltra();
            ASSERT_EQ(dit.size(), 1) << dit.join('\n').toStdString();
            EXPECT_TRUE(dit[0].startsWith("fet ")) << dit[0].toStdString();
            EXPECT_EQ(debitats(seva), "A/0000000001,A/0000000002");
        }
        f->cmbGravarD_Click();
        // Not completed, it is told as another computer's, and its receipts count as charged.
        ASSERT_EQ(t.dialogs.messages().size(), completada ? 1u : 2u);
        EXPECT_EQ(t.dialogs.messages().back(), kRefusats);
        EXPECT_FALSE(QFileInfo::exists(nostra));
        EXPECT_EQ(marques()[0], "1|2026-12-17 00:00:00|Null|-1");
        EXPECT_EQ(marques()[3], "4|Null|Null|0");
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendents")), completada ? "0" : "1");
        EXPECT_EQ(f->clausSeleccionades(), claus({4}));
    }
}

// "Marcar Tots" over the pending receipts, then the other station charges 1
// and 2: they leave the filter. The press says how many were left out and
// writes the rest; when none is left it writes nothing. Over every receipt,
// one the list showed charged is written again, as chosen; the pending ones
// charged since are left out.
TEST_F(RemesaEstacions, MarcarTotsLeavesOutAndCountsTheReceiptsChargedSince) {
    const QString unDeixat = QStringLiteral(
        "1 dels rebuts marcats s'ha cobrat en una altra estació després que la llista el mostrés: es deixa fora de la "
        "remesa.");
    const QString dosDeixats = QStringLiteral(
        "2 dels rebuts marcats s'han cobrat en una altra estació després que la llista els mostrés: es deixen fora de "
        "la remesa.");
    const struct {
        const char* cas;
        EstatFiltre estat;
        QString abans;  // receipts charged before the list was shown
        std::vector<QString> missatges;
        QString escrits;
    } casos[] = {
        {"pendents", EstatFiltre::Pendents, QString(), {dosDeixats, "Vols fer servir la nova norma 19.14?",
                                                        "Disquet generat"},
         "A/0000000003,A/0000000004"},
        {"tots, el 3 cobrat abans", EstatFiltre::Tots, QStringLiteral("3"),
         {dosDeixats, "Vols fer servir la nova norma 19.14?", "Disquet generat"}, "A/0000000003,A/0000000004"},
        {"pendents, el 3 i el 4 cobrats abans", EstatFiltre::Pendents, QStringLiteral("3,4"),
         {dosDeixats + QStringLiteral("\nNo queda cap rebut per posar a la remesa.")}, QStringLiteral("<cap fitxer>")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cas);
        tornaAComencar();
        if (!c.abans.isEmpty())
            db().execute(QStringLiteral("Update Rebuts Set DataCobrament=#12/1/2026# Where CAST(NumFactura AS "
                                        "INTEGER) In (%1)")
                             .arg(c.abans));
        auto f = obre();
        f->optEstat[static_cast<int>(c.estat)]->click();
        f->boto(QStringLiteral("cmbMarcar"))->trigger();
        cobraAltra();
        if (c.escrits != QStringLiteral("<cap fitxer>")) {
            t.dialogs.answerInput(QStringLiteral("19/12/2026"));
            t.dialogs.answerMessage(msg::OK);
            t.dialogs.answerMessage(msg::Yes);
            t.dialogs.answerFile(nostra);
        }
        f->cmbGravarD_Click();
        EXPECT_EQ(t.dialogs.messages(), c.missatges);
        EXPECT_EQ(t.dialogs.calls().front().style, msg::OKOnly | msg::Exclamation);
        EXPECT_EQ(debitats(nostra), c.escrits);
        EXPECT_EQ(marques()[0], "1|2026-12-17 00:00:00|Null|0");
    }
    // One left out of a list that goes on: said so in the singular.
    tornaAComencar();
    auto f = obre();
    f->optEstat[1]->click();
    f->boto(QStringLiteral("cmbMarcar"))->trigger();
    {
        QProcess proces;
        engega(proces, QStringLiteral(COBRAMENTS_PEER),
               {t.context.CadenaConnexio, QStringLiteral("--cobra"), QStringLiteral("17/12/2026"), QStringLiteral("2")});
        ASSERT_EQ(LiniaEstacio(proces), "open");
        proces.write("go\n");
        ASSERT_EQ(LiniaEstacio(proces), "done 1");
        proces.waitForFinished(30000);
    }
    t.dialogs.answerInput(QStringLiteral("19/12/2026"));
    t.dialogs.answerMessage(msg::OK);
    t.dialogs.answerMessage(msg::Yes);
    t.dialogs.answerFile(nostra);
    f->cmbGravarD_Click();
    EXPECT_EQ(t.dialogs.messages().front(), unDeixat);
    EXPECT_EQ(debitats(nostra), "A/0000000001,A/0000000003,A/0000000004");
}

// "Cobrar" or "Impagar" here on receipts chosen pending (one by one, or by
// "Marcar Tots" over the pending list), after the other station charged 1
// and 2 by its "Cobrar" or its remittance: those two are left as the other
// station left them, named with their members, out of the selection, and the
// list shows them charged; the others get the action (receipt 3, charged
// before the list was shown, is returned). With nothing charged elsewhere
// nothing is told.
TEST_F(RemesaEstacions, CobrarAndImpagarLeaveAndNameTheReceiptsChargedElsewhereSinceTheyWereShown) {
    t.clock.set(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    const QString noTocats = QStringLiteral(
        "Una altra estació ha canviat aquests rebuts després que la llista els mostrés: no s'han tocat. S'han tret de "
        "la selecció i la llista els mostra com estan ara:\nA/0000000001 (soci 00001 Núria Puig Sàez)\n"
        "A/0000000002 (soci 00002 Jordi Vila)");
    const QString alla = QStringLiteral("2026-12-17 00:00:00"), aqui = QStringLiteral("2026-12-18 00:00:00");
    const QString abans = QStringLiteral("2026-12-01 00:00:00");
    enum class Altra { Cap, Cobrar, Remesa };
    const struct {
        const char* cas;
        bool impaga;
        Altra altra;
        std::vector<int> triats;  // none: "Marcar Tots" over the pending list
        QStringList marques;
        std::vector<int> queden;  // chosen afterwards
    } casos[] = {
        {"cobrar, cobrats alla", false, Altra::Cobrar, {1, 2, 4},
         {"1|" + alla + "|Null|0", "2|" + alla + "|Null|0", "3|" + abans + "|Null|0", "4|" + aqui + "|Null|0"}, {4}},
        {"cobrar, remesats alla", false, Altra::Remesa, {1, 2, 4},
         {"1|" + alla + "|Null|-1", "2|" + alla + "|Null|-1", "3|" + abans + "|Null|0", "4|" + aqui + "|Null|0"}, {4}},
        {"impagar", true, Altra::Cobrar, {1, 3, 2},
         {"1|" + alla + "|Null|0", "2|" + alla + "|Null|0", "3|" + abans + "|" + aqui + "|0", "4|Null|Null|0"}, {3}},
        {"cobrar, marcar tots", false, Altra::Cobrar, {},
         {"1|" + alla + "|Null|0", "2|" + alla + "|Null|0", "3|" + abans + "|Null|0", "4|" + aqui + "|Null|0"}, {}},
        {"cobrar, res alla", false, Altra::Cap, {1, 2, 4},
         {"1|" + aqui + "|Null|0", "2|" + aqui + "|Null|0", "3|" + abans + "|Null|0", "4|" + aqui + "|Null|0"},
         {1, 2, 4}},
        {"impagar, res alla", true, Altra::Cap, {3, 4},
         {"1|Null|Null|0", "2|Null|Null|0", "3|" + abans + "|" + aqui + "|0", "4|Null|Null|0"}, {3, 4}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cas);
        tornaAComencar();
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=#12/1/2026# Where NumFactura='0000000003'"));
        auto f = obre();
        if (c.triats.empty()) {
            f->optEstat[1]->click();
            f->boto(QStringLiteral("cmbMarcar"))->trigger();
        } else {
            tria(*f, c.triats);
        }
        if (c.altra != Altra::Cap) fes(c.altra == Altra::Remesa ? Accio::Remesa : Accio::Cobrar);
        (c.impaga ? f->boto(QStringLiteral("cmbImpagar")) : f->boto(QStringLiteral("cmbCobrar")))->trigger();
        EXPECT_EQ(marques(), c.marques);
        EXPECT_EQ(f->clausSeleccionades(), claus(c.queden));
        if (c.altra == Altra::Cap) {
            EXPECT_TRUE(t.dialogs.calls().empty());
            continue;
        }
        ASSERT_EQ(t.dialogs.messages().size(), 1u);
        EXPECT_EQ(t.dialogs.messages().front(), noTocats);
        EXPECT_EQ(t.dialogs.calls().back().style, msg::OKOnly | msg::Exclamation);
        // Read again: shown as they are now, and not chosen.
        if (c.triats.empty()) {
            EXPECT_EQ(fila(*f, 1), -1);
        } else {
            EXPECT_EQ(cobrat(*f, 1), "17/12/26");
            EXPECT_FALSE(f->grdRebuts->selectionModel()->isRowSelected(fila(*f, 1), {}));
        }
    }
}

// What this station does itself, and a list read again, are what the user
// sees: receipts charged here with "Cobrar" (far down a long list, whose
// rows the list read again after it has not reached) and a receipt the list
// shows charged after an action read it again are written when chosen.
TEST_F(RemesaEstacions, WhatTheListShowsChargedIsChargedAgainWhenChosen) {
    for (int n = 5; n < 5 + ModelConsulta::kFilesPerPagina; ++n) rebut(n, "00002", "1", QStringLiteral("B1"));
    auto f = obre();
    tria(*f, {1, 2});
    f->cmbCobrar_Click();
    // Receipt 1 is the last row, not read again yet.
    const int darrera = f->dcRebuts().rowCount() - 1;
    ASSERT_TRUE(f->dcRebuts().tramsLlegits(darrera, darrera).empty());
    planeja(nostra);
    f->cmbGravarD_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "Disquet generat");
    EXPECT_EQ(debitats(nostra), "A/0000000001,A/0000000002");

    // Chosen pending, charged elsewhere, then shown charged by the list read
    // again after this station's print.
    tornaAComencar();
    f = obre();
    f->imprimeixInforme = [](Context&, const QString&, const QString&, const QString&) { return true; };
    tria(*f, {1, 4});
    cobraAltra();
    f->cmbImprimir_Click();
    ASSERT_EQ(cobrat(*f, 1), "17/12/26");
    planeja(nostra);
    f->cmbGravarD_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "Disquet generat");
    EXPECT_EQ(debitats(nostra), "A/0000000001,A/0000000004");
}

}  // namespace
}  // namespace orvalda::test
