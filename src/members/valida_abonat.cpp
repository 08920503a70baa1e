// The member window's checks: those made before every save (`ValidaAbonat`),
// the check of each typed value against its field, and the checks made on
// leaving the bank account, tax number and IBAN boxes.
#include <cmath>
#include <limits>

#include "data/length_check.h"
#include "forms/compte_bancari.h"
#include "forms/iban.h"
#include "forms/nif.h"
#include "forms/text_helpers.h"
#include "forms/valida_numero.h"
#include "members/frm_abonats.h"
#include "members/nou_codi_abonat.h"

namespace orvalda {

const QString frmAbonats::kCodiRepetit = QStringLiteral("Codi d'abonat repetit");
const QString frmAbonats::kDataAltaIncorrecte = QStringLiteral("Data d'alta incorrecte");
const QString frmAbonats::kTipusSociIncorrecte = QStringLiteral("Tipus de soci incorrecte");
const QString frmAbonats::kTipusQuotaIncorrecte = QStringLiteral("Tipus de quota incorrecte");
const QString frmAbonats::kTarifaExcesosIncorrecte = QStringLiteral("Tarifa d'excesos incorrecte");
const QString frmAbonats::kIBANIncorrecte = QStringLiteral("L'IBAN ha de tenir 24 caràcters");
const QString frmAbonats::kDadesAssociades = QStringLiteral("No es pot borrar l'abonat perquè té dades associades");
const QString frmAbonats::kValorIncorrecte = QStringLiteral("El valor del camp '%1' no és correcte");
const QString frmAbonats::kValorMassaLlarg = QStringLiteral("El camp '%1' admet com a màxim %2 caràcters");

namespace {

// The number that the text's leading digits make (0 when it has none), as the
// excess tariff is judged.
qint64 valorDigitsInicials(const QString& text) {
    qint64 valor = 0;
    for (const QChar c : TreuBlancs(text)) {
        if (!isAsciiDigit(c)) break;
        valor = valor * 10 + (c.unicode() - u'0');
        if (valor > 1000000) break;  // far beyond any tariff
    }
    return valor;
}

// Whether a typed number fits a whole-number field of this ADO type.
bool enterQueHiCap(double valor, int adoType) {
    if (std::floor(valor) != valor) return false;
    switch (adoType) {
    case 2: return valor >= std::numeric_limits<qint16>::min() && valor <= std::numeric_limits<qint16>::max();
    case 17: return valor >= 0 && valor <= 255;
    default: return valor >= std::numeric_limits<qint32>::min() && valor <= std::numeric_limits<qint32>::max();
    }
}

}  // namespace

bool frmAbonats::ValidaAbonat() {
    bool correcte = true;
    auto avisa = [&](const QString& text) {
        context().dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
        correcte = false;
    };

    // 1. The code: left empty, the next free one is given; typed while
    // adding, it must be free.
    if (txtFields[0]->text().isEmpty()) {
        const QString codi = NouCodiAbonat(context());
        if (codi.isEmpty()) correcte = false;  // NouCodiAbonat has said why
        else txtFields[0]->setText(codi);
    } else if (Estat == estat::Afegint) {
        if (context().Connexio.scalar(QStringLiteral("Select Count(*) From Socis Where CodiSoci = ?"),
                                      {txtFields[0]->text()})
                .toLong() > 0)
            avisa(kCodiRepetit);
    }

    // 2-4. The dates, kept for the save whatever the later checks say: the
    // start date is required, the other two are left empty when unreadable.
    for (size_t i = 0; i < mtxtFields.size(); ++i) dates_[i] = mtxtFields[i]->data();
    if (!dates_[0]) avisa(kDataAltaIncorrecte);

    // 5-6. Member type and fee type chosen from their lists: a type whose
    // row another station deleted is no longer one of them.
    if (!TriatDeLaLlista(comboFields[0])) avisa(kTipusSociIncorrecte);
    if (!TriatDeLaLlista(comboFields[1])) avisa(kTipusQuotaIncorrecte);

    // 7. The excess tariff, 0 to 4.
    const QString tarifa = txtFields[10]->text();
    if (tarifa.isEmpty() || valorDigitsInicials(tarifa) > 4) avisa(kTarifaExcesosIncorrecte);

    // 8. The IBAN, none or a whole Spanish one.
    const qsizetype llargadaIBAN = txtFields[21]->text().trimmed().size();
    if (llargadaIBAN != 0 && llargadaIBAN != 24) avisa(kIBANIncorrecte);

    if (!comprovaValorsCamps()) correcte = false;
    return correcte;
}

// Every typed value must fit its field: a text no longer than the column, a
// number where the column holds numbers. A value that does not fit is named
// by the caption of its box, and nothing is written.
bool frmAbonats::comprovaValorsCamps() {
    bool correcte = true;
    for (QWidget* control : binder().controls()) {
        auto* box = qobject_cast<QLineEdit*>(control);
        if (!box) continue;
        const FieldInfo& camp = registres().field(binder().fieldOf(box));
        QString titol = etiquetes_.count(box) ? etiquetes_.at(box)->text() : camp.name;
        if (titol.endsWith(QLatin1Char(':'))) titol.chop(1);
        const QString text = box->text();
        bool valid = true;
        QString missatge;
        switch (camp.type.valueType) {
        case Value::Type::Text:
            if (camp.definedSize() > 0 && Caracters(text) > camp.definedSize()) {
                valid = false;
                missatge = kValorMassaLlarg.arg(titol).arg(camp.definedSize());
            }
            break;
        case Value::Type::Long:
        case Value::Type::Double:
        case Value::Type::Money: {
            if (TreuBlancs(text).isEmpty()) break;
            const auto numero = LlegeixNumero(TreuBlancs(text));
            valid = numero.has_value() &&
                    (camp.type.valueType != Value::Type::Long || enterQueHiCap(*numero, camp.adoType()));
            if (!valid) missatge = kValorIncorrecte.arg(titol);
            break;
        }
        default: break;
        }
        if (!valid) {
            context().dialogs.messageBox(missatge, msg::OKOnly | msg::Critical, QString());
            correcte = false;
        }
    }
    return correcte;
}

void frmAbonats::EscriuCampsPropis() {
    Recordset& rs = registres();
    const bool afegint = rs.editMode() == Recordset::EditMode::Adding;
    for (size_t i = 0; i < dates_.size(); ++i) {
        const QString camp = QString::fromLatin1(i == 0 ? "DataAlta" : i == 1 ? "DataBaixa" : "DataSignaturaMandat");
        const Value nova = dates_[i] ? Value(*dates_[i]) : Value();
        if (!afegint) {
            const Value guardada = rs.value(camp);
            const bool igual = guardada.isNull() ? nova.isNull()
                                                 : !nova.isNull() && guardada.toDateTime() == nova.toDateTime();
            if (igual) continue;
        } else if (nova.isNull()) {
            continue;
        }
        rs.setValue(camp, nova);
    }
    // A new member pays by form 0 until a form is chosen.
    if (afegint && comboFields[2]->currentIndex() < 0) rs.setValue(QStringLiteral("FormaPagament"), Value(0));
}

void frmAbonats::txtFields_LostFocus(int index) {
    // These checks may ask the user; they belong to typing a member in, not
    // to browsing one.
    if (Estat != estat::Afegint && Estat != estat::Modificant) return;
    DialogPort& dialogs = context().dialogs;
    switch (index) {
    case 9: {
        // The domestic account's four parts as one 20-character number.
        auto part = [this](int i, int llargada) { return txtFields[i]->text().leftJustified(llargada, QLatin1Char(' '), true); };
        const QString compte = part(6, 4) + part(7, 4) + part(8, 2) + part(9, 10);
        if (compte.trimmed().size() != 20) return;
        const QString comprovat = ComprovaCompteBancari(dialogs, compte);
        txtFields[8]->setText(comprovat.mid(8, 2));
        break;
    }
    case 15: txtFields[15]->setText(ComprovaNIF(dialogs, txtFields[15]->text())); break;
    case 21: {
        const QString iban = txtFields[21]->text().trimmed();
        if (iban.size() != 24) return;
        txtFields[21]->setText(iban.left(2) + CalculaDigitsIBAN(dialogs, iban.left(2), iban.mid(2, 2), iban.mid(4), true) +
                               iban.mid(4));
        break;
    }
    default: break;
    }
}

}  // namespace orvalda
