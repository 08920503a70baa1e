#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "data/recordset.h"
#include "forms/masked_edit.h"
#include "forms/record_binder.h"
#include "platform/error.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

class RecordBinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.openNewDatabase({
            "CREATE TABLE Perfils (CodiPerfil Text (10) COLLATE NOCASE PRIMARY KEY, DescripcioPerfil Text (50))",
            "INSERT INTO Perfils VALUES ('ADMIN', 'Administradors'), ('CAIXA', 'Caixers')",
            "CREATE TABLE Vehicles (Matricula Text (10) COLLATE NOCASE NOT NULL PRIMARY KEY, Model Text (20), "
            "Alta DateTime, Hora DateTime, Actiu Logical, Perfil Text (10))",
            "INSERT INTO Vehicles VALUES ('1234ABC', 'Berlina', '2024-03-05 00:00:00', '1899-12-30 08:30:00', -1, "
            "'caixa')",
            "INSERT INTO Vehicles VALUES ('5678XYZ', NULL, NULL, NULL, NULL, 'VELL')",
        });
        perfils = std::make_unique<Recordset>(t.context.Connexio, "SELECT * FROM Perfils ORDER BY CodiPerfil");
        rs = std::make_unique<Recordset>(t.context.Connexio, "SELECT * FROM Vehicles ORDER BY Matricula");
        binder = std::make_unique<RecordBinder>(*rs);
        matricula = new QLineEdit(&finestra);
        model = new QLineEdit(&finestra);
        alta = new MaskedEdit(MaskedEdit::Format::Date, &finestra);
        hora = new MaskedEdit(MaskedEdit::Format::Time, &finestra);
        actiu = new QCheckBox(&finestra);
        perfil = new QComboBox(&finestra);
        RecordBinder::fillLookup(*perfil, *perfils, "DescripcioPerfil", "CodiPerfil");
        binder->bindText(matricula, "Matricula");
        binder->bindText(model, "Model");
        binder->bindMasked(alta, "Alta");
        binder->bindMasked(hora, "Hora");
        binder->bindCheck(actiu, "Actiu");
        binder->bindLookup(perfil, "Perfil");
    }

    Value stored(const QString& column, const QString& matricula) {
        return t.context.Connexio.scalar("SELECT " + column + " FROM Vehicles WHERE Matricula = ?", {matricula});
    }

    TestContext t;
    QWidget finestra;
    std::unique_ptr<Recordset> perfils, rs;
    std::unique_ptr<RecordBinder> binder;
    QLineEdit *matricula, *model;
    MaskedEdit *alta, *hora;
    QCheckBox* actiu;
    QComboBox* perfil;
};

}  // namespace

TEST_F(RecordBinderTest, ShowsTheCurrentRowAndEmptiesForANewRowOrNone) {
    binder->show();
    EXPECT_EQ(matricula->text(), "1234ABC");
    EXPECT_EQ(model->text(), "Berlina");
    EXPECT_EQ(alta->text(), "05/03/2024");
    EXPECT_EQ(hora->text(), "08:30");
    EXPECT_TRUE(actiu->isChecked());
    EXPECT_EQ(perfil->currentText(), "Caixers") << "the lookup matches without regard to case";

    rs->moveNext();
    binder->show();
    EXPECT_EQ(model->text(), "");
    EXPECT_TRUE(alta->isBlank());
    EXPECT_FALSE(actiu->isChecked()) << "Null reads as unchecked";
    EXPECT_EQ(perfil->currentIndex(), -1) << "a code not in the list shows nothing";
    EXPECT_EQ(binder->lookupValue(perfil), "VELL") << "and is still the bound value";

    rs->addNew();
    binder->show();
    EXPECT_EQ(matricula->text(), "");
    EXPECT_EQ(perfil->currentIndex(), -1);
    rs->cancelUpdate();

    rs->moveLast();
    rs->moveNext();  // EOF: no current row
    binder->show();
    EXPECT_EQ(matricula->text(), "");
}

TEST_F(RecordBinderTest, AnEditWritesOnlyTheChangedFieldsSoAnotherStationsChangeSurvives) {
    binder->show();
    // Another station changes the date meanwhile.
    t.context.Connexio.execute("UPDATE Vehicles SET Alta = '2025-01-01 00:00:00' WHERE Matricula = '1234ABC'");
    model->setText("Furgoneta");
    binder->write();
    rs->update();
    EXPECT_EQ(stored("Model", "1234ABC").toString(), "Furgoneta");
    EXPECT_EQ(stored("Alta", "1234ABC").toDateTime().date(), QDate(2025, 1, 1));
    EXPECT_EQ(stored("Perfil", "1234ABC").toString(), "caixa") << "an unchanged lookup is not rewritten";

    // Nothing changed: nothing is pending.
    binder->show();
    binder->write();
    EXPECT_EQ(rs->editMode(), Recordset::EditMode::None);
}

