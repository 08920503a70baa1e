/*
 * Turns a stored value into the text an item prints. The value is first mapped to a Jet value,
 * which Jet's Format writes when the item has a format and Jet's plain text conversion otherwise.
 * The moment of printing takes the same path after a default format is filled in. Cutting and
 * filling composite texts work on plain text and keep no state.
 */
#include "reports/impressio/texte_valor.h"

#include "data/jet_format.h"
#include "data/jet_value.h"
#include "reports/model_items.h"

namespace orvalda {
namespace {

jet::JetValue ValorJet(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null: return jet::JetValue::null();
    case Value::Type::Long: return jet::JetValue::ofInteger(v.toLong());
    // True is -1 in Jet, so a numeric format sees the number Jet itself would give it.
    case Value::Type::Bool: return jet::JetValue::ofInteger(v.toBool() ? -1 : 0);
    case Value::Type::Double:
    case Value::Type::Money: return jet::JetValue::ofReal(v.toDouble());
    case Value::Type::Date: return jet::JetValue::ofText(Value::storedDate(v.toDateTime()));
    case Value::Type::Text:
    case Value::Type::Bytes: return jet::JetValue::ofText(v.toString());
    }
    return jet::JetValue::null();
}

}  // namespace

QString TexteValor(const Value& valor, const Value& formatNumeric) {
    const jet::JetValue j = ValorJet(valor);
    const QString format = formatNumeric.isNull() ? QString() : formatNumeric.toString();
    // A value the format cannot write prints as nothing, not as its unformatted text.
    if (!format.trimmed().isEmpty()) return jet::formatValue(j, format).value_or(QString());
    return j.isNull() ? QString() : j.toText();
}

QString TexteMomentImpressio(int tipusCamp, const QDateTime& ara, const Value& formatNumeric) {
    QString format = formatNumeric.isNull() ? QString() : formatNumeric.toString();
    if (format.trimmed().isEmpty()) {
        if (tipusCamp == tipus_item::DataImpressio) format = QStringLiteral("dd/mm/yyyy");
        else if (tipusCamp == tipus_item::HoraImpressio) format = QStringLiteral("hh:nn");
        else return QString();
    }
    return TexteValor(Value(ara), Value(format));
}

QString Retalla(const QString& text, const Value& longitudMaxima) {
    if (longitudMaxima.isNull()) return text;
    const int64_t n = longitudMaxima.toLong();
    // The comparison is made in 64 bits, so the cast only sees a length shorter than the text.
    return n > 0 && n < text.size() ? text.left(static_cast<qsizetype>(n)) : text;
}

QString OmpleTexteCompost(const QString& text, const std::function<QString(const QString&)>& valor) {
    QString resultat;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != QLatin1Char('{')) {
            resultat += c;
            ++i;
        } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('{')) {
            resultat += c;
            i += 2;
        } else {
            const qsizetype fi = text.indexOf(QLatin1Char('}'), i + 1);
            if (fi < 0) {
                // The rest is copied untouched, so a later "{{" stays doubled here: "a{b{{c" comes
                // out unchanged.
                resultat += text.mid(i);
                break;
            }
            // What `valor` returns is not scanned again, so a brace inside a column's value prints
            // as it is.
            resultat += valor(text.mid(i + 1, fi - i - 1));
            i = fi + 1;
        }
    }
    return resultat;
}

}  // namespace orvalda
