// A station of the car park as a separate process, built from the program's
// own libraries, for the tests and benchmarks of stations sharing one data
// file. It reads one command a line on its standard input and answers each
// with one line: "ok ..." or "error <number> <description>".
//
//   open <connection string>   opens the station's shared connection
//   close                      closes it
//   insert <n> [<every ms>]    saves n new rows into Moviments through one
//                              recordset kept open, as a window's is; the
//                              amount is typed "1.500" (the euro form)
//   load                       loads the passage decision (members, receipts)
//   pass <n> [<every ms>]      decides n passages by card, members in turn,
//                              each through the door that fits where it is
//   grid [<pause ms>]          reads Moviments as a grid scrolling page by page
//   param <n> <prefix>         stores n parameters <prefix>1..<prefix>n
//                              (GravarParametre), as stations starting on a
//                              fresh file store their first values
//   sole                       asks for sole use of the file (the exclusive test)
//   compact                    rewrites the file alone (compaction)
//   collect <n> [<every ms>]   collects n visitor tickets as a pay desk does,
//                              each stored with the next free number; answers
//                              with the numbers it was given
//   tickets                    reads the open tickets, as a console does as it loads
//   shift <user>               closes the open tickets read (read now when none
//                              were) in one transaction, as the shift closing does;
//                              answers how many it closed and how many it found
//                              closed elsewhere
//   renumber <yyyy-mm-dd>      numbers that exit day's tickets in series "A"
//   script <n> <seconds>       runs a script of n commands through Ferrundo's
//                              engine on a connection of its own, again and
//                              again until the seconds are over, as an office
//                              running an upgrade script beside the others
//   exec <n> <every ms> <sql>  runs the statement n times on the station's
//                              connection, with the usual busy wait, as a
//                              console saves a passage: each committing alone
//   quit
//
// Timed commands answer with their counts and the p50/p99 of one operation
// in microseconds, so a benchmark can add a third station of another kind by
// adding a command here.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "access/cobra_tiquet.h"
#include "access/decisio_pas.h"
#include "access/serie_tiquets.h"
#include "access/tancament_torn.h"
#include "data/connection_string.h"
#include "data/exclusive_use.h"
#include "data/parametres_store.h"
#include "data/recordset.h"
#include "data/rewrite_data_file.h"
#include "forms/model_consulta.h"
#include "sqlscript/file_source.h"

using namespace orvalda;

namespace {

// The station's messages go to standard error; the last one is kept for the answer.
class LoggedDialogs : public DialogPort {
public:
    int messageBox(const QString& text, int, const QString&) override {
        last = text;
        std::cerr << "message: " << text.toStdString() << std::endl;
        return msg::OK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int showModal(QWidget&) override { return 0; }
    QString last;
};

// The passages as the console's list would show them; the last reason kept.
class Passos : public MostradorPassos {
public:
    void MostraPas(const QString&, const QString&, const QString&, const QString&, int, const QString& Motiu,
                   bool) override {
        motiu = Motiu;
    }
    QString motiu;
};

struct Timings {
    std::vector<qint64> micros;
    QString percentiles() {
        if (micros.empty()) return QStringLiteral("p50 0 p99 0 max 0");
        std::sort(micros.begin(), micros.end());
        auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
        return QStringLiteral("p50 %1 p99 %2 max %3").arg(at(0.50)).arg(at(0.99)).arg(micros.back());
    }
};

// Runs `step` n times, one every `everyMs` from the start (at once when 0).
template <typename Step>
void paced(int n, int everyMs, Timings& timings, Step step) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < n; ++i) {
        const qint64 due = static_cast<qint64>(i) * everyMs;
        if (const qint64 wait = due - clock.elapsed(); wait > 0) QThread::msleep(static_cast<unsigned long>(wait));
        QElapsedTimer one;
        one.start();
        step(i);
        timings.micros.push_back(one.nsecsElapsed() / 1000);
    }
}

