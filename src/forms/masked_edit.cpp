#include "forms/masked_edit.h"
#include "moc_masked_edit.cpp"

#include <QStyle>
#include <QStyleOptionFrame>

namespace orvalda {

MaskedEdit::MaskedEdit(Format format, QWidget* parent) : QLineEdit(parent), format_(format) {
    switch (format) {
    case Format::Date: setInputMask(QStringLiteral("99/99/9999;_")); break;
    case Format::Time: setInputMask(QStringLiteral("99:99;_")); break;
    case Format::Text: break;
    }
}

bool MaskedEdit::isBlank() const {
    // With a mask, text() leaves out the blank placeholders but keeps the
    // literal separators; a box holding separators and blanks only is empty.
    const QString t = text();
    if (inputMask().isEmpty()) return t.trimmed().isEmpty();
    for (const QChar c : t)
        if (c.isLetterOrNumber()) return false;
    return true;
}

std::optional<QDate> MaskedEdit::data() const {
    if (isBlank()) return std::nullopt;
    const QDate dia = QDate::fromString(typedText(), QStringLiteral("dd/MM/yyyy"));
    return dia.isValid() ? std::optional<QDate>(dia) : std::nullopt;
}

QSize MaskedEdit::minimumSizeHint() const {
    QSize size = QLineEdit::minimumSizeHint();
    if (inputMask().isEmpty()) return size;
    // Every position as wide as a digit, the widest character a mask takes
    // here, plus the box's own margins, as the line edit sizes itself.
    constexpr int kInnerMargin = 2;
    const QMargins margins = textMargins();
    const int text = fontMetrics().horizontalAdvance(QString(displayText().size(), QLatin1Char('0')));
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QSize content(text + 2 * kInnerMargin + margins.left() + margins.right(), size.height());
    size.setWidth(std::max(size.width(), style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, this).width()));
    return size;
}

}  // namespace orvalda
