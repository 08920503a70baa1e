/*
 * Asks a report's filters in the order of its definition and turns each answer into a condition
 * with bound values. PreguntaFiltres files every answer twice: the condition by body number, for
 * the queries, and the readable text by title, for the items that print it. A question left
 * unanswered returns nothing at once, and the answers given before it are lost with the local
 * result. Looking up a body or title without an answer gives an empty result, not an error.
 */
#include "reports/impressio/preguntes_filtre.h"

#include <QComboBox>
#include <QDialog>

#include "data/jet_dates.h"
#include "data/jet_tokenizer.h"
#include "data/jet_value.h"
#include "platform/dialog_port.h"
#include "platform/error.h"
#include "reports/cadena_valors.h"
#include "reports/impressio/definicio_informe.h"
#include "reports/impressio/frm_filtre_impressio.h"
#include "reports/impressio/seleccio_consulta.h"
#include "reports/rutines_impressions.h"

namespace orvalda {
namespace {

// The numbers are compared with the definition's tipusDada. The switch has no case for
// Desplegable: 3 and any number not listed here go to the drop-down branch.
enum TipusDada { SiNo = 0, Data = 1, Alfanumeric = 2, Desplegable = 3 };

struct Opcio {
    Value valor;
    QString etiqueta;
};

// A drop-down's choices: a query's first two columns (value, label), or a
// value list "S;Sí/N;No" (a value alone is its own label).
std::vector<Opcio> Opcions(Connection& connexio, const FiltreInforme& f) {
    std::vector<Opcio> opcions;
    const QString contingut = f.contingut.trimmed();
    if (contingut.left(6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0) {
        const FilesConsulta files = LlegeixFiles(connexio, contingut, {});
        for (const auto& fila : files.files) {
            if (fila.empty()) continue;
            // A query with one column uses it as both value and label. A null label becomes a
            // blank entry and is not dropped, and the value keeps the type the query gave it.
            const Value etiqueta = fila.size() > 1 ? fila[1] : fila[0];
            opcions.push_back({fila[0], etiqueta.isNull() ? QString() : jet::JetValue::ofText(etiqueta.toString()).toText()});
        }
        return opcions;
    }
    // Checked before splitting, so a malformed list stops the job with its title and text and is
    // not offered as odd choices.
    if (!CadenaValorsCorrecta(contingut))
        throw Error(jet::kSyntaxError, QStringLiteral("La llista de valors del filtre «%1» no és correcta: %2").arg(f.titol, contingut));
    for (const QString& entrada : contingut.split(QLatin1Char('/'))) {
        // For "S;Sí" p is 1: left(1) gives the value "S" and mid(2) the label "Sí".
        const qsizetype p = entrada.indexOf(QLatin1Char(';'));
        if (p < 0) opcions.push_back({Value(entrada), entrada});
        else opcions.push_back({Value(entrada.left(p)), entrada.mid(p + 1)});
    }
    return opcions;
}

// A typed answer as the column's kind takes it; nothing when it does not fit.
std::optional<Value> ValorTeclejat(const QString& text, const QString& tipusCamp) {
    // For kind "1", "12" binds as a number and "abc" gives nothing, so the question is put again.
    // For any other kind the text is bound as typed, outer spaces included.
    if (tipusCamp == QLatin1String("1")) {
        const auto n = jet::textToNumber(text.trimmed());
        if (!n) return std::nullopt;
        return Value(*n);
    }
    return Value(text);
}

}  // namespace

std::vector<Condicio> RespostesFiltres::condicionsCos(int numCos) const {
    const auto it = condicions.find(numCos);
    return it == condicions.end() ? std::vector<Condicio>{} : it->second;
}

QString RespostesFiltres::texte(const QString& titol) const {
    // Trimmed and lowered exactly as PreguntaFiltres stores it; change one and the other must
    // follow, or titles stop matching.
    const auto it = textos.find(titol.trimmed().toLower());
    return it == textos.end() ? QString() : it->second;
}

std::optional<RespostesFiltres> PreguntaFiltres(Connection& connexio, DialogPort& dialogs,
                                                const DefinicioInforme& definicio, const QString& titol) {
    RespostesFiltres r;
    for (const FiltreInforme& f : definicio.filtres) {
        // A filter without a column asks nothing and leaves no text under its title.
        if (f.nomCamp.trimmed().isEmpty()) continue;
        // The column name is written into the SQL and cannot be bound, so it has to pass the check
        // for conditions first, with no "?" allowed. The parentheses added next keep an expression
        // such as "A + B" together when it is compared.
        ValidaCondicio(f.nomCamp);
        const QString columna = QLatin1Char('(') + f.nomCamp.trimmed() + QLatin1Char(')');
        Condicio c;
        QString texte;
        switch (f.tipusDada) {
        case SiNo: {
            const int resposta = dialogs.messageBox(f.titol, msg::YesNoCancel | msg::Question, titol);
            if (resposta == msg::Cancel) return std::nullopt;
            const bool si = resposta == msg::Yes;
            // Yes/no columns hold -1 and 0; an empty one reads as no.
            c.sql = si ? columna + QStringLiteral(" <> 0") : QStringLiteral("(%1 = 0 Or %1 Is Null)").arg(columna);
            texte = si ? QStringLiteral("Sí") : QStringLiteral("No");
            break;
        }
        case Data: {
            QString resposta;
            std::optional<jet::JetDate> dia;
            while (!dia) {
                // The rejected text goes into the next call, so the user can correct it and need
                // not type it again.
                resposta = dialogs.inputBox(f.titol, titol, resposta).trimmed();
                if (resposta.isEmpty()) return std::nullopt;
                dia = jet::parseDateText(resposta);
            }
            // The whole day, whatever time the stored value carries.
            c.sql = columna + QStringLiteral(" >= ? And ") + columna + QStringLiteral(" < ?");
            // An answer of 5 March binds 5 March and 6 March: a row at 23:59 on the 5th is in, one
            // at midnight starting the 6th is out.
            c.valors = {Value(dia->date()), Value(dia->date().addDays(1))};
            texte = dia->date().toString(QStringLiteral("dd/MM/yyyy"));
            break;
        }
        case Alfanumeric: {
            QString resposta;
            std::optional<Value> valor;
            while (!valor) {
                resposta = dialogs.inputBox(f.titol, titol, resposta);
                // Trimming serves only to spot a blank answer; resposta itself keeps its spaces
                // for the value and the printed text.
                if (resposta.trimmed().isEmpty()) return std::nullopt;
                valor = ValorTeclejat(resposta, f.tipusCamp);
            }
            c.sql = columna + QStringLiteral(" = ?");
            c.valors = {*valor};
            texte = resposta;
            break;
        }
        default: {
            const std::vector<Opcio> opcions = Opcions(connexio, f);
            QStringList etiquetes;
            for (const Opcio& o : opcions) etiquetes << o.etiqueta;
            frmFiltreImpressio finestra(f.titol, etiquetes);
            if (dialogs.showModal(finestra) != QDialog::Accepted) return std::nullopt;
            const int triada = finestra.comboValors->currentIndex();
            // Accepting an empty list gives index -1 and counts as a cancel. The test also guards
            // the indexing of opcions below.
            if (triada < 0 || triada >= static_cast<int>(opcions.size())) return std::nullopt;
            c.sql = columna + QStringLiteral(" = ?");
            c.valors = {opcions[static_cast<size_t>(triada)].valor};
            texte = opcions[static_cast<size_t>(triada)].etiqueta;
            break;
        }
        }
        // Conditions for one body pile up and are later joined with And. Two filters with the same
        // title both restrict the rows, but only the later one's text is kept.
        r.condicions[f.numCos].push_back(c);
        r.textos[f.titol.trimmed().toLower()] = texte;
    }
    return r;
}

}  // namespace orvalda
