#include "access/proces_simulador.h"

#include <gtest/gtest.h>

namespace orvalda::test {

ProcesSimulador::ProcesSimulador(const QString& script, std::function<void(const QString&)> linia,
                                 const QStringList& arguments)
    : nom_(script), linia_(std::move(linia)) {
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start(QStringLiteral(SYSTEM_PYTHON3),
                   QStringList{QStringLiteral(ORVALDA_SOURCE_DIR "/tests/peers/") + script} + arguments +
                       QStringList{pty_.peerEnd()});
    bool preparat = false;
    esperaFins([&] {
        if (process_.canReadLine()) preparat = process_.readLine().trimmed() == "READY";
        return preparat || process_.state() == QProcess::NotRunning;
    });
    if (!preparat) ADD_FAILURE() << nom_.toStdString() << " did not start: " << process_.readAllStandardError().toStdString();
}

ProcesSimulador::~ProcesSimulador() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(2000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
    const QByteArray errors = process_.readAllStandardError();
    if (!errors.isEmpty()) ADD_FAILURE() << nom_.toStdString() << ": " << errors.toStdString();
}

void ProcesSimulador::ordre(const QString& linia) {
    process_.write(linia.toLatin1() + '\n');
    sincronitza();
}

void ProcesSimulador::llegeix() {
    while (process_.canReadLine()) {
        const QString linia = QString::fromLatin1(process_.readLine()).trimmed();
        if (linia.startsWith(QLatin1String("ECHO"))) ++ecosRebuts_;
        else if (linia_) linia_(linia);
    }
}

void ProcesSimulador::sincronitza() {
    process_.write(QStringLiteral("echo %1\n").arg(++ecos_).toLatin1());
    if (!esperaFins([&] {
            llegeix();
            return ecosRebuts_ >= ecos_;
        }))
        ADD_FAILURE() << nom_.toStdString() << " does not answer";
}

}  // namespace orvalda::test
