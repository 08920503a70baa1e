#include "forms/limit_caracters.h"

#include <QLineEdit>
#include <QValidator>
#include <algorithm>

#include "data/length_check.h"

namespace orvalda {
namespace {

// Whether the character that ends just before `pos` takes two UTF-16 units.
bool acabaEnParella(const QString& text, qsizetype pos) {
    return pos >= 2 && text[pos - 1].isLowSurrogate() && text[pos - 2].isHighSurrogate();
}

// The limit as the box's validator: a text over it loses the characters just
// before the caret, which are the ones typed or pasted last; a text with
// fewer before the caret than it must lose (set whole from outside) loses the
// rest at its end.
class LimitDeCaracters : public QValidator {
public:
    LimitDeCaracters(int caracters, QObject* pare) : QValidator(pare), caracters_(caracters) {}

    State validate(QString& text, int& pos) const override {
        qsizetype sobren = Caracters(text) - caracters_;
        if (sobren <= 0) return Acceptable;
        qsizetype fi = pos;
        if (fi > 0 && fi < text.size() && text[fi - 1].isHighSurrogate() && text[fi].isLowSurrogate()) ++fi;
        qsizetype inici = fi;
        for (; sobren > 0 && inici > 0; --sobren) inici -= acabaEnParella(text, inici) ? 2 : 1;
        text.remove(inici, fi - inici);
        pos = static_cast<int>(inici);
        for (; sobren > 0 && !text.isEmpty(); --sobren) text.chop(acabaEnParella(text, text.size()) ? 2 : 1);
        pos = std::min(pos, static_cast<int>(text.size()));
        return Acceptable;
    }

private:
    int caracters_;
};

}  // namespace

void LimitaCaracters(QLineEdit& box, int caracters) { box.setValidator(new LimitDeCaracters(caracters, &box)); }

}  // namespace orvalda
