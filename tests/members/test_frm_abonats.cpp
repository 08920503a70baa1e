#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include "forms/activar_botons.h"
#include "forms/bloquejar_controls.h"
#include "forms/compte_bancari.h"
#include "forms/frm_cercar.h"
#include "forms/frm_llista.h"
#include "forms/model_consulta.h"
#include "forms/graella_editable.h"
#include "forms/model_taula.h"
#include "members/frm_abonats.h"
#include "members/frm_taules.h"
#include "shell/frm_main.h"
#include "members_fixture.h"
#include "net/qstring_printer.h"
#include "support/idle_statements.h"
#include "support/columnes_llegibles.h"
#include "support/keyboard_focus.h"
#include "support/line_edit_limit.h"

using namespace orvalda;
using orvalda::test::MembersTest;
using orvalda::test::sortidaShell;

namespace {

using FrmAbonatsTest = MembersTest;

void vesA(frmAbonats& f, const QString& codi) {
    f.Primero_Click();
    for (int i = 0; i < 10 && f.txtFields[0]->text() != codi; ++i) f.Siguiente_Click();
    ASSERT_EQ(f.txtFields[0]->text(), codi);
}

void tria(QComboBox* combo, const QString& codi) {
    combo->setCurrentIndex(combo->findData(codi));
    ASSERT_GE(combo->currentIndex(), 0) << codi.toStdString();
}

// What a grid shows, one text per row: its visible columns joined by "|".
QStringList files(const QTableView& grid) {
    QStringList out;
    auto* model = static_cast<ModelConsulta*>(grid.model());
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            if (!grid.isColumnHidden(c)) row << model->text(r, c);
        out << row.join('|');
    }
    return out;
}

QStringList titols(const QTableView& grid) {
    QStringList out;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        if (!grid.isColumnHidden(c)) out << grid.model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

QString etiquetaDe(const frmAbonats& f, const QWidget* control) {
    for (const QLabel* label : f.findChildren<QLabel*>())
        if (label->buddy() == control) return label->text();
    return {};
}

// Moves the focus into a box and out again, as the user tabbing through does.
void passaPer(frmAbonats& f, QWidget* box, QWidget* seguent) {
    box->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    seguent->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(seguent->hasFocus()) << "the window must be active";
    (void)f;
}

}  // namespace

TEST_F(FrmAbonatsTest, OpensOnTheFirstMemberWithItsFieldsToolbarAndHistory) {
    frmAbonats f(t.context);
    EXPECT_EQ(f.windowTitle(), "Abonats");
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(f.txtFields[0]->text(), "00001");
    EXPECT_TRUE(f.txtFields[0]->font().bold());
    EXPECT_EQ(f.txtFields[1]->text(), "Joan");
    EXPECT_EQ(f.comboFields[0]->currentText(), "Diürn");
    EXPECT_EQ(f.comboFields[2]->currentText(), "Domiciliat");
    EXPECT_EQ(f.mtxtFields[0]->text(), "10/01/2026");
    EXPECT_TRUE(f.mtxtFields[1]->isBlank());
    EXPECT_EQ(f.mtxtFields[1]->displayText(), "__/__/____");
    EXPECT_TRUE(f.chkFields[1]->isChecked()) << "inside";
    EXPECT_FALSE(f.lblBaixa->isVisibleTo(&f));
    EXPECT_TRUE(f.txtFields[1]->isReadOnly());
    EXPECT_FALSE(f.mtxtFields[0]->isEnabled());
    EXPECT_FALSE(f.chkFields[0]->isEnabled());

    const std::pair<QWidget*, const char*> etiquetes[] = {
        {f.txtFields[5], "Número carnet:"}, {f.txtFields[15], "N.I.F.:"}, {f.txtFields[11], "Adreça:"},
        {f.mtxtFields[2], "Data sig. mandat:"}, {f.comboFields[3], "BIC:"}, {f.chkFields[1], "Ara és dins:"},
        {f.txtFields[6], "Compte:"}, {f.txtFields[20], "Tarja assignada:"}};
    for (const auto& [control, text] : etiquetes) EXPECT_EQ(etiquetaDe(f, control), QString::fromUtf8(text));
    EXPECT_EQ(test::caractersMaxims(*f.txtFields[1]), 50);
    EXPECT_EQ(test::caractersMaxims(*f.txtFields[10]), 1);
    EXPECT_EQ(test::caractersMaxims(*f.txtFields[21]), 34);
    EXPECT_EQ(f.mtxtFields[0]->inputMask(), "99/99/9999;_");

    const std::pair<const char*, const char*> botons[] = {
        {"Primero", "Primer"}, {"Previo", "Anterior"}, {"Siguiente", "Següent"}, {"Ultimo", "Darrerr"},
        {"Llista", "Llista"},  {"Cercar", "Cercar"},   {"Altas", "Afegir"},     {"Modificaciones", "Modificar"},
        {"Borrar", "Borrar"},  {"Aceptar", "Gravar"},  {"Salida", "Sortir"}};
    for (const auto& [nom, tooltip] : botons) EXPECT_EQ(f.AnuncTB->boto(nom)->toolTip(), QString::fromUtf8(tooltip));
    EXPECT_TRUE(BotoActiu(f, "Altas"));
    EXPECT_FALSE(BotoActiu(f, "Aceptar"));

    EXPECT_EQ(f.tabDades->tabText(0), "Rebuts");
    EXPECT_EQ(f.tabDades->tabText(1), "Moviments");
    EXPECT_EQ(f.tabDades->tabText(2), "Observacions");
    EXPECT_EQ(titols(*f.grdRebuts), QStringList({"Nº", "Data", "Import", "Cobrat", "Impagat"}));
    EXPECT_EQ(files(*f.grdRebuts), QStringList({"0000000002|01/12/2026|45,10 |05/12/2026|10/12/2026",
                                                "0000000001|01/11/2026|45,10 |05/11/2026|"}));
    EXPECT_EQ(titols(*f.grdRegistre), QStringList({"Data", "Hora", "Torn", "Ok", "Perque"}));
    EXPECT_EQ(files(*f.grdRegistre), QStringList({"17/12/2026|18:30:00|2|Sí|", "17/12/2026|08:05:00|1|Sí|"}));
    EXPECT_TRUE(test::NoActiveStatement(t.context.Connexio)) << "the grids hold no read between pages";
    EXPECT_TRUE(test::ColumnesLlegibles(*f.grdRebuts));
    EXPECT_TRUE(test::ColumnesLlegibles(*f.grdRegistre));
}

