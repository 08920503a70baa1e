/*
 * Shows the help window and checks that its pictures and texts agree, that they stand in a grid,
 * and that the exit button closes it. A second test checks that the shell's icons can be told
 * apart.
 */
#include <gtest/gtest.h>

#include <QScreen>
#include <QToolButton>

#include "forms/barra_registre.h"
#include "forms/imatges_barra.h"
#include "shell/frm_ajuda_botons.h"
#include "shell/icones.h"

using namespace orvalda;

TEST(AjudaBotons, EachExplanationStandsBesideItsButtonsPicture) {
    frmAjudaBotons help;
    help.show();
    const QPoint middle = help.screen()->geometry().center();
    // QRect::center rounds to a whole pixel, so the two centres may differ by one in each
    // direction.
    EXPECT_LE((help.frameGeometry().center() - middle).manhattanLength(), 2) << "centred on the screen";
    EXPECT_EQ(help.windowTitle(), "Explicació dels botons");
    EXPECT_EQ(help.Salida->toolTip(), "Sortir");

    struct Case {
        const char* picture;
        const char* text;
    } cases[] = {
        {"Primero", "Anar directament al primer registre"},
        {"Previo", "Anar al registre anterior"},
        {"Siguiente", "Anar al reistre següent"},
        {"Ultimo", "Anar directament al darrer registre"},
        {"Borrar", "Eliminar registre"},
        {"Cercar", "Buscar registre. Seleccioni abans el camp de cerca"},
        {"Llista", "Llista de registres"},
        {"Impressions", "Impressions"},
        {"Altas", "Afegir un nou registre"},
        {"Modificaciones", "Modificar el registre actual"},
        {"Aceptar", "Guardar els canvis realitzats"},
        {"Salida", "No guardar els canvis/sortir"},
    };
    // The index ties picBotons, lblLabels and cases together, so the table must keep the window's
    // order.
    for (int i = 0; i < frmAjudaBotons::kNumBotons; ++i) {
        QLabel* picture = help.picBotons[i];
        QLabel* label = help.lblLabels[i];
        EXPECT_EQ(label->text(), cases[i].text) << i;
        // The same picture as the button itself.
        const QPixmap expected = QString(cases[i].picture) == "Impressions" ? Imatge("Impressions", 32)
                                                                             : ImatgeBotoRegistre(cases[i].picture, 32);
        // Two null pictures would compare equal below, so a missing one is ruled out here.
        EXPECT_FALSE(expected.isNull()) << i;
        // Compared as images because QPixmap has no comparison of contents.
        EXPECT_EQ(picture->pixmap().toImage(), expected.toImage()) << i;
        // Beside its picture: on the same line, to its right, before the next column's pictures.
        EXPECT_EQ(label->geometry().center().y(), picture->geometry().center().y()) << i;
        EXPECT_GT(label->x(), picture->x()) << i;
        // Three columns of four, the index running down each column.
        const int column = i / 4, row = i % 4;
        // Index 5, for example, is column 1, row 1: below picture 4, level with picture 1 and to
        // the right of label 1.
        if (row > 0) {
            EXPECT_GT(picture->y(), help.picBotons[i - 1]->y()) << i;
        }
        if (column > 0) {
            EXPECT_EQ(picture->y(), help.picBotons[i - 4]->y()) << i;
            EXPECT_GT(picture->x(), help.lblLabels[i - 4]->x()) << i;
        }
    }

    help.Salida->click();
    EXPECT_FALSE(help.isVisible());
}

TEST(Icones, EveryButtonHasItsOwnPicture) {
    const QStringList names = {"Abonats", "Cobraments", "Facturacio", "Torns", "Copia", "Informes", "Sortir",
                               "Impressions", "PC"};
    QList<QImage> seen;
    // What Imatge gives for a name it does not know. An icon equal to this one is misspelt or was
    // never drawn.
    const QImage blank = Imatge("no existeix", 32).toImage();
    for (const QString& name : names) {
        const QImage image = Imatge(name, 32).toImage();
        EXPECT_NE(image, blank) << name.toStdString();
        // Each image is compared with those before it, so two names sharing one drawing fail at
        // the second name.
        EXPECT_FALSE(seen.contains(image)) << name.toStdString();
        seen << image;
    }
}
