/*
 * Has prepareQuery refuse anything but a single read-only query, then hands the unstepped
 * statement to describeColumns.
 */
#include "data/columnes_consulta.h"

#include "data/connection.h"

namespace orvalda {

std::vector<FieldInfo> ColumnesConsulta(Connection& connexio, const QString& sql) {
    const Statement consulta = connexio.prepareQuery(sql);
    return describeColumns(connexio, consulta);
}

}  // namespace orvalda
