#include "access/simulador_concentrador.h"

#include <gtest/gtest.h>

namespace orvalda::test {

SimuladorConcentrador::SimuladorConcentrador(Tipus tipus)
    : proces_(
          QStringLiteral("hub_simulator.py"),
          [this](const QString& linia) {
              if (linia.startsWith(QLatin1String("RX "))) rebudes_ << linia.mid(3);
              else if (linia.startsWith(QLatin1String("IN "))) bytes_ += QByteArray::fromHex(linia.mid(3).toLatin1());
          },
          tipus == Tipus::Mabyc ? QStringList{QStringLiteral("--mabyc")} : QStringList{}) {}

void SimuladorConcentrador::targeta(int torn, const QString& text, bool minuscules) {
    ordre(QStringLiteral("card %1 %2%3")
              .arg(torn, 2, 10, QLatin1Char('0'))
              .arg(text, minuscules ? QStringLiteral(" lower") : QString()));
}

QStringList SimuladorConcentrador::rebudes() {
    proces_.sincronitza();
    proces_.llegeix();
    return rebudes_;
}

QByteArray SimuladorConcentrador::bytes() {
    rebudes();
    return bytes_;
}

bool SimuladorConcentrador::esperaRebudes(int n, int ms) {
    return esperaFins(
        [&] {
            proces_.llegeix();
            return rebudes_.size() >= n;
        },
        ms);
}

bool SimuladorConcentrador::obre(int torn, const QString& text) {
    oblida();
    targeta(torn, text);
    targeta(torn, QStringLiteral("XNOTARJA"));
    // The console answers the reads in order, and the read that is no card
    // last: once its answer is here nothing of this exchange is still on its
    // way, so the next exchange starts from a quiet line. Taken after the
    // first answer alone, the end of the reading could arrive in the middle
    // of the next exchange and be taken for its answer.
    const QString obertura = cosTrama(torn - 1, QStringLiteral("5102000A"));
    const QString tancament = cosTrama(torn - 1, QStringLiteral("5900"));
    if (!esperaFins([&] {
            proces_.llegeix();
            return rebudes_.contains(tancament);
        })) {
        ADD_FAILURE() << "turnstile " << torn << " got no end of the reading; received: "
                      << rebudes_.join(QLatin1Char(' ')).toStdString();
        return false;
    }
    const QStringList respostes = rebudes();
    if (respostes == QStringList{obertura, tancament}) return true;
    if (respostes != QStringList{tancament})
        ADD_FAILURE() << "turnstile " << torn << " answered " << respostes.join(QLatin1Char(' ')).toStdString();
    return false;
}

void SimuladorConcentrador::oblida() {
    rebudes();
    rebudes_.clear();
    bytes_.clear();
}

QString cosTrama(int IndexTorn, const QString& TextOrdre) {
    const QString cos = QStringLiteral("%1").arg(IndexTorn + 1, 2, 10, QLatin1Char('0')) + TextOrdre;
    unsigned suma = 0;
    for (QChar c : cos) suma += c.unicode();
    return cos + QStringLiteral("%1").arg(suma % 256, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace orvalda::test