// "BAIXA" shows only once the leaving date has passed.
TEST_F(FrmAbonatsTest, TheLeavingLabelShowsForALeavingDateBeforeToday) {
    frmAbonats f(t.context);
    vesA(f, "00003");  // left on 30/06/2026
    EXPECT_EQ(f.mtxtFields[1]->text(), "30/06/2026");
    const std::pair<QDate, bool> dies[] = {
        {QDate(2026, 6, 29), false}, {QDate(2026, 6, 30), false}, {QDate(2026, 7, 1), true}};
    for (const auto& [avui, baixa] : dies) {
        t.clock.set(QDateTime(avui, QTime(23, 59)));
        f.MostraRegistre();
        EXPECT_EQ(f.lblBaixa->isVisibleTo(&f), baixa) << avui.toString().toStdString();
    }
    EXPECT_EQ(f.lblBaixa->text(), "BAIXA");
    EXPECT_TRUE(f.lblBaixa->font().bold());
    EXPECT_TRUE(f.lblBaixa->styleSheet().contains("red"));
    f.Siguiente_Click();
    EXPECT_FALSE(f.lblBaixa->isVisibleTo(&f)) << "no leaving date";
}

// A new member starts with today's start date and the other defaults; saved
// with an empty code box, it gets the next free code.
TEST_F(FrmAbonatsTest, AnAdditionWithoutACodeGetsTheNextCodeAndTheDefaults) {
    frmAbonats f(t.context);
    f.Altas_Click();
    EXPECT_EQ(f.Estat, estat::Afegint);
    EXPECT_EQ(f.txtFields[0]->text(), "");
    EXPECT_FALSE(f.txtFields[0]->isReadOnly());
    EXPECT_EQ(f.mtxtFields[0]->text(), "17/12/2026");
    EXPECT_TRUE(f.mtxtFields[1]->isBlank());
    EXPECT_TRUE(f.mtxtFields[2]->isBlank());
    EXPECT_EQ(f.txtFields[10]->text(), "1");
    for (int i : {0, 1, 2}) EXPECT_FALSE(f.chkFields[i]->isChecked());
    EXPECT_EQ(f.dcRebuts().rowCount(), 0);
    EXPECT_EQ(f.dcRegistre().rowCount(), 0);
    EXPECT_TRUE(f.optRebuts[1]->isEnabled()) << "the filters can be changed while editing";

    f.txtFields[1]->setText("Marta");
    f.txtFields[2]->setText("Oliva");
    tria(f.comboFields[0], "TOT");
    tria(f.comboFields[1], "MEN");
    tria(f.comboFields[3], "CAIXESBBXXX");
    f.chkFields[3]->setChecked(true);
    f.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(f.txtFields[0]->text(), "00008");
    EXPECT_TRUE(f.txtFields[0]->isReadOnly());

    EXPECT_EQ(shell("Select CodiSoci || '|' || Nom || '|' || TipusSoci || '|' || TipusQuota || '|' || BIC || '|' || "
                    "FormaPagament || '|' || CobrarExcesos || '|' || DataAlta || '|' || ifnull(DataBaixa, 'Null') || "
                    "'|' || Dins || PassarPerRecepcio || OffLine || PersonaFisica From Socis Where Nom = 'Marta'"),
              "00008|Marta|TOT|MEN|CAIXESBBXXX|0|1|2026-12-17 00:00:00|Null|000-1");
    EXPECT_EQ(shell("Select Valor From Configuracio Where Parametre = 'CodiAbonat'"), "00008");
}

