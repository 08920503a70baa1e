// "Llegir Disquet" in the collections window: the open dialog, the choice of
// reader by the file's name, the closing message and each refusal with its
// exact text and icon; nothing changes when a file is refused.
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "billing/frm_cobraments.h"
#include "platform/user_paths.h"
#include "remesa_fixture.h"

namespace orvalda::test {
namespace {

// Drives the window's bank return reading from the file dialog to the closing message and checks
// what it leaves in the Rebuts table. SetUp gives every receipt a charge date, so a return has
// something to act on. Tests write their file with escriu, or name one directly, and pass its path
// to llegeix, which presses the button and hands back the message with its style. retornats then
// tells which receipts carry a return date; after a refusal or a cancelled reading it must be what
// it was before.
class FrmRetorn : public RemesaTest {
protected:
    void SetUp() override {
        RemesaTest::SetUp();
        // The date literal is month first: 10 December 2026, which the first test expects to find
        // untouched after a return.
        db().execute(QStringLiteral("Update Rebuts Set DataCobrament=#12/10/2026#"));
    }
    std::unique_ptr<frmCobraments> obre() {
        auto f = std::make_unique<frmCobraments>(t.context);
        f->Form_Activate();
        return f;
    }
    QString escriu(const char* nom, const QByteArray& bytes) {
        const QString cami = t.temp.file(QString::fromUtf8(nom));
        // The QFile closes as it goes out of scope on return, so the bytes are on disk before the
        // window opens the path.
        QFile f(cami);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return cami;
    }
    QString retornats() {
        // The cast drops the leading zeros, so '0000000001' reads as 1; with no returned receipts
        // the result is an empty string.
        return files(QStringLiteral("Select CAST(NumFactura AS INTEGER) From Rebuts Where DataImpagament Is Not Null "
                                    "Order By NumFactura")).join(',');
    }
    // The message shown after the file was chosen: text and style.
    std::pair<QString, int> llegeix(frmCobraments& f, const QString& cami) {
        // Clearing comes before queuing the answer, so calls() holds just the dialogs of this
        // press and index 1 is the closing message.
        t.dialogs.clear();
        t.dialogs.answerFile(cami);
        f.boto(QStringLiteral("cmbLlegirD"))->trigger();
        const std::vector<DialogCall>& calls = t.dialogs.calls();
        // Checked before calls[1] is read, which would be out of range if no message came. ASSERT
        // macros need a void function, hence ADD_FAILURE and an empty pair.
        if (calls.size() != 2) {
            ADD_FAILURE() << "expected the file dialog and one message, got " << calls.size() << " dialogs";
            return {};
        }
        return {calls[1].text, calls[1].style};
    }
};

TEST_F(FrmRetorn, TheOpenDialogAndAStatusReportReadWhateverTheCaseOfXml) {
    auto f = obre();
    EXPECT_TRUE(f->boto(QStringLiteral("cmbLlegirD"))->isEnabled());
    // Cancelled: nothing more.
    t.dialogs.answerFile(QString());
    f->cmbLlegirD_Click();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_EQ(t.dialogs.calls()[0].kind, DialogCall::OpenFile);
    EXPECT_EQ(t.dialogs.calls()[0].filter, "Archivos XML|*.xml|Archivos de texto | *.txt");
    EXPECT_EQ(t.dialogs.calls()[0].folder, user_paths::homeFolder());

    // The mixed-case suffix must still select the XML reader.
    const QString cami = escriu("Retorn.Xml", llegeixFitxer(fixture("retorn_pain002.xml")));
    const auto [text, estil] = llegeix(*f, cami);
    EXPECT_EQ(text, "Disquet llegit. Processats 2 rebuts d'un total de 5.");
    EXPECT_EQ(estil, msg::OKOnly | msg::Information);
    EXPECT_EQ(retornats(), "1,3");
    EXPECT_EQ(valor(QStringLiteral("Select DataImpagament From Rebuts Where NumFactura='0000000001'")),
              "2026-12-17 00:00:00");
    // A return adds DataImpagament and leaves the charge date in place.
    EXPECT_EQ(valor(QStringLiteral("Select DataCobrament From Rebuts Where NumFactura='0000000001'")),
              "2026-12-10 00:00:00");
    // The next dialog opens where this file was.
    t.dialogs.clear();
    t.dialogs.answerFile(QString());
    f->cmbLlegirD_Click();
    EXPECT_EQ(t.dialogs.calls()[0].folder, t.temp.path());
}

TEST_F(FrmRetorn, ANorma19ReturnAndEveryRefusalWithItsText) {
    auto f = obre();
    // Pads each record to 162 characters and ends it with CR LF, 164 bytes in all.
    const auto registre = [](const QByteArray& text) { return text.leftJustified(162, ' ') + "\r\n"; };
    // Two returned receipts, numbers 4 and 9. The fixture has no receipt 9, so the whole file
    // gives 1 processed out of 2.
    const QByteArray n19 = registre("5190") + registre("5390") + registre("5695A00000000000000004000002") +
                           registre("5695A00000000000000009000009") + registre("5895") + registre("5995");
    struct Cas {
        const char* nom;
        QByteArray bytes;
        const char* text;  // "" for a text that starts with the parser's reason
        int estil;
    };
    // The cut file loses its last 10 bytes, leaving a final record of 154 instead of 164. The last
    // name has no suffix at all and is still read as Norma 19.
    const Cas casos[] = {
        {"buit.xml", "", "Error en la comunicació", msg::OKOnly | msg::Information},
        {"pagina.XML", "<html><body>", "", msg::OKOnly | msg::Critical},
        {"retorn.txt", n19.left(n19.size() - 10), "Format d'arxiu no reconegut", msg::OKOnly | msg::Critical},
        {"retorn", n19, "Disquet llegit. Processats 1 rebuts d'un total de 2.", msg::OKOnly | msg::Information},
    };
    for (const Cas& c : casos) {
        SCOPED_TRACE(c.nom);
        const auto [text, estil] = llegeix(*f, escriu(c.nom, c.bytes));
        if (*c.text) {
            EXPECT_EQ(text, QString::fromUtf8(c.text));
        } else {
            // The parser's own wording is left open; just the label that follows it is fixed.
            EXPECT_TRUE(text.contains(QStringLiteral("\r\n Codi d'error: "))) << text.toStdString();
        }
        EXPECT_EQ(estil, c.estil);
    }
    EXPECT_EQ(retornats(), "4");
    // A report with the markup of no bank's file, and a file past 64 MB, which is not even read.
    QByteArray atributs = "<Document><CstmrPmtStsRpt";
    // Names run from a0 to a99999, all different, because a repeated attribute would already be
    // malformed XML and could hide the limit of 32.
    for (int i = 0; i < 100000; ++i) atributs += " a" + QByteArray::number(i) + "=\"\"";
    const auto [textAtributs, estilAtributs] = llegeix(*f, escriu("atributs.xml", atributs + "/></Document>"));
    EXPECT_EQ(textAtributs, "L'element de la línia 1 té més de 32 atributs.");
    EXPECT_EQ(estilAtributs, msg::OKOnly | msg::Critical);
    const QString gran = t.temp.file(QStringLiteral("gran.txt"));
    {
        QFile g(gran);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        // One byte over the limit is reported as 65 MB: the size is rounded up, so the message
        // never claims that 64 MB exceeds 64 MB.
        ASSERT_TRUE(g.resize(kMidaMaximaRetorn + 1));
        g.setPermissions(QFileDevice::WriteOwner);  // unreadable: the size alone refuses it
    }
    const auto [textGran, estilGran] = llegeix(*f, gran);
    EXPECT_EQ(textGran, "El fitxer fa 65 MB: un fitxer de retorn del banc no pot passar de 64 MB.");
    EXPECT_EQ(estilGran, msg::OKOnly | msg::Critical);
    EXPECT_EQ(retornats(), "4");
    // A file gone by the time it is read: the reason, nothing else.
    const auto [text, estil] = llegeix(*f, t.temp.file(QStringLiteral("no-hi-és.txt")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("No s'ha pogut llegir el fitxer "))) << text.toStdString();
    EXPECT_EQ(estil, msg::OKOnly | msg::Critical);
}

TEST_F(FrmRetorn, ADeepReportClosedOrNotIsRefusedWithItsReasonAndMarksNothing) {
    auto f = obre();
    // A transaction naming a receipt, then 100,000 levels one inside the other.
    const QByteArray inici =
        "<?xml version=\"1.0\"?>\n<Document><CstmrPmtStsRpt><OrgnlPmtInfAndSts>\n"
        "<TxInfAndSts><OrgnlInstrId>A/0000000001</OrgnlInstrId></TxInfAndSts>\n" +
        QByteArray("<TxInfAndSts>").repeated(100000);
    const QByteArray fi = QByteArray("</TxInfAndSts>").repeated(100000) + "</OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>";
    // The unclosed file gets the same message as the closed one: depth is refused while elements
    // are opening, before missing end tags count.
    for (const auto& [nom, bytes] : {std::pair{"tancat.xml", inici + fi}, std::pair{"obert.xml", inici}}) {
        SCOPED_TRACE(nom);
        const auto [text, estil] = llegeix(*f, escriu(nom, bytes));
        EXPECT_EQ(text, "L'element de la línia 4 és a més de 64 nivells de profunditat.");
        EXPECT_EQ(estil, msg::OKOnly | msg::Critical);
        // Receipt 1 is named in a complete transaction ahead of the deep part, so this shows that
        // nothing is marked before the whole file is accepted.
        EXPECT_EQ(retornats(), "");
    }
}

TEST_F(FrmRetorn, ALongReadingShowsItsProgressAndCancelMarksNothing) {
    auto f = obre();
    f->msFinsAlProgres = 0;  // every reading is long enough
    const QString cami = escriu("retorn.xml", llegeixFitxer(fixture("retorn_pain002.xml")));
    // Each time the progress window shows: its texts, then the user's Cancel.
    QStringList vistes;
    bool cancella = true;
    QTimer vigia;
    vigia.setInterval(0);
    // llegeix blocks until the reading ends, so Cancel has to come from a timer. It fires when the
    // reading lets events through; the captures by reference let the second reading reuse it with
    // cancella changed.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* dialeg = f->findChild<QProgressDialog*>(QStringLiteral("dlgProgres"));
        // Skips ticks before the window is visible and those after its first capture, so each
        // reading adds one entry and is cancelled at most once.
        if (!dialeg || !dialeg->isVisible() || !vistes.isEmpty()) return;
        const auto* boto = dialeg->findChild<QPushButton*>();
        vistes << dialeg->labelText() + QStringLiteral(" | ") + (boto ? boto->text() : QString());
        EXPECT_TRUE(dialeg->isModal());
        if (cancella) dialeg->cancel();
    });
    vigia.start();
    // The progress window is not among the dialogs t.dialogs records, so llegeix still counts two.
    auto [text, estil] = llegeix(*f, cami);
    EXPECT_EQ(vistes, QStringList({"Llegint el fitxer de retorn del banc... | Cancel·lar"}));
    EXPECT_EQ(text, "Lectura aturada: no s'ha marcat cap rebut.");
    EXPECT_EQ(estil, msg::OKOnly | msg::Information);
    EXPECT_EQ(retornats(), "");
    EXPECT_EQ(f->findChild<QProgressDialog*>(), nullptr) << "the progress window goes with its reading";

    // Left to run, the same reading marks its receipts.
    vistes.clear();
    cancella = false;
    // Reading the same file again after the cancel shows that a stopped reading leaves nothing
    // behind that blocks the next.
    std::tie(text, estil) = llegeix(*f, cami);
    EXPECT_EQ(vistes.size(), 1);
    EXPECT_EQ(text, "Disquet llegit. Processats 2 rebuts d'un total de 5.");
    EXPECT_EQ(retornats(), "1,3");
    EXPECT_EQ(f->findChild<QProgressDialog*>(), nullptr);
}

}  // namespace
}  // namespace orvalda::test
