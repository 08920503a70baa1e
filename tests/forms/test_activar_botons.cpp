#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "forms/activar_botons.h"
#include "forms/barra_registre.h"
#include "forms/bloquejar_controls.h"
#include "forms/estat_edicio.h"
#include "forms/masked_edit.h"

using namespace orvalda;

namespace {

struct Cas {
    short estat;
    const char* acces;
    const char* actius;  // one letter per button of kBotonsBarra: 1 on, 0 off
};

// The toolbar table, read by state and letter; any state outside 1 to 4 is
// adding, and only "E" exactly gives write access.
const Cas kCasos[] = {
    {estat::Afegint, "E", "00000010001"},    {estat::Modificant, "E", "00000010001"},
    {estat::Modificant, "L", "00000010001"}, {estat::Navegant, "E", "11111111110"},
    {estat::Navegant, "L", "11111110000"},   {estat::Navegant, "e", "11111110000"},
    {estat::Navegant, "", "11111110000"},    {estat::Navegant, "D", "11111110000"},
    {estat::Bloquejat, "E", "00000010000"},  {estat::Bloquejat, "L", "00000010000"},
    {0, "E", "00000010001"},                 {7, "L", "00000010001"},
};

}  // namespace

TEST(ActivarBotons, FollowsTheToolbarTableForEveryStateAndLetter) {
    QWidget finestra;
    new BarraRegistre(BarraRegistre::totsElsBotons(), &finestra);
    for (const Cas& cas : kCasos) {
        ActivarBotons(finestra, cas.estat, QString::fromLatin1(cas.acces));
        for (size_t i = 0; i < kBotonsBarra.size(); ++i) {
            const QString nom = QString::fromLatin1(kBotonsBarra[i]);
            const bool esperat = cas.actius[i] == '1';
            EXPECT_EQ(BotoActiu(finestra, nom), esperat) << "state " << cas.estat << " letter '" << cas.acces << "' "
                                                         << nom.toStdString();
            // The tool button the user clicks follows its action.
            EXPECT_EQ(finestra.findChild<QToolButton*>(nom)->isEnabled(), esperat) << nom.toStdString();
        }
    }
}

TEST(ActivarBotons, AWindowWithoutSomeButtonsGetsTheOthersSetAndPlainButtonsWorkToo) {
    // The users window has no Llista and no Cercar; here the buttons are plain
    // push buttons rather than toolbar actions.
    QWidget finestra;
    for (const QString& nom : BarraRegistre::botonsSenseLlistaNiCercar()) {
        auto* boto = new QPushButton(nom, &finestra);
        boto->setObjectName(nom);
    }
    ActivarBotons(finestra, estat::Afegint, "E");
    ActivarBotons(finestra, estat::Navegant, "E");
    for (const QString& nom : BarraRegistre::botonsSenseLlistaNiCercar())
        EXPECT_EQ(BotoActiu(finestra, nom), nom != "Aceptar") << nom.toStdString();
    EXPECT_FALSE(BotoActiu(finestra, "Llista"));
}

TEST(BarraRegistre, ButtonsCarryTheSystemsTooltipsAndPictures) {
    BarraRegistre barra(BarraRegistre::totsElsBotons());
    EXPECT_EQ(barra.objectName(), "AnuncTB");
    const std::pair<const char*, const char*> tooltips[] = {
        {"Primero", "Primer"}, {"Previo", "Anterior"}, {"Siguiente", "Següent"}, {"Ultimo", "Darrerr"},
        {"Salida", "Sortir"},  {"Borrar", "Borrar"},   {"Altas", "Afegir"},      {"Modificaciones", "Modificar"},
        {"Aceptar", "Gravar"}};
    for (const auto& [nom, tooltip] : tooltips) {
        ASSERT_NE(barra.boto(nom), nullptr) << nom;
        EXPECT_EQ(barra.boto(nom)->toolTip(), QString::fromUtf8(tooltip)) << nom;
    }
    for (const QString& nom : BarraRegistre::totsElsBotons())
        EXPECT_FALSE(barra.boto(nom)->icon().isNull()) << nom.toStdString();

    QStringList premuts;
    QObject::connect(&barra, &BarraRegistre::ButtonClick, [&](const QString& clau) { premuts << clau; });
    barra.boto("Modificaciones")->click();
    barra.boto("Salida")->click();
    EXPECT_EQ(premuts, QStringList({"Modificaciones", "Salida"}));
}

TEST(MostrarBotonsEdicio, ReadersKeepOnlyCancelarAndFindEveryControlLocked) {
    QWidget finestra;
    // Three buttons as plain widgets, one on a toolbar, and no Altas2.
    for (const char* nom : {"Aceptar", "Cancelar", "Borrar"}) {
        auto* boto = new QPushButton(nom, &finestra);
        boto->setObjectName(nom);
    }
    auto* barra = new QToolBar(&finestra);
    auto* borrar2 = new QToolButton;
    borrar2->setObjectName("Borrar2");
    barra->addWidget(borrar2);
    QAction* altas = barra->addAction("Altas");
    altas->setObjectName("Altas");
    finestra.findChild<QPushButton*>("Cancelar")->hide();
    auto* text = new QLineEdit(&finestra);
    auto* combo = new QComboBox(&finestra);
    auto* casella = new QCheckBox(&finestra);
    auto* data = new MaskedEdit(MaskedEdit::Format::Date, &finestra);

    MostrarBotonsEdicio(finestra, "L");
    EXPECT_TRUE(BotoVisible(finestra, "Cancelar")) << "shown again though it was hidden";
    for (const char* nom : {"Aceptar", "Borrar", "Borrar2", "Altas"})
        EXPECT_FALSE(BotoVisible(finestra, nom)) << nom;
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(ControlBloquejat(*combo));
    EXPECT_FALSE(casella->isEnabled());
    EXPECT_FALSE(data->isEnabled());

    MostrarBotonsEdicio(finestra, "E");
    for (const char* nom : {"Aceptar", "Cancelar", "Borrar", "Borrar2", "Altas"})
        EXPECT_TRUE(BotoVisible(finestra, nom)) << nom;
    EXPECT_FALSE(text->isReadOnly());
    EXPECT_FALSE(ControlBloquejat(*combo));
    EXPECT_TRUE(casella->isEnabled());
    EXPECT_TRUE(data->isEnabled());
}
