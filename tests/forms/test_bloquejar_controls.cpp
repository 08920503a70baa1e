#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include "forms/bloquejar_controls.h"
#include "forms/estat_edicio.h"
#include "forms/masked_edit.h"

using namespace orvalda;

namespace {

struct Finestra {
    Finestra() {
        text = new QLineEdit(&widget);
        multi = new QPlainTextEdit(&widget);
        combo = new QComboBox(&widget);
        combo->addItems({"D", "L", "E"});
        editable = new QComboBox(&widget);
        editable->setEditable(true);
        casella = new QCheckBox(&widget);
        opcio = new QRadioButton(&widget);
        mascara = new MaskedEdit(MaskedEdit::Format::Date, &widget);
        data = new QDateEdit(&widget);
        etiqueta = new QLabel("Perfil", &widget);
        boto = new QPushButton("Aceptar", &widget);
    }
    QWidget widget;
    QLineEdit* text;
    QPlainTextEdit* multi;
    QComboBox* combo;
    QComboBox* editable;
    QCheckBox* casella;
    QRadioButton* opcio;
    MaskedEdit* mascara;
    QDateEdit* data;
    QLabel* etiqueta;
    QPushButton* boto;
};

}  // namespace

TEST(BloquejarControls, KindsOfControls) {
    Finestra f;
    for (QWidget* w : std::initializer_list<QWidget*>{f.text, f.multi, f.combo, f.editable})
        EXPECT_EQ(TipusDeControl(*w), TipusControl::Text) << w->metaObject()->className();
    for (QWidget* w : std::initializer_list<QWidget*>{f.casella, f.opcio, f.mascara, f.data})
        EXPECT_EQ(TipusDeControl(*w), TipusControl::Commutador) << w->metaObject()->className();
    for (QWidget* w : std::initializer_list<QWidget*>{f.etiqueta, f.boto, f.editable->lineEdit()})
        EXPECT_EQ(TipusDeControl(*w), TipusControl::Altre) << w->metaObject()->className();
}

TEST(BloquejarControls, OnlyBrowsingAndLockedLockAndOtherControlsAreLeftAlone) {
    struct Cas {
        short estat;
        bool bloquejat;
    };
    // State 4 keeps everything locked: nothing but leaving is possible there.
    const Cas casos[] = {{estat::Navegant, true}, {estat::Afegint, false}, {estat::Bloquejat, true},
                         {estat::Modificant, false}, {0, false}, {estat::Navegant, true}};
    Finestra f;
    f.boto->setEnabled(false);  // disabled by the window for its own reasons
    for (const Cas& cas : casos) {
        BloquejarControls(f.widget, cas.estat);
        for (QWidget* w : std::initializer_list<QWidget*>{f.text, f.multi, f.combo, f.editable}) {
            EXPECT_EQ(ControlBloquejat(*w), cas.bloquejat) << "state " << cas.estat << " " << w->metaObject()->className();
            EXPECT_TRUE(w->isEnabled()) << "a text-like control is locked, never disabled";
        }
        for (QWidget* w : std::initializer_list<QWidget*>{f.casella, f.opcio, f.mascara, f.data})
            EXPECT_EQ(w->isEnabled(), !cas.bloquejat) << "state " << cas.estat << " " << w->metaObject()->className();
        EXPECT_FALSE(f.boto->isEnabled());
        EXPECT_EQ(f.editable->lineEdit()->isReadOnly(), cas.bloquejat);
    }
}

TEST(BloquejarControls, ALockedComboKeepsItsChoiceAgainstKeysAndWheel) {
    Finestra f;
    f.widget.show();
    f.combo->setCurrentIndex(0);
    BloquejarControls(f.widget, estat::Navegant);
    QTest::keyClick(f.combo, Qt::Key_Down);
    QTest::keyClick(f.combo, Qt::Key_E);
    QTest::mouseClick(f.combo, Qt::LeftButton);
    EXPECT_EQ(f.combo->currentIndex(), 0);
    EXPECT_FALSE(f.combo->view()->isVisible()) << "the list does not open";

    BloquejarControls(f.widget, estat::Modificant);
    QTest::keyClick(f.combo, Qt::Key_Down);
    EXPECT_EQ(f.combo->currentIndex(), 1);
}
