// "Gravar Disquet" in the collections window: the selection and bank checks,
// the charge date asked until it is one, the choice of file kind, the save
// dialog, the list of faults, and a failed write, each with its exact texts;
// what lands on disk and in the receipts. The whole file of a remittance
// undone while its folder was away goes aside before the next one is
// written there. Another computer's remittance that is not finished is told
// at every press and left as it is, and its receipts go into no other; nor
// do receipts another station charges while the dialogs are open.
#include <QDir>

#include "billing/frm_cobraments.h"
#include "billing/grava_remesa.h"
#include "billing/remeses_interrompudes.h"
#include "billing/remeses_pendents.h"
#include "platform/installation_id.h"
#include "platform/signed_files.h"
#include "billing/remesa_n19.h"
#include "billing/remesa_xml.h"
#include "platform/user_paths.h"
#include "remesa_fixture.h"

namespace orvalda::test {
namespace {

const QString kPregunta = QStringLiteral("Si us plau. Introduexi la Data de Càrrec...");

class FrmRemesa : public RemesaTest {
protected:
    std::unique_ptr<frmCobraments> obre() {
        auto f = std::make_unique<frmCobraments>(t.context);
        f->Form_Activate();
        return f;
    }
    static void tria(frmCobraments& f, const std::vector<int>& numeros) {
        for (int numero : numeros) {
            for (int i = 0; i < f.dcRebuts().rowCount(); ++i) {
                if (f.dcRebuts().valor(i, kColumnaNumFactura).toString().toInt() != numero) continue;
                f.grdRebuts->selectionModel()->select(f.dcRebuts().index(i, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
    }
    // Plans the answers of a whole remittance: the charge date, the kind, the file.
    void planeja(bool sepa, const QString& cami) {
        t.dialogs.answerInput(QStringLiteral("19/12/2026"));
        t.dialogs.answerMessage(sepa ? msg::Yes : msg::No);
        t.dialogs.answerFile(cami);
    }
    QString charged() { return valor(QStringLiteral("Select Count(*) From Rebuts Where DataCobrament Is Not Null")); }
};

TEST_F(FrmRemesa, TheButtonIsThereForAUserWhoMayWriteAndNeedsASelection) {
    auto f = obre();
    EXPECT_TRUE(f->boto(QStringLiteral("cmbGravarD"))->isEnabled());
    EXPECT_TRUE(f->boto(QStringLiteral("cmbGravarD"))->isVisible());
    f->boto(QStringLiteral("cmbGravarD"))->trigger();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].text, "Marcar algun registre!");
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly);
    EXPECT_EQ(t.dialogs.calls()[0].title, "");
}

TEST_F(FrmRemesa, TwoBanksOrNoneStopBeforeAnyQuestion) {
    db().execute(QStringLiteral("Insert Into BancsFact (CodiBancFact, Descripcio) Values ('B2', 'Banc dos')"));
    rebut(5, "00003", "7", QStringLiteral("B2"));
    struct Cas {
        std::vector<int> numeros;
        const char* missatge;
        int estil;
    };
    for (const Cas& c : {Cas{{1, 3, 5}, "ERROR: Està fent servir bancs diferents", msg::OKOnly | msg::Critical},
                         Cas{{3}, "Cap dels rebuts sel·leccionats no té banc de cobrament",
                             msg::OKOnly | msg::Exclamation}}) {
        t.dialogs.clear();
        auto f = obre();
        tria(*f, c.numeros);
        f->cmbGravarD_Click();
        ASSERT_EQ(t.dialogs.calls().size(), 1u);
        EXPECT_EQ(t.dialogs.calls()[0].text, c.missatge);
        EXPECT_EQ(t.dialogs.calls()[0].style, c.estil);
    }
    EXPECT_EQ(charged(), "0");
}

TEST_F(FrmRemesa, ASEPARemittanceAsksItsDateUntilItIsOneAndChargesTheReceipts) {
    auto f = obre();
    tria(*f, {2, 1, 3});
    for (const char* resposta : {"", "31/02/2026", "12/19/2026", "19-12-2026"})
        t.dialogs.answerInput(QString::fromUtf8(resposta));
    const QString cami = t.temp.file(QStringLiteral("remesa.xml"));
    planeja(true, cami);
    f->cmbGravarD_Click();

    const std::vector<DialogCall>& calls = t.dialogs.calls();
    ASSERT_EQ(calls.size(), 8u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(calls[i].kind, DialogCall::Input);
        EXPECT_EQ(calls[i].text, kPregunta);
        EXPECT_EQ(calls[i].title, "Disquette bancari");
        EXPECT_EQ(calls[i].folder, "19/12/2026");  // today and two days
    }
    EXPECT_EQ(calls[5].text, "Vols fer servir la nova norma 19.14?");
    EXPECT_EQ(calls[5].style, msg::YesNo | msg::Question);
    EXPECT_EQ(calls[6].kind, DialogCall::SaveFile);
    EXPECT_EQ(calls[6].filter, "Arxius XML | *.xml");
    EXPECT_EQ(calls[6].folder, user_paths::homeFolder());
    EXPECT_EQ(calls[7].text, "Disquet generat");
    EXPECT_EQ(calls[7].style, msg::OKOnly);
    EXPECT_TRUE(f->HiHaPrimers);
    EXPECT_TRUE(f->HiHaRecurrents);

    EXPECT_EQ(errorsEsquema(cami), "");
    EXPECT_EQ(xpath(cami, nomsLocals(QStringLiteral("string(//PmtInf[1]/ReqdColltnDt)"))), "2026-12-19");
    EXPECT_EQ(xpath(cami, nomsLocals(QStringLiteral("string(//GrpHdr/NbOfTxs)"))), "3");
    EXPECT_EQ(marques(), QStringList({"1|2026-12-17 00:00:00|Null|-1", "2|2026-12-17 00:00:00|Null|-1",
                                      "3|2026-12-17 00:00:00|Null|-1", "4|Null|Null|0"}));
    // The grid was read again: the selection is gone.
    EXPECT_TRUE(f->seleccio().esBuida());

    // The next remittance's dialog opens where this one was saved.
    tria(*f, {4});
    planeja(false, t.temp.file(QStringLiteral("remesa.txt")));
    f->cmbGravarD_Click();
    EXPECT_EQ(t.dialogs.calls()[10].filter, "Arxius de text | *.txt");
    EXPECT_EQ(t.dialogs.calls()[10].folder, t.temp.path());
    EXPECT_FALSE(f->HiHaPrimers);
}

TEST_F(FrmRemesa, ANorma19RemittanceWritesWhatItsWriterGives) {
    auto f = obre();
    tria(*f, {1, 2, 3, 4});
    const QString cami = t.temp.file(QStringLiteral("remesa.txt"));
    planeja(false, cami);
    const QByteArray esperat = GeneraRemesaN19(banc(), llegeix({1, 2, 3, 4}).rebuts, QDate(2026, 12, 19), t.clock, 21);
    f->cmbGravarD_Click();
    EXPECT_EQ(t.dialogs.messages().back(), "Disquet generat");
    EXPECT_EQ(llegeixFitxer(cami).toStdString(), esperat.toStdString());
    EXPECT_TRUE(llegeixFitxer(cami) == llegeixFitxer(fixture("remesa_n19.txt")));
    EXPECT_EQ(charged(), "4");
}

TEST_F(FrmRemesa, CancelFaultsAndAFailedWriteChargeNothing) {
    auto f = obre();
    // Cancel in the save dialog ends without a word.
    tria(*f, {1, 2});
    planeja(true, QString());
    f->cmbGravarD_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Vols fer servir la nova norma 19.14?"}));

    // Data the bank would reject: listed, and no file is asked for.
    db().execute(QStringLiteral("Update Socis Set IBAN=Null Where CodiSoci='00001'"));
    db().execute(QStringLiteral("Update BancsFact Set BIC='CAIX' Where CodiBancFact='B1'"));
    t.dialogs.clear();
    t.dialogs.answerInput(QStringLiteral("19/12/2026"));
    t.dialogs.answerMessage(msg::Yes);
    f->cmbGravarD_Click();
    ASSERT_EQ(t.dialogs.calls().size(), 3u);
    EXPECT_EQ(t.dialogs.calls()[2].text, "No s'ha generat el disquet:\nBanc B1: el BIC \"CAIX\" no és vàlid\n"
                                         "A/0000000001 (soci 00001 Núria Puig Sàez): l'IBAN del soci \"\" no és "
                                         "vàlid");
    EXPECT_EQ(t.dialogs.calls()[2].style, msg::OKOnly | msg::Exclamation);

    // The file cannot be written: the error's number and description, nothing charged.
    db().execute(QStringLiteral("Update Socis Set IBAN='ES7620770024003102575766' Where CodiSoci='00001'"));
    t.dialogs.clear();
    planeja(false, t.temp.file(QStringLiteral("no-hi-és")) + QStringLiteral("/remesa.txt"));
    f->cmbGravarD_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 2u);
    EXPECT_TRUE(t.dialogs.messages()[1].startsWith(QStringLiteral("76 No s'ha pogut crear el fitxer ")))
        << t.dialogs.messages()[1].toStdString();
    EXPECT_EQ(charged(), "0");
    EXPECT_FALSE(db().inTransaction());
}

// One member's account among good ones fails its control digits: for Norma
// 19 the account itself (it should read 00), for SEPA the IBAN once built
// from it, whose own check digits hold. Either remittance stops at the list
// of faults, naming the receipt and the member, before a file is asked for:
// no file, no receipt marked, no pending row.
TEST_F(FrmRemesa, AWrongAccountAmongGoodOnesIsNamedAndNothingIsWrittenOrMarked) {
    struct Cas {
        const char* nom;
        bool sepa;
        const char* canvi;
        const char* falta;
    };
    const Cas casos[] = {
        {"Norma 19", false, "Update Socis Set DC='99' Where CodiSoci='00001'",
         "A/0000000001 (soci 00001 Núria Puig Sàez): els dígits de control del compte del soci "
         "\"2077 0024 99 3102575766\" no són correctes"},
        {"SEPA", true, "Update Socis Set IBAN='ES4920770024993102575766' Where CodiSoci='00001'",
         "A/0000000001 (soci 00001 Núria Puig Sàez): l'IBAN del soci \"ES4920770024993102575766\" no és vàlid"},
    };
    const QStringList abans = marques();
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        db().execute(QString::fromUtf8(c.canvi));
        t.dialogs.clear();
        auto f = obre();
        tria(*f, {2, 1, 3, 4});
        t.dialogs.answerInput(QStringLiteral("19/12/2026"));
        t.dialogs.answerMessage(c.sepa ? msg::Yes : msg::No);
        f->cmbGravarD_Click();

        const std::vector<DialogCall>& calls = t.dialogs.calls();
        ASSERT_EQ(calls.size(), 3u) << "no save dialog";
        EXPECT_EQ(calls[2].text, kFaltesRemesa + QLatin1Char('\n') + QString::fromUtf8(c.falta));
        EXPECT_EQ(calls[2].style, msg::OKOnly | msg::Exclamation);
        EXPECT_EQ(marques(), abans);
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendents")), "0");
        EXPECT_EQ(QDir(t.temp.path()).entryList({QStringLiteral("*.xml"), QStringLiteral("*.txt"),
                                                 QStringLiteral(".orvalda-*")},
                                                QDir::Files | QDir::Hidden),
                  QStringList());
        EXPECT_FALSE(f->seleccio().esBuida()) << "the selection stays, to be written once mended";
        db().execute(QStringLiteral("Update Socis Set DC='00', IBAN='ES7620770024003102575766' Where CodiSoci='00001'"));
    }
}

// A remittance whose marks were undone while its stick was out: its whole
// file is found when the folder is seen, at the press or at the save dialog
// (the stick put back meanwhile), and set aside before the new file is
// written beside it.
TEST_F(FrmRemesa, AnUndoneRemittancesWholeFileGoesAsideBeforeTheNextIsWrittenBesideIt) {
    const QString carpeta = t.temp.file(QStringLiteral("llapis"));
    const QString fora = carpeta + QStringLiteral(".fora");
    const QString antiga = carpeta + QStringLiteral("/remesa.xml");
    const QString nova = carpeta + QStringLiteral("/nova.xml");
    const QByteArray bytes = "<remesa desfeta/>";
    const QString avis = kRemesaDesfetaApartada.arg(antiga, QStringLiteral("16/12/2026 18:30"), antiga + kSufixApartat);
    for (const bool tornaAlDialeg : {false, true}) {
        SCOPED_TRACE(tornaAlDialeg ? "torna al diàleg de desar" : "hi és en prémer el botó");
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=Null, DataImpagament=Null, Impres=0"));
        // Left by a run of this installation on an earlier boot, then undone unseen.
        RemesaPendent r;
        r.IdRemesa = QStringLiteral("desfeta-%1").arg(tornaAlDialeg);
        r.Ordinador = AquestaEstacio(t.settings).Ordinador;
        r.Execucio = StationId(t.settings) + QStringLiteral("/0f0e0d0c-0b0a-0908-0706-050403020100/4242/1");
        r.DataHora = QDateTime(QDate(2026, 12, 16), QTime(18, 30));
        r.Cami = antiga;
        r.CamiTemporal = carpeta + QStringLiteral("/.orvalda-0123456789abcdef.tmp");
        r.Mida = bytes.size();
        r.Resum = QString::fromLatin1(Sha256::of(bytes).toHex());
        r.DataCobrament = QDate(2026, 12, 16);
        r.NumRebuts = 1;
        AnotaRemesaPendent(db(), r);
        ASSERT_TRUE(DesfesMarquesRemesa(db(), r.IdRemesa, true).trobada);
        {
            QFile f(antiga);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        if (tornaAlDialeg) {
            ASSERT_TRUE(QDir().rename(carpeta, fora));
            t.dialogs.whileShown([&] {
                EXPECT_FALSE(db().inTransaction());
                if (t.dialogs.calls().back().kind == DialogCall::SaveFile) QDir().rename(fora, carpeta);
            });
        }
        t.dialogs.clear();
        auto f = obre();
        tria(*f, {1, 2});
        if (!tornaAlDialeg) t.dialogs.answerMessage(msg::OK);
        planeja(true, nova);
        f->cmbGravarD_Click();

        const std::vector<QString> esperats =
            tornaAlDialeg ? std::vector<QString>{"Vols fer servir la nova norma 19.14?", avis, "Disquet generat"}
                          : std::vector<QString>{avis, "Vols fer servir la nova norma 19.14?", "Disquet generat"};
        EXPECT_EQ(t.dialogs.messages(), esperats);
        EXPECT_EQ(llegeixFitxer(antiga + kSufixApartat), bytes);
        EXPECT_FALSE(QFileInfo::exists(antiga));
        EXPECT_EQ(errorsEsquema(nova), "");
        EXPECT_EQ(charged(), "2");
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendents")), "0");
        t.dialogs.whileShown([&] { EXPECT_FALSE(db().inTransaction()); });
    }
}

// Another computer died writing a remittance: receipt 4 counts as charged
// without a completed file. Each press tells it (the file, when, which
// computer, how many receipts), with the exclamation icon, before the
// remittance goes on; nothing of it is undone from here.
TEST_F(FrmRemesa, AnotherComputersUnfinishedRemittanceIsToldAtEachPressAndLeftAlone) {
    RemesaPendent r;
    r.IdRemesa = QStringLiteral("oficina");
    r.Ordinador = QStringLiteral("OFICINA");
    r.Execucio = QStringLiteral("0123456789abcdef/0f0e0d0c-0b0a-0908-0706-050403020100/4242/1");
    r.DataHora = QDateTime(QDate(2026, 12, 16), QTime(18, 30));
    r.Cami = QStringLiteral("/home/oficina/remeses/desembre.xml");
    r.CamiTemporal = QStringLiteral("/home/oficina/remeses/.orvalda-0123456789abcdef.tmp");
    r.Mida = 10;
    r.Resum = QString(64, QLatin1Char('0'));
    r.DataCobrament = QDate(2026, 12, 16);
    r.NumRebuts = 1;
    AnotaRemesaPendent(db(), r);
    db().execute(QStringLiteral("Insert Into RemesesPendentsRebuts (IdRemesa, Serie, NumFactura, Impres) Values "
                                "('oficina', 'A', '0000000004', 0)"));
    db().execute(QStringLiteral("Update Rebuts Set DataCobrament=#12/16/2026#, Impres=True Where "
                                "NumFactura='0000000004'"));
    const QString avis = kRemesaDAltreOrdinador.arg(r.Cami, QStringLiteral("16/12/2026 18:30"), r.Ordinador).arg(1) +
                         QStringLiteral("\n\n") + kRemesesAlienesAlDisquet;

    auto f = obre();
    for (const QString& nom : {QStringLiteral("remesa.xml"), QStringLiteral("altra.xml")}) {
        SCOPED_TRACE(nom.toStdString());
        t.dialogs.clear();
        tria(*f, {1, 2});
        t.dialogs.answerMessage(msg::OK);
        planeja(true, t.temp.file(nom));
        f->cmbGravarD_Click();
        ASSERT_EQ(t.dialogs.messages(),
                  (std::vector<QString>{avis, "Vols fer servir la nova norma 19.14?", "Disquet generat"}));
        EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Exclamation);
        EXPECT_EQ(errorsEsquema(t.temp.file(nom)), "");
    }
    // Its receipt goes into no other remittance while it waits: once that
    // computer completes it, the bank would charge it twice.
    t.dialogs.clear();
    tria(*f, {2, 4});
    t.dialogs.answerMessage(msg::OK);
    planeja(true, t.temp.file(QStringLiteral("amb-el-4.xml")));
    f->cmbGravarD_Click();
    ASSERT_EQ(t.dialogs.messages().size(), 3u);
    EXPECT_EQ(t.dialogs.messages()[2],
              QString::number(error_numbers::kRowChangedElsewhere) + QLatin1Char(' ') +
                  kRebutEnRemesaPendent.arg(QStringLiteral("A/0000000004"),
                                            kRemesaEnCami.arg(r.Cami, QStringLiteral("16/12/2026 18:30"), r.Ordinador)));
    EXPECT_FALSE(QFileInfo::exists(t.temp.file(QStringLiteral("amb-el-4.xml"))));
    EXPECT_EQ(charged(), "3");
    EXPECT_EQ(marques()[3], "4|2026-12-16 00:00:00|Null|-1");
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendents Where IdRemesa='oficina'")), "1");
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From RemesesPendentsRebuts")), "1");
}

// Two stations press "Gravar Disquet" on the same receipts: the second
// station's remittance is written while the first's dialogs are open. The
// first one then writes nothing, rather than a second file charging them,
// and names them.
TEST_F(FrmRemesa, ReceiptsAnotherStationChargesWhileTheDialogsAreOpenAreNotChargedTwice) {
    const QString seva = t.temp.file(QStringLiteral("seva.xml"));
    const QString nova = t.temp.file(QStringLiteral("nova.xml"));
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    bool escrita = false;
    t.dialogs.whileShown([&] {
        if (escrita || t.dialogs.calls().back().kind != DialogCall::SaveFile) return;
        escrita = true;
        const RebutsRemesa seus = LlegeixRebutsRemesa(altra, claus({1, 2}));
        GravaRemesa(altra, t.settings, seva, GeneraRemesaXML(banc(), seus.rebuts, QDate(2026, 12, 18), t.clock),
                    seus.rebuts, QDate(2026, 12, 16));
    });
    auto f = obre();
    tria(*f, {1, 2});
    planeja(true, nova);
    f->cmbGravarD_Click();
    ASSERT_TRUE(escrita);
    EXPECT_EQ(t.dialogs.messages(), (std::vector<QString>{"Vols fer servir la nova norma 19.14?",
                                                          MissatgeCobratsDesDeMostrats(llegeix({1, 2}).rebuts)}));
    EXPECT_EQ(t.dialogs.calls().back().style, msg::OKOnly | msg::Exclamation);
    EXPECT_TRUE(f->seleccio().esBuida());
    EXPECT_FALSE(QFileInfo::exists(nova));
    EXPECT_EQ(errorsEsquema(seva), "");
    EXPECT_EQ(marques(), QStringList({"1|2026-12-16 00:00:00|Null|-1", "2|2026-12-16 00:00:00|Null|-1",
                                      "3|Null|Null|0", "4|Null|Null|0"}));
}

}  // namespace
}  // namespace orvalda::test
