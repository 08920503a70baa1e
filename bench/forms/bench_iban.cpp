// One IBAN check-digit computation, as the member window and the remittance
// writers make it per account.
#include <benchmark/benchmark.h>

#include "forms/iban.h"
#include "platform/qt_dialog_port.h"

static void BM_CalculaDigitsIBAN(benchmark::State& state) {
    orvalda::QtDialogPort dialogs(QStringLiteral("Orvalda"));  // never shown: no question is asked
    const QString country = QStringLiteral("ES"), current = QStringLiteral("00"),
                  account = QStringLiteral("12345678061234567890");
    for (auto _ : state)
        benchmark::DoNotOptimize(orvalda::CalculaDigitsIBAN(dialogs, country, current, account, false));
}
BENCHMARK(BM_CalculaDigitsIBAN);
