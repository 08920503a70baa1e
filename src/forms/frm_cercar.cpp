/*
 * Turns the typed text and the chosen match mode into a criterion and runs it over the caller's
 * recordset, forwards or backwards, moving the recordset's own current row to the match. The four
 * search buttons go through Cerca, which has PreparaCriteri rebuild the criterion, does the search
 * and then calls QuinForm so that the caller can follow. Only the whole-field mode converts the
 * text to the field's type, through the helpers at the top; the other two modes keep it as text.
 * The caller sets NomCamp, dcCercar and Buscar1Sol before Mostrar, because preparing the form
 * already reads them.
 */
#include "forms/frm_cercar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>

#include "data/context.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "forms/traduccio_camp.h"
#include "moc_frm_cercar.cpp"

namespace orvalda {
namespace {

// The parent also supplies the style for the icon, so it must not be null. Push buttons in a
// QDialog are auto-default unless told otherwise, and a focused one would then take Enter away
// from cmdPrimer, the dialog's default button.
QPushButton* botoImatge(QWidget* parent, const char* nom, QStyle::StandardPixmap imatge) {
    auto* boto = new QPushButton(parent);
    boto->setObjectName(QString::fromLatin1(nom));
    boto->setIcon(parent->style()->standardIcon(imatge));
    boto->setIconSize(QSize(24, 24));
    boto->setAutoDefault(false);
    return boto;
}

// A number as users type it: "," for decimals ("." too when no "," is
// typed and it does not group thousands), "." grouping thousands.
std::optional<double> numeroTeclejat(const QString& typed) {
    QString text = typed.trimmed();
    // Decides whether a dot groups thousands when no comma is typed: "1.234" matches and becomes
    // 1234, while "1.5" does not match and stays 1.5.
    static const QRegularExpression thousands(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})+(,\\d*)?$"));
    if (text.contains(QLatin1Char(',')) || thousands.match(text).hasMatch()) {
        // The dots go before the comma becomes one, or the new decimal point would be removed too:
        // "1.234,56" turns into "1234,56" and then "1234.56".
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// Tries day-first dates with or without a time, then a time alone, then the stored form. A date
// without a time means midnight, so "5/3/2020" gives 5 March 2020 at 00:00.
std::optional<QDateTime> dataTeclejada(const QString& typed) {
    const QString text = typed.trimmed();
    for (const char* format : {"d/M/yyyy H:mm:ss", "d/M/yyyy H:mm", "d/M/yyyy"}) {
        const QDateTime when = QDateTime::fromString(text, QString::fromLatin1(format));
        if (when.isValid()) return when;
    }
    // A time alone is placed on Value::zeroDate(), so the criterion still carries a full date and
    // time.
    for (const char* format : {"H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(text, QString::fromLatin1(format));
        if (time.isValid()) return QDateTime(Value::zeroDate(), time);
    }
    const QDateTime stored = Value::parseStoredDate(text);
    if (stored.isValid()) return stored;
    return std::nullopt;
}

// Only the listed words count, in any case and with outer spaces ignored; anything else, "2" for
// instance, is no value at all rather than false.
std::optional<bool> booleaTeclejat(const QString& typed) {
    const QString text = typed.trimmed().toLower();
    for (const char* yes : {"sí", "si", "s", "true", "cert", "verdader", "-1", "1"})
        if (text == QString::fromUtf8(yes)) return true;
    for (const char* no : {"no", "n", "false", "fals", "0"})
        if (text == QString::fromUtf8(no)) return false;
    return std::nullopt;
}

// The typed text as a value of the field's type, for the whole-field match;
// nothing when the text cannot be one.
std::optional<Value> valorTeclejat(const QString& text, const FieldInfo* field) {
    // Without field information there is no type to convert to, so the text itself is the value.
    if (!field) return Value(text);
    switch (field->type.valueType) {
    // Whole-number fields share the decimal path: "2,5" stays 2.5 and is not rounded to an integer
    // before the search.
    case Value::Type::Long:
    case Value::Type::Double: {
        const auto number = numeroTeclejat(text);
        if (!number) return std::nullopt;
        return Value(*number);
    }
    case Value::Type::Money: {
        const auto number = numeroTeclejat(text);
        if (!number) return std::nullopt;
        return Value(Money::fromDouble(*number));
    }
    case Value::Type::Date: {
        const auto when = dataTeclejada(text);
        if (!when) return std::nullopt;
        return Value(*when);
    }
    case Value::Type::Bool: {
        const auto flag = booleaTeclejat(text);
        if (!flag) return std::nullopt;
        return Value(*flag);
    }
    // The remaining types take the text exactly as typed, outer spaces included.
    default: return Value(text);
    }
}

}  // namespace

frmCercar::frmCercar(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmCercar"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtCerca = new QLineEdit(this);
    txtCerca->setObjectName(QStringLiteral("txtCerca"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    comboCoincidir = new QComboBox(this);
    comboCoincidir->setObjectName(QStringLiteral("comboCoincidir"));

    cmdPrimer = botoImatge(this, "cmdPrimer", QStyle::SP_MediaSkipBackward);
    cmdAnterior = botoImatge(this, "cmdAnterior", QStyle::SP_MediaSeekBackward);
    cmdSeguent = botoImatge(this, "cmdSeguent", QStyle::SP_MediaSeekForward);
    cmdDarrer = botoImatge(this, "cmdDarrer", QStyle::SP_MediaSkipForward);
    cmdClose = botoImatge(this, "cmdClose", QStyle::SP_DialogCloseButton);
    // Enter searches from the first row; Esc closes (QDialog's reject).
    cmdPrimer->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtCerca, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(comboCoincidir, 1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* boto : {cmdPrimer, cmdAnterior, cmdSeguent, cmdDarrer}) buttons->addWidget(boto);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    // Built on the dialog, this layout becomes the dialog's own, and addLayout hands it the
    // ownership of the grid and the button row.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(cmdPrimer, &QPushButton::clicked, this, &frmCercar::cmdPrimer_Click);
    connect(cmdAnterior, &QPushButton::clicked, this, &frmCercar::cmdAnterior_Click);
    connect(cmdSeguent, &QPushButton::clicked, this, &frmCercar::cmdSeguent_Click);
    connect(cmdDarrer, &QPushButton::clicked, this, &frmCercar::cmdDarrer_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmCercar::cmdClose_Click);
    connect(txtCerca, &QLineEdit::textChanged, this, &frmCercar::txtCerca_Change);
    // The activated signal comes from the user's choice only, not from setCurrentIndex, so
    // Form_Load has to drop the criterion itself.
    connect(comboCoincidir, &QComboBox::activated, this, &frmCercar::comboCoincidir_Click);
    selectTrimmedTextOnFocus(*txtCerca);
}

// A type listed here makes the dialog open on TotElCamp and makes PreparaCriteri refuse the two
// partial modes, so adding or removing a code changes both.
bool frmCercar::TipusNumeric(int adoType) {
    switch (adoType) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 11: case 17: case 135: return true;
    default: return false;
    }
}

// A missing or closed recordset, or an unknown field, counts as not numeric, which leaves every
// match mode available. The checks come before field() is asked for the type.
bool frmCercar::CampNumeric() const {
    if (!dcCercar || !dcCercar->isOpen() || !dcCercar->hasField(NomCamp)) return false;
    return TipusNumeric(dcCercar->field(NomCamp).adoType());
}

// Loads and activates the form by direct calls before showing it, so each opening starts with an
// empty text and a fresh mode. The result is whatever the dialog port returns.
int frmCercar::Mostrar() {
    Form_Load();
    Form_Activate();
    return context_.dialogs.showModal(*this);
}

void frmCercar::Form_Load() {
    setWindowTitle(QStringLiteral("Cercar en ") + TraduccioCamp(context_.Connexio, NomCamp));
    Label1->setText(QStringLiteral("Cercar"));
    Label3->setText(QStringLiteral("Coincidir"));
    cmdPrimer->setToolTip(QStringLiteral("Cercar primer"));
    cmdAnterior->setToolTip(QStringLiteral("Cercar anterior"));
    cmdSeguent->setToolTip(QStringLiteral("Cercar seguent"));
    cmdDarrer->setToolTip(QStringLiteral("Cercar darrer"));
    // Cleared first because the same dialog may be opened again, which would otherwise repeat the
    // entries.
    comboCoincidir->clear();
    // The order must match the Coincidir values, since PreparaCriteri compares the combo's index
    // with them.
    comboCoincidir->addItems({QStringLiteral("Començament del camp"), QStringLiteral("Qualsevol part del camp"),
                              QStringLiteral("Tot el camp")});
    // The mode is chosen afresh from the field's type at every opening.
    comboCoincidir->setCurrentIndex(CampNumeric() ? TotElCamp : QualsevolPart);
    txtCerca->clear();
    Criteri.reset();
    adjustSize();
    CentrarForm(*this);
}

// With Buscar1Sol, any search button ends the dialog, so a separate close button is not offered;
// Esc still closes it.
void frmCercar::Form_Activate() {
    if (Buscar1Sol)
        cmdClose->setVisible(false);
    else
        cmdSeguent->setVisible(true);
}

// Both handlers drop a criterion that no longer matches what is on screen; Cerca builds the new
// one at the next button press.
void frmCercar::txtCerca_Change() { Criteri.reset(); }
void frmCercar::comboCoincidir_Click() { Criteri.reset(); }

// False means that there is nothing to search with, and Cerca then neither moves the row nor
// refreshes the caller. True may still come with criteriValid_ false, when the text was accepted
// but cannot be a value of the field.
bool frmCercar::PreparaCriteri() {
    Criteri.reset();
    const QString text = txtCerca->text();
    if (text.isEmpty()) return false;
    const bool numeric = CampNumeric();
    const int mode = comboCoincidir->currentIndex();
    if (numeric && mode != TotElCamp) {
        context_.dialogs.messageBox(QStringLiteral("En camps numèrics només pot seleccionar l'opció de 'TOT EL CAMP'"),
                                    msg::Critical, QString());
        return false;
    }
    // The text is a value, never SQL: a quote or a wildcard in it is just a character.
    Criterion criteri{NomCamp, Criterion::Op::Equal, Value(text)};
    // Set again on each call, since an earlier search may have left it false and the two partial
    // modes never convert the text.
    criteriValid_ = true;
    if (mode == Comencament) {
        criteri.op = Criterion::Op::BeginsWith;
    } else if (mode == QualsevolPart) {
        criteri.op = Criterion::Op::Contains;
    } else {
        const FieldInfo* field = dcCercar && dcCercar->isOpen() && dcCercar->hasField(NomCamp)
                                     ? &dcCercar->field(NomCamp)
                                     : nullptr;
        const auto value = valorTeclejat(text, field);
        // Typing "abc" for a Long field gives no value: the criterion keeps the raw text, but
        // criteriValid_ is false and Cerca does not run it.
        criteriValid_ = value.has_value();
        if (value) criteri.value = *value;
    }
    Criteri = criteri;
    return true;
}

// Primer and Darrer search from one end of the rows, Seguent and Anterior from the current row.
// When PreparaCriteri accepts the text and the recordset is open, the caller is refreshed whatever
// the outcome.
void frmCercar::Cerca(Boto boto) {
    if (PreparaCriteri() && dcCercar && dcCercar->isOpen()) {
        Recordset& rs = *dcCercar;
        std::optional<Recordset::Bookmark> previ;
        // A bookmark is taken only on a real row; before the first or past the last there is none
        // to return to, and previ stays empty.
        if (!rs.bof() && !rs.eof()) previ = rs.bookmark();
        auto tornaAlPrevi = [&] {
            if (previ) rs.setBookmark(*previ);
            // With no row to go back to, the caller is left on its first row
            // rather than on no row at all.
            else if (rs.bof() || rs.eof()) rs.moveFirst();
        };
        const bool endavant = boto == Boto::Primer || boto == Boto::Seguent;
        const auto direccio = endavant ? Recordset::Direction::Forward : Recordset::Direction::Backward;
        try {
            bool trobat = false;
            // These moves happen before the criterion's validity is looked at, so with an
            // impossible value Primer still ends on the first row and Darrer on the last.
            if (boto == Boto::Primer) rs.moveFirst();
            if (boto == Boto::Darrer) rs.moveLast();
            if (!criteriValid_) {
                // A text that no value of the field can take: as a refused
                // criterion, the search finds nothing and says nothing.
                if (boto == Boto::Seguent || boto == Boto::Anterior) tornaAlPrevi();
            } else {
                if (rs.recordCount() == 0) {
                    trobat = false;
                } else if (boto == Boto::Primer || boto == Boto::Darrer) {
                    // Skipping 0 rows lets the first or last row itself be the match.
                    trobat = rs.find(*Criteri, 0, direccio);
                } else if (rs.bof() || rs.eof()) {
                    // From before the first row a forward search starts at the
                    // first row; from past the last one a backward search at
                    // the last. Otherwise there is nothing further that way.
                    const bool desDelPrincipi = endavant ? rs.bof() : rs.eof();
                    // Seguent past the last row, or Anterior before the first, makes no search and
                    // falls through to the "no more records" message.
                    if (desDelPrincipi) {
                        if (endavant) rs.moveFirst(); else rs.moveLast();
                        trobat = rs.find(*Criteri, 0, direccio);
                    }
                } else {
                    // Skipping 1 row leaves the current one out; otherwise Seguent would stop
                    // again on the match it is already showing.
                    trobat = rs.find(*Criteri, 1, direccio);
                }
                if (!trobat) {
                    // Also undoes the move to the first or last row, so a Primer pressed on row 5
                    // without a match returns to row 5, and does so before the message is shown.
                    tornaAlPrevi();
                    const bool primer = boto == Boto::Primer || boto == Boto::Darrer;
                    context_.dialogs.messageBox(primer ? QStringLiteral("No s'ha trobat cap coincidència")
                                                       : QStringLiteral("No hi ha més registres"),
                                                msg::OKOnly, QString());
                }
            }
        } catch (const Error&) {
            // The recordset refused the search (no such field): ignored, as
            // the caller stays on the row the button had reached.
            if (boto == Boto::Seguent || boto == Boto::Anterior) {
                // Going back can throw as well; catching it here lets the refresh below still run.
                try {
                    tornaAlPrevi();
                } catch (const Error&) {
                }
            }
        }
        if (QuinForm) QuinForm();
    }
    // Outside the search block, so in one-search mode a press with an empty text or a refused mode
    // closes the dialog too.
    if (Buscar1Sol) close();
}

void frmCercar::cmdPrimer_Click() { Cerca(Boto::Primer); }
void frmCercar::cmdAnterior_Click() { Cerca(Boto::Anterior); }
void frmCercar::cmdSeguent_Click() { Cerca(Boto::Seguent); }
void frmCercar::cmdDarrer_Click() { Cerca(Boto::Darrer); }
void frmCercar::cmdClose_Click() { reject(); }

}  // namespace orvalda