TEST_F(RecordBinderTest, ANewRowGetsWhatWasFilledInAndBlanksStayNull) {
    rs->addNew();
    binder->show();
    matricula->setText("9999KKK");
    hora->setText("17:05");
    perfil->setCurrentIndex(0);
    binder->write();
    rs->update();
    EXPECT_TRUE(stored("Model", "9999KKK").isNull());
    EXPECT_TRUE(stored("Alta", "9999KKK").isNull()) << "a masked box holding only its mask is Null";
    EXPECT_EQ(stored("Hora", "9999KKK").toDateTime(), QDateTime(Value::zeroDate(), QTime(17, 5)));
    EXPECT_EQ(stored("Perfil", "9999KKK").toString(), "ADMIN");
    EXPECT_FALSE(stored("Actiu", "9999KKK").toBool());
}

TEST_F(RecordBinderTest, AValueTheFieldCannotHoldIsRefusedWithItsNumber) {
    struct Cas {
        std::function<void()> tecleja;
        long numero;
    };
    const Cas casos[] = {
        {[&] { model->setText("Un model de nom massa llarg"); }, error_numbers::kValueTooLong},
        {[&] { alta->setText("31/02/2024"); }, error_numbers::kTypeMismatch},
        {[&] { hora->setText("25:00"); }, error_numbers::kTypeMismatch},
    };
    for (const Cas& cas : casos) {
        binder->show();
        cas.tecleja();
        try {
            binder->write();
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), cas.numero);
        }
        rs->cancelUpdate();
    }
    EXPECT_EQ(stored("Model", "1234ABC").toString(), "Berlina");
}

// A date box reads its day strictly: the calendar decides, day and month are
// never swapped, and a box half typed holds no date.
TEST(MaskedEditTest, ADateBoxHoldsACalendarDayOrNone) {
    MaskedEdit box(MaskedEdit::Format::Date);
    const std::pair<const char*, QDate> casos[] = {
        {"29/02/2024", QDate(2024, 2, 29)}, {"31/12/2026", QDate(2026, 12, 31)}, {"31/02/2024", QDate()},
        {"12/13/2024", QDate()},            {"12/0", QDate()},                   {"", QDate()},
    };
    for (const auto& [text, dia] : casos) {
        box.clear();
        box.setText(QString::fromLatin1(text));
        EXPECT_EQ(box.data().value_or(QDate()), dia) << text;
    }
}

// Squeezed into a narrow window, a date or time box still shows its whole
// text: the layout gives it at least the width its mask needs.
TEST(MaskedEditTest, ANarrowWindowStillShowsTheWholeDate) {
    for (const auto& [format, text] : {std::pair{MaskedEdit::Format::Date, "01/01/1980"},
                                       std::pair{MaskedEdit::Format::Time, "23:59"}}) {
        QWidget finestra;
        auto* fila = new QHBoxLayout(&finestra);
        auto* box = new MaskedEdit(format, &finestra);
        fila->addWidget(new QLabel(QStringLiteral("Desde:"), &finestra));
        fila->addWidget(box);
        fila->addWidget(new QPushButton(QStringLiteral("Aplicar Filtre"), &finestra));
        box->setText(QString::fromLatin1(text));
        finestra.resize(60, 40);
        finestra.show();
        QApplication::processEvents();
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->text()) + 8) << text;
    }
}

// A decimal field shows its decimal comma, and left as shown it is no change.
TEST_F(RecordBinderTest, ADecimalFieldReadsWithItsDecimalComma) {
    t.context.Connexio.execute("CREATE TABLE Preus (Codi Text (5) PRIMARY KEY, Descompte Double)");
    t.context.Connexio.execute("INSERT INTO Preus VALUES ('A', 12.5)");
    Recordset preus(t.context.Connexio, "SELECT * FROM Preus");
    RecordBinder lligam(preus);
    QLineEdit descompte(&finestra);
    lligam.bindText(&descompte, "Descompte");
    lligam.show();
    EXPECT_EQ(descompte.text(), "12,5");
    lligam.write();
    EXPECT_EQ(preus.editMode(), Recordset::EditMode::None);
    descompte.setText("7,25");
    lligam.write();
    preus.update();
    EXPECT_EQ(t.context.Connexio.scalar("SELECT Descompte FROM Preus").toDouble(), 7.25);
}
