#include "reports/transferencia_informes.h"

#include <QStringList>
#include <vector>

#include "data/connection.h"
#include "data/context.h"
#include "data/statement.h"
#include "platform/error.h"

namespace orvalda {
namespace {

// ADO types whose Null an export writes as 0: yes/no, signed and unsigned byte.
constexpr int kAdoBoolean = 11, kAdoTinyInt = 16, kAdoUnsignedTinyInt = 17;

QString nomTaula(const QString& taula) { return QLatin1Char('[') + taula + QLatin1Char(']'); }

bool teInforme(Connection& connexio, const QString& clau) {
    return connexio
               .scalar(QStringLiteral("Select Count(*) From ImpressionsDefinicioGeneral Where Clau = ?"), {clau})
               .toLong() > 0;
}

QStringList columnesTaula(Connection& connexio, const QString& taula) {
    Statement consulta = connexio.prepare(QStringLiteral("Select * From ") + nomTaula(taula) +
                                          QStringLiteral(" Where 1 = 0"));
    QStringList columnes;
    for (int i = 0; i < consulta.columnCount(); ++i) columnes << consulta.columnName(i);
    return columnes;
}

// Appends the rows of the report in one table of `origen` to the same table
// of `desti`, column i of the source into column i of the target. The
// target's columns are only looked at when there is a row to copy.
void copiaTaula(Connection& origen, Connection& desti, const QString& taula, const QString& clau, bool nulsAZero) {
    Statement lectura =
        origen.prepare(QStringLiteral("Select * From ") + nomTaula(taula) + QStringLiteral(" Where Clau = ?"));
    lectura.bind(1, clau);
    if (!lectura.step()) return;
    const int n = lectura.columnCount();
    const QStringList columnesDesti = columnesTaula(desti, taula);
    if (n > columnesDesti.size())
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("La taula %1 de destí no té la columna %2 ('%3') de l'origen")
                        .arg(taula)
                        .arg(columnesDesti.size() + 1)
                        .arg(lectura.columnName(static_cast<int>(columnesDesti.size()))));
    std::vector<bool> zero(static_cast<size_t>(n), false);
    if (nulsAZero) {
        for (int i = 0; i < n; ++i) {
            const int tipus = DeclaredType::of(lectura.declaredType(i)).adoType;
            zero[static_cast<size_t>(i)] = tipus == kAdoBoolean || tipus == kAdoTinyInt || tipus == kAdoUnsignedTinyInt;
        }
    }
    QStringList noms, marques;
    for (int i = 0; i < n; ++i) {
        noms << nomTaula(columnesDesti[i]);
        marques << QStringLiteral("?");
    }
    Statement insercio = desti.prepare(QStringLiteral("Insert Into ") + nomTaula(taula) + QStringLiteral(" (") +
                                       noms.join(QStringLiteral(", ")) + QStringLiteral(") Values (") +
                                       marques.join(QStringLiteral(", ")) + QLatin1Char(')'));
    do {
        for (int i = 0; i < n; ++i) {
            Value valor = lectura.column(i);
            if (valor.isNull() && zero[static_cast<size_t>(i)]) valor = Value(0);
            insercio.bind(i + 1, valor);
        }
        insercio.step();
        insercio.reset();
    } while (lectura.step());
}

bool copiaInforme(Context& context, const QString& clau, Connection& origen, Connection& desti, bool preguntar,
                  bool exportant) {
    for (;;) {
        // The question is asked before the target is locked: no one waits on
        // this station while the user thinks.
        const bool existia = teInforme(desti, clau);
        if (existia && preguntar &&
            context.dialogs.messageBox(PreguntaSobreescriure(clau), msg::YesNo | msg::Question, QString()) != msg::Yes)
            return false;
        Transaction transaccio(desti, true);
        // Written by another station since the user was (not) asked: ask.
        if (!existia && preguntar && teInforme(desti, clau)) continue;
        if (!teInforme(origen, clau))
            throw Error(error_numbers::kUnspecified, QStringLiteral("L'informe '%1' no existeix a l'origen").arg(clau));
        // The target's rows under the key go first, whatever it held, so
        // two reports never merge.
        for (const QString& taula : kTaulesInforme)
            desti.execute(QStringLiteral("Delete From ") + nomTaula(taula) + QStringLiteral(" Where Clau = ?"), {clau});
        for (const QString& taula : kTaulesInforme)
            copiaTaula(origen, desti, taula, clau, exportant && taula == QLatin1String("ImpressionsDefinicioCamps"));
        transaccio.commit();
        return true;
    }
}

}  // namespace

QString PreguntaSobreescriure(const QString& clau) {
    return QStringLiteral("El informe '") + clau + QStringLiteral("' ja existeix. Vol sobreescriure?");
}

bool ImportaInforme(Context& context, const QString& clau, Connection& altra, bool preguntar) {
    return copiaInforme(context, clau, altra, context.Connexio, preguntar, false);
}

bool ExportaInforme(Context& context, const QString& clau, Connection& altra, bool preguntar) {
    return copiaInforme(context, clau, context.Connexio, altra, preguntar, true);
}

}  // namespace orvalda
