// The most characters a line edit takes, whichever way it is limited: by a
// validator that cuts what does not fit (the program's limit in characters)
// or by Qt's maximum length. Measured on a long text run through the box's
// own limit, so the box itself is left as it is.
#pragma once

#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace orvalda::test {

inline int caractersMaxims(const QLineEdit& box) {
    QString text(box.maxLength(), QLatin1Char('x'));
    if (const QValidator* limit = box.validator()) {
        int pos = static_cast<int>(text.size());
        limit->validate(text, pos);
    }
    return static_cast<int>(std::min<qsizetype>(text.size(), box.maxLength()));
}

}  // namespace orvalda::test
