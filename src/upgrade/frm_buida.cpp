#include "upgrade/frm_buida.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include "forms/guarda_finestra.h"
#include "platform/cursor_espera.h"
#include "platform/slot_guard.h"
#include "upgrade/log_actualitzacio.h"
#include "upgrade/obre_model.h"
#include "moc_frm_buida.cpp"

namespace orvalda {
namespace {

QProgressBar* barra(QWidget* pare, const char* nom) {
    auto* b = new QProgressBar(pare);
    b->setObjectName(QString::fromLatin1(nom));
    b->setTextVisible(false);
    b->setMinimum(0);
    b->setMaximum(1);
    b->setValue(0);
    return b;
}

QLabel* etiqueta(QWidget* pare, const char* nom, const QString& text = QString()) {
    auto* l = new QLabel(text, pare);
    l->setObjectName(QString::fromLatin1(nom));
    return l;
}

QString comptador(qint64 numero, qint64 total) { return QStringLiteral("%1/%2").arg(numero).arg(total); }

// A bar's range in whole numbers; an empty range still draws as empty.
void posaBarra(QProgressBar* b, qint64 valor, qint64 maxim) {
    b->setMaximum(static_cast<int>(std::clamp<qint64>(maxim, 1, INT_MAX)));
    b->setValue(static_cast<int>(std::clamp<qint64>(valor, 0, b->maximum())));
}

}  // namespace

frmBuida::frmBuida(Context& context, QString model, QString versioPrograma, LogActualitzacio& log, QWidget* parent)
    : FinestraFase(parent), context_(context), model_(std::move(model)), versioPrograma_(std::move(versioPrograma)),
      log_(log) {
    setObjectName(QStringLiteral("frmBuida"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    Label7 = etiqueta(this, "Label7", QStringLiteral("Pas"));
    lblNumPas = etiqueta(this, "lblNumPas");
    pbPas = barra(this, "pbPas");
    Label1 = etiqueta(this, "Label1", QStringLiteral("Taula"));
    lblNumTaula = etiqueta(this, "lblNumTaula");
    lblNomTaula = etiqueta(this, "lblNomTaula");
    pbTaula = barra(this, "pbTaula");
    Label2 = etiqueta(this, "Label2", QStringLiteral("Camp"));
    lblNumCamp = etiqueta(this, "lblNumCamp");
    lblNomCamp = etiqueta(this, "lblNomCamp");
    pbCamp = barra(this, "pbCamp");
    Label4 = etiqueta(this, "Label4", QStringLiteral("Dades"));
    pbDades = barra(this, "pbDades");
    Label5 = etiqueta(this, "Label5", QStringLiteral("Canvis a realitzar"));
    txtCanvis = new QPlainTextEdit(this);
    txtCanvis->setObjectName(QStringLiteral("txtCanvis"));
    txtCanvis->setReadOnly(true);
    txtCanvis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Salida = new QPushButton(QStringLiteral("Sortir"), this);
    Salida->setObjectName(QStringLiteral("Salida"));
    Salida->setAutoDefault(false);
    connect(Salida, &QPushButton::clicked, this, [this] { GuardaFinestra(context_, [this] { Salida_Click(); }); });

    auto* graella = new QGridLayout;
    const auto fila = [&](int r, QLabel* etiqueta, QLabel* numero, QLabel* nom, QProgressBar* b) {
        graella->addWidget(etiqueta, r, 0);
        if (numero) graella->addWidget(numero, r, 1);
        if (nom) graella->addWidget(nom, r, 2);
        graella->addWidget(b, r + 1, 0, 1, 3);
    };
    fila(0, Label7, lblNumPas, nullptr, pbPas);
    fila(2, Label1, lblNumTaula, lblNomTaula, pbTaula);
    fila(4, Label2, lblNumCamp, lblNomCamp, pbCamp);
    fila(6, Label4, nullptr, nullptr, pbDades);
    graella->setColumnStretch(2, 1);
    graella->setColumnMinimumWidth(1, 70);

    auto* peu = new QHBoxLayout;
    peu->addStretch(1);
    peu->addWidget(Salida);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(graella);
    layout->addWidget(Label5);
    layout->addWidget(txtCanvis, 1);
    layout->addLayout(peu);
    resize(520, 440);

    // Load: nothing to leave until the work is over.
    Salida->setEnabled(false);
    setWindowTitle(QStringLiteral("Actualització a ") + versioPrograma_ + QStringLiteral(" Fase 2"));
}

void frmBuida::Treballa() {
    // The work runs inside the upgrade driver's exclusive transaction. A
    // failure rolls it back before it is shown, so no message waits while
    // this station holds the data file; the driver then ends the upgrade.
    Connection& connexio = context_.Connexio;
    fallada_ = !runGuarded(
        context_.dialogs, [this] { ComparaEstructura(); }, {},
        [&connexio] {
            if (connexio.inTransaction()) connexio.rollback();
        });
}

void frmBuida::ComparaEstructura() {
    CursorEspera espera;
    calRevisioManual_ = false;
    canvis_.clear();
    txtCanvis->clear();
    taula_ = camp_ = dades_ = FilaProgres{};
    lblNomTaula->clear();
    lblNumCamp->clear();
    lblNomCamp->clear();
    pbCamp->setValue(0);
    pbDades->setValue(0);

    Connection model;
    // Not a database, or unreadable: the error reaches the driver, which
    // rolls back and shows it.
    ObreModel(model, model_);

    AlineacioEstructura alineacio(context_, model, log_, *this);
    alineacio.ComparaEstructura();
    calRevisioManual_ = alineacio.CalRevisioManual();
    model.close();

    espera.restaura();
    if (!calRevisioManual_) {
        canvis_ = QStringLiteral("CAP");
        txtCanvis->setPlainText(canvis_);
    }
    Salida->setEnabled(true);
}

// A progress bar repaints itself at once when its value moves, so with a
// table and a column shown at a time the drawing would cost several times
// the alignment itself. The table, column and data rows are kept and shown
// a few times a second; a new step and a note show at once.
void frmBuida::repinta(bool araMateix) {
    if (!rellotge_.isValid()) rellotge_.start();
    if (!araMateix && darrerRepintat_ >= 0 && rellotge_.elapsed() - darrerRepintat_ < kMilisegonsEntreRepintats) return;
    darrerRepintat_ = rellotge_.elapsed();
    lblNomTaula->setText(taula_.nom);
    posaBarra(pbTaula, taula_.numero, taula_.total);
    lblNumTaula->setText(taula_.numero > 0 ? comptador(taula_.numero, taula_.total) : QString());
    lblNomCamp->setText(camp_.nom);
    posaBarra(pbCamp, camp_.numero, camp_.total);
    lblNumCamp->setText(camp_.numero > 0 ? comptador(camp_.numero, camp_.total) : QString());
    posaBarra(pbDades, dades_.numero, dades_.total);
    QApplication::processEvents();
}

void frmBuida::pas(int numero) {
    pbPas->setMaximum(6);
    pbPas->setValue(std::min(numero - 1, 6));
    lblNumPas->setText(comptador(std::min(numero, 7), 7));
    repinta(true);
}

void frmBuida::taula(const QString& nom, int numero, int total) {
    taula_ = {nom, numero, total};
    repinta();
}

void frmBuida::camp(const QString& nom, int numero, int total) {
    camp_ = {nom, numero, total};
    repinta();
}

void frmBuida::dades(qint64 numero, qint64 total) {
    dades_ = {QString(), numero, total};
    repinta(numero != 0 && numero == total);
}

void frmBuida::nota(const QString& text) {
    canvis_ += text;
    txtCanvis->setPlainText(canvis_);
    txtCanvis->verticalScrollBar()->setValue(txtCanvis->verticalScrollBar()->maximum());
    repinta(true);
}

void frmBuida::Salida_Click() {
    if (treballant() || !activada()) return;
    sortida_ = true;
    // With manual changes pending the driver closes the log and ends the program.
    done(calRevisioManual_ ? QDialog::Rejected : QDialog::Accepted);
}

void frmBuida::reject() {
    // The title bar's close: nothing while the work runs, `Salida` afterwards.
    if (treballant()) return;
    Salida_Click();
}

AlineacioBuida::AlineacioBuida(QString versioPrograma) : versioPrograma_(std::move(versioPrograma)) {}

AlineacioBuida::~AlineacioBuida() = default;

bool AlineacioBuida::Alinea(Context& context, const QString& model, LogActualitzacio& log) {
    finestra_ = std::make_unique<frmBuida>(context, model, versioPrograma_, log);
    finestra_->UtilitzarJet = QString();
    finestra_->show();
    finestra_->Form_Activate();
    if (!finestra_->fallada()) return true;
    finestra_.reset();
    return false;
}

bool AlineacioBuida::Finalitza(Context& context, LogActualitzacio&) {
    if (!finestra_) return true;
    // Shown again as a modal window; the work has run and does not run again.
    finestra_->hide();
    context.dialogs.showModal(*finestra_);
    const bool continua = !finestra_->CalRevisioManual();
    finestra_.reset();
    return continua;
}

}  // namespace orvalda
