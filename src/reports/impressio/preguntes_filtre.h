// The questions a report's filters ask before it prints, through the dialog
// port: "Sí/No" as a Yes/No/Cancel message, "Data" and "Alfanumèric" as an
// input box (asked again until a date or a number fits the column), and
// "Desplegable" as a list to choose from (a two-column query: value, label;
// or a value list "S;Sí/N;No"). Each answer becomes a condition on the
// filtered column with the answer bound as a value, and the text a `Filtre`
// item prints under that title. Cancel, or an empty answer, cancels the job.
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "reports/impressio/files_consulta.h"

namespace orvalda {

class Connection;
class DialogPort;
struct DefinicioInforme;

struct RespostesFiltres {
    std::map<int, std::vector<Condicio>> condicions;  // by `NumCos`
    std::map<QString, QString> textos;                // by title, in lower case

    std::vector<Condicio> condicionsCos(int numCos) const;
    QString texte(const QString& titol) const;
};

// Nothing when the user cancelled a question. Throws Error when a
// drop-down's contents cannot be read.
std::optional<RespostesFiltres> PreguntaFiltres(Connection& connexio, DialogPort& dialogs,
                                                const DefinicioInforme& definicio, const QString& titol);

}  // namespace orvalda