// Every failing check shows its message, in order, in one save; the code
// taken stays in the box, and once the rest is put right the save stores it.
TEST_F(FrmAbonatsTest, TheSaveChecksShowEveryFailureInOrder) {
    frmAbonats f(t.context);
    f.Altas_Click();
    f.mtxtFields[0]->clear();
    f.mtxtFields[1]->setText("31/02/2024");  // no such day: no leaving date, silently
    f.txtFields[10]->setText("5");
    f.txtFields[21]->setText("ES79210008136101234567");
    f.Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(),
              std::vector<QString>({"Data d'alta incorrecte", "Tipus de soci incorrecte", "Tipus de quota incorrecte",
                                    "Tarifa d'excesos incorrecte", "L'IBAN ha de tenir 24 caràcters"}));
    for (const auto& call : t.dialogs.calls()) EXPECT_EQ(call.style, msg::OKOnly | msg::Critical);
    EXPECT_EQ(f.Estat, estat::Afegint);
    EXPECT_EQ(f.txtFields[0]->text(), "00008");
    EXPECT_EQ(valor("Select Count(*) From Socis"), "5");

    t.dialogs.clear();
    f.mtxtFields[0]->setText("02/12/2026");
    tria(f.comboFields[0], "DIA");
    tria(f.comboFields[1], "ANY");
    f.txtFields[10]->setText("4");
    f.txtFields[21]->clear();
    f.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(shell("Select DataAlta || '|' || ifnull(DataBaixa, 'Null') From Socis Where CodiSoci = '00008'"),
              "2026-12-02 00:00:00|Null");
    EXPECT_EQ(valor("Select Valor From Configuracio Where Parametre = 'CodiAbonat'"), "00008");
}

TEST_F(FrmAbonatsTest, ExcessTariffAndIbanAreJudgedAsStored) {
    frmAbonats f(t.context);
    vesA(f, "00007");
    struct Cas {
        const char* tarifa;
        const char* iban;
        const char* missatge;  // "" when accepted
    };
    const Cas casos[] = {
        {"4", "", ""},
        {"5", "", "Tarifa d'excesos incorrecte"},
        {"", "", "Tarifa d'excesos incorrecte"},
        {"a", "", ""},  // no leading digits: 0
        {"0", "ES7921000813610123456789", ""},
        {"0", "ES792100081361012345", "L'IBAN ha de tenir 24 caràcters"},
        {"0", "ES7921000813610123456789012345678X", "L'IBAN ha de tenir 24 caràcters"},
    };
    for (const Cas& cas : casos) {
        SCOPED_TRACE(std::string(cas.tarifa) + " " + cas.iban);
        t.dialogs.clear();
        f.Modificaciones_Click();
        f.txtFields[10]->setText(cas.tarifa);
        f.txtFields[21]->setText(cas.iban);
        f.Aceptar_Click();
        if (*cas.missatge) {
            EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({QString::fromUtf8(cas.missatge)}));
            EXPECT_EQ(f.Estat, estat::Modificant);
            f.Salida_Click();
            vesA(f, "00007");
        } else {
            EXPECT_TRUE(t.dialogs.messages().empty());
            EXPECT_EQ(shell("Select CobrarExcesos || '|' || ifnull(IBAN, '') From Socis Where CodiSoci = '00007'"),
                      QString(cas.tarifa) + "|" + cas.iban);
        }
    }
}

// A typed code must be free; an existing member's code cannot be changed.
TEST_F(FrmAbonatsTest, ACodeIsTypedOnlyWhenAddingAndMustBeFree) {
    frmAbonats f(t.context);
    f.Altas_Click();
    f.txtFields[0]->setText("00002");
    tria(f.comboFields[0], "DIA");
    tria(f.comboFields[1], "MEN");
    f.Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Codi d'abonat repetit"}));
    EXPECT_EQ(f.Estat, estat::Afegint);
    EXPECT_EQ(valor("Select Count(*) From Configuracio Where Parametre = 'CodiAbonat'"), "0") << "no code taken";
    f.Salida_Click();
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(f.txtFields[0]->text(), "00001");
    EXPECT_EQ(valor("Select Count(*) From Socis"), "5");

    f.Modificaciones_Click();
    EXPECT_TRUE(f.txtFields[0]->isReadOnly());
    EXPECT_FALSE(f.txtFields[1]->isReadOnly());
    f.txtFields[1]->setText("Joan Maria");
    f.Aceptar_Click();
    EXPECT_EQ(valor("Select Nom From Socis Where CodiSoci = '00001'"), "Joan Maria");
}

// A value its field cannot hold is named by its box's caption; the window
// stays in its edit state with what was typed, and nothing is written.
TEST_F(FrmAbonatsTest, AValueThatDoesNotFitItsFieldIsNamedAndNothingIsWritten) {
    frmAbonats f(t.context);
    vesA(f, "00007");
    EXPECT_EQ(f.txtFields[17]->text(), "12,5") << "the discount as the user types it";
    f.Modificaciones_Click();
    f.txtFields[5]->setText("12a");
    f.txtFields[17]->setText("deu");
    f.txtFields[1]->setText("Laia Maria");
    f.Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"El valor del camp 'Número carnet' no és correcte",
                                                          "El valor del camp 'Descompte' no és correcte"}));
    EXPECT_EQ(f.Estat, estat::Modificant);
    EXPECT_EQ(f.txtFields[5]->text(), "12a");
    EXPECT_EQ(f.txtFields[17]->text(), "deu");
    EXPECT_EQ(shell("Select Nom || '|' || ifnull(NumeroCarnet, 'Null') || '|' || Descompte From Socis "
                    "Where CodiSoci = '00007'"),
              "Laia|Null|12.5");

    t.dialogs.clear();
    f.txtFields[5]->setText("3");
    f.txtFields[17]->setText("7,25");
    f.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(shell("Select Nom || '|' || NumeroCarnet || '|' || Descompte From Socis Where CodiSoci = '00007'"),
              "Laia Maria|3|7.25");

    t.dialogs.clear();
    f.Altas_Click();
    f.txtFields[0]->setText("123456");
    f.mtxtFields[0]->setText("31/02/2024");
    tria(f.comboFields[0], "DIA");
    tria(f.comboFields[1], "MEN");
    f.Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Data d'alta incorrecte",
                                                          "El camp 'Codi Soci' admet com a màxim 5 caràcters"}));
    EXPECT_EQ(f.Estat, estat::Afegint);
    EXPECT_EQ(f.txtFields[0]->text(), "123456");
    EXPECT_EQ(valor("Select Count(*) From Socis"), "5");
}

