#include "access/linia_mabyc.h"

#include <QEventLoop>
#include <optional>

#include "access/ordre_mabyc.h"
#include "platform/error.h"
#include "moc_linia_mabyc.cpp"

namespace orvalda {

LiniaMabyc::LiniaMabyc(QObject* parent) : QObject(parent), linia_(this) {
    timerRebreDades.setSingleShot(true);
    timerRebreDades.setTimerType(Qt::PreciseTimer);
    connect(&timerRebreDades, &QTimer::timeout, this, &LiniaMabyc::tempsEsgotat);
    connect(&linia_, &SerialLine::dataReceived, this, &LiniaMabyc::llegeix);
}

LiniaMabyc::~LiniaMabyc() { Tanca(); }

void LiniaMabyc::ObrePort(const QString& device) {
    Tanca();
    linia_.setDevice(device);
    linia_.setSettings(kConfiguracioPort);
    linia_.setInBufferSize(kBufferEntrada);
    linia_.setOutBufferSize(kBufferSortida);
    linia_.open();
}

void LiniaMabyc::Tanca() noexcept {
    timerRebreDades.stop();
    fet_ = nullptr;
    linia_.close();
    if (dormint_) dormint_->quit();
}

void LiniaMabyc::EnviaOrdreMabyc(const QString& TextOrdre, int IndexTorn) {
    linia_.output(mabyc::FormaOrdreMabyc(TextOrdre, IndexTorn));
}

void LiniaMabyc::EnviaInterrogacio(int IndexTorn) { linia_.output(mabyc::FormaInterrogacio(IndexTorn)); }

void LiniaMabyc::RebRespostaMabyc(bool ModeInterrogacio, Resposta fet) {
    fet_ = std::move(fet);
    modeInterrogacio_ = ModeInterrogacio;
    resposta_.clear();
    timerRebreDades.start(ModeInterrogacio ? interrogacioMs_ : ordreMs_);
    if (ErrorComunicacio) {
        acaba(QString());
        return;
    }
    llegeix();
}

QString LiniaMabyc::RebRespostaMabyc(bool ModeInterrogacio) {
    QString resposta;
    bool rebuda = false;
    QEventLoop loop;
    RebRespostaMabyc(ModeInterrogacio, [&](const QString& r) {
        resposta = r;
        rebuda = true;
        loop.quit();
    });
    if (!rebuda) {
        QEventLoop* abans = dormint_;
        dormint_ = &loop;
        loop.exec();
        dormint_ = abans;
    }
    if (!rebuda) {
        // The line closed, or the program is ending and every loop is left.
        timerRebreDades.stop();
        fet_ = nullptr;
        ErrorComunicacio = true;
    }
    return resposta;
}

void LiniaMabyc::llegeix() {
    if (!fet_ || !linia_.isOpen()) return;
    // Characters that arrive between two exchanges wait for the next one.
    std::optional<QString> resposta;
    try {
        const QByteArray rebut = linia_.input();
        for (qsizetype i = 0; i < rebut.size() && !resposta; ++i) {
            const char c = rebut[i];
            if (c == mabyc::kACK) {
                resposta = QString();
            } else if (!modeInterrogacio_) {
                // After a command only the acknowledgement counts.
            } else if (c == mabyc::kSTX) {
                resposta_.clear();
            } else if (c == mabyc::kETX) {
                // The read is acknowledged at once, before anything else happens.
                linia_.output(QByteArray(1, mabyc::kACK));
                resposta = QString::fromLatin1(resposta_);
            } else if (resposta_.size() < kLlargadaMaximaResposta) {
                // Noise that never ends in ETX is bounded; the window ends it.
                resposta_.append(c);
            }
        }
    } catch (const Error&) {
        // A line that fails mid-exchange fails the exchange.
        ErrorComunicacio = true;
        resposta = QString();
    }
    if (resposta) acaba(*resposta);
}

void LiniaMabyc::tempsEsgotat() {
    if (!fet_) return;
    ErrorComunicacio = true;
    acaba(QString());
}

void LiniaMabyc::acaba(const QString& resposta) {
    timerRebreDades.stop();
    descartaPendents();
    Resposta fet = std::move(fet_);
    fet_ = nullptr;
    if (fet) fet(ErrorComunicacio ? QString() : resposta);
}

void LiniaMabyc::descartaPendents() noexcept {
    try {
        if (linia_.isOpen() && linia_.inBufferCount() > 0) linia_.input();
    } catch (const Error&) {
        // A line that cannot be read has nothing left to discard.
    }
}

}  // namespace orvalda
