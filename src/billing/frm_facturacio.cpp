/*
 * Runs the invoicing dialog: it checks access and date, asks about receipts the date already has,
 * and bills in a worker thread. Facturar_Click gathers the options and comenca starts the thread,
 * which reaches the widgets through calls queued to the window's thread. Progress arrives in
 * progres and the end in acaba, which reads the shared Sortida once the thread has finished and
 * may start a second run. fil_ doubles as the run flag: while it is set, facturant() is true and
 * the window refuses to close.
 */
#include "billing/frm_facturacio.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <sqlite3.h>

#include "data/engine_error.h"
#include "forms/centrar_form.h"
#include "forms/dibuix_icones.h"
#include "forms/entry_behaviour.h"
#include "forms/estat_edicio.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "moc_frm_facturacio.cpp"

namespace orvalda {
namespace {

// The run button's picture: a receipt with a green tick.
QIcon iconaFacturar() {
    using namespace dibuix;
    QIcon icona;
    for (int mida : {16, 24, 32, 48}) {
        icona.addPixmap(pinta(
            [](QPainter& p) {
                p.setPen(ploma(kTinta, 1.5));
                p.setBrush(kPaper);
                p.drawRect(QRectF(5, 3, 18, 25));
                p.setPen(ploma(kTinta, 1.2));
                for (int i = 0; i < 3; ++i) p.drawLine(QPointF(9, 9 + i * 4), QPointF(19, 9 + i * 4));
                p.setPen(ploma(kVerd, 3.5));
                p.drawLine(QPointF(15, 22), QPointF(20, 27));
                p.drawLine(QPointF(20, 27), QPointF(29, 15));
            },
            mida));
    }
    return icona;
}

// A check box with its caption before the box, as the window shows them.
QCheckBox* casella(const QString& nom, const QString& text, QWidget* pare) {
    auto* c = new QCheckBox(text, pare);
    c->setObjectName(nom);
    c->setLayoutDirection(Qt::RightToLeft);
    return c;
}

}  // namespace

frmFacturacio::frmFacturacio(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmFacturacio"));
    setWindowTitle(QStringLiteral("Procés de facturació"));

    Label1 = new QLabel(QStringLiteral("Data facturació:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    mtxtData = new MaskedEdit(MaskedEdit::Format::Date, this);
    mtxtData->setObjectName(QStringLiteral("mtxtData"));
    mtxtData->setMaxLength(10);
    selectAllOnFocus(*mtxtData);
    Label1->setBuddy(mtxtData);

    Frame1 = new QGroupBox(QStringLiteral("Excesos"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    chkFacturar = casella(QStringLiteral("chkFacturar"), QStringLiteral("Facturar-los:"), Frame1);
    chkBorrar = casella(QStringLiteral("chkBorrar"), QStringLiteral("Borrar-los:"), Frame1);
    // clicked is emitted for the user's clicks, not for setChecked, so code that sets the box
    // calls the slot itself.
    connect(chkFacturar, &QCheckBox::clicked, this, &frmFacturacio::chkFacturar_Click);

    Facturar = new QPushButton(this);
    Facturar->setObjectName(QStringLiteral("Facturar"));
    Facturar->setIcon(iconaFacturar());
    Facturar->setIconSize(QSize(32, 32));
    // A push button in a dialog is auto-default unless told otherwise, and Enter in the date field
    // could then start a run.
    Facturar->setAutoDefault(false);
    Facturar->setToolTip(QStringLiteral("Realitzar el procés de facturació"));
    connect(Facturar, &QPushButton::clicked, this, &frmFacturacio::Facturar_Click);
    Salida = BotoImatgeRegistre(this, QStringLiteral("Salida"), QStringLiteral("Salida"));
    Salida->setToolTip(QStringLiteral("Sortir"));
    connect(Salida, &QPushButton::clicked, this, &frmFacturacio::Salida_Click);

    pbFacturacio = new QProgressBar(this);
    pbFacturacio->setObjectName(QStringLiteral("pbFacturacio"));
    pbFacturacio->setVisible(false);

    auto* data = new QHBoxLayout;
    data->addWidget(Label1);
    data->addWidget(mtxtData);
    data->addStretch();
    auto* excesos = new QVBoxLayout(Frame1);
    excesos->addWidget(chkFacturar, 0, Qt::AlignLeft);
    excesos->addWidget(chkBorrar, 0, Qt::AlignLeft);
    auto* botons = new QHBoxLayout;
    botons->addStretch();
    botons->addWidget(Facturar);
    botons->addWidget(Salida);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(data);
    layout->addWidget(Frame1);
    layout->addWidget(pbFacturacio);
    layout->addLayout(botons);
    setTabOrder(mtxtData, chkFacturar);
    setTabOrder(chkFacturar, chkBorrar);
    setTabOrder(chkBorrar, Facturar);
    setTabOrder(Facturar, Salida);
    enterMovesFocus(*this);
    setMinimumWidth(300);

    // Last, since it fills, enables and measures the widgets built above.
    Form_Load();
}

frmFacturacio::~frmFacturacio() {
    // A window destroyed while it bills (the program ending) lets the run
    // finish or fail as a whole rather than cutting it off.
    if (fil_) fil_->wait();
}

void frmFacturacio::Form_Load() {
    // The first day of the month that holds the day 30 days from today.
    const QDate dintreDeTrenta = context_.clock.today().addDays(30);
    // From 15 January the 30 days lead to 14 February, so the date offered is 01/02; from 1
    // January they end on the 31st and it is 01/01.
    mtxtData->setText(QStringLiteral("01") + dintreDeTrenta.toString(QStringLiteral("/MM/yyyy")));
    chkFacturar->setChecked(true);
    chkFacturar_Click();
    posaFacturant(false);
    adjustSize();
    CentrarForm(*this);
}

void frmFacturacio::chkFacturar_Click() { chkBorrar->setEnabled(!chkFacturar->isChecked()); }

void frmFacturacio::Salida_Click() {
    if (!facturant()) close();
}

// Esc reaches a dialog through reject(), so a run has to block it here as well as in closeEvent.
void frmFacturacio::reject() {
    if (!facturant()) QDialog::reject();
}

void frmFacturacio::closeEvent(QCloseEvent* event) {
    if (facturant()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Switches the window between idle and running. It does not touch fil_, so comenca sets it and
// acaba clears it first. Facturar comes back only for a user whose access letter allows writing.
void frmFacturacio::posaFacturant(bool enMarxa) {
    mtxtData->setEnabled(!enMarxa);
    Frame1->setEnabled(!enMarxa);
    Salida->setEnabled(!enMarxa);
    Facturar->setEnabled(!enMarxa && TeEscriptura(LletraAcces(context_.AccessosUsuari, kPosicioAcces)));
    if (enMarxa) {
        pbFacturacio->setRange(0, 0);  // busy until the members are counted
        pbFacturacio->setValue(0);
    }
    pbFacturacio->setVisible(enMarxa);
}

// Runs in the window's thread, queued by the worker. The first call ends the busy display, unless
// total is 0, as a range of 0 to 0 keeps it; a call that finds no run under way is dropped.
void frmFacturacio::progres(int fets, int total) {
    if (!fil_) return;
    pbFacturacio->setRange(0, total);
    pbFacturacio->setValue(fets);
}

void frmFacturacio::Facturar_Click() {
    if (facturant() || !TeEscriptura(LletraAcces(context_.AccessosUsuari, kPosicioAcces))) return;
    const std::optional<QDate> data = mtxtData->data();
    if (!data) {
        context_.dialogs.messageBox(kTextDataIncorrecte, msg::OKOnly | msg::Critical, QString());
        return;
    }
    // The question comes before the run takes the data file's write lock;
    // the run counts the date's receipts again under it.
    int64_t deLaData = 0;
    if (!GuardaFinestra(context_, [&] { deLaData = RebutsDeLaData(context_.Connexio, *data); })) return;
    if (deLaData > 0 && !mateixaData()) return;

    OpcionsFacturacio opcions;
    opcions.data = *data;
    opcions.facturarExcesos = chkFacturar->isChecked();
    opcions.borrarExcesos = chkBorrar->isChecked();
    opcions.percentIVA = context_.Parametres.PercentIVA;
    // The count the user agreed to, 0 when no question was needed. If the run ends as JaFacturada,
    // acaba asks again with the new count.
    opcions.rebutsDeLaDataAcceptats = deLaData;
    comenca(opcions);
}

bool frmFacturacio::mateixaData() {
    return context_.dialogs.messageBox(kTextMateixaData, msg::YesNo | msg::Question, QString()) == msg::Yes;
}

// Must be called in the window's thread with no run under way, as it replaces fil_ and sortida_.
// The options are kept in opcions_ so that acaba can repeat the run.
void frmFacturacio::comenca(const OpcionsFacturacio& opcions) {
    opcions_ = opcions;
    // The run has a connection of its own on its own thread: the window stays
    // responsive, and nothing else of this program (the turnstile console)
    // ever writes inside the run's transaction.
    auto sortida = std::make_shared<Sortida>();
    sortida_ = sortida;
    const QString cadena = context_.CadenaConnexio;
    const int espera = esperaFitxerOcupatMs;
    QPointer<frmFacturacio> finestra(this);
    fil_ = QThread::create([sortida, cadena, espera, opcions, finestra] {
        int percentDit = -1;
        const ProgresFacturacio progres = [&percentDit, finestra](int fets, int total) {
            // The product is taken in 64 bits, since fets * 100 passes the int range above
            // 21,474,836. 150 of 400 gives 37; a total of 0 counts as 100.
            const int percent = total > 0 ? static_cast<int>(static_cast<int64_t>(fets) * 100 / total) : 100;
            // Posts one event per whole percent: with 5,000 members a call is queued about every
            // 50. Starting from -1 lets 0 percent through.
            if (percent == percentDit) return;
            percentDit = percent;
            QMetaObject::invokeMethod(
                finestra, [finestra, fets, total] { if (finestra) finestra->progres(fets, total); },
                Qt::QueuedConnection);
        };
        // An exception that left the thread's function would end the program, so failures are
        // turned into a value in sortida for acaba to show.
        try {
            Connection connexio;
            connexio.open(cadena);
            connexio.setBusyWait(espera);
            sortida->resultat = Factura(connexio, opcions, progres);
        } catch (const Error& error) {
            // The file may already be busy while the connection opens.
            if (esFitxerOcupat(error)) {
                // Reported as a result, not an error, so that acaba shows the same message as when
                // Factura itself ends with Ocupat.
                sortida->resultat = ResultatFacturacio();
                sortida->resultat->fi = ResultatFacturacio::Fi::Ocupat;
            } else {
                sortida->error = error;
            }
        } catch (const std::exception& error) {
            sortida->error = Error(error_numbers::kUnspecified, QString::fromUtf8(error.what()));
        }
    });
    // Connected before start() so that a very short run's end is not missed; the signal comes from
    // the worker and is queued to the window.
    connect(fil_, &QThread::finished, this, &frmFacturacio::acaba);
    posaFacturant(true);
    fil_->start();
}

void frmFacturacio::acaba() {
    if (!fil_) return;
    fil_->deleteLater();
    // Cleared before any message box, so the window counts as idle while the box is open and
    // comenca can put a new thread here.
    fil_ = nullptr;
    posaFacturant(false);
    // Held in a local because comenca gives sortida_ a new value below while resultat still refers
    // into this one.
    const std::shared_ptr<Sortida> sortida = std::move(sortida_);
    if (sortida->error) {
        context_.dialogs.messageBox(sortida->error->numberAndDescription(), msg::OKOnly | msg::Critical, QString());
    } else if (sortida->resultat) {
        const ResultatFacturacio& resultat = *sortida->resultat;
        switch (resultat.fi) {
        case ResultatFacturacio::Fi::Fet:
            context_.dialogs.messageBox(TextFinalFacturacio(resultat), msg::OKOnly | msg::Information, QString());
            break;
        case ResultatFacturacio::Fi::Problemes:
            context_.dialogs.messageBox(TextProblemesFacturacio(resultat.problemes), msg::OKOnly | msg::Critical,
                                        QString());
            break;
        case ResultatFacturacio::Fi::Ocupat:
            context_.dialogs.messageBox(kTextFacturacioOcupada, msg::OKOnly | msg::Exclamation, QString());
            break;
        case ResultatFacturacio::Fi::JaFacturada:
            // Another station billed the date since the question: it is asked
            // again, now with the receipts there are.
            if (mateixaData()) {
                // The same date and choices, with just the accepted count changed, for example
                // from 0 to the 120 receipts now there.
                OpcionsFacturacio opcions = opcions_;
                opcions.rebutsDeLaDataAcceptats = resultat.rebutsDeLaData;
                comenca(opcions);
                // No signal here: the new run's own acaba emits it when that run ends.
                return;
            }
            break;
        }
    }
    emit facturacioAcabada();
}

}  // namespace orvalda
