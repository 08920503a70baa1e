#include "reports/layout/texte_exemple.h"

#include <algorithm>
#include <cmath>

#include "platform/error.h"
#include "reports/impressio/texte_valor.h"
#include "reports/model_items.h"

namespace orvalda {
namespace {

// The error a Null that must become text raises, as the system names it.
constexpr long kUsInvalidDeNull = 94;

QString TextObligat(const Value& v) {
    if (v.isNull()) throw Error(kUsInvalidDeNull, QStringLiteral("Uso no válido de Null"));
    return v.toString();
}

// The run of "X" of a text column: the item's own maximum length, or the
// column's declared size when it has none (a negative length counts as
// none); a length beyond what the run may hold is a memo or calculated field.
QString RunaX(const Value& longitudMaxima, int midaDeclarada) {
    double n = 0;
    if (!longitudMaxima.isNull()) n = std::max(0.0, std::nearbyint(longitudMaxima.toDouble()));
    if (n == 0) n = std::max(0, midaDeclarada);
    if (n > 1000) return QStringLiteral("Campo Memo/Calculado");
    return QString(static_cast<qsizetype>(n), QLatin1Char('X'));
}

QString ExempleColumna(const FieldInfo& columna, const Value& longitudMaxima) {
    switch (columna.adoType()) {
    case 2: case 3: case 20: return QStringLiteral("55556");
    case 4: return QStringLiteral("55,56");
    case 5: return QStringLiteral("5.555,56");
    case 6: case 131: return QStringLiteral("5.555,56 €");
    case 7: case 135: return QStringLiteral("dd/mm/yyyy");
    case 11: return QStringLiteral("1");
    case 17: return QStringLiteral("255");
    case 134: return QStringLiteral("hh:nn:ss");
    case 21: case 200: case 202: return RunaX(longitudMaxima, columna.definedSize());
    case 201: case 205: return QStringLiteral("Campo Calculado");
    case 203: return QStringLiteral("Campo Memo");
    default: return QStringLiteral("----");
    }
}

}  // namespace

ItemExemple ItemExempleDe(const Recordset& item) {
    ItemExemple e;
    const Value tipus = item.value(QStringLiteral("TipusCamp"));
    e.tipusCamp = tipus.isNull() ? 0 : static_cast<int>(tipus.toLong());
    e.nomCamp = item.value(QStringLiteral("NomCamp"));
    e.instruccioSql = item.value(QStringLiteral("InstruccioSQL"));
    e.longitudMaxima = item.value(QStringLiteral("LongitudMaxima"));
    e.formatNumeric = item.value(QStringLiteral("FormatNumeric"));
    return e;
}

int PosicioCamp(const QString& nomCamp, const std::vector<FieldInfo>& columnes) {
    for (size_t i = 0; i < columnes.size(); ++i)
        if (columnes[i].name == nomCamp) return static_cast<int>(i);
    return -1;
}

QString TexteExemple(const ItemExemple& item, const std::vector<FieldInfo>& columnes, const QDateTime& ara) {
    using namespace tipus_item;
    switch (item.tipusCamp) {
    // A fixed text and the print date and time are the very texts that
    // print: they show cut to the item's maximum length as they print
    // (Retalla), so the view shows the width they take on paper. A filter's
    // title stands for an answer that is cut when it prints.
    case Texte:
    case TexteSuma: return Retalla(TextObligat(item.nomCamp), item.longitudMaxima);
    case Filtre: return TextObligat(item.nomCamp);
    case Camp:
    case CampCB39:
    case CampCB128C: {
        const int p = PosicioCamp(item.nomCamp.isNull() ? QString() : item.nomCamp.toString(), columnes);
        if (p < 0) return QStringLiteral("ERROR");
        return ExempleColumna(columnes[static_cast<size_t>(p)], item.longitudMaxima);
    }
    case DataImpressio:
    case HoraImpressio: return Retalla(TexteMomentImpressio(item.tipusCamp, ara, item.formatNumeric), item.longitudMaxima);
    case NumeroPagina: return QStringLiteral("NºPag");
    case ValorSuma: return QStringLiteral("Suma de ") + (item.nomCamp.isNull() ? QString() : item.nomCamp.toString());
    case NumeroRegistre: return QStringLiteral("NºReg");
    case TexteCompost: return TextObligat(item.instruccioSql);
    default: return QString();
    }
}

}  // namespace orvalda
