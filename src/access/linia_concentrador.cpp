#include "access/linia_concentrador.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "platform/error.h"
#include "moc_linia_concentrador.cpp"

namespace orvalda {
namespace {

// Marks an exchange under way for as long as it lasts.
class Exercici {
public:
    explicit Exercici(bool& flag) : flag_(flag), abans_(flag) { flag_ = true; }
    ~Exercici() { flag_ = abans_; }
    Exercici(const Exercici&) = delete;
    Exercici& operator=(const Exercici&) = delete;

private:
    bool& flag_;
    bool abans_;
};

}  // namespace

LiniaConcentrador::LiniaConcentrador(QObject* parent) : QObject(parent) {
    connect(&linia_, &SerialLine::dataReceived, this, &LiniaConcentrador::lliura);
}

LiniaConcentrador::~LiniaConcentrador() { Tanca(); }

void LiniaConcentrador::ObrePort(const QString& device) {
    Tanca();
    linia_.setDevice(device);
    linia_.setSettings(kConfiguracioPort);
    linia_.setInBufferSize(kBufferEntrada);
    linia_.setOutBufferSize(kBufferSortida);
    separador_.buida();
    linia_.open();
}

void LiniaConcentrador::Tanca() noexcept {
    linia_.close();
    if (dormint_) dormint_->exit(static_cast<int>(Despertar::Tancada));
}

void LiniaConcentrador::EnviaTrama(int IndexTorn, const QString& TextOrdre) {
    linia_.output(FormaTrama(IndexTorn, TextOrdre));
}

QString LiniaConcentrador::EsperaResposta(int IndexTorn, const QString& Codi) {
    if (ErrorComunicacio) return QString();
    const Exercici exercici(enExercici_);
    const QString esperat = QChar(QLatin1Char(kSTX)) + AdrecaTorn(IndexTorn) + Codi;
    const QDeadlineTimer total(terminiMs_, Qt::PreciseTimer);
    for (;;) {
        const int finestra = static_cast<int>(std::min<qint64>(finestraMs_, std::max<qint64>(0, total.remainingTime())));
        const std::optional<QByteArray> trama = rebTrama(finestra);
        if (!trama) {
            ErrorComunicacio = true;
            return QString();
        }
        const QString text = QString::fromLatin1(*trama).toUpper();
        if (text.startsWith(esperat)) {
            if (!ChecksumCorrecte(*trama)) ErrorComunicacio = true;
            return text;
        }
        // A reply of another address or command, or a card read: dropped.
    }
}

QString LiniaConcentrador::Pregunta(int IndexTorn, const QString& TextOrdre, const QString& Codi) {
    ErrorComunicacio = false;
    EnviaTrama(IndexTorn, TextOrdre);
    const QString resposta = EsperaResposta(IndexTorn, Codi);
    return ErrorComunicacio ? QString() : resposta;
}

void LiniaConcentrador::Espera(int Milisegons) {
    const Exercici exercici(enExercici_);
    const QDeadlineTimer termini(Milisegons, Qt::PreciseTimer);
    while (!termini.hasExpired()) {
        // Characters that arrive meanwhile stay for the next exchange.
        const Despertar d = dorm(static_cast<int>(std::max<qint64>(0, termini.remainingTime())));
        if (d == Despertar::Tancada) break;
    }
}

LiniaConcentrador::ResultatConfiguracio LiniaConcentrador::ConfiguraTorn(int IndexTorn, const QString& configuracio) {
    for (int escriptures = 0;; ++escriptures) {
        const QString resposta = Pregunta(IndexTorn, QStringLiteral("4300"), QStringLiteral("B206"));
        if (resposta.isEmpty()) return ResultatConfiguracio::SenseResposta;
        // The six bytes follow STX, the address and "B206".
        if (resposta.mid(7, 12) == configuracio) return ResultatConfiguracio::Configurat;
        if (escriptures == kEscripturesConfiguracio) return ResultatConfiguracio::NoLaPren;
        EnviaTrama(IndexTorn, QStringLiteral("4206") + configuracio);
        Espera(kEsperaConfiguracioMs);
    }
}

void LiniaConcentrador::LliuraTrames(bool lliura) {
    lliurant_ = lliura;
    // Frames that came while nobody took them are handed on now, after the
    // caller has finished what it is doing.
    if (lliura) QTimer::singleShot(0, this, &LiniaConcentrador::lliura);
}

std::optional<QByteArray> LiniaConcentrador::rebTrama(int ms) {
    const QDeadlineTimer termini(ms, Qt::PreciseTimer);
    for (;;) {
        recull();
        if (std::optional<QByteArray> trama = separador_.seguent()) return trama;
        if (!linia_.isOpen() || termini.hasExpired()) return std::nullopt;
        if (dorm(static_cast<int>(std::max<qint64>(0, termini.remainingTime()))) == Despertar::Tancada)
            return std::nullopt;
    }
}

void LiniaConcentrador::recull() {
    if (linia_.isOpen() && linia_.inBufferCount() > 0) separador_.afegeix(linia_.input());
}

LiniaConcentrador::Despertar LiniaConcentrador::dorm(int ms) {
    QEventLoop loop;
    QTimer temps;
    temps.setSingleShot(true);
    temps.setTimerType(Qt::PreciseTimer);
    connect(&temps, &QTimer::timeout, &loop, [&loop] { loop.exit(static_cast<int>(Despertar::Temps)); });
    const QMetaObject::Connection dades = connect(&linia_, &SerialLine::dataReceived, &loop,
                                                  [&loop] { loop.exit(static_cast<int>(Despertar::Dades)); });
    temps.start(ms);
    QEventLoop* abans = dormint_;
    dormint_ = &loop;
    const int rao = loop.exec();
    dormint_ = abans;
    disconnect(dades);
    // Any other code is the program ending: every event loop is being left.
    if (rao == static_cast<int>(Despertar::Temps) || rao == static_cast<int>(Despertar::Dades))
        return static_cast<Despertar>(rao);
    if (rao != static_cast<int>(Despertar::Tancada)) linia_.close();
    return Despertar::Tancada;
}

void LiniaConcentrador::lliura() {
    if (!lliurant_ || enExercici_ || lliurantAra_) return;
    // One frame is handed on at a time; a receiver that serves the window
    // system meanwhile (a message box) gets the next one when it returns.
    lliurantAra_ = true;
    try {
        for (;;) {
            recull();
            const std::optional<QByteArray> trama = separador_.seguent();
            if (!trama) break;
            emit tramaRebuda(*trama);
            if (!lliurant_ || enExercici_) break;
        }
    } catch (const Error&) {
        // A read that failed leaves nothing to hand on; the next characters
        // that arrive are read afresh.
    }
    lliurantAra_ = false;
}

}  // namespace orvalda
