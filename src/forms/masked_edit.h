// The masked edit box: a line edit with an input mask through which dates,
// times and fixed-form texts are typed. It is its own kind of control for the
// locking rules (disabled, not made read-only, like the other toggle-like
// controls), so it is a class of its own rather than any line edit with a mask.
#pragma once

#include <QDate>
#include <QLineEdit>
#include <optional>

namespace orvalda {

class MaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    // What the box holds, which decides how a bound field reads and writes it.
    enum class Format { Text, Date, Time };

    explicit MaskedEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    MaskedEdit(Format format, QWidget* parent = nullptr);

    Format format() const { return format_; }

    // True when nothing but the mask's own characters is in the box.
    bool isBlank() const;

    // The text typed, the mask's literal characters kept (as "dd/mm/yyyy").
    QString typedText() const { return text(); }

    // The day typed in a date box, read strictly as "dd/mm/yyyy" and checked
    // against the calendar (day and month are never swapped to make it fit);
    // nothing for an empty box or any other text.
    std::optional<QDate> data() const;

    // A box with a mask is never laid out narrower than its whole mask: a
    // date squeezed by a narrow window showed "01/1980" for "01/01/1980".
    QSize minimumSizeHint() const override;

private:
    Format format_ = Format::Text;
};

}  // namespace orvalda
