// The print engine as the system's callers drive it: one `MotorImpressio` per
// document, its properties set in a fixed order, then `Imprimir`. Callers get
// their engine from the one factory the program sets up (the context's), so
// the engine that draws the documents replaces the one below without any
// caller changing.
//
// Until then `TreballsEnregistrats` records each job (report key, both
// selections, the options) instead of printing it: in memory for tests, and
// in the program also as one line of a job log. The connection string the
// engine is given holds the database password: it is never recorded, logged
// or handed outside the process.
#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace orvalda {

class DialogPort;

// One job as it was asked for; everything but the connection string.
struct TreballImpressio {
    QString Parametre2;
    QString ClauInforme;  // `Clau` of the report definition
    // Selections: conditions in the database's SQL on the report's rows, ""
    // for none. The engine applies them inside its own read-only query.
    QString Filtre1;
    QString Filtre2;
    int Opcio1 = 0;
    bool Opcio2 = false;
    QString Opcio3;
    int Opcio4 = 0;
    int Opcio5 = 0;
};

// The engine's properties are the job's, and the connection string besides.
class MotorImpressio : public TreballImpressio {
public:
    virtual ~MotorImpressio() = default;

    QString CadenaConnexioBD;  // the program's database; stays in this process

    // Prints the document. A failure is shown once by the engine itself
    // (number and description) and gives false, as does a job the user
    // cancelled; never throws, so the caller just goes on.
    virtual bool Imprimir() = 0;

protected:
    const TreballImpressio& treball() const { return *this; }
};

class FabricaMotorImpressio {
public:
    virtual ~FabricaMotorImpressio() = default;
    // A new engine for one job, released when the job's caller is done.
    virtual std::unique_ptr<MotorImpressio> NouMotor() = 0;
};

// Records the jobs rather than printing them.
class TreballsEnregistrats : public FabricaMotorImpressio {
public:
    // A job that cannot be written to the log fails with this number.
    static constexpr long kErrorRegistre = 75;

    // `fitxerRegistre`: the job log the jobs are appended to, one JSON object
    // a line; "" keeps them in memory only. Failures are shown through `dialogs`.
    explicit TreballsEnregistrats(DialogPort& dialogs, QString fitxerRegistre = QString());

    std::unique_ptr<MotorImpressio> NouMotor() override;

    // Every job recorded so far, in order (a job that failed is not among them).
    const std::vector<TreballImpressio>& treballs() const { return estat_->treballs; }
    void oblida() { estat_->treballs.clear(); }
    const QString& fitxerRegistre() const { return estat_->fitxer; }

    struct Estat {
        DialogPort& dialogs;
        QString fitxer;
        std::vector<TreballImpressio> treballs;
    };

private:
    std::shared_ptr<Estat> estat_;
};

}  // namespace orvalda
