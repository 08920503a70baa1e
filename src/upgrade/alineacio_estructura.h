// `ComparaEstructura`: phase 2 of the upgrade brings the tables, columns,
// keys and indexes of the working file into line with the model database in
// seven logged steps:
//  1-2. drop the foreign keys and indexes of every working table the model
//       also has (a table only the working file has keeps its own);
//  3.   create the model's missing tables with its rows, alter the columns
//       that differ, add the missing ones;
//  4-7. create the model's primary keys, unique indexes, foreign keys and
//       the other indexes again.
// Every command runs guarded: a refusal costs a failure line in the log and
// the work goes on. What cannot be changed becomes a note for the user
// (`CalRevisioManual`). It runs inside the driver's exclusive transaction,
// the structure changes held by the table-change emulator and applied once
// at the end; it never waits for the user.
#pragma once

#include <QString>
#include <optional>

#include "data/context.h"
#include "data/value.h"

namespace orvalda {

class DeferredTableChanges;
class LogActualitzacio;
struct SchemaRowset;

// What the window shows of the work; the alignment only reports.
class VistaAlineacio {
public:
    virtual ~VistaAlineacio() = default;
    virtual void pas(int numero) = 0;                                   // 1..7; 8 when over
    virtual void taula(const QString& nom, int numero, int total) = 0;  // "" with 0: emptied
    virtual void camp(const QString& nom, int numero, int total) = 0;   // "" with 0: emptied
    virtual void dades(qint64 numero, qint64 total) = 0;
    virtual void nota(const QString& text) = 0;  // appended to the manual changes
};

// One column of the columns rowset as the definitions need it.
struct ColumnaSchema {
    QString nom;
    int tipus = 0;          // DATA_TYPE
    Value longitud;         // CHARACTER_MAXIMUM_LENGTH
    bool nullable = false;  // COLUMN_FLAGS & 0x20
};

// "[Name] type NULL " / "[Name] type NOT NULL " (with its blanks); the type
// text empty for a type that has none.
QString DefinicioCamp(const ColumnaSchema& columna);

class AlineacioEstructura {
public:
    AlineacioEstructura(Context& context, Connection& model, LogActualitzacio& log, VistaAlineacio& vista);
    ~AlineacioEstructura();

    // The seven steps and the emulator's apply; throws Error for what is not
    // a refused command (a model that cannot be read, a failed apply).
    void ComparaEstructura();

    bool CalRevisioManual() const { return calRevisioManual_; }

private:
    struct Instantanies;

    bool executaGuardat(const QString& comanda, bool escriuError = true);
    void afegeixNota(const QString& text);
    void llegeixInstantanies();
    void pas1();
    void pas2();
    void pas3();
    void creaTaula(const QString& taula);
    void copiaFiles(const QString& taula, const std::vector<ColumnaSchema>& columnes);
    void alineaColumnes(const QString& taula, const QString& taulaBD);
    void revisaAtributsCamp(const QString& taulaBD, const ColumnaSchema& model);
    void pas4i5(bool primaryKeys);
    void pas6();
    void pas7();

    Context& context_;
    Connection& model_;
    LogActualitzacio& log_;
    VistaAlineacio& vista_;
    std::unique_ptr<Instantanies> snap_;
    DeferredTableChanges* held_ = nullptr;
    int numTaules_ = 0;
    bool calRevisioManual_ = false;
};

}  // namespace orvalda
