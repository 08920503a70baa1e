// The collections window's figures on a data file made from the built empty
// model database with 1,000,000 receipts of 20,000 members: the grid's first
// screen with its count and sum, the window itself (offscreen) opened and
// taken to its last row with Ctrl+End, to the scroll bar's end and to its
// middle, page by page from there and from the end, the same ordered by
// surname and by amount, "Marcar Tots" (with the receipts it finds not
// charged, and reading the whole filter's keys, which the first action on it
// does), "Cobrar" on 100,000 selected receipts,
// and ordering by surname as a ratio to ordering by number. Prints first the
// engine's plan of each query as the bridge sends it, then each figure
// (elapsed and processor time) and whether it stays within its bound. Making
// the file takes a minute and about 200 MB of disk in the temporary folder.
//
//   bench_cobraments [receipts members]
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

#include "billing/accions_cobraments.h"
#include "billing/frm_cobraments.h"
#include "billing/rebut.h"
#include "data/connection_string.h"
#include "forms/model_consulta.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "support/motor_sql.h"
#include "support/silent_dialogs.h"

using namespace orvalda;

namespace {

constexpr double kLimitPantallaS = 0.5;
constexpr double kLimitCobrarS = 5.0;
constexpr int kCobrats = 100000;

void omple(Connection& db, int rebuts, int socis) {
    test::ExecutaMotor(db, "PRAGMA synchronous = OFF");
    test::ExecutaMotor(db, "PRAGMA cache_size = -1000000");
    for (const char* sql : {
             "Insert Into FormesPagament Values (1, 'Domiciliat', True)",
             "Insert Into FormesPagament Values (2, 'Efectiu', False)",
             "Insert Into BancsFact (CodiBancFact, Descripcio, Ordre) Values ('B1', 'Banc u', 1)",
             "Insert Into BancsFact (CodiBancFact, Descripcio, Ordre) Values ('B2', 'Banc dos', 2)",
         })
        db.execute(QString::fromLatin1(sql));
    Transaction tx(db, true);
    test::ExecutaMotor(db, QStringLiteral(
                               "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                               "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Matricula, FormaPagament, PrimerRebut, IBAN) "
                               "SELECT substr('0000' || n, -5), 'Soci ' || n, 'Cognom ' || ((n * 7919) % 5000), "
                               "'M' || n, 1 + (n % 5 = 0), n % 3 = 0, 'ES00' || n FROM s")
                               .arg(socis));
    test::ExecutaMotor(db, QStringLiteral(
                               "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                               "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, "
                               "CodiBancFact, Impres, Marca, DataCobrament) "
                               "SELECT substr('0000' || (1 + n % %2), -5), 'A', substr('000000000' || n, -10), "
                               "date('2020-01-01', '+' || (n / 500) || ' days') || ' 00:00:00', 30 + (n % 100) / 4.0, "
                               "1 + (n % 5 = 0), CASE WHEN n % 5 = 0 THEN NULL ELSE 'B' || (1 + n % 2) END, n % 2 = 0, "
                               "'', CASE WHEN n % 4 = 0 THEN '2024-01-01 00:00:00' END FROM s")
                               .arg(rebuts)
                               .arg(socis));
    tx.commit();
    test::ExecutaMotor(db, "PRAGMA synchronous = FULL");
}

// The engine's plan of a statement as the bridge sends it, one line a step.
void mostraPla(Connection& db, const char* nom, const QString& sql, bool dialecte = true) {
    const QString motor = dialecte ? db.translate(sql).statements.front() : sql;
    std::printf("plan of %s:\n  %s\n", nom, motor.toUtf8().constData());
    sqlite3_stmt* pla = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + motor).toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), -1, &pla, nullptr) != SQLITE_OK) {
        std::printf("  (%s)\n", sqlite3_errmsg(db.handle()));
        return;
    }
    while (sqlite3_step(pla) == SQLITE_ROW)
        std::printf("  | %s\n", reinterpret_cast<const char*>(sqlite3_column_text(pla, 3)));
    sqlite3_finalize(pla);
}

// Elapsed time and the process's processor time: on a busy machine the
// second shows what the work itself costs.
class Rellotge {
public:
    Rellotge() { restart(); }
    void restart() {
        paret_.start();
        cpu_ = processador();
    }
    double segons() const { return static_cast<double>(paret_.nsecsElapsed()) / 1e9; }
    double cpu() const { return processador() - cpu_; }

private:
    static double processador() {
        timespec ara{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ara);
        return static_cast<double>(ara.tv_sec) + static_cast<double>(ara.tv_nsec) / 1e9;
    }
    QElapsedTimer paret_;
    double cpu_ = 0;
};