QString errorLine(const Error& error) {
    return QStringLiteral("error %1 %2").arg(error.number()).arg(error.description());
}

class Station {
public:
    Station() : context_(dialogs_, clock_, settings_) {
        // Turnstile 1 lets members in, turnstile 2 out.
        context_.Parametres.TornsTipus[0] = 1;
        context_.Parametres.TornsTipus[1] = 2;
    }

    QString run(const QString& line) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) return QStringLiteral("error 0 empty command");
        const QString& command = words[0];
        auto number = [&](int i, int fallback) { return words.size() > i ? words[i].toInt() : fallback; };
        try {
            if (command == QLatin1String("open")) return open(line.mid(line.indexOf(QLatin1Char(' ')) + 1));
            if (command == QLatin1String("close")) return close();
            if (command == QLatin1String("insert")) return insert(number(1, 1), number(2, 0));
            if (command == QLatin1String("load")) return load();
            if (command == QLatin1String("pass")) return pass(number(1, 1), number(2, 0));
            if (command == QLatin1String("grid")) return grid(number(1, 0));
            if (command == QLatin1String("param")) return param(number(1, 1), words.value(2));
            if (command == QLatin1String("sole")) return sole();
            if (command == QLatin1String("compact")) return compact();
            if (command == QLatin1String("collect")) return collect(number(1, 1), number(2, 0));
            if (command == QLatin1String("tickets")) return tickets();
            if (command == QLatin1String("shift")) return shift(words.value(1));
            if (command == QLatin1String("renumber")) return renumber(words.value(1));
            if (command == QLatin1String("script")) return script(number(1, 1), number(2, 0));
            if (command == QLatin1String("exec")) return exec(number(1, 1), number(2, 0), line.section(QLatin1Char(' '), 3));
        } catch (const Error& error) {
            return errorLine(error);
        }
        return QStringLiteral("error 0 unknown command %1").arg(command);
    }

