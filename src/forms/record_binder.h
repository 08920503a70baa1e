// Ties a record window's controls to its recordset's fields. The controls show
// the current row; nothing reaches the recordset until the window, its accept
// checks passed, asks for the controls' values to be written into the pending
// row. So a bound edit is never stored behind the window's back, and leaving
// the row (which saves a pending edit) cannot store one either.
#pragma once

#include <QString>
#include <vector>

#include "data/value.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace orvalda {

class MaskedEdit;
class Recordset;

class RecordBinder {
public:
    explicit RecordBinder(Recordset& recordset) : recordset_(recordset) {}

    // A text box (line edit or multi-line box) shows and takes the field as text.
    void bindText(QWidget* control, const QString& field);
    // A masked box: dates as "dd/mm/yyyy", times as "hh:mm", other masks as
    // the text typed; a box holding nothing but its mask is Null.
    void bindMasked(MaskedEdit* control, const QString& field);
    // A combo bound to a lookup: its items carry the bound value as their data
    // (see fillLookup) and show another column. A stored value that is not in
    // the list shows no item and is kept as it is unless another is chosen.
    void bindLookup(QComboBox* control, const QString& field);
    // A check box: Null reads as unchecked.
    void bindCheck(QCheckBox* control, const QString& field);

    // Fills a lookup combo from the rows of a recordset: each item shows
    // `shownField` and carries `boundField`.
    static void fillLookup(QComboBox& combo, Recordset& rows, const QString& shownField, const QString& boundField);

    // For a lookup combo whose items were read again and which has no item
    // chosen: chooses the item of the value it last showed, when there is one now.
    void reselectLookup(QComboBox* control);

    // Shows the current row; with no current row, or while a new row is being
    // added, every control is emptied.
    void show();
    // Shows the current row, read again after a save was refused because
    // another station changed it, under the user's edits: a control the user
    // changed since the row was shown keeps what was typed, the others show
    // the row as it is now. So saving again writes the user's changes and
    // keeps the other station's.
    void showKeepingEdits();

    // The value a control stands for now, as it would be written.
    Value controlValue(const QWidget* control) const;
    // The bound value of a lookup combo as text ("" for none).
    QString lookupValue(const QComboBox* control) const;

    // Writes the controls' values into the recordset's pending row: a new row
    // gets every value that is not empty, an existing row only the values
    // that differ from what it holds. Throws Error when a value does not fit
    // its field (too long, not a date...); the caller cancels the edit then.
    void write();

    // The field a control is bound to, "" when it is not bound.
    QString fieldOf(const QWidget* control) const;
    std::vector<QWidget*> controls() const;

private:
    enum class Kind { Text, Masked, Lookup, Check };
    struct Binding {
        QWidget* control;
        QString field;
        Kind kind;
        Value shown;  // the value last shown, kept for a lookup without a matching item
    };

    void add(QWidget* control, const QString& field, Kind kind);
    Value valueOf(const Binding& binding) const;
    static void showValue(Binding& binding, const Value& value);
    static bool same(const Value& stored, const Value& typed);
    // Whether the typed value is what the row holds, as a save judges it.
    static bool unchanged(const Binding& binding, const Value& stored, const Value& typed);

    Recordset& recordset_;
    std::vector<Binding> bindings_;
};

}  // namespace orvalda
