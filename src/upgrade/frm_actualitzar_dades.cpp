/*
 * Builds the window and runs the metadata refresh behind a guard, so an error ends the phase
 * instead of escaping. Treballa calls executa, which opens the model, wires three progress
 * callbacks to the label and bar, and hands control to ActualitzacioMetadades. Its outcome decides
 * whether the window closes as rejected or enables the exit button.
 */
#include "upgrade/frm_actualitzar_dades.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "forms/guarda_finestra.h"
#include "platform/cursor_espera.h"
#include "upgrade/actualitza_metadades.h"
#include "upgrade/log_actualitzacio.h"
#include "upgrade/obre_model.h"
#include "moc_frm_actualitzar_dades.cpp"

namespace orvalda {

// The context and log are kept as references, so both must outlive the window; the two strings are
// owned.
frmActualitzarDades::frmActualitzarDades(Context& context, QString model, QString versioPrograma,
                                         LogActualitzacio& log, QWidget* parent)
    : FinestraFase(parent), context_(context), model_(std::move(model)), versioPrograma_(std::move(versioPrograma)), log_(log) {
    setObjectName(QStringLiteral("frmActualitzarDades"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblTaula = new QLabel(missatges_actualitzar_dades::Inicial, this);
    lblTaula->setObjectName(QStringLiteral("lblTaula"));
    pbSQL = new QProgressBar(this);
    pbSQL->setObjectName(QStringLiteral("pbSQL"));
    pbSQL->setTextVisible(false);
    Salida = new QPushButton(missatges_actualitzar_dades::Sortir, this);
    Salida->setObjectName(QStringLiteral("Salida"));
    Salida->setAutoDefault(false);
    connect(Salida, &QPushButton::clicked, this, [this] { GuardaFinestra(context_, [this] { Salida_Click(); }); });

    auto* fila = new QHBoxLayout;
    fila->addWidget(lblTaula, 1);
    fila->addWidget(Salida);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fila);
    layout->addWidget(pbSQL);
    setMinimumWidth(420);

    Form_Load();
}

void frmActualitzarDades::Form_Load() {
    setWindowTitle(QStringLiteral("Actualizació a ") + versioPrograma_ + QStringLiteral(" Fase 4"));
    Salida->setEnabled(false);
}

void frmActualitzarDades::Treballa() {
    if (!GuardaFinestra(context_, [this] { executa(); })) {
        // Shown already, the family rolled back: the upgrade stops here.
        fallada_ = true;
        done(QDialog::Rejected);
        return;
    }
    lblTaula->setText(missatges_actualitzar_dades::Finalitzat);
    Salida->setEnabled(true);
}

void frmActualitzarDades::executa() {
    CursorEspera espera;
    Connection model;
    // Not a database, or unreadable: the error is raised to the guard.
    ObreModel(model, model_);

    // BuidaComuns is read here, when the work runs, so setting it later has no effect.
    ActualitzacioMetadades actualitzacio(context_.Connexio, model, log_, BuidaComuns);
    ProgresMetadades progres;
    progres.familia = [this](const QString& text) {
        lblTaula->setText(text);
        pbSQL->setValue(0);
        QApplication::processEvents();
    };
    progres.maxim = [this](qint64 maxim) {
        // The lower bound of 1 matters for an empty family: QProgressBar draws a range of 0 to 0
        // as a busy indicator.
        pbSQL->setMaximum(static_cast<int>(std::clamp<qint64>(maxim, 1, INT_MAX)));
    };
    // Repainted a few times a second, not after every row.
    QElapsedTimer rellotge;
    rellotge.start();
    qint64 darrer = -1;
    progres.valor = [&](qint64 valor) {
        // The initial -1 lets the first call through. After a repaint at 100 ms, a call at 130 ms
        // is dropped and one at 140 ms is drawn; the maximum is drawn regardless, so the bar ends
        // full.
        if (darrer >= 0 && rellotge.elapsed() - darrer < 40 && valor != pbSQL->maximum()) return;
        darrer = rellotge.elapsed();
        pbSQL->setValue(static_cast<int>(std::min<qint64>(valor, INT_MAX)));
        QApplication::processEvents();
    };
    actualitzacio.Executa(progres);
}

void frmActualitzarDades::Salida_Click() {
    // Callbacks pump events during the refresh, so a call can arrive midway; it is ignored until
    // the work ends.
    if (treballant()) return;
    accept();
}

}  // namespace orvalda
