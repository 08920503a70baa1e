#include "reports/transferencia_informes.h"

#include <QStringList>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/connection.h"
#include "data/context.h"
#include "data/length_check.h"
#include "data/statement.h"
#include "data/table_definition.h"
#include "data/table_schema.h"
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

// The target table's columns as its file declares them.
jet::TableDefinition taulaDesti(Connection& desti, const QString& taula) {
    FileSchema esquema(desti);
    esquema.refresh();
    auto definicio = esquema.table(taula);
    if (!definicio)
        throw Error(error_numbers::kUnspecified, QStringLiteral("La taula %1 de destí no existeix").arg(taula));
    return std::move(*definicio);
}

Error valorNoAdmes(const QString& taula, const QString& columna, const Value& valor, const QString& detall = {}) {
    QString text = valor.type() == Value::Type::Bytes ? QStringLiteral("(dades binàries)") : valor.toString();
    if (text.size() > 40) text = text.left(40) + QStringLiteral("...");
    return Error(error_numbers::kTypeMismatch, QStringLiteral("La columna %1 de la taula %2 no admet el valor '%3'%4")
                                                   .arg(columna, taula, text, detall));
}

// A whole number a stored value stands for exactly: a whole double, or a text
// written as the engine writes whole numbers ("12", not "012", " 12" or "1e3").
std::optional<int64_t> enterExacte(const Value& valor) {
    switch (valor.type()) {
    case Value::Type::Long: return valor.toLong();
    case Value::Type::Double: {
        const double d = valor.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d) || std::abs(d) >= 9.2e18) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    case Value::Type::Text: {
        bool ok = false;
        const QString text = valor.toString();
        const qlonglong n = text.toLongLong(&ok);
        if (!ok || QString::number(n) != text) return std::nullopt;
        return n;
    }
    default: return std::nullopt;
    }
}

