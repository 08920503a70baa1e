// The rows a level of a report prints: the stored query with the job's
// conditions placed in its WHERE, prepared through the read-only query check
// and read whole at once, so no statement stays open on the data file while
// pages are drawn. Condition values (filter answers, a parent row's values)
// are bound, never written into the text.
#pragma once

#include <QString>
#include <vector>

#include "data/recordset.h"
#include "data/value.h"

namespace orvalda {

class Connection;

struct Condicio {
    QString sql;                // one condition in the dialect; "?" marks its values
    std::vector<Value> valors;  // in the order of its marks
};

struct FilesConsulta {
    std::vector<FieldInfo> camps;
    std::vector<std::vector<Value>> files;

    // A column by the name an item gives: as a recordset finds it, or
    // "Taula.Camp" / "[Taula].[Camp]" for a column of that table. -1 when none.
    int columna(const QString& nom) const;
};

// Throws Error when the whole does not prepare as one read-only query.
FilesConsulta LlegeixFiles(Connection& connexio, const QString& consulta, const std::vector<Condicio>& condicions);

// The statement text as the engine would prepare it, for checks and messages.
QString ConsultaAmbCondicions(const QString& consulta, const std::vector<Condicio>& condicions);

}  // namespace orvalda
