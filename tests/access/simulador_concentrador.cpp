#include "access/simulador_concentrador.h"

#include <gtest/gtest.h>

namespace orvalda::test {

SimuladorConcentrador::SimuladorConcentrador() {
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start(QStringLiteral(SYSTEM_PYTHON3),
                   {QStringLiteral(ORVALDA_SOURCE_DIR "/tests/peers/hub_simulator.py"), pty_.peerEnd()});
    bool preparat = false;
    esperaFins([&] {
        if (process_.canReadLine()) preparat = process_.readLine().trimmed() == "READY";
        return preparat || process_.state() == QProcess::NotRunning;
    });
    if (!preparat) ADD_FAILURE() << "hub simulator did not start: " << process_.readAllStandardError().toStdString();
}

SimuladorConcentrador::~SimuladorConcentrador() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(2000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
    const QByteArray errors = process_.readAllStandardError();
    if (!errors.isEmpty()) ADD_FAILURE() << "hub simulator: " << errors.toStdString();
}

void SimuladorConcentrador::ordre(const QString& linia) {
    process_.write(linia.toLatin1() + '\n');
    sincronitza();
}

void SimuladorConcentrador::targeta(int torn, const QString& text, bool minuscules) {
    ordre(QStringLiteral("card %1 %2%3")
              .arg(torn, 2, 10, QLatin1Char('0'))
              .arg(text, minuscules ? QStringLiteral(" lower") : QString()));
}

void SimuladorConcentrador::llegeix() {
    while (process_.canReadLine()) {
        const QString linia = QString::fromLatin1(process_.readLine()).trimmed();
        if (linia.startsWith(QLatin1String("RX "))) rebudes_ << linia.mid(3);
        else if (linia.startsWith(QLatin1String("ECHO"))) ++ecosRebuts_;
    }
}

void SimuladorConcentrador::sincronitza() {
    process_.write(QStringLiteral("echo %1\n").arg(++ecos_).toLatin1());
    if (!esperaFins([&] {
            llegeix();
            return ecosRebuts_ >= ecos_;
        }))
        ADD_FAILURE() << "hub simulator does not answer";
}

QStringList SimuladorConcentrador::rebudes() {
    sincronitza();
    llegeix();
    return rebudes_;
}

bool SimuladorConcentrador::esperaRebudes(int n, int ms) {
    return esperaFins(
        [&] {
            llegeix();
            return rebudes_.size() >= n;
        },
        ms);
}

void SimuladorConcentrador::oblida() {
    rebudes();
    rebudes_.clear();
}

QString cosTrama(int IndexTorn, const QString& TextOrdre) {
    const QString cos = QStringLiteral("%1").arg(IndexTorn + 1, 2, 10, QLatin1Char('0')) + TextOrdre;
    unsigned suma = 0;
    for (QChar c : cos) suma += c.unicode();
    return cos + QStringLiteral("%1").arg(suma % 256, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace orvalda::test