// Another station (the keyed engine's own shell, a process of its own)
// changes the member being edited: the save says so and writes nothing; the
// window shows the row as it is now under the user's edits, boxes and dates
// alike, and the next save keeps both stations' changes.
TEST_F(FrmAbonatsTest, ASaveOverAMemberChangedByAnotherStationSaysSoAndKeepsTheEdits) {
    frmAbonats f(t.context);
    vesA(f, "00007");
    f.Modificaciones_Click();
    f.txtFields[1]->setText("Laia Maria");
    f.mtxtFields[2]->setText("01/12/2026");
    ASSERT_TRUE(sortidaShell("sqlcipher", path, QString::fromUtf8(kContrasenya),
                             "Update Socis Set Nom = 'Laieta', Telefon = '972000000', "
                             "DataBaixa = '2026-12-31 00:00:00' Where CodiSoci = '00007'"));

    f.Aceptar_Click();
    EXPECT_EQ(t.dialogs.messages(),
              std::vector<QString>({QString::number(error_numbers::kRowChangedElsewhere) +
                                    " Otro usuario ha cambiado o eliminado el registro desde que se leyó."}));
    EXPECT_EQ(shell("Select Nom || '|' || ifnull(DataSignaturaMandat, 'Null') From Socis Where CodiSoci = '00007'"),
              "Laieta|Null")
        << "the other station's values stand";
    EXPECT_EQ(f.Estat, estat::Modificant);
    EXPECT_EQ(f.txtFields[0]->text(), "00007");
    EXPECT_EQ(f.txtFields[1]->text(), "Laia Maria") << "the user's edit";
    EXPECT_EQ(f.mtxtFields[2]->text(), "01/12/2026") << "the user's date";
    EXPECT_EQ(f.txtFields[14]->text(), "972000000") << "the other station's change";
    EXPECT_EQ(f.mtxtFields[1]->text(), "31/12/2026") << "the other station's date";

    t.dialogs.clear();
    f.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(shell("Select Nom || '|' || Telefon || '|' || DataBaixa || '|' || DataSignaturaMandat From Socis "
                    "Where CodiSoci = '00007'"),
              "Laia Maria|972000000|2026-12-31 00:00:00|2026-12-01 00:00:00");
}

// The account, tax number and IBAN are checked on leaving their boxes, and
// only while a member is being added or modified.
TEST_F(FrmAbonatsTest, LeavingTheAccountNifAndIbanBoxesOffersTheRightDigits) {
    frmAbonats f(t.context);
    f.show();
    QApplication::setActiveWindow(&f);
    vesA(f, "00007");
    f.txtFields[15]->setText("12345678A");
    passaPer(f, f.txtFields[15], f.txtFields[4]);
    EXPECT_TRUE(t.dialogs.calls().empty()) << "no question while browsing";

    f.Modificaciones_Click();
    t.dialogs.answerMessage(msg::Yes);
    passaPer(f, f.txtFields[15], f.txtFields[4]);
    ASSERT_EQ(t.dialogs.messages(), std::vector<QString>({"La lletra del nif correcta es la 'Z'"}));
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Information);
    EXPECT_EQ(f.txtFields[15]->text(), "12345678Z");

    t.dialogs.clear();
    f.txtFields[6]->setText("2100");
    f.txtFields[7]->setText("0813");
    f.txtFields[8]->setText("00");
    f.txtFields[9]->setText("0123456789");
    const QString digits = DigitsControlCompte("21000813000123456789");
    t.dialogs.answerMessage(msg::Yes);
    passaPer(f, f.txtFields[9], f.txtFields[21]);
    ASSERT_EQ(t.dialogs.messages(), std::vector<QString>({"Els dígits correctes són '" + digits + "'"}));
    EXPECT_EQ(f.txtFields[8]->text(), digits);

    t.dialogs.clear();
    f.txtFields[21]->setText("ES0021000813610123456789");
    t.dialogs.answerMessage(msg::Yes);
    passaPer(f, f.txtFields[21], f.txtFields[23]);
    ASSERT_EQ(t.dialogs.messages(), std::vector<QString>({"Els dígits correctes són 79 Vol canviar-los?"}));
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::YesNo | msg::Question);
    EXPECT_EQ(f.txtFields[21]->text(), "ES7921000813610123456789");

    f.Aceptar_Click();
    EXPECT_EQ(shell("Select NIF || '|' || DC || '|' || IBAN From Socis Where CodiSoci = '00007'"),
              "12345678Z|" + digits + "|ES7921000813610123456789");
}

