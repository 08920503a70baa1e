#include "forms/record_binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "data/criteria.h"
#include "data/recordset.h"
#include "forms/masked_edit.h"
#include "forms/valida_numero.h"
#include "platform/error.h"

namespace orvalda {
namespace {

QString textOf(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control)) return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(control)) return rich->toPlainText();
    return {};
}

void setTextOf(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(control)) rich->setPlainText(text);
}

Error notADate(const QString& text) {
    return Error(error_numbers::kTypeMismatch, QStringLiteral("No coinciden los tipos: '%1' no es una fecha.").arg(text));
}

}  // namespace

void RecordBinder::add(QWidget* control, const QString& field, Kind kind) {
    bindings_.push_back({control, field, kind, Value()});
}

void RecordBinder::bindText(QWidget* control, const QString& field) { add(control, field, Kind::Text); }
void RecordBinder::bindMasked(MaskedEdit* control, const QString& field) { add(control, field, Kind::Masked); }
void RecordBinder::bindLookup(QComboBox* control, const QString& field) { add(control, field, Kind::Lookup); }
void RecordBinder::bindCheck(QCheckBox* control, const QString& field) { add(control, field, Kind::Check); }

void RecordBinder::fillLookup(QComboBox& combo, Recordset& rows, const QString& shownField, const QString& boundField) {
    combo.clear();
    if (rows.recordCount() == 0) return;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        combo.addItem(rows.value(shownField).toString(), rows.value(boundField).toString());
    combo.setCurrentIndex(-1);
}

void RecordBinder::showValue(Binding& binding, const Value& value) {
    binding.shown = value;
    switch (binding.kind) {
    case Kind::Text:
        // A number with decimals reads as the user types it: decimal comma.
        if (value.type() == Value::Type::Double) setTextOf(binding.control, value.toString().replace(QLatin1Char('.'), QLatin1Char(',')));
        else setTextOf(binding.control, value.toString());
        break;
    case Kind::Masked: {
        auto* box = static_cast<MaskedEdit*>(binding.control);
        if (value.isNull()) box->clear();
        else if (box->format() == MaskedEdit::Format::Date)
            box->setText(value.toDateTime().toString(QStringLiteral("dd/MM/yyyy")));
        else if (box->format() == MaskedEdit::Format::Time)
            box->setText(value.toDateTime().toString(QStringLiteral("HH:mm")));
        else box->setText(value.toString());
        break;
    }
    case Kind::Lookup: {
        auto* combo = static_cast<QComboBox*>(binding.control);
        int found = -1;
        if (!value.isNull()) {
            for (int i = 0; i < combo->count() && found < 0; ++i)
                if (compareValues(combo->itemData(i).toString(), value) == 0) found = i;
        }
        combo->setCurrentIndex(found);
        break;
    }
    case Kind::Check: static_cast<QCheckBox*>(binding.control)->setChecked(value.toBool()); break;
    }
}

void RecordBinder::reselectLookup(QComboBox* control) {
    for (Binding& binding : bindings_)
        if (binding.control == control && binding.kind == Kind::Lookup && control->currentIndex() < 0)
            showValue(binding, Value(binding.shown));
}

void RecordBinder::show() {
    const bool hasRow = recordset_.isOpen() && recordset_.editMode() != Recordset::EditMode::Adding &&
                        !recordset_.bof() && !recordset_.eof();
    for (Binding& binding : bindings_) showValue(binding, hasRow ? recordset_.value(binding.field) : Value());
}

Value RecordBinder::valueOf(const Binding& binding) const {
    switch (binding.kind) {
    case Kind::Text: return textOf(binding.control);
    case Kind::Masked: {
        auto* box = static_cast<const MaskedEdit*>(binding.control);
        if (box->isBlank()) return {};
        const QString text = box->typedText();
        if (box->format() == MaskedEdit::Format::Date) {
            const std::optional<QDate> day = box->data();
            if (!day) throw notADate(text);
            return QDateTime(*day, QTime(0, 0));
        }
        if (box->format() == MaskedEdit::Format::Time) {
            const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
            if (!time.isValid()) throw notADate(text);
            return QDateTime(Value::zeroDate(), time);
        }
        return text;
    }
    case Kind::Lookup: {
        auto* combo = static_cast<const QComboBox*>(binding.control);
        if (combo->currentIndex() < 0) return binding.shown;
        return combo->currentData().toString();
    }
    case Kind::Check: return static_cast<const QCheckBox*>(binding.control)->isChecked();
    }
    return {};
}

Value RecordBinder::controlValue(const QWidget* control) const {
    for (const Binding& binding : bindings_)
        if (binding.control == control) return valueOf(binding);
    return {};
}

QString RecordBinder::lookupValue(const QComboBox* control) const { return controlValue(control).toString(); }

bool RecordBinder::same(const Value& stored, const Value& typed) {
    // An empty text box over a Null field is no change.
    if (stored.isNull() && typed.type() == Value::Type::Text && typed.toString().isEmpty()) return true;
    if (stored.isNull() || typed.isNull()) return stored.isNull() && typed.isNull();
    // A number shown with its decimal comma and left alone is no change.
    if (stored.type() == Value::Type::Double && typed.type() == Value::Type::Text)
        return LlegeixNumero(typed.toString().trimmed()) == std::optional<double>(stored.toDouble());
    // Text as typed: a change of case is a change to the user.
    if (typed.type() == Value::Type::Text) return stored.toString() == typed.toString();
    return compareValues(stored, typed) == 0;
}

bool RecordBinder::unchanged(const Binding& binding, const Value& stored, const Value& typed) {
    // The list matched the stored value without regard to case.
    if (binding.kind == Kind::Lookup && !stored.isNull() && !typed.isNull()) return compareValues(stored, typed) == 0;
    return same(stored, typed);
}

void RecordBinder::showKeepingEdits() {
    const bool hasRow = recordset_.isOpen() && recordset_.editMode() != Recordset::EditMode::Adding &&
                        !recordset_.bof() && !recordset_.eof();
    for (Binding& binding : bindings_) {
        bool edited = true;  // a value no field could take was typed: kept as typed
        try {
            edited = !unchanged(binding, binding.shown, valueOf(binding));
        } catch (const Error&) {
        }
        const Value now = hasRow ? recordset_.value(binding.field) : Value();
        if (edited) binding.shown = now;
        else showValue(binding, now);
    }
}

void RecordBinder::write() {
    const bool adding = recordset_.editMode() == Recordset::EditMode::Adding;
    for (const Binding& binding : bindings_) {
        const Value typed = valueOf(binding);
        if (adding) {
            if (typed.isNull() || (typed.type() == Value::Type::Text && typed.toString().isEmpty())) continue;
        } else if (unchanged(binding, recordset_.value(binding.field), typed)) {
            continue;
        }
        recordset_.setValue(binding.field, typed);
    }
}

QString RecordBinder::fieldOf(const QWidget* control) const {
    for (const Binding& binding : bindings_)
        if (binding.control == control) return binding.field;
    return {};
}

std::vector<QWidget*> RecordBinder::controls() const {
    std::vector<QWidget*> list;
    for (const Binding& binding : bindings_) list.push_back(binding.control);
    return list;
}

}  // namespace orvalda
