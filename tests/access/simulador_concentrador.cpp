#include "access/simulador_concentrador.h"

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
    return esperaRebudes(1) && rebudes().first() == cosTrama(torn - 1, QStringLiteral("5102000A"));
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