// Receipts and passages listed by the filters below their grids; the
// filters can be changed while a member is being edited.
TEST_F(FrmAbonatsTest, TheHistoryFiltersListWhatTheyName) {
    frmAbonats f(t.context);
    EXPECT_FALSE(f.optRebuts[1]->isEnabled());
    EXPECT_FALSE(f.optRegistre[1]->isEnabled());
    auto rebuts = [&](const QString& codi, int filtre) {
        vesA(f, codi);
        f.Modificaciones_Click();
        EXPECT_TRUE(f.optRebuts[filtre]->isEnabled());
        f.optRebuts[filtre]->click();
        QStringList nums;
        for (int r = 0; r < f.dcRebuts().rowCount(); ++r) nums << f.dcRebuts().text(r, 1).right(1);
        f.Salida_Click();
        return nums.join(',');
    };
    EXPECT_EQ(rebuts("00001", 0), "2,1");
    EXPECT_EQ(rebuts("00001", 1), "1") << "charged and not returned";
    EXPECT_EQ(rebuts("00001", 2), "2") << "returned after being charged";
    EXPECT_EQ(rebuts("00002", 2), "3") << "returned without a charge date";
    EXPECT_EQ(rebuts("00001", 3), "");
    EXPECT_EQ(rebuts("00003", 3), "4") << "neither date";
    EXPECT_EQ(rebuts("00002", 3), "");

    auto registre = [&](const QString& codi, int filtre) {
        vesA(f, codi);
        f.Modificaciones_Click();
        f.optRegistre[filtre]->click();
        const QStringList out = files(*f.grdRegistre);
        f.Salida_Click();
        return out;
    };
    EXPECT_EQ(registre("00002", 0), QStringList({"17/12/2026|07:00:00|1|No|Dia/hora no permes"}));
    EXPECT_EQ(registre("00002", 1), QStringList());
    EXPECT_EQ(registre("00002", 2), QStringList({"17/12/2026|07:00:00|1|No|Dia/hora no permes"}));
    EXPECT_EQ(registre("00001", 1).size(), 2);
    EXPECT_EQ(registre("00001", 2), QStringList());
    EXPECT_TRUE(test::NoActiveStatement(t.context.Connexio));
}

TEST_F(FrmAbonatsTest, AMemberWithReceiptsOrPassagesIsNotDeleted) {
    frmAbonats f(t.context);
    for (const char* codi : {"00001", "00004"}) {  // receipts and passages; passages only
        t.dialogs.clear();
        vesA(f, codi);
        f.Borrar_Click();
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"No es pot borrar l'abonat perquè té dades associades"}));
        EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    }
    t.dialogs.clear();
    vesA(f, "00007");
    t.dialogs.answerMessage(msg::Yes);
    f.Borrar_Click();
    EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Està segur de voler esborrar aquest registre?"}));
    EXPECT_EQ(shell("Select Count(*) || '|' || Sum(CodiSoci = '00007') From Socis"), "4|0");
}

// While "Està segur..." waits for the answer, another station (the engine's
// own shell, a process of its own) stores what the member is checked for:
// the answer Yes deletes nothing and says why.
TEST_F(FrmAbonatsTest, WhatAnotherStationStoresWhileTheQuestionIsOpenStopsTheDelete) {
    const char* casos[] = {
        "Insert Into RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, Correcte, Perque) "
        "Values ('00007', '2026-12-17 00:00:00', '1899-12-30 10:00:00', 1, -1, 'Correcte')",
        "Insert Into Rebuts (CodiSoci, Serie, NumFactura, Data, Import) "
        "Values ('00007', 'A', '0000000900', '2026-12-17 00:00:00', 30)",
    };
    for (const char* altra : casos) {
        SCOPED_TRACE(altra);
        frmAbonats f(t.context);
        vesA(f, "00007");
        t.dialogs.clear();
        t.dialogs.whileShown([&] {
            EXPECT_FALSE(t.context.Connexio.inTransaction()) << "a dialog waits for the user inside a transaction";
            if (t.dialogs.calls().back().text == "Està segur de voler esborrar aquest registre?")
                shell(QString::fromUtf8(altra) + QStringLiteral("; Select changes()"));
        });
        t.dialogs.answerMessage(msg::Yes);
        f.Borrar_Click();
        EXPECT_EQ(t.dialogs.messages(), std::vector<QString>({"Està segur de voler esborrar aquest registre?",
                                                              "No es pot borrar l'abonat perquè té dades associades"}));
        EXPECT_EQ(t.dialogs.calls().back().style, msg::OKOnly | msg::Critical);
        EXPECT_EQ(shell("Select Count(*) From Socis Where CodiSoci = '00007'"), "1");
        EXPECT_EQ(f.txtFields[0]->text(), "00007") << "the member is still shown";
        EXPECT_FALSE(t.context.Connexio.inTransaction());
        shell("Delete From RegistreEntrades Where CodiSoci = '00007'; Delete From Rebuts Where CodiSoci = '00007'");
    }
}