private:
    QString open(const QString& connectionString) {
        context_.CadenaConnexio = connectionString;
        context_.Connexio.open(connectionString);
        name_ = QStringLiteral("E%1").arg(QCoreApplication::applicationPid());
        return QStringLiteral("ok");
    }

    QString close() {
        decisio_.reset();
        moviments_.reset();
        tiquets_.reset();
        context_.Connexio.close();
        return QStringLiteral("ok");
    }

    QString insert(int n, int everyMs) {
        if (!moviments_)
            moviments_ = std::make_unique<Recordset>(context_.Connexio,
                                                     QStringLiteral("SELECT * FROM Moviments WHERE Estacio = ?"),
                                                     std::vector<Value>{name_});
        int saved = 0;
        QString firstError;
        Timings timings;
        paced(n, everyMs, timings, [&](int) {
            Recordset& rs = *moviments_;
            try {
                rs.addNew();
                rs.setValue(QStringLiteral("Estacio"), name_);
                rs.setValue(QStringLiteral("Numero"), ++numero_);
                rs.setValue(QStringLiteral("Import"), QStringLiteral("1.500"));
                rs.update();
                ++saved;
            } catch (const Error& error) {
                rs.cancelUpdate();
                if (firstError.isEmpty()) firstError = errorLine(error);
            }
        });
        return QStringLiteral("ok saved %1 failed %2 %3 %4")
            .arg(saved)
            .arg(n - saved)
            .arg(timings.percentiles(), firstError)
            .trimmed();
    }

    QString exec(int n, int everyMs, const QString& sql) {
        int done = 0;
        QString firstError;
        Timings timings;
        paced(n, everyMs, timings, [&](int) {
            try {
                context_.Connexio.execute(sql);
                ++done;
            } catch (const Error& error) {
                if (firstError.isEmpty()) firstError = errorLine(error);
            }
        });
        return QStringLiteral("ok done %1 failed %2 %3 %4").arg(done).arg(n - done).arg(timings.percentiles(), firstError).trimmed();
    }

    QString collect(int n, int everyMs) {
        if (!tiquets_)
            tiquets_ = std::make_unique<Recordset>(
                context_.Connexio, QStringLiteral("Select * From Tiquets Where Tancat Is Null Order By NumTiquet"));
        TiquetCobrat tiquet;
        tiquet.DataEntrada = QDate(2026, 12, 17);
        tiquet.HoraEntrada = QTime(9, 0);
        tiquet.DataSortida = QDate(2026, 12, 17);
        tiquet.HoraSortida = QTime(10, 0);
        tiquet.Import = Money::fromCents(250);
        tiquet.NumIntern = name_.right(7);
        QStringList numeros;
        QString firstError;
        Timings timings;
        paced(n, everyMs, timings, [&](int) {
            try {
                numeros << QString::number(DesaTiquet(context_.Connexio, *tiquets_, tiquet));
            } catch (const Error& error) {
                if (firstError.isEmpty()) firstError = errorLine(error);
            }
        });
        return QStringLiteral("ok collected %1 failed %2 %3 numbers %4 %5")
            .arg(numeros.size())
            .arg(n - numeros.size())
            .arg(timings.percentiles(), numeros.join(QLatin1Char(',')), firstError)
            .trimmed();
    }

    QString tickets() {
        tiquets_ = std::make_unique<Recordset>(
            context_.Connexio, QStringLiteral("Select * From Tiquets Where Tancat Is Null Order By NumTiquet"));
        return QStringLiteral("ok open %1").arg(tiquets_->recordCount());
    }

    QString shift(const QString& user) {
        if (!tiquets_) tickets();
        QElapsedTimer clock;
        clock.start();
        const ResultatTancament resultat = TancaTiquets(context_.Connexio, *tiquets_, user);
        return QStringLiteral("ok closed %1 already %2 ms %3")
            .arg(resultat.tancats)
            .arg(resultat.jaTancats)
            .arg(clock.elapsed());
    }

    QString renumber(const QString& day) {
        const QDate dia = QDate::fromString(day, Qt::ISODate);
        if (!dia.isValid()) return QStringLiteral("error 0 no day %1").arg(day);
        const ResultatRenumeracio resultat = RenumeraDia(context_.Connexio, dia);
        return QStringLiteral("ok tickets %1 first %2 last %3").arg(resultat.tiquets).arg(resultat.primer).arg(resultat.darrer);
    }

    QString load() {
        decisio_ = std::make_unique<DecisioPas>(context_, passos_);
        decisio_->Carrega();
        targes_.clear();
        dins_.clear();
        Recordset socis(context_.Connexio, QStringLiteral("SELECT Tarja, Dins FROM Socis ORDER BY CodiSoci"));
        for (; !socis.eof(); socis.moveNext()) {
            targes_.push_back(socis.value(0).toString());
            dins_.push_back(socis.value(1).toBool());
        }
        return QStringLiteral("ok members %1").arg(targes_.size());
    }

    QString pass(int n, int everyMs) {
        if (!decisio_ || targes_.empty()) return QStringLiteral("error 0 not loaded");
        int accepted = 0;
        QString lastRefusal;
        Timings timings;
        paced(n, everyMs, timings, [&](int i) {
            const size_t soci = static_cast<size_t>(i) % targes_.size();
            const int torn = dins_[soci] ? 1 : 0;
            if (decisio_->ValidaPas(targes_[soci], torn, true)) {
                ++accepted;
                dins_[soci] = !dins_[soci];
            } else {
                lastRefusal = passos_.motiu;
            }
        });
        return QStringLiteral("ok accepted %1 refused %2 %3 %4")
            .arg(accepted)
            .arg(n - accepted)
            .arg(timings.percentiles(), lastRefusal)
            .trimmed();
    }

    QString grid(int pauseMs) {
        ModelConsulta model(context_.Connexio);
        model.obre(QStringLiteral("SELECT * FROM Moviments ORDER BY Estacio, Numero"));
        while (model.canFetchMore()) {
            if (pauseMs > 0) QThread::msleep(static_cast<unsigned long>(pauseMs));
            model.fetchMore();
        }
        if (!model.darrerError().isEmpty()) return QStringLiteral("error 0 %1").arg(model.darrerError());
        return QStringLiteral("ok rows %1").arg(model.rowCount());
    }

    QString param(int n, const QString& prefix) {
        int stored = 0;
        dialogs_.last.clear();
        for (int i = 1; i <= n; ++i)
            if (GravarParametre(context_, prefix + QString::number(i), name_)) ++stored;
        return QStringLiteral("ok stored %1 failed %2 %3").arg(stored).arg(n - stored).arg(dialogs_.last).trimmed();
    }

    QString sole() {
        dialogs_.last.clear();
        if (ComprovaUsExclusiu(context_, context_.CadenaConnexio)) return QStringLiteral("ok");
        return QStringLiteral("refused %1").arg(dialogs_.last.replace(QLatin1String("\r\n"), QLatin1String(" ")));
    }

    QString compact() {
        const ConnectionString parts = ConnectionString::parse(context_.CadenaConnexio);
        RewriteDataFile(parts.dataSource, parts.password, parts.password);
        return QStringLiteral("ok");
    }

    // Each command writes one row and reads the members, so a run keeps the
    // write lock busy in the short groups Ferrundo takes it in.
    QString script(int n, int seconds) {
        const ConnectionString parts = ConnectionString::parse(context_.CadenaConnexio);
        ferrundo::FileSource source(parts.dataSource, parts.password);
        source.execute(QStringLiteral("DELETE FROM Configuracio WHERE Parametre = 'Script'"));
        source.execute(QStringLiteral("INSERT INTO Configuracio (Parametre, Valor) VALUES ('Script', '0')"));
        std::vector<QString> commands;
        for (int i = 1; i <= n; ++i)
            commands.push_back(QStringLiteral("UPDATE Configuracio SET Valor = '%1' WHERE Parametre = 'Script' "
                                              "AND (SELECT Count(*) FROM Socis) > 0")
                                   .arg(i));
        QString firstError;
        ferrundo::ScriptObserver observer;
        observer.failed = [&](const QString&, const Error& error) {
            if (firstError.isEmpty()) firstError = errorLine(error);
        };
        observer.leftOpen = [&](const QString& opener) {
            if (firstError.isEmpty()) firstError = QStringLiteral("error 0 left open by %1").arg(opener);
        };
        int runs = 0;
        int failed = 0;
        Timings timings;
        QElapsedTimer clock;
        clock.start();
        do {
            QElapsedTimer one;
            one.start();
            failed += source.runCommands(commands, observer);
            timings.micros.push_back(one.nsecsElapsed() / 1000);
            ++runs;
        } while (clock.elapsed() < static_cast<qint64>(seconds) * 1000);
        return QStringLiteral("ok commands %1 failed %2 runs %3 %4 %5")
            .arg(static_cast<qint64>(runs) * n - failed)
            .arg(failed)
            .arg(runs)
            .arg(timings.percentiles(), firstError)
            .trimmed();
    }

    QTemporaryDir settingsFolder_;
    LoggedDialogs dialogs_;
    SystemClock clock_;
    SettingsStore settings_{settingsFolder_.filePath(QStringLiteral("user")),
                            settingsFolder_.filePath(QStringLiteral("machine"))};
    Context context_;
    Passos passos_;
    QString name_;
    int numero_ = 0;
    std::unique_ptr<Recordset> moviments_;
    std::unique_ptr<Recordset> tiquets_;
    std::unique_ptr<DecisioPas> decisio_;
    std::vector<QString> targes_;
    std::vector<bool> dins_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Station station;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line).trimmed();
        if (command == QLatin1String("quit")) break;
        std::cout << station.run(command).toStdString() << std::endl;
    }
    return 0;
}
