// The shift closing and the ticket series window on the visitor tickets' data
// file of 7,000,000 tickets (dades_tiquets.h), on whatever disk
// $ORVALDA_BENCH_DATA names.
//
// BM_TancaTorn: the closing of the 3,000 open tickets (one transaction, each
// row written only where still open, the console's copy read again); in the
// same run, as the baseline, the same rows saved one by one through the
// recordset, each save its own commit. Figures in milliseconds and their ratio.
// BM_SerieDia: "Veure" (the rows and the four totals) and "Renumerar" (the
// day numbered after the file's last day, itself numbered, then shown) on an
// exit day of 5,000 tickets added to the same table for the run. Figures in
// milliseconds.
#include <benchmark/benchmark.h>

#include <chrono>

#include "access/frm_assignacio_tiquets.h"
#include "access/tancament_torn.h"
#include "dades_tiquets.h"

using namespace orvalda;
using namespace orvalda::banc;

namespace {

using Cronometre = std::chrono::steady_clock;
double msEntre(Cronometre::time_point a, Cronometre::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

constexpr int kTiquetsDia = 5000;
const QDate kDiaSerie(2026, 12, 16);
const QString kSqlOberts = QStringLiteral("Select * From Tiquets Where Tancat Is Null Order By NumTiquet");

struct Oficina : EstacioTiquets {
    Oficina() {
        context.AccessosUsuari = QStringLiteral("EEEEEEEEEEE");
        posaEnOrdre();
    }
    ~Oficina() { posaEnOrdre(); }

    // The file as it was made: what a run added removed, its closings undone.
    void posaEnOrdre() {
        context.Connexio.execute(QStringLiteral("DELETE FROM Tiquets WHERE NumTiquet > ?"), {kTiquets});
        context.Connexio.execute(QStringLiteral("UPDATE Tiquets SET Serie = NULL, Numero = NULL WHERE NumTiquet > ?"),
                                 {kTiquets - kPerDia});
        reobre();
    }
    void reobre() {
        context.Connexio.execute(QStringLiteral("UPDATE Tiquets SET Tancat = NULL WHERE NumTiquet > ?"),
                                 {kTiquets - kOberts});
    }
};

void BM_TancaTorn(benchmark::State& state) {
    Oficina o;
    Connection& db = o.context.Connexio;
    std::vector<double> tancament, filaAFila;
    for (auto _ : state) {
        Recordset oberts(db, kSqlOberts);
        const auto a = Cronometre::now();
        const ResultatTancament resultat = TancaTiquets(db, oberts, QStringLiteral("CAIXER"));
        const auto b = Cronometre::now();
        if (resultat.tancats != kOberts) state.SkipWithError("not every open ticket was closed");
        o.reobre();

        // The baseline: each row saved on its own.
        Recordset unaAUna(db, kSqlOberts);
        const auto c = Cronometre::now();
        for (unaAUna.moveFirst(); !unaAUna.eof(); unaAUna.moveNext()) {
            unaAUna.setValue(QStringLiteral("Tancat"), QStringLiteral("CAIXER"));
            unaAUna.update();
        }
        const auto d = Cronometre::now();
        o.reobre();
        tancament.push_back(msEntre(a, b));
        filaAFila.push_back(msEntre(c, d));
        state.SetIterationTime(msEntre(a, b) / 1000.0);
    }
    state.counters["closing_ms"] = percentil(tancament, 0.50);
    state.counters["row_by_row_ms"] = percentil(filaAFila, 0.50);
    state.counters["ratio"] = percentil(filaAFila, 0.50) / std::max(percentil(tancament, 0.50), 1e-9);
}

void BM_SerieDia(benchmark::State& state) {
    Oficina o;
    Connection& db = o.context.Connexio;
    db.execute(QStringLiteral(
                   "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < {dia}) "
                   "INSERT INTO Tiquets (NumTiquet, DataEntrada, HoraEntrada, DataSortida, HoraSortida, Import, "
                   "NumIntern, Tarifa, ValidacioSortida, Tancat) "
                   "SELECT {base} + x, '2026-12-16 00:00:00', '1899-12-30 07:00:00', '2026-12-16 00:00:00', "
                   "printf('1899-12-30 %02d:%02d:%02d', 8 + x / 600, (x / 10) % 60, x % 60), 2.5 + x % 7, "
                   "printf('%07d', x), 1, 1, 'CAIXER' FROM n")
                   .replace(QStringLiteral("{dia}"), QString::number(kTiquetsDia))
                   .replace(QStringLiteral("{base}"), QString::number(kTiquets)));
    // The file's last day already numbered, as the days before a working day are.
    db.execute(QStringLiteral("UPDATE Tiquets SET Serie = 'A', Numero = NumTiquet WHERE NumTiquet > ?"),
               {kTiquets - kPerDia});
    frmAssignacioTiquets finestra(o.context);
    finestra.mtxtFields0->setText(kDiaSerie.toString(QStringLiteral("dd/MM/yyyy")));
    std::vector<double> veure, renumerar;
    for (auto _ : state) {
        const auto a = Cronometre::now();
        finestra.cmbVeure_Click();
        const auto b = Cronometre::now();
        finestra.cmbRenumerar_Click();
        const auto c = Cronometre::now();
        if (finestra.totals().tiquets != kTiquetsDia) state.SkipWithError("the day was not shown whole");
        veure.push_back(msEntre(a, b));
        renumerar.push_back(msEntre(b, c));
        state.SetIterationTime(msEntre(a, c) / 1000.0);
    }
    state.counters["show_ms"] = percentil(veure, 0.50);
    state.counters["renumber_ms"] = percentil(renumerar, 0.50);
}

}  // namespace

BENCHMARK(BM_TancaTorn)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerieDia)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
