/*
 * Builds the help dialog from one constant table, in which a row pairs a toolbar button's name
 * with its explanation. The static lookups turn an index into the name, the text or the picture,
 * and the constructor walks the indexes once to lay out picture and label side by side. Both
 * widgets are kept in arrays under that same index. The window centres itself the first time it is
 * shown, and its exit button ends it through reject().
 */
#include "shell/frm_ajuda_botons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "forms/centrar_form.h"
#include "forms/imatges_barra.h"
#include "shell/icones.h"
#include "moc_frm_ajuda_botons.cpp"

namespace orvalda {
namespace {

struct Explicacio {
    const char* boto;  // the toolbar button whose picture is shown
    const char* text;
};

// Index order runs down each of the three columns.
const Explicacio kExplicacions[frmAjudaBotons::kNumBotons] = {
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

// Four rows to a column: the 12 entries fill exactly three columns, and a thirteenth would start a
// fourth.
constexpr int kFilesPerColumna = 4;

}  // namespace

QPixmap frmAjudaBotons::ImatgeDe(int index) {
    // The reports picture is that of the report-definition windows; every
    // other one is the record toolbar button's own.
    const QString boto = BotoDe(index);
    return boto == QStringLiteral("Impressions") ? Imatge(boto, 32) : ImatgeBotoRegistre(boto, 32);
}

// The index is not checked here or in the two other lookups: it must lie between 0 and kNumBotons
// - 1. The table is decoded as UTF-8 because the explanations hold accented letters.
QString frmAjudaBotons::BotoDe(int index) { return QString::fromUtf8(kExplicacions[index].boto); }
QString frmAjudaBotons::ExplicacioDe(int index) { return QString::fromUtf8(kExplicacions[index].text); }

frmAjudaBotons::frmAjudaBotons(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAjudaBotons"));
    setWindowTitle(QStringLiteral("Explicació dels botons"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    for (int i = 0; i < kNumBotons; ++i) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("picBotons_%1").arg(i));
        picture->setPixmap(ImatgeDe(i));
        picture->setFrameShape(QFrame::Panel);
        picture->setFrameShadow(QFrame::Raised);
        picture->setFixedSize(40, 40);
        picture->setAlignment(Qt::AlignCenter);
        auto* label = new QLabel(ExplicacioDe(i), this);
        label->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        label->setWordWrap(true);
        label->setMinimumWidth(170);
        // Each column of the table takes two grid columns, picture then text. Index 6 gives column
        // 1 and row 2, so its picture goes to grid column 2 and its label to grid column 3.
        const int column = i / kFilesPerColumna;
        const int row = i % kFilesPerColumna;
        grid->addWidget(picture, row, column * 2);
        grid->addWidget(label, row, column * 2 + 1);
        picBotons[static_cast<size_t>(i)] = picture;
        lblLabels[static_cast<size_t>(i)] = label;
    }

    Salida = new QToolButton(this);
    Salida->setObjectName(QStringLiteral("Salida"));
    Salida->setIcon(IconaBotoRegistre(QStringLiteral("Salida")));
    Salida->setIconSize(QSize(32, 32));
    Salida->setToolTip(QStringLiteral("Sortir"));
    connect(Salida, &QToolButton::clicked, this, &frmAjudaBotons::Salida_Click);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Salida);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
}

void frmAjudaBotons::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen once its final size is known.
    if (!centrat_) CentrarForm(*this);
    // Remembered so that a window hidden and shown again stays where the user moved it.
    centrat_ = true;
}

void frmAjudaBotons::Salida_Click() { reject(); }

}  // namespace orvalda