FiltreCobraments totElPeriode() {
    FiltreCobraments f;
    f.desde = QDate(1980, 1, 1);
    f.finsA = QDate(2029, 1, 1);
    return f;
}

// The grid's first page and the label, as "Aplicar Filtre" reads them.
double primeraPantalla(Connection& db, const QString& camp, bool descendent, QString& etiqueta, double& cpu) {
    const FiltreCobraments filtre = totElPeriode();
    Rellotge t;
    ModelConsulta model(db);
    const CamiRebuts cami = TriaCami(db, filtre);
    const ConsultaCobraments c = ConsultaGraellaCobraments(filtre, camp, descendent, cami);
    model.obre(c.sql, c.parametres);
    etiqueta = TextSuma(SumaFiltre(db, filtre, cami));
    cpu = t.cpu();
    return t.segons();
}

// The number of the receipt a row of the window's grid shows.
QString numeroDeFila(frmCobraments& f, int fila) {
    return f.dcRebuts().valor(fila, kColumnaNumFactura).toString();
}

// The collections window on the data file, as the user has it: opened on the
// whole period, highest number first, then taken to its end. Each figure runs
// until the rows reached are drawn. Returns whether Ctrl+End stays within its bound.
bool finestra(const QString& path) {
    test::SilentDialogs dialogs;
    SystemClock clock;
    QTemporaryDir config;
    SettingsStore settings(config.filePath("user"), config.filePath("machine"));
    Context context(dialogs, clock, settings);
    context.CadenaConnexio = FormaCadenaConnexio(path, QString());
    context.Connexio.open(context.CadenaConnexio);
    context.AccessosUsuari = QStringLiteral("EEEEEEEEEEE");
    context.UsuariActual = QStringLiteral("JOAN");

    Rellotge t;
    frmCobraments f(context);
    f.resize(1280, 800);
    f.show();  // outside the main window, showing it reads the list
    QApplication::processEvents();
    QTableView& grid = *f.grdRebuts;
    std::printf("opening the window (%d rows, label %s): %.3f s (cpu %.3f s)\n", f.dcRebuts().rowCount(),
                f.lblSuma->text().toUtf8().constData(), t.segons(), t.cpu());
    grid.setFocus();
    grid.setCurrentIndex(f.dcRebuts().index(0, 0));
    QApplication::processEvents();

    const auto tecla = [&](int key) {
        QKeyEvent prem(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(&grid, &prem);
        grid.viewport()->repaint();
    };
    t.restart();
    tecla(Qt::Key_End);
    const double final = t.segons();
    const double cpuFinal = t.cpu();
    const int darrera = grid.currentIndex().row();
    const bool alFinal = darrera == f.dcRebuts().rowCount() - 1 && numeroDeFila(f, darrera) == "0000000001";
    std::printf("Ctrl+End to the last row (row %d, receipt %s): %.3f s (cpu %.3f s)  %s\n", darrera,
                numeroDeFila(f, darrera).toUtf8().constData(), final, cpuFinal,
                !alFinal ? "WRONG ROW" : final <= kLimitPantallaS ? "within 0.5 s" : "OVER 0.5 s");

    tecla(Qt::Key_Home);
    QApplication::processEvents();
    QScrollBar& barra = *grid.verticalScrollBar();
    t.restart();
    barra.setValue(barra.maximum());
    grid.viewport()->repaint();
    const int baix = grid.rowAt(grid.viewport()->height() - 1);
    std::printf("the scroll bar's end (last row drawn %s): %.3f s (cpu %.3f s)\n",
                numeroDeFila(f, baix < 0 ? f.dcRebuts().rowCount() - 1 : baix).toUtf8().constData(), t.segons(),
                t.cpu());
    t.restart();
    barra.setValue(barra.maximum() / 2);
    grid.viewport()->repaint();
    std::printf("the scroll bar's middle (row %d, receipt %s): %.3f s (cpu %.3f s)\n", grid.rowAt(0),
                numeroDeFila(f, grid.rowAt(0)).toUtf8().constData(), t.segons(), t.cpu());
    std::fflush(stdout);

    // Page by page from where the user is: each page read from the rows next to it.
    const auto pagines = [&](const char* on, int key, int vegades) {
        grid.setCurrentIndex(f.dcRebuts().index(grid.rowAt(grid.viewport()->height() / 2), 0));
        double pitjor = 0;
        Rellotge total;
        for (int i = 0; i < vegades; ++i) {
            Rellotge una;
            QKeyEvent prem(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&grid, &prem);
            grid.viewport()->repaint();
            pitjor = std::max(pitjor, una.segons());
        }
        std::printf("%d x %s %s: %.3f s in all, the slowest %.3f s (row %d, receipt %s)\n", vegades,
                    key == Qt::Key_PageDown ? "Page Down" : "Page Up", on, total.segons(), pitjor,
                    grid.currentIndex().row(), numeroDeFila(f, grid.currentIndex().row()).toUtf8().constData());
        std::fflush(stdout);
    };
    pagines("from the middle", Qt::Key_PageDown, 40);
    pagines("from the middle", Qt::Key_PageUp, 80);
    tecla(Qt::Key_End);
    pagines("from the end", Qt::Key_PageUp, 40);

    // Ordered by surname and by amount (no index gives that order: each read sorts).
    for (const int columna : {1, 5}) {
        grid.setCurrentIndex(f.dcRebuts().index(0, columna));
        t.restart();
        f.grdRebuts_DblClick(f.dcRebuts().index(0, columna));
        grid.viewport()->repaint();
        std::printf("ordered by %s: %.3f s (cpu %.3f s)\n", f.CampOrdenacio.toUtf8().constData(), t.segons(), t.cpu());
        t.restart();
        tecla(Qt::Key_End);
        std::printf("  Ctrl+End: %.3f s (cpu %.3f s)\n", t.segons(), t.cpu());
        t.restart();
        barra.setValue(barra.maximum() / 2);
        grid.viewport()->repaint();
        std::printf("  the scroll bar's middle: %.3f s (cpu %.3f s)\n", t.segons(), t.cpu());
        pagines("  from the middle", Qt::Key_PageDown, 10);
        pagines("  from the middle", Qt::Key_PageUp, 20);
    }
    return alFinal && final <= kLimitPantallaS;
}

}  // namespace