// A user with "L" browses, finds and lists members, is asked nothing and can
// change nothing.
TEST_F(FrmAbonatsTest, AReaderBrowsesFindsAndListsButChangesNothing) {
    t.context.AccessosUsuari = "LEEEEEEEEEE";
    frmAbonats f(t.context);
    f.Cercar_Click();  // no box chosen yet: nothing opens
    f.show();
    QApplication::setActiveWindow(&f);
    for (const char* boto : {"Altas", "Modificaciones", "Borrar", "Aceptar"}) EXPECT_FALSE(BotoActiu(f, boto)) << boto;
    for (const char* boto : {"Primero", "Siguiente", "Llista", "Cercar", "Salida"}) EXPECT_TRUE(BotoActiu(f, boto)) << boto;
    f.Altas_Click();
    f.Modificaciones_Click();
    f.Borrar_Click();
    EXPECT_EQ(f.Estat, estat::Navegant);

    f.txtFields[15]->setText("12345678A");
    passaPer(f, f.txtFields[15], f.txtFields[2]);  // no NIF question
    f.comboFields[0]->setFocus();  // a list is not searched: the last text box is
    QApplication::processEvents();
    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& cercar = static_cast<frmCercar&>(w);
        EXPECT_EQ(cercar.NomCamp, "Cognom1");
        cercar.txtCerca->setText("Soler");
        cercar.cmdPrimer_Click();
        cercar.cmdClose_Click();
        return 0;
    });
    f.Cercar_Click();
    EXPECT_EQ(f.txtFields[0]->text(), "00004");

    t.dialogs.answerModal([&](QWidget& w) -> int {
        auto& llista = static_cast<frmLlista&>(w);
        EXPECT_EQ(llista.NomLlista, "Abonats");
        EXPECT_EQ(llista.NomCamp1Clau, "CodiSoci");
        llista.grdLlista->setCurrentIndex(llista.datLlistaRS().index(1, 0));
        llista.cmdSortir_Click();
        return 0;
    });
    f.Llista_Click();
    EXPECT_EQ(f.txtFields[0]->text(), "00002");
    EXPECT_EQ(f.registres().recordCount(), 5);
    for (const auto& call : t.dialogs.calls()) EXPECT_EQ(call.kind, test::DialogCall::Modal);
}

TEST_F(FrmAbonatsTest, AnEmptyTableOffersOnlyAddingAndLeaving) {
    t.context.Connexio.execute("Delete From Socis");
    frmAbonats f(t.context);
    for (const QString& boto : BarraRegistre::totsElsBotons())
        EXPECT_EQ(BotoActiu(f, boto), boto == "Altas" || boto == "Salida") << boto.toStdString();
    f.Altas_Click();
    tria(f.comboFields[0], "DIA");
    tria(f.comboFields[1], "MEN");
    f.Aceptar_Click();
    EXPECT_TRUE(t.dialogs.messages().empty());
    EXPECT_EQ(f.txtFields[0]->text(), "00001");
    EXPECT_TRUE(BotoActiu(f, "Modificaciones"));
    EXPECT_TRUE(BotoActiu(f, "Siguiente"));
}

// Closing the window with an addition or change pending stores nothing.
TEST_F(FrmAbonatsTest, ClosingWithAPendingChangeStoresNothing) {
    {
        frmAbonats f(t.context);
        f.show();
        f.Modificaciones_Click();
        f.txtFields[1]->setText("Canviat");
        f.close();
    }
    {
        frmAbonats f(t.context);
        f.show();
        f.Altas_Click();
        f.txtFields[0]->setText("00009");
        tria(f.comboFields[0], "DIA");
        tria(f.comboFields[1], "MEN");
        f.close();
    }
    EXPECT_EQ(valor("Select Nom From Socis Where CodiSoci = '00001'"), "Joan");
    EXPECT_EQ(valor("Select Count(*) From Socis"), "5");
    EXPECT_TRUE(t.dialogs.calls().empty());
}

// Closing with a change pending reads the member's grids again; while another
// station holds the data file whole that read fails: the failure is shown,
// nothing is stored, and the window closes.
TEST_F(FrmAbonatsTest, ClosingWhenTheGridsCannotBeReadShowsWhyAndCloses) {
    frmAbonats f(t.context);
    f.show();
    f.Modificaciones_Click();
    f.txtFields[1]->setText("Canviat");
    t.context.Connexio.setBusyWait(100);
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    altra.execute("BEGIN EXCLUSIVE");
    f.close();
    altra.rollback();
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(t.dialogs.calls()[0].text.contains(QStringLiteral("bloquejada"))) << t.dialogs.calls()[0].text.toStdString();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Estat, estat::Navegant);
    EXPECT_EQ(valor("Select Nom From Socis Where CodiSoci = '00001'"), "Joan");
}

// Enter moves to the next box; in the observations Ctrl+Enter starts a line.
TEST_F(FrmAbonatsTest, ObservationsTakeSeveralLines) {
    frmAbonats f(t.context);
    f.show();
    QApplication::setActiveWindow(&f);
    vesA(f, "00007");
    f.Modificaciones_Click();
    f.tabDades->setCurrentIndex(2);
    f.txtObservacions->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(f.txtObservacions, "primera");
    QTest::keyClick(f.txtObservacions, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(f.txtObservacions, "segona");
    f.Aceptar_Click();
    EXPECT_EQ(valor("Select Observacions From Socis Where CodiSoci = '00007'"), "primera\nsegona");
    f.txtFields[1]->setFocus();
    QApplication::processEvents();
    QTest::keyClick(f.txtFields[1], Qt::Key_Return);
    EXPECT_TRUE(f.txtFields[2]->hasFocus());
}

// A name of characters outside the basic plane (emoji, two UTF-16 units each)
// pasted into "Nom", which holds 50 characters: 30 are kept whole and saved
// as typed, with no word; 51 are cut at the 50th character, never between
// the two halves of one, and the 50 saved. The file counts them as the box
// does (the keyed engine's own shell reads the row back).
TEST_F(FrmAbonatsTest, ANameOfEmojiCountsItsCharactersInTheBoxAsInTheFile) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8C\xB3");  // U+1F333
    frmAbonats f(t.context);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(test::waitForKeyboard(f));
    vesA(f, "00007");
    for (const auto& [enganxats, desats] : {std::pair{30, 30}, std::pair{51, 50}}) {
        t.dialogs.clear();
        f.Modificaciones_Click();
        QTest::mouseClick(f.txtFields[1], Qt::LeftButton);
        QTest::qWait(20);
        ASSERT_EQ(f.txtFields[1]->selectedText(), f.txtFields[1]->text());
        QApplication::clipboard()->setText(emoji.repeated(enganxats));
        QTest::keyClick(f.txtFields[1], Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.txtFields[1]->text(), emoji.repeated(desats)) << enganxats << " pasted";
        f.Aceptar_Click();
        EXPECT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages()[0].toStdString();
        EXPECT_EQ(f.Estat, estat::Navegant);
        EXPECT_EQ(shell("Select length(Nom) || '|' || Nom From Socis Where CodiSoci = '00007'"),
                  QString::number(desats) + "|" + emoji.repeated(desats))
            << enganxats << " pasted";
    }
}

