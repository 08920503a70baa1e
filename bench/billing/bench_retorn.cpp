// The bank return readers' figures: a return of 20,000 entries in each form
// (a pain.002 status report and a Norma 19 return) read against a data file
// of 1,000,000 receipts of 50,000 members, and its receipts marked returned.
// Prints each reading's time, its cost per entry, the processor time, and
// whether it stays within 2 s. Then status reports of 1 to 60 MB, hostile
// (every attribute on one element, namespaces declared down a deep nesting,
// elements nested as deep as the size allows, closed or left open) and plain,
// each read or refused in time in proportion to its size; with each, how much
// the reading added to the process's peak memory.
//
//   bench_retorn [receipts entries]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>

#include "billing/retorn_banc.h"
#include "data/connection_string.h"
#include "support/motor_sql.h"

using namespace orvalda;

namespace {

constexpr int kSocis = 50000;

void omple(Connection& db, int rebuts) {
    test::ExecutaMotor(db, "PRAGMA synchronous = OFF");
    Transaction tx(db, true);
    test::ExecutaMotor(db, QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                                          "INSERT INTO Socis (CodiSoci, Nom) SELECT substr('0000' || n, -5), 'Soci' FROM s")
                               .arg(kSocis));
    // Receipt n belongs to member n % 50000 + 1, dated a day per round of members.
    test::ExecutaMotor(db, QStringLiteral(
                               "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                               "INSERT INTO Rebuts (CodiSoci, Serie, NumFactura, Data, Import, FormaPagament, "
                               "CodiBancFact, DataCobrament) SELECT substr('0000' || (n % %2 + 1), -5), 'A', "
                               "substr('000000000' || n, -10), date('2020-01-01', '+' || (n / %2) || ' days') || "
                               "' 00:00:00', 30, 1, 'B1', '2026-12-01 00:00:00' FROM s")
                               .arg(rebuts)
                               .arg(kSocis));
    tx.commit();
    test::ExecutaMotor(db, "PRAGMA synchronous = FULL");
}

// Every 50th receipt, from the last ones billed.
std::vector<int> numeros(int rebuts, int entrades) {
    std::vector<int> out;
    for (int i = 0; i < entrades; ++i) out.push_back(rebuts - i * (rebuts / entrades));
    return out;
}

QByteArray informeXML(const std::vector<int>& ns) {
    QByteArray b = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document "
                   "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\"><CstmrPmtStsRpt><OrgnlPmtInfAndSts>";
    for (int n : ns)
        b += "<TxInfAndSts><OrgnlInstrId>A/" + QByteArray::number(n).rightJustified(10, '0') +
             "</OrgnlInstrId><TxSts>RJCT</TxSts></TxInfAndSts>";
    return b + "</OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>";
}

QByteArray retornN19(const std::vector<int>& ns) {
    const auto registre = [](const QByteArray& text) { return text.leftJustified(162, ' ') + "\r\n"; };
    QByteArray b = registre("5190A00000000000") + registre("5390A00000000000");
    for (int n : ns) {
        const QByteArray referencia = QByteArray::number(n % 1000000).rightJustified(6, '0') +
                                      QByteArray::number(n % kSocis + 1).rightJustified(6, '0');
        b += registre("5695A00000000000" + referencia);
    }
    return b + registre("5895A00000000000") + registre("5995A00000000000");
}

// The process's peak resident memory in kB (VmHWM), and its reset to the
// present use, so that each reading's own peak shows.
long picMemoria() {
    std::ifstream status("/proc/self/status");
    for (std::string linia; std::getline(status, linia);)
        if (linia.rfind("VmHWM:", 0) == 0) return std::stol(linia.substr(6));
    return -1;
}
void reiniciaPicMemoria() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
long memoriaActual() {
    std::ifstream status("/proc/self/status");
    for (std::string linia; std::getline(status, linia);)
        if (linia.rfind("VmRSS:", 0) == 0) return std::stol(linia.substr(6));
    return -1;
}

// A status report of about `megabytes` whose elements carry the markup that
// costs the stream reader time growing with its square: `kind` "attributes"
// puts them all on one element, "namespaces" declares one on each element of
// a deep nesting, "bounds" has as much of both as is read; "deep" nests
// elements as deep as the size allows and closes them, "unclosed" leaves
// them open (both cost the reader memory for every open element); "plain" is
// an honest report of entries that name no receipt.
QByteArray informeGran(const char* kind, int megabytes) {
    const qsizetype mida = static_cast<qsizetype>(megabytes) * 1024 * 1024;
    QByteArray b = "<Document><CstmrPmtStsRpt><OrgnlPmtInfAndSts>";
    QByteArray fi = "</OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>";
    const QByteArray tipus(kind);
    if (tipus == "attributes") {
        b += "<TxInfAndSts";
        for (int i = 0; b.size() < mida; ++i) b += " a" + QByteArray::number(i) + "=\"\"";
        b += "/>";
    } else if (tipus == "namespaces") {
        int nivells = 0;
        for (; b.size() < mida / 2; ++nivells) b += "<TxInfAndSts xmlns:p" + QByteArray::number(nivells) + "=\"u\">";
        for (int i = 0; i < nivells; ++i) b += "</TxInfAndSts>";
    } else if (tipus == "deep" || tipus == "unclosed") {
        const qsizetype nivells = (tipus == "deep" ? mida / 2 : mida) / 13;
        b += QByteArray("<TxInfAndSts>").repeated(nivells);
        if (tipus == "unclosed") return b;
        b += QByteArray("</TxInfAndSts>").repeated(nivells);
    } else if (tipus == "bounds") {
        // As costly as the bounds let it be: 32 namespaces in scope, 32 prefixed attributes on every element.
        QByteArray obre = "<TxInfAndSts";
        for (int i = 0; i < 32; ++i) obre += " xmlns:p" + QByteArray::number(i) + "=\"u" + QByteArray::number(i) + "\"";
        b += obre + ">";
        QByteArray element = "<p31:e";
        for (int i = 0; i < 32; ++i) element += " p" + QByteArray::number(i) + ":a=\"\"";
        element += "/>";
        while (b.size() < mida) b += element;
        b += "</TxInfAndSts>";
    } else {
        for (int i = 0; b.size() < mida; ++i)
            b += "<TxInfAndSts><OrgnlInstrId>X/" + QByteArray::number(i) + "</OrgnlInstrId><TxSts>RJCT</TxSts></TxInfAndSts>";
    }
    return b + fi;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rebuts = argc > 2 ? std::atoi(argv[1]) : 1000000;
    const int entrades = argc > 2 ? std::atoi(argv[2]) : 20000;
    QTemporaryDir dir;
    const QString path = dir.filePath("Orvalda.mdb");
    if (!QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path)) return 1;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Connection db;
    db.open(FormaCadenaConnexio(path, QString()));
    QElapsedTimer t;
    t.start();
    omple(db, rebuts);
    std::printf("file of %d receipts made in %.1f s\n", rebuts, static_cast<double>(t.elapsed()) / 1000.0);
    bool bo = true;
    for (const bool xml : {true, false}) {
        db.execute(QStringLiteral("Update Rebuts Set DataImpagament=Null Where DataImpagament Is Not Null"));
        const QByteArray bytes = xml ? informeXML(numeros(rebuts, entrades)) : retornN19(numeros(rebuts, entrades));
        const std::clock_t cpu = std::clock();
        t.restart();
        const RetornLlegit r = xml ? LlegeixRetornXML(db, bytes) : LlegeixRetornN19(db, bytes);
        const double segonsLectura = static_cast<double>(t.nsecsElapsed()) / 1e9;
        const double cpuLectura = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
        MarcaRetornats(db, r.rebuts, QDate::currentDate());
        const double segons = static_cast<double>(t.nsecsElapsed()) / 1e9;
        const double segonsCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
        const bool dins = segons <= 2.0;
        std::printf("%s, %lld of %lld entries marked: %.3f s (%.1f us an entry; processor %.3f s; reading %.3f s, "
                    "processor %.3f s); bound 2 s: %s\n",
                    xml ? "pain.002" : "Norma 19", static_cast<long long>(r.processats),
                    static_cast<long long>(r.total), segons, segons * 1e6 / entrades, segonsCpu, segonsLectura,
                    cpuLectura, dins ? "met" : "EXCEEDED");
        bo = bo && dins && r.processats == entrades;
    }
    // Hostile and large reports: read (or refused) in time in proportion to their size.
    for (const char* kind : {"attributes", "namespaces", "deep", "unclosed", "bounds", "plain"}) {
        for (const int megabytes : {1, 4, 16, 60}) {
            const QByteArray bytes = informeGran(kind, megabytes);
            reiniciaPicMemoria();
            const long abans = memoriaActual();
            const std::clock_t cpu = std::clock();
            t.restart();
            QString final;
            try {
                const RetornLlegit r = LlegeixRetornXML(db, bytes);
                final = QStringLiteral("read, %1 entries").arg(r.total);
            } catch (const ErrorRetorn& error) {
                final = QStringLiteral("refused: ") + error.motiu();
            }
            const double segons = static_cast<double>(t.nsecsElapsed()) / 1e9;
            const double segonsCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
            // What the reading added to the process's resident memory at its
            // peak (freed memory the process still holds is reused first, so
            // a small file may add nothing); its decoded text alone, two
            // bytes a character, is twice the file.
            const double megues = static_cast<double>(bytes.size()) / (1024 * 1024);
            const double memoria = static_cast<double>(std::max(0L, picMemoria() - abans)) / 1024;
            std::printf("%s report of %.1f MB: %.3f s (processor %.3f s, %.1f ns a byte); peak memory +%.1f MB; %s\n",
                        kind, megues, segons, segonsCpu, segons * 1e9 / static_cast<double>(bytes.size()), memoria,
                        qPrintable(final));
        }
    }
    return bo ? 0 : 1;
}