int main(int argc, char** argv) {
    // The window is drawn offscreen unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rebuts = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int socis = argc > 2 ? std::atoi(argv[2]) : 20000;
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvalda.mdb");
    if (!QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path)) return 1;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Connection db;
    db.open(FormaCadenaConnexio(path, QString()));
    std::printf("Making %d receipts of %d members...\n", rebuts, socis);
    std::fflush(stdout);
    omple(db, rebuts, socis);
    db.close();
    db.open(FormaCadenaConnexio(path, QString()));

    const FiltreCobraments filtre = totElPeriode();
    const CamiRebuts cami = TriaCami(db, filtre);
    std::printf("the whole period is read %s\n", cami == CamiRebuts::PerOrdre ? "in the grid's order" : "by date");
    mostraPla(db, "the first screen", ConsultaGraellaCobraments(filtre, QStringLiteral("NumFactura"), true, cami).sql);
    mostraPla(db, "the first screen by Cognom1",
              ConsultaGraellaCobraments(filtre, QStringLiteral("Cognom1"), false, cami).sql);
    mostraPla(db, "the whole filter's keys",
              ConsultaClausCobraments(filtre, QStringLiteral("NumFactura"), true, cami).sql);
    mostraPla(db, "the count and sum", ConsultaSumaCobraments(filtre, cami).sql, false);
    {
        // A page read from the rows next to it, down and up, in number and in surname order.
        const ClauOrdre perNumero{Value(QStringLiteral("0000500000")), Value(QStringLiteral("A"))};
        const ClauOrdre perCognom{Value(QStringLiteral("Cognom 2500")), Value(QStringLiteral("0000500000")),
                                  Value(QStringLiteral("A"))};
        const LlistaPerClau numero = LlistaGraellaCobraments(filtre, QStringLiteral("NumFactura"), true, cami);
        const LlistaPerClau cognom = LlistaGraellaCobraments(filtre, QStringLiteral("Cognom1"), false, cami);
        mostraPla(db, "a page down from a row, by number",
                  ConsultaEntre(numero, SentitLectura::Endavant, &perNumero, nullptr).sql);
        mostraPla(db, "a page up from a row, by number",
                  ConsultaEntre(numero, SentitLectura::Enrere, nullptr, &perNumero).sql);
        mostraPla(db, "a page down from a row, by surname",
                  ConsultaEntre(cognom, SentitLectura::Endavant, &perCognom, nullptr).sql);
        mostraPla(db, "a page up from a row, by surname",
                  ConsultaEntre(cognom, SentitLectura::Enrere, nullptr, &perCognom).sql);
    }
    FiltreCobraments unMes = filtre;
    unMes.desde = QDate(2022, 3, 1);
    unMes.finsA = QDate(2022, 3, 31);
    mostraPla(db, "one month's first screen",
              ConsultaGraellaCobraments(unMes, QStringLiteral("NumFactura"), true, TriaCami(db, unMes)).sql);
    mostraPla(db, "one month's count and sum", ConsultaSumaCobraments(unMes, TriaCami(db, unMes)).sql, false);
    mostraPla(db, "a batch of Cobrar's keys",
              QStringLiteral("Update Rebuts Set DataCobrament=?, DataImpagament=Null Where Rebuts.Serie=? And "
                             "Rebuts.NumFactura In (?,?,?) And (DataCobrament Is Null Or DataImpagament Is Not Null)"));
    std::fflush(stdout);

    bool dins = true;
    QString etiqueta;
    double cpu = 0;
    const double perNumero = primeraPantalla(db, QStringLiteral("NumFactura"), true, etiqueta, cpu);
    std::printf("first screen with its label (by number, highest first): %.3f s (cpu %.3f s) [%s]  %s\n", perNumero,
                cpu, etiqueta.toUtf8().constData(), perNumero <= kLimitPantallaS ? "within 0.5 s" : "OVER 0.5 s");
    std::fflush(stdout);
    dins &= perNumero <= kLimitPantallaS;
    const double perCognom = primeraPantalla(db, QStringLiteral("Cognom1"), false, etiqueta, cpu);
    std::printf("first screen by Cognom1: %.3f s (cpu %.3f s); ratio to by number %.2f\n", perCognom, cpu,
                perCognom / perNumero);
    std::fflush(stdout);
    dins &= finestra(path);

    // "Marcar Tots" keeps the filter and which of its receipts are not
    // charged; the first action reads its keys.
    const SumaCobraments suma = SumaFiltre(db, totElPeriode());  // the window has it from its label
    Rellotge t;
    SeleccioRebuts tots;
    tots.seleccionaTot({totElPeriode(), QStringLiteral("NumFactura"), true}, suma.quants,
                       NoCobratsDelFiltre(db, totElPeriode()));
    const double marcar = t.segons();
    std::printf("Marcar Tots (%lld receipts): %.3f s (cpu %.3f s)  %s\n", static_cast<long long>(suma.quants), marcar,
                t.cpu(), marcar <= kLimitPantallaS ? "within 0.5 s" : "OVER 0.5 s");
    dins &= marcar <= kLimitPantallaS;
    t.restart();
    tots.concreta(db);
    std::printf("reading the whole filter's keys for an action: %.3f s (cpu %.3f s)\n", t.segons(), t.cpu());
    std::fflush(stdout);

    SeleccioRebuts cent;
    t.restart();
    for (int n = 1; n <= kCobrats; ++n) cent.afegeix({QStringLiteral("A"), NumFacturaText(n * (rebuts / kCobrats))});
    std::printf("selecting %d receipts one by one: %.3f s\n", kCobrats, t.segons());
    t.restart();
    const int canviats = CobraRebuts(db, cent, QDate(2026, 12, 17));
    const double cobrar = t.segons();
    std::printf("Cobrar on %d selected receipts (%d changed): %.3f s (cpu %.3f s)  %s\n", kCobrats, canviats, cobrar,
                t.cpu(), cobrar <= kLimitCobrarS ? "within 5 s" : "OVER 5 s");
    dins &= cobrar <= kLimitCobrarS;
    // The window reads the pending list again: the paid receipts leave the selection.
    FiltreCobraments pendents = totElPeriode();
    pendents.estat = EstatFiltre::Pendents;
    t.restart();
    cent.nomesLlistats(db, pendents, SumaFiltre(db, pendents).quants);
    std::printf("the selection kept to the pending receipts still listed (%zu of %d): %.3f s (cpu %.3f s)\n",
                cent.claus(db).size(), kCobrats, t.segons(), t.cpu());

    // "Cobrar" after "Marcar Tots": every receipt of the list, its keys read above.
    t.restart();
    const int totsCobrats = CobraRebuts(db, tots, QDate(2026, 12, 18));
    std::printf("Cobrar on the whole list (%d changed): %.3f s (cpu %.3f s)\n", totsCobrats, t.segons(), t.cpu());
    return dins ? 0 : 3;
}
