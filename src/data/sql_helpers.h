// Small helpers that build pieces of Jet SQL text and read values the way the
// rest of the system expects: a quoted column name, a date literal, a
// conditional expression, a Boolean that may be Null, the column definition
// for a type code, a whole "Create Table" copied from another file's column
// schema, and the source expression of a query's column.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "data/value.h"

namespace orvalda {

struct Context;
class Connection;
class Recordset;
struct FieldInfo;

// The identifier quotes of the data file's dialect.
inline const QString DelimitadorInici = QStringLiteral("[");
inline const QString DelimitadorFinal = QStringLiteral("]");
// The dialect of the data file: always the Access one.
constexpr int TipusBaseDadesAccess = 0;

// [Table].[Column], or [Column] when the table is "". A name that holds "]"
// cannot stand between brackets: it is written "name", its quotes doubled.
QString NomCampSQL(const QString& nomCamp, const QString& nomTaula = QString());

// "CDate('" + the value in the workstation's form + "')": the date alone when
// the time is zero, the time alone on the zero date (30/12/1899).
QString DataSQL(const QDateTime& valor);

// False for Null, else the value as a Boolean.
bool ValorBoolea(const Value& valor);

// "IIf(condition, when-true, when-false)"; without the last part when it is "".
QString SQLIIf(const QString& condicio, const QString& siCert, const QString& siFals);

// The text unchanged in the Access dialect (2: brackets become backquotes).
QString AdaptaDelimitadors(const QString& text, int tipusBaseDades = TipusBaseDadesAccess);

// The Access type text of an ADO type code and size, as NomTipusCamp writes
// it; nothing for a code without one.
std::optional<QString> TipusCampAccess(int tipus, int64_t tamany, int mode = 0);
// "Tipus de camp no previst: name(code)".
QString MissatgeTipusNoPrevist(const QString& nomCamp, int tipus);

// "[name] type" for an ADO type code and size; "" after the critical message
// "Tipus de camp no previst: name(code)" for a code without a type. Text of
// 1 to 255 characters is "Text (n)", of 0 or more than 255 "Memo". Mode 0 and
// 2 take 7 as a date, mode 1 takes 135.
QString NomTipusCamp(Context& context, int tipus, const Value& tamany, const QString& nomCamp, int mode = 0,
                     int tipusBaseDades = TipusBaseDadesAccess);

// Creates table `taula` in `desti` with the columns `origen` has for it, in
// their order, each with its nullability. A failure reaches the caller.
void SQLCrearTaula(Context& context, int tipusOrigen, Connection& origen, int tipusDesti, Connection& desti,
                   const QString& taula);

// The source of a field of `recordset`, opened with `sql`: "[Table].[Column]"
// for a plain column; for a computed one "" or, with `expressions`, the
// expression as the SQL text writes it.
QString IndexCampsTaula(Context& context, const Recordset& recordset, const QString& camp, bool expressions,
                        const QString& sql);
// The same for a column learnt from the query's text (ColumnesConsulta).
QString IndexCampsTaula(const FieldInfo& field, bool expressions, const QString& sql);

}  // namespace orvalda
