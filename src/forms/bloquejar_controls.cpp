#include "forms/bloquejar_controls.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "forms/estat_edicio.h"
#include "forms/masked_edit.h"

namespace orvalda {
namespace {

const char* const kLockedProperty = "orvaldaLocked";

// A combo box has no read-only mode: while locked, this filter lets through
// only the keys that move the focus or select and copy text, and no click or
// wheel turn that would open the list or change the choice.
class ComboLock : public QObject {
public:
    explicit ComboLock(QComboBox* combo) : QObject(combo), combo_(combo) { setObjectName(QStringLiteral("ComboLock")); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!combo_->property(kLockedProperty).toBool()) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel: return true;
        case QEvent::KeyPress: return !allowed(static_cast<QKeyEvent*>(event));
        default: return false;
        }
    }

private:
    bool allowed(QKeyEvent* key) const {
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) return true;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End: return combo_->isEditable();  // moving the cursor in the text
        default: return false;
        }
    }

    QComboBox* combo_;
};

bool insideRecognisedControl(const QWidget& control) {
    for (const QWidget* p = control.parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return true;
    return false;
}

}  // namespace

TipusControl TipusDeControl(const QWidget& control) {
    if (insideRecognisedControl(control)) return TipusControl::Altre;
    // A masked box is a line edit in Qt, but belongs with the toggle-like kinds.
    if (qobject_cast<const MaskedEdit*>(&control) || qobject_cast<const QDateTimeEdit*>(&control))
        return TipusControl::Commutador;
    if (qobject_cast<const QLineEdit*>(&control) || qobject_cast<const QComboBox*>(&control) ||
        qobject_cast<const QPlainTextEdit*>(&control) || qobject_cast<const QTextEdit*>(&control) ||
        qobject_cast<const QAbstractSpinBox*>(&control))
        return TipusControl::Text;
    if (qobject_cast<const QCheckBox*>(&control) || qobject_cast<const QRadioButton*>(&control))
        return TipusControl::Commutador;
    return TipusControl::Altre;
}

void BloquejaControl(QWidget& control, bool bloquejat) {
    if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        edit->setReadOnly(bloquejat);
    } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        if (!combo->findChild<ComboLock*>(QStringLiteral("ComboLock"), Qt::FindDirectChildrenOnly)) {
            auto* lock = new ComboLock(combo);
            combo->installEventFilter(lock);
        }
        combo->setProperty(kLockedProperty, bloquejat);
        if (combo->lineEdit()) combo->lineEdit()->setReadOnly(bloquejat);
        if (bloquejat) combo->hidePopup();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&control)) {
        plain->setReadOnly(bloquejat);
    } else if (auto* rich = qobject_cast<QTextEdit*>(&control)) {
        rich->setReadOnly(bloquejat);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(&control)) {
        spin->setReadOnly(bloquejat);
    }
}

bool ControlBloquejat(const QWidget& control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(&control)) return edit->isReadOnly();
    if (auto* combo = qobject_cast<const QComboBox*>(&control)) return combo->property(kLockedProperty).toBool();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(&control)) return plain->isReadOnly();
    if (auto* rich = qobject_cast<const QTextEdit*>(&control)) return rich->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(&control)) return spin->isReadOnly();
    return false;
}

void BloquejarControls(QWidget& formulari, short estat) {
    // The locked state keeps everything locked: leaving the window is all
    // that is left to do there.
    const bool bloquejar = estat == estat::Navegant || estat == estat::Bloquejat;
    const auto controls = formulari.findChildren<QWidget*>();
    for (QWidget* control : controls) {
        switch (TipusDeControl(*control)) {
        case TipusControl::Text: BloquejaControl(*control, bloquejar); break;
        case TipusControl::Commutador: control->setEnabled(!bloquejar); break;
        case TipusControl::Altre: break;
        }
    }
}

}  // namespace orvalda
