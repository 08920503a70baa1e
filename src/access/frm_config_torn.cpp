/*
 * Pages through the turnstiles and copies one at a time between the widgets and the arrays of
 * context_.Parametres. The zero-based tornActual_ ties both directions together: MostraTorn reads
 * the arrays at that index into the widgets, and Aceptar_Click checks the widgets and writes them
 * back to the same index. Moving to another turnstile or leaving drops whatever was not stored
 * first. chkFields_Click keeps the kind list and the reader boxes in step with the in-use box,
 * both after a click and after a load.
 */
#include "access/frm_config_torn.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "forms/bloquejar_controls.h"
#include "forms/centrar_form.h"
#include "moc_frm_config_torn.cpp"

namespace orvalda {
namespace {

// TornsTipus stores the position in this list, so reordering the entries would change the meaning
// of settings already saved. Position 0 stands for no kind chosen, which Aceptar_Click refuses for
// a turnstile in use.
const QStringList kTipus = {QStringLiteral("Cap"), QStringLiteral("Entrada"), QStringLiteral("Sortida"),
                            QStringLiteral("Porta")};

}  // namespace

frmConfigTorn::frmConfigTorn(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmConfigTorn"));
    setWindowTitle(QStringLiteral("Configurar els torns"));

    lblFields[0] = new QLabel(this);
    lblFields[0]->setObjectName(QStringLiteral("lblFields_0"));
    QFont bold = lblFields[0]->font();
    bold.setBold(true);
    lblFields[0]->setFont(bold);

    const QStringList captions = {QStringLiteral("Fer servir:"), QStringLiteral("Té lector de targes:"),
                                  QStringLiteral("Té lector de proximitat:")};
    for (size_t i = 0; i < chkFields.size(); ++i) {
        chkFields[i] = new QCheckBox(this);
        chkFields[i]->setObjectName(QStringLiteral("chkFields_%1").arg(i));
        chkFields[i]->setAccessibleName(captions[static_cast<int>(i)]);
    }
    comboFields[0] = new QComboBox(this);
    comboFields[0]->setObjectName(QStringLiteral("comboFields_0"));
    comboFields[0]->addItems(kTipus);

    Aceptar = new QPushButton(QStringLiteral("Gravar"), this);
    Aceptar->setObjectName(QStringLiteral("Aceptar"));
    Salida = new QPushButton(QStringLiteral("Sortir"), this);
    Salida->setObjectName(QStringLiteral("Salida"));
    Siguiente = new QPushButton(QStringLiteral("Següent"), this);
    Siguiente->setObjectName(QStringLiteral("Siguiente"));
    Previo = new QPushButton(QStringLiteral("Anterior"), this);
    Previo->setObjectName(QStringLiteral("Previo"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field would
    // then press one of them.
    for (QPushButton* button : {Aceptar, Salida, Siguiente, Previo}) button->setAutoDefault(false);

    connect(Aceptar, &QPushButton::clicked, this, &frmConfigTorn::Aceptar_Click);
    connect(Salida, &QPushButton::clicked, this, &frmConfigTorn::Salida_Click);
    connect(Siguiente, &QPushButton::clicked, this, &frmConfigTorn::Siguiente_Click);
    connect(Previo, &QPushButton::clicked, this, &frmConfigTorn::Previo_Click);
    // Only the user's click: a value set by MostraTorn runs the same handler itself.
    connect(chkFields[0], &QCheckBox::clicked, this, [this] { chkFields_Click(0); });
    connect(chkFields[1], &QCheckBox::clicked, this, [this] { chkFields_Click(1); });
    connect(chkFields[2], &QCheckBox::clicked, this, [this] { chkFields_Click(2); });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Nº de torn:"), lblFields[0]);
    fields->addRow(QStringLiteral("Fer servir:"), chkFields[0]);
    fields->addRow(QStringLiteral("Tipus de torn:"), comboFields[0]);
    fields->addRow(QStringLiteral("Té lector de targes:"), chkFields[1]);
    fields->addRow(QStringLiteral("Té lector de proximitat:"), chkFields[2]);

    auto* navigation = new QHBoxLayout;
    navigation->addWidget(Previo);
    navigation->addWidget(Siguiente);
    navigation->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Aceptar);
    buttons->addWidget(Salida);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(navigation);
    layout->addLayout(buttons);

    Form_Load();
}

void frmConfigTorn::Form_Load() {
    adjustSize();
    CentrarForm(*this);
    tornActual_ = 0;
    MostraTorn();
}

void frmConfigTorn::MostraTorn() {
    const DadesParametres& p = context_.Parametres;
    const auto i = static_cast<size_t>(tornActual_);
    lblFields[0]->setText(QString::number(tornActual_ + 1));
    if (p.UtilitzarTorns[i]) {
        chkFields[0]->setChecked(true);
        // A kind outside the list (a hand-edited setting) shows as "Cap",
        // so storing the turnstile asks for its kind.
        const int tipus = p.TornsTipus[i];
        comboFields[0]->setCurrentIndex(tipus >= 0 && tipus < kTipus.size() ? tipus : 0);
        chkFields[1]->setChecked(p.TornsTarges[i]);
        chkFields[2]->setChecked(p.TornsProximitat[i]);
    } else {
        // What is stored for a turnstile out of use is not shown.
        chkFields[0]->setChecked(false);
        comboFields[0]->setCurrentIndex(0);
        chkFields[1]->setChecked(false);
        chkFields[2]->setChecked(false);
    }
    // Runs after either branch, so that paging from a turnstile in use to one out of use also
    // locks the list and disables the reader boxes.
    chkFields_Click(0);
}

void frmConfigTorn::Siguiente_Click() {
    // The last index is kNumTorns - 1; there the click does nothing and does not wrap round to the
    // first turnstile.
    if (tornActual_ < kNumTorns - 1) {
        ++tornActual_;
        MostraTorn();
    }
}

void frmConfigTorn::Previo_Click() {
    if (tornActual_ > 0) {
        --tornActual_;
        MostraTorn();
    }
}

// Both checks return before the first write, so a refused turnstile leaves the arrays untouched. A
// turnstile out of use skips them. The dialog stays open on the same turnstile afterwards.
void frmConfigTorn::Aceptar_Click() {
    if (chkFields[0]->isChecked()) {
        // The index is 0 for "Cap" and -1 when nothing is selected; both count as no kind.
        if (comboFields[0]->currentIndex() <= 0) {
            context_.dialogs.messageBox(QStringLiteral("Cal definir el tipus de torn del que estem parlant."),
                                        msg::OKOnly | msg::Critical, QString());
            return;
        }
        if (!chkFields[1]->isChecked() && !chkFields[2]->isChecked()) {
            context_.dialogs.messageBox(QStringLiteral("Cal marcar al menys un tipus de lector."),
                                        msg::OKOnly | msg::Critical, QString());
            return;
        }
    }
    DadesParametres& p = context_.Parametres;
    const auto i = static_cast<size_t>(tornActual_);
    // Unticking the in-use box only disables the other widgets, so their values are still stored:
    // turnstile 3 loaded with kind 2 and then unticked gives UtilitzarTorns[2] false and
    // TornsTipus[2] still 2. Shown again it appears blank, and storing it then writes kind 0 and
    // no readers.
    p.UtilitzarTorns[i] = chkFields[0]->isChecked();
    p.TornsTipus[i] = static_cast<int16_t>(std::max(comboFields[0]->currentIndex(), 0));
    p.TornsTarges[i] = chkFields[1]->isChecked();
    p.TornsProximitat[i] = chkFields[2]->isChecked();
}

// The dialog ends as accepted whether or not anything was stored, so its result does not tell the
// caller if the arrays changed.
void frmConfigTorn::Salida_Click() { accept(); }

void frmConfigTorn::chkFields_Click(int index) {
    if (index != 0) return;
    const bool enUs = chkFields[0]->isChecked();
    // The locked list keeps its look and its entry but takes no new choice.
    BloquejaControl(*comboFields[0], !enUs);
    chkFields[1]->setEnabled(enUs);
    chkFields[2]->setEnabled(enUs);
}

bool frmConfigTorn::tipusBloquejat() const { return ControlBloquejat(*comboFields[0]); }

}  // namespace orvalda