namespace {

QStringList entrades(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// Types a new row on a grid's add line of the auxiliary tables, then leaves it.
void afegeixFila(GraellaEditable* grid, const QString& codi, const QString& descripcio) {
    ModelTaula& model = *grid->modelTaula();
    const int nova = model.filesDesades();
    grid->setCurrentIndex(model.index(nova, 0));
    ASSERT_TRUE(model.setData(model.index(nova, 0), codi));
    ASSERT_TRUE(model.setData(model.index(nova, 1), descripcio));
    grid->setCurrentIndex(model.index(0, 0));
    QApplication::processEvents();
}

}  // namespace

// The member window's lists follow the tables they come from while it stays
// open: a fee type or member type added in the auxiliary tables is offered as
// soon as the member window is in front again; one another station adds is
// offered as a modification begins; and what the user chose stays chosen.
TEST_F(FrmAbonatsTest, ItsListsOfferTypesAddedWhileItIsOpen) {
    Serveis serveis;
    frmMain main(t.context, serveis);
    main.Form_Load();
    main.show();
    auto* abonats = new frmAbonats(t.context);
    main.mostraFinestra(abonats);
    QComboBox* quotes = abonats->comboFields[1];
    QComboBox* tipus = abonats->comboFields[0];
    const QStringList quotesAbans = entrades(quotes);
    ASSERT_FALSE(quotesAbans.contains("Provisional"));

    auto* taules = new frmTaules(t.context);
    main.mostraFinestra(taules);
    afegeixFila(taules->grdQuotes, "PRV", "Provisional");
    afegeixFila(taules->grdSocis, "PRV", "Soci provisional");
    ASSERT_EQ(valor("Select Descripcio From TipusQuota Where TipusQuota = 'PRV'"), "Provisional");
    main.portaAlDavant("frmAbonats");
    QApplication::processEvents();
    EXPECT_TRUE(entrades(quotes).contains("Provisional")) << entrades(quotes).join(", ").toStdString();
    EXPECT_TRUE(entrades(tipus).contains("Soci provisional")) << entrades(tipus).join(", ").toStdString();
    EXPECT_EQ(quotes->currentData().toString(), abonats->registres().value("TipusQuota").toString())
        << "the member's own fee type is still shown";

    // Another station adds a fee type while this window is in front.
    Connection altra;
    altra.open(t.context.CadenaConnexio);
    altra.execute("Insert Into TipusQuota (TipusQuota, Descripcio, NumRebuts) Values ('QUI', 'Quinzenal', 24)");
    const QString quotaDelSoci = quotes->currentData().toString();
    abonats->Modificaciones_Click();
    ASSERT_EQ(abonats->Estat, estat::Modificant);
    EXPECT_TRUE(entrades(quotes).contains("Quinzenal"));
    EXPECT_EQ(quotes->currentData().toString(), quotaDelSoci);

    // Modifying, the user chooses the new type; one more added elsewhere
    // meanwhile does not undo the choice when the window comes back to the front.
    tria(quotes, "QUI");
    altra.execute("Insert Into TipusQuota (TipusQuota, Descripcio, NumRebuts) Values ('BIM', 'Bimestral', 6)");
    main.portaAlDavant("frmTaules");
    QApplication::processEvents();
    main.portaAlDavant("frmAbonats");
    QApplication::processEvents();
    EXPECT_TRUE(entrades(quotes).contains("Bimestral"));
    EXPECT_EQ(quotes->currentData().toString(), "QUI");
    abonats->Aceptar_Click();
    EXPECT_EQ(abonats->Estat, estat::Navegant);
    EXPECT_EQ(valor("Select TipusQuota From Socis Where CodiSoci = ?", {abonats->txtFields[0]->text()}), "QUI");
    EXPECT_TRUE(t.dialogs.messages().empty()) << t.dialogs.messages().front().toStdString();
}

// Modifying a member, the user chooses from a list a row that another station
// (the keyed engine's own shell, a process of its own) then deletes. Back in
// front, the member window reads its lists again: the box keeps showing the
// choice, and the save stores it, never the value the member had before. A
// bank or payment form whose row is gone is stored as chosen; a member type or
// fee type must be one of its table's, so the save says it is wrong and the
// member stays in edit. The member's own value deleted meanwhile stays too.
TEST_F(FrmAbonatsTest, AChoiceWhoseRowAnotherStationDeletesIsNeitherLostNorReplaced) {
    const struct {
        int combo;
        const char* tria;          // the value chosen, "" to change only the name
        const char* mostra;        // what the box shows once back in front
        const char* esborra;       // the other station's statement
        const char* torna;         // what puts the row back afterwards
        const char* camp;          // the member's column
        const char* abans;         // its value before the edit
        const char* missatge;      // the save's refusal, "" for none
    } casos[] = {
        {3, "BSCHESMMXXX", "Santander", "Delete From LlistaBancs Where CodiBIC = 'BSCHESMMXXX'",
         "Insert Into LlistaBancs Values ('BSCHESMMXXX', 'Santander', '0049')", "BIC", "Null", ""},
        {2, "1", "Domiciliat", "Delete From FormesPagament Where CodiFormaPagament = 1",
         "Insert Into FormesPagament Values (1, 'Domiciliat', -1)", "FormaPagament", "2", ""},
        {2, "", "Efectiu", "Delete From FormesPagament Where CodiFormaPagament = 2",
         "Insert Into FormesPagament Values (2, 'Efectiu', 0)", "FormaPagament", "2", ""},
        {1, "MEN", "Mensual", "Delete From TipusQuota Where TipusQuota = 'MEN'",
         "Insert Into TipusQuota Values ('MEN', 'Mensual', 12)", "TipusQuota", "TRI", "Tipus de quota incorrecte"},
        {0, "DIA", "Diürn", "Delete From TipusSoci Where TipusSoci = 'DIA'",
         "Insert Into TipusSoci Values ('DIA', 'Diürn', '1899-12-30 08:00:00', '1899-12-30 20:00:00', 'LMXJV')",
         "TipusSoci", "NIT", "Tipus de soci incorrecte"},
    };
    for (const auto& c : casos) {
        const std::string cas = std::string(c.camp) + " " + c.tria;
        t.dialogs.clear();
        Serveis serveis;
        frmMain main(t.context, serveis);
        main.Form_Load();
        main.show();
        auto* abonats = new frmAbonats(t.context);
        main.mostraFinestra(abonats);
        vesA(*abonats, "00007");
        abonats->Modificaciones_Click();
        QComboBox* combo = abonats->comboFields[c.combo];
        if (*c.tria) tria(combo, c.tria);
        QTest::keyClicks(abonats->txtFields[2], "-Puig");
        ASSERT_TRUE(sortidaShell("sqlcipher", path, QString::fromUtf8(kContrasenya), c.esborra)) << cas;

        main.mostraFinestra(new frmTaules(t.context));
        QApplication::processEvents();
        main.portaAlDavant("frmAbonats");
        QApplication::processEvents();
        ASSERT_EQ(main.mdiArea->activeSubWindow()->widget(), abonats) << cas;
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.mostra)) << cas << ": the box keeps what it showed";
        const QString triat = *c.tria ? QString::fromLatin1(c.tria) : QString::fromLatin1(c.abans);
        EXPECT_EQ(combo->currentData().toString(), triat) << cas;

