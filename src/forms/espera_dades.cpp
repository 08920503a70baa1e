#include "forms/espera_dades.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "data/connection.h"
#include "data/engine_error.h"
#include "forms/centrar_form.h"

namespace orvalda {
namespace {

// One turn of the wait: short enough for the screen to follow, long enough
// not to miss a holder that lets go for a moment.
constexpr int kTornMs = 250;

// The small window of a wait with no window of the program on the screen.
std::unique_ptr<QDialog> finestraEspera() {
    auto finestra = std::make_unique<QDialog>(QApplication::activeWindow());
    finestra->setObjectName(QStringLiteral("frmEsperaDades"));
    finestra->setWindowTitle(QApplication::applicationName());
    // Nothing to press: it goes as the wait ends.
    finestra->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* text = new QLabel(missatges_espera::EsperantDades, finestra.get());
    text->setObjectName(QStringLiteral("lblEspera"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 36);
    auto* layout = new QVBoxLayout(finestra.get());
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(text);
    finestra->adjustSize();
    CentrarForm(*finestra);
    finestra->show();
    return finestra;
}

}  // namespace

void EsperaDades(Connection& connexio, const std::function<void()>& pas, QLabel* avis) {
    const int espera = connexio.busyWait();
    struct Restaura {
        Connection& connexio;
        int espera;
        ~Restaura() { connexio.setBusyWait(espera); }
    } restaura{connexio, espera};
    std::unique_ptr<QDialog> finestra;
    QString textAvis;
    struct TornaText {
        QLabel* avis;
        const QString& text;
        bool posat = false;
        ~TornaText() {
            if (posat) avis->setText(text);
        }
    } tornaText{avis, textAvis};

    // The first turn shows nothing: a station that is only committing lets
    // go within it.
    QElapsedTimer rellotge;
    rellotge.start();
    bool dit = false;
    connexio.setBusyWait(std::min(espera, kTornMs));
    for (;;) {
        try {
            pas();
            return;
        } catch (const Error& error) {
            if (!esFitxerOcupat(error) || rellotge.elapsed() >= espera) throw;
        }
        if (!dit) {
            dit = true;
            if (avis) {
                textAvis = avis->text();
                tornaText.posat = true;
                avis->setText(missatges_espera::EsperantDades);
            } else {
                finestra = finestraEspera();
            }
        }
        // Painting only: no click or key may start anything on the data
        // file meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        connexio.setBusyWait(static_cast<int>(std::clamp<qint64>(espera - rellotge.elapsed(), 1, kTornMs)));
    }
}

}  // namespace orvalda
