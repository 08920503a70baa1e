// Phase 4 of the upgrade: the working file's metadata tables brought in step
// with the model database `Buida.mdb`, rows only, six families in order
// (report definitions, lists, screens, field names, export definitions, the
// table history). Rows go from the model to the working file, never back;
// definitions the model lacks stay; `ImpressionsTipusCamps`, `NomCamps` and
// `ExportacionsTipusCamps` end up exactly as the model's; screens are
// rewritten every time; reports, lists and exports are added when missing
// (or always, with `BuidaComuns`); the history only gains rows. Items of
// the shipped documents that still stand as an earlier version shipped them
// take the model's mends (EsmenaDocuments).
//
// Each family runs in one transaction of its own, so a failure leaves that
// family as it was. Rows are copied column by name, whatever the order of the
// columns in either file: a model column the working table lacks is left out
// and written to the log once as a failure line. Keys are bound as values,
// never spliced into the statement.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "data/connection.h"

namespace orvalda {

class LogActualitzacio;

// What the window shows as the run goes.
struct ProgresMetadades {
    std::function<void(const QString& textFamilia)> familia;  // lblTaula, bar back to 0
    std::function<void(qint64 maxim)> maxim;                  // rows of the family's listing
    std::function<void(qint64 valor)> valor;                  // rows done
};

class ActualitzacioMetadades {
public:
    // `model` is open on the model database (read only); `treball` is the
    // shared connection, outside any transaction.
    ActualitzacioMetadades(Connection& treball, Connection& model, LogActualitzacio& log, bool buidaComuns);
    ~ActualitzacioMetadades();

    // The six families. A failure the run passes over (a table the model
    // lacks, a type table that cannot be refreshed) is written as a failure
    // line; any other is raised as Error with the current family rolled back
    // and the families before it kept.
    void Executa(const ProgresMetadades& progres = {});

    // Copies into the working table the model rows that `filtre` selects
    // ("" for all; a condition on `?` bound to `clau` otherwise). Returns the
    // rows copied. Throws Error.
    qint64 CopiaRegistres(const QString& taula, const QString& filtre = QString(), const Value& clau = Value());

private:
    struct Copia;
    Copia& copiaDe(const QString& taula);

    Connection& treball_;
    Connection& model_;
    LogActualitzacio& log_;
    bool buidaComuns_;
    std::vector<std::unique_ptr<Copia>> copies_;
};

}  // namespace orvalda