        abonats->Aceptar_Click();
        const QString nom = valor("Select Cognom1 From Socis Where CodiSoci = '00007'");
        if (*c.missatge) {
            EXPECT_EQ(t.dialogs.messages(), std::vector<QString>{QString::fromUtf8(c.missatge)}) << cas;
            EXPECT_EQ(abonats->Estat, estat::Modificant) << cas;
            EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.mostra)) << cas;
            EXPECT_EQ(nom, "Serra") << cas << ": nothing is stored";
            EXPECT_EQ(valor(QStringLiteral("Select %1 From Socis Where CodiSoci = '00007'").arg(c.camp)), c.abans)
                << cas;

            // The row back at the other station: the box shows it as its
            // table has it, and the choice is stored.
            ASSERT_TRUE(sortidaShell("sqlcipher", path, QString::fromUtf8(kContrasenya), c.torna)) << cas;
            main.portaAlDavant("frmTaules");
            QApplication::processEvents();
            main.portaAlDavant("frmAbonats");
            QApplication::processEvents();
            EXPECT_EQ(entrades(combo).count(QString::fromUtf8(c.mostra)), 1) << cas;
            t.dialogs.clear();
            abonats->Aceptar_Click();
        } else {
            ASSERT_TRUE(sortidaShell("sqlcipher", path, QString::fromUtf8(kContrasenya), c.torna)) << cas;
        }
        EXPECT_TRUE(t.dialogs.messages().empty()) << cas << ": " << t.dialogs.messages().front().toStdString();
        EXPECT_EQ(abonats->Estat, estat::Navegant) << cas;
        EXPECT_EQ(valor(QStringLiteral("Select %1 From Socis Where CodiSoci = '00007'").arg(c.camp)), triat) << cas;
        EXPECT_EQ(valor("Select Cognom1 From Socis Where CodiSoci = '00007'"), "Serra-Puig") << cas;
        t.context.Connexio.execute(
            "Update Socis Set Cognom1 = 'Serra', BIC = Null, FormaPagament = 2, TipusQuota = 'TRI', TipusSoci = 'NIT' "
            "Where CodiSoci = '00007'");
        for (QMdiSubWindow* sub : main.mdiArea->subWindowList()) sub->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
