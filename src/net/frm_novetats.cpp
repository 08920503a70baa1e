#include "net/frm_novetats.h"

#include "data/registre.h"
#include "forms/centrar_form.h"
#include "net/controls_novetats.h"
#include "moc_frm_novetats.cpp"

namespace orvalda {
namespace {

const QString kRegistreNovetats = QStringLiteral("Registre");

}  // namespace

frmNovetats::frmNovetats(Context& context, QString nomPrograma, std::function<bool(const QUrl&)> obreAdreca,
                         QWidget* parent)
    : QDialog(parent), context_(context), nomPrograma_(std::move(nomPrograma)), obreAdreca_(std::move(obreAdreca)) {
    setObjectName(QStringLiteral("frmNovetats"));
    setFixedSize(6660 / 15, 5175 / 15);

    const ControlsNovetats novetats = CreaControlsNovetats(this, [this] { lblLink_Click(); });
    txtMissatge = novetats.txtMissatge;
    lblLink = novetats.lblLink;

    chkFields = new QCheckBox(this);
    chkFields->setObjectName(QStringLiteral("chkFields"));
    chkFields->setGeometry(EnTwips(120, 4905, 5295, 195 + 60));
    connect(chkFields, &QCheckBox::clicked, this, [this] { chkFields_Click(); });

    cmbSortir = new QPushButton(this);
    cmbSortir->setObjectName(QStringLiteral("cmbSortir"));
    cmbSortir->setGeometry(EnTwips(5940, 4500, 600, 600));
    cmbSortir->setToolTip(missatges_novetats::Sortir);
    cmbSortir->setAutoDefault(false);
    connect(cmbSortir, &QPushButton::clicked, this, [this] { cmbSortir_Click(); });

    Form_Load();
}

void frmNovetats::Form_Load() {
    CentrarForm(*this);
    setWindowTitle(missatges_novetats::Titol);
    cmbSortir->setText(missatges_novetats::Sortir);
    chkFields->setText(missatges_novetats::NoMostrar);

    MostraLinkNovetats(*lblLink, context_.URLNovetats);
    txtMissatge->setPlainText(
        LlegirRegistre(context_.settings, true, nomPrograma_, kRegistreNovetats, QStringLiteral("Novetats"), QString())
            .toString());
}

void frmNovetats::chkFields_Click() {
    if (!chkFields->isChecked()) return;
    const int resposta = context_.dialogs.messageBox(
        missatges_novetats::Segur, msg::YesNo | msg::Question | msg::DefaultButton1, QString());
    if (resposta == msg::No) chkFields->setChecked(false);
}

void frmNovetats::cmbSortir_Click() {
    EscriureRegistre(context_.settings, true, nomPrograma_, kRegistreNovetats, QStringLiteral("AmagarNovetats"),
                     chkFields->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    accept();
}

void frmNovetats::lblLink_Click() { ObreNovetats(obreAdreca_, context_.URLNovetats); }

}  // namespace orvalda
