/*
 * Collects what the simulator process reports on its output lines. Readers first synchronise with
 * the process and drain its output, so results cover every earlier command.
 */
#include "access/simulador_mabyc.h"

namespace orvalda::test {

// `proces_` is declared last, so both buffers its callback fills exist before it starts.
SimuladorMabyc::SimuladorMabyc()
    : proces_(
          QStringLiteral("hub_simulator.py"),
          [this](const QString& linia) {
              // "RX ENQ 1" is stored as "ENQ 1"; "IN 0506" appends bytes 05 06.
              if (linia.startsWith(QLatin1String("RX "))) rebudes_ << linia.mid(3);
              else if (linia.startsWith(QLatin1String("IN "))) bytes_ += QByteArray::fromHex(linia.mid(3).toLatin1());
          },
          {QStringLiteral("--mabyc")}) {}

QByteArray SimuladorMabyc::bytes() {
    proces_.sincronitza();
    proces_.llegeix();
    return bytes_;
}

QStringList SimuladorMabyc::rebudes() {
    proces_.sincronitza();
    proces_.llegeix();
    return rebudes_;
}

bool SimuladorMabyc::esperaRebudes(int n, int ms) {
    return esperaFins(
        [&] {
            proces_.llegeix();
            return rebudes_.size() >= n;
        },
        ms);
}

void SimuladorMabyc::oblida() {
    // Drains pending reports first, or they would reappear after the clearing.
    rebudes();
    rebudes_.clear();
    bytes_.clear();
}

}  // namespace orvalda::test