// A number a stored value stands for: a number, or a text the engine would read as one.
std::optional<double> nombreExacte(const Value& valor) {
    switch (valor.type()) {
    case Value::Type::Long:
    case Value::Type::Double: {
        const double d = valor.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    case Value::Type::Text: {
        bool ok = false;
        const double d = valor.toString().toDouble(&ok);
        return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

// What a value read from the other file, by its stored class, becomes in a
// column of the target; nothing when the column cannot hold it as it is (a
// number out of the column's range or not whole, a text too long or that is no
// number, no date...). Yes/no takes any number, non-zero as true, as the
// system reads flags.
std::optional<Value> valorPerColumna(const Value& valor, const DeclaredType& tipus) {
    if (valor.isNull()) return valor;
    switch (tipus.valueType) {
    case Value::Type::Text: {
        if (valor.type() == Value::Type::Bytes) return std::nullopt;
        const QString text = valor.toString();
        if (tipus.definedSize > 0 && Caracters(text) > tipus.definedSize) return std::nullopt;
        return Value(text);
    }
    case Value::Type::Long: {
        const auto n = enterExacte(valor);
        int64_t minim = INT32_MIN, maxim = INT32_MAX;
        if (tipus.adoType == 2) minim = INT16_MIN, maxim = INT16_MAX;
        if (tipus.adoType == 17) minim = 0, maxim = 255;
        if (!n || *n < minim || *n > maxim) return std::nullopt;
        return Value(*n);
    }
    case Value::Type::Double:
    case Value::Type::Money: {
        const auto d = nombreExacte(valor);
        if (!d) return std::nullopt;
        return Value(*d);
    }
    case Value::Type::Date:
        if (valor.type() != Value::Type::Text || !Value::parseStoredDate(valor.toString()).isValid()) return std::nullopt;
        return valor;
    case Value::Type::Bool:
        if (valor.type() != Value::Type::Long && valor.type() != Value::Type::Double) return std::nullopt;
        return Value(valor.toDouble() != 0);
    case Value::Type::Bytes:
        if (valor.type() != Value::Type::Bytes) return std::nullopt;
        return valor;
    case Value::Type::Null: break;
    }
    return valor;  // a type the engine does not declare takes anything
}

bool esClau(const jet::TableDefinition& taula, const QString& columna) {
    if (!taula.primaryKey) return false;
    for (const QString& c : taula.primaryKey->columns)
        if (jet::sameName(c, columna)) return true;
    return false;
}

// Appends the rows of the report in one table of `origen` to the same table
// of `desti`, each column of the target from the source's column of that
// name, whatever their order. Both tables must hold the same columns: one
// that either lacks stops the copy, naming it, as does a value the target's
// column cannot hold. The columns are only compared when there is a row to
// copy, so a report without filters goes into a file whose filters differ.
void copiaTaula(Connection& origen, Connection& desti, const QString& taula, const QString& clau, bool nulsAZero) {
    QStringList columnesOrigen;
    {
        const Statement columnes =
            origen.prepare(QStringLiteral("Select * From ") + nomTaula(taula) + QStringLiteral(" Where 1 = 0"));
        for (int i = 0; i < columnes.columnCount(); ++i) columnesOrigen << columnes.columnName(i);
    }
    auto posicioOrigen = [&columnesOrigen](const QString& nom) {
        for (int i = 0; i < columnesOrigen.size(); ++i)
            if (jet::sameName(columnesOrigen[i], nom)) return i;
        return -1;
    };
    auto senseColumna = [&taula](const QString& columna) {
        return Error(error_numbers::kUnspecified,
                     QStringLiteral("La taula %1 de l'origen no té la columna %2").arg(taula, columna));
    };
    // The rows are found by their key.
    if (posicioOrigen(QStringLiteral("Clau")) < 0) throw senseColumna(QStringLiteral("Clau"));
    Statement lectura =
        origen.prepare(QStringLiteral("Select * From ") + nomTaula(taula) + QStringLiteral(" Where Clau = ?"));
    lectura.bind(1, clau);
    if (!lectura.step()) return;

    const jet::TableDefinition definicio = taulaDesti(desti, taula);
    struct Columna {
        QString nom;
        int origen;  // its position in the source's rows
        DeclaredType tipus;
        bool obligatoria;
        bool zero;  // a Null becomes 0
    };
    std::vector<Columna> columnes;
    for (const jet::ColumnDefinition& c : definicio.columns) {
        const int i = posicioOrigen(c.name);
        if (i < 0) throw senseColumna(c.name);
        const int tipusOrigen = DeclaredType::of(lectura.declaredType(i)).adoType;
        columnes.push_back({c.name, i, DeclaredType::of(c.declared), c.notNull || esClau(definicio, c.name),
                            nulsAZero && (tipusOrigen == kAdoBoolean || tipusOrigen == kAdoTinyInt ||
                                          tipusOrigen == kAdoUnsignedTinyInt)});
    }
    for (const QString& nom : columnesOrigen)
        if (!definicio.column(nom))
            throw Error(error_numbers::kUnspecified,
                        QStringLiteral("La taula %1 de destí no té la columna %2 de l'origen").arg(taula, nom));

    QStringList noms, marques;
    for (const Columna& c : columnes) {
        noms << nomTaula(c.nom);
        marques << QStringLiteral("?");
    }
    Statement insercio = desti.prepare(QStringLiteral("Insert Into ") + nomTaula(taula) + QStringLiteral(" (") +
                                       noms.join(QStringLiteral(", ")) + QStringLiteral(") Values (") +
                                       marques.join(QStringLiteral(", ")) + QLatin1Char(')'));
    do {
        for (size_t i = 0; i < columnes.size(); ++i) {
            const Columna& c = columnes[i];
            // The value as the other file stores it, not as its declared type would read it.
            Value valor = convertStored(DeclaredType{}, lectura.handle(), c.origen);
            if (valor.isNull() && c.zero) valor = Value(0);
            if (valor.isNull() && c.obligatoria)
                throw Error(error_numbers::kUnspecified,
                            QStringLiteral("La columna %1 de la taula %2 no pot quedar buida").arg(c.nom, taula));
            const auto convertit = valorPerColumna(valor, c.tipus);
            if (!convertit) {
                const bool llarg = c.tipus.valueType == Value::Type::Text && c.tipus.definedSize > 0 &&
                                   valor.type() != Value::Type::Bytes;
                throw valorNoAdmes(taula, c.nom, valor,
                                   llarg ? QStringLiteral(" (%1 caràcters com a màxim)").arg(c.tipus.definedSize)
                                         : QString());
            }
            insercio.bind(static_cast<int>(i) + 1, *convertit);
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
