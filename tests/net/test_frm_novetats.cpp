// The news window: its text and link, the question on ticking, and what
// `cmbSortir` (and only it) stores.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "data/registre.h"
#include "net/frm_novetats.h"
#include "support/test_context.h"

namespace orvalda::test {
namespace {

class FrmNovetatsTest : public ::testing::Test {
protected:
    FrmNovetatsTest() {
        EscriureRegistre(t.settings, true, "Orvalda", "Registre", "Novetats", "VERSIÓ 3.4.0\r\nNou");
        EscriureRegistre(t.settings, true, "Orvalda", "Registre", "AmagarNovetats", "0");
    }
    std::unique_ptr<frmNovetats> obre() {
        return std::make_unique<frmNovetats>(t.context, "Orvalda", [this](const QUrl& url) {
            obertes << url.toString();
            return true;
        });
    }
    QString amagar() {
        return LlegirClauRegistre(t.settings, RegistryRoot::LocalMachine, machineKeyPath("Orvalda", "Registre"),
                                  "AmagarNovetats")
            .toString();
    }

    TestContext t;
    QStringList obertes;
};

TEST_F(FrmNovetatsTest, ShowsTheStoredNewsWithItsCaptionsAndLink) {
    t.context.URLNovetats = "https://novetats.example/Orvalda/Novetats.html";
    auto f = obre();
    EXPECT_EQ(f->windowTitle(), "Novetats");
    EXPECT_EQ(f->txtMissatge->toPlainText(), "VERSIÓ 3.4.0\nNou");
    EXPECT_EQ(f->chkFields->text(), "No tornar a mostrar aquesta pantalla");
    EXPECT_EQ(f->cmbSortir->text(), "Sortir");
    EXPECT_FALSE(f->chkFields->isChecked());
    EXPECT_EQ(f->size(), QSize(444, 345));
    f->show();
    EXPECT_TRUE(f->lblLink->isVisible());
    EXPECT_TRUE(f->lblLink->text().contains("Novetats (format HTML)"));
    emit f->lblLink->linkActivated("#");
    EXPECT_EQ(obertes, QStringList{"https://novetats.example/Orvalda/Novetats.html"});
}

TEST_F(FrmNovetatsTest, TheLinkIsHiddenWithoutAnAddressAndOpensOnlyWebPages) {
    for (const QString& adreca : {QString(""), QString("   "), QString("file:///etc/passwd")}) {
        t.context.URLNovetats = adreca;
        auto f = obre();
        f->show();
        EXPECT_EQ(f->lblLink->isVisible(), !adreca.trimmed().isEmpty());
        f->lblLink_Click();
    }
    EXPECT_TRUE(obertes.isEmpty());
}

TEST_F(FrmNovetatsTest, TickingAsksAndSortirStoresTheAnswer) {
    struct Cas {
        int resposta;
        const char* guardat;
    };
    for (const Cas c : {Cas{msg::No, "0"}, Cas{msg::Yes, "1"}}) {
        EscriureRegistre(t.settings, true, "Orvalda", "Registre", "AmagarNovetats", "0");
        auto f = obre();
        t.dialogs.clear();
        t.dialogs.answerMessage(c.resposta);
        f->chkFields->click();
        ASSERT_EQ(t.dialogs.calls().size(), 1u);
        EXPECT_EQ(t.dialogs.calls()[0].text,
                  "En aquesta pantalla pot veure i estudiar els canvis i novetats del programa des de la darrera "
                  "actualització.\r\n\r\n¿Segur que NO vo tornar a veure aquesta informació?");
        EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question | msg::DefaultButton1);
        EXPECT_EQ(f->chkFields->isChecked(), c.resposta == msg::Yes);
        if (c.resposta == msg::Yes) {
            f->chkFields->click();  // unticking asks nothing
            EXPECT_EQ(t.dialogs.calls().size(), 1u);
            t.dialogs.answerMessage(msg::Yes);
            f->chkFields->click();
            EXPECT_EQ(t.dialogs.calls().size(), 2u);
            EXPECT_TRUE(f->chkFields->isChecked());
        }
        f->cmbSortir->click();
        EXPECT_EQ(f->result(), QDialog::Accepted);
        EXPECT_EQ(amagar(), c.guardat);
    }
}

TEST_F(FrmNovetatsTest, ClosingWithTheCloseBoxStoresNothing) {
    EscriureRegistre(t.settings, true, "Orvalda", "Registre", "Novetats", "");
    auto f = obre();
    EXPECT_EQ(f->txtMissatge->toPlainText(), "");
    t.dialogs.answerMessage(msg::Yes);
    f->chkFields->click();
    f->show();
    f->close();
    EXPECT_EQ(amagar(), "0");
}

}  // namespace
}  // namespace orvalda::test
