#include "net/frm_novetats.h"

#include "data/registre.h"
#include "forms/centrar_form.h"
#include "platform/adreca_web.h"

namespace orvalda {
namespace {

const QString kRegistreNovetats = QStringLiteral("Registre");

// The window's measures were set in twips; 15 make a pixel on the usual screen.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

}  // namespace

frmNovetats::frmNovetats(Context& context, QString nomPrograma, std::function<bool(const QUrl&)> obreAdreca,
                         QWidget* parent)
    : QDialog(parent), context_(context), nomPrograma_(std::move(nomPrograma)), obreAdreca_(std::move(obreAdreca)) {
    setObjectName(QStringLiteral("frmNovetats"));
    setFixedSize(6660 / 15, 5175 / 15);

    txtMissatge = new QPlainTextEdit(this);
    txtMissatge->setObjectName(QStringLiteral("txtMissatge"));
    txtMissatge->setReadOnly(true);
    txtMissatge->setGeometry(twips(120, 60, 6375, 4035));

    lblLink = new QLabel(this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    lblLink->setGeometry(twips(120, 4200, 6375, 195 + 60));
    lblLink->setTextFormat(Qt::RichText);
    lblLink->setCursor(Qt::PointingHandCursor);
    // The address is opened by the click below, never by the label itself.
    lblLink->setOpenExternalLinks(false);
    connect(lblLink, &QLabel::linkActivated, this, [this] { lblLink_Click(); });

    chkFields = new QCheckBox(this);
    chkFields->setObjectName(QStringLiteral("chkFields"));
    chkFields->setGeometry(twips(120, 4905, 5295, 195 + 60));
    connect(chkFields, &QCheckBox::clicked, this, [this] { chkFields_Click(); });

    cmbSortir = new QPushButton(this);
    cmbSortir->setObjectName(QStringLiteral("cmbSortir"));
    cmbSortir->setGeometry(twips(5940, 4500, 600, 600));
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

    if (!context_.URLNovetats.trimmed().isEmpty()) {
        lblLink->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(missatges_novetats::Link.toHtmlEscaped()));
        lblLink->show();
    } else {
        lblLink->hide();
    }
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

void frmNovetats::lblLink_Click() {
    // The address may come from the update server: only a web page is opened,
    // and a failure to open it is ignored.
    if (!obreAdreca_) return;
    if (const auto url = AdrecaWeb(context_.URLNovetats)) obreAdreca_(*url);
}

}  // namespace orvalda
