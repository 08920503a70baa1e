/*
 * Turns a profile's rights string into one letter box per position and back again. The constructor
 * builds the boxes, binds the three text fields to the columns of `Perfils` and opens the records
 * last. OmpleControlsPropis reads the hidden bound field into the boxes, and ComprovaPerfil writes
 * the boxes back into that field before a record is accepted. Box i always stands for character i
 * of the string, so the order of kPosicions is part of the stored format, while its columns and
 * rows only place the boxes on screen.
 */
#include "shell/frm_perfils.h"

#include <QGridLayout>

#include "forms/centrar_form.h"
#include "forms/text_helpers.h"
#include "shell/codi_admin.h"
#include "moc_frm_perfils.cpp"

namespace orvalda {
namespace {

// Index 0 must stay the no-access letter, because a new profile selects it in every box. The
// spelling is matched exactly when a stored string is read.
const QStringList kLletres = {QStringLiteral("D"), QStringLiteral("L"), QStringLiteral("E")};

// Column and row count from 1; the constructor subtracts one to get grid cells.
struct Posicio {
    const char* caption;
    int columna, fila;
};

// Box i edits position i + 1; the boxes stand in three columns of up to four.
const Posicio kPosicions[frmPerfils::kNumPosicions] = {
    {"Abonats:", 1, 1},     {"Cobraments:", 1, 2}, {"Facturació:", 1, 3}, {"Usuaris:", 2, 2},
    {"Perfils:", 2, 3},     {"Taules auxiliars:", 2, 1}, {"Llistes:", 2, 4}, {"Impressions:", 3, 1},
    {"Parametres:", 3, 2},  {"Informes:", 3, 3},   {"Assign. tíquets:", 1, 4},
};

// The boxes in tab order: down each column in turn.
constexpr int kOrdreTab[frmPerfils::kNumPosicions] = {0, 1, 2, 10, 5, 3, 4, 6, 7, 8, 9};

}  // namespace

// The captions hold accented letters, so they are decoded as UTF-8. The index is not checked and
// must lie between 0 and kNumPosicions - 1.
QString frmPerfils::CaptionDe(int index) { return QString::fromUtf8(kPosicions[index].caption); }

frmPerfils::frmPerfils(Context& context, QWidget* parent)
    : FinestraRegistre(context, kPosicioAcces, BarraRegistre::botonsSenseLlistaNiCercar(), parent) {
    setObjectName(QStringLiteral("frmPerfils"));
    setWindowTitle(QStringLiteral("Perfils d'acces"));

    for (int i = 0; i < 3; ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
    }
    QFont negreta = txtFields[0]->font();
    negreta.setBold(true);
    txtFields[0]->setFont(negreta);
    // Hidden but bound to `Accessos` like a visible field: it carries the rights string between
    // the record and the letter boxes.
    txtFields[2]->hide();
    lblPerfil = new QLabel(QStringLiteral("Perfil"), this);
    lblDescripcio = new QLabel(QStringLiteral("Descripció:"), this);

    auto* capcalera = new QGridLayout;
    capcalera->addWidget(lblPerfil, 0, 0);
    capcalera->addWidget(txtFields[0], 0, 1);
    capcalera->addWidget(lblDescripcio, 1, 0);
    capcalera->addWidget(txtFields[1], 1, 1);
    capcalera->setColumnStretch(1, 1);
    disposicio()->addLayout(capcalera);

    fraPrivilegis = new QGroupBox(QStringLiteral("Privilegis"), this);
    auto* graella = new QGridLayout(fraPrivilegis);
    for (int i = 0; i < kNumPosicions; ++i) {
        // A drop-down list rather than a box that takes typed text: each
        // position holds exactly one letter, so no later one can shift.
        auto* box = new QComboBox(fraPrivilegis);
        box->setObjectName(QStringLiteral("comboboxFields_%1").arg(i));
        box->setEditable(false);
        box->clear();
        box->addItems(kLletres);
        auto* label = new QLabel(CaptionDe(i), fraPrivilegis);
        label->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        label->setBuddy(box);
        const int fila = kPosicions[i].fila - 1;
        // Each column of positions takes two grid columns, the label and then its box. "Llistes:"
        // at column 2, row 4 therefore lands in grid row 3, label in column 2 and box in column 3.
        const int columna = (kPosicions[i].columna - 1) * 2;
        graella->addWidget(label, fila, columna);
        graella->addWidget(box, fila, columna + 1);
        comboboxFields[i] = box;
        lblLabels[i] = label;
    }
    disposicio()->addWidget(fraPrivilegis);

    setTabOrder(txtFields[0], txtFields[1]);
    QWidget* anterior = txtFields[1];
    // setTabOrder links only two widgets at a time, so each box is chained to the one before it,
    // starting from the description.
    for (int index : kOrdreTab) {
        setTabOrder(anterior, comboboxFields[index]);
        anterior = comboboxFields[index];
    }

    binder().bindText(txtFields[0], QStringLiteral("CodiPerfil"));
    binder().bindText(txtFields[1], QStringLiteral("DescripcioPerfil"));
    binder().bindText(txtFields[2], QStringLiteral("Accessos"));

    adjustSize();
    CentrarForm(*this);
    // Comes after the boxes are created and the fields bound, since OmpleControlsPropis uses both
    // to show a record.
    ObreRegistres(QStringLiteral("select * from Perfils Order by CodiPerfil"));
}

void frmPerfils::OmpleControlsPropis() {
    // A new profile starts with no access anywhere; a stored one shows its
    // letters, and an empty box where the string is short or holds another
    // character.
    const QString accessos = TreuBlancs(txtFields[2]->text());
    for (int i = 0; i < kNumPosicions; ++i) {
        if (Estat == estat::Afegint) comboboxFields[i]->setCurrentIndex(0);
        else comboboxFields[i]->setCurrentIndex(static_cast<int>(kLletres.indexOf(accessos.mid(i, 1))));
    }
}

// Shared by the check on changing a code and the check on deleting a profile.
int frmPerfils::usuarisDelPerfil(const QString& codi) const {
    return static_cast<int>(
        context().Connexio.scalar(QStringLiteral("select count(*) from Usuaris where Perfil = ?"), {codi}).toLong());
}

// Does not stop at the first problem: each one shows its own message and the result is false if
// there was at least one. An ADMIN profile with three boxes below "E" gives three messages.
bool frmPerfils::ComprovaPerfil() {
    bool correcte = true;
    auto error = [&](const QString& text) {
        context().dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
        correcte = false;
    };

    // The converted code is put back in the field and then read again, so the checks below work on
    // the same form the user sees.
    if (TreuBlancs(txtFields[0]->text()).isEmpty()) error(QStringLiteral("Ha de asignar un Código de Perfil"));
    else txtFields[0]->setText(MajusculesAscii(txtFields[0]->text()));
    const QString codi = TreuBlancs(txtFields[0]->text());

    // A profile's code is what its users point at: changing it would leave
    // them on a code that no longer exists, unable to log in.
    if (Estat == estat::Modificant && !codi.isEmpty()) {
        // The old code comes from the open record, because the field already holds what the user
        // typed.
        const QString antic = TreuBlancs(registres().value(QStringLiteral("CodiPerfil")).toString());
        // A difference in case alone is not a change of code: going from "caixa" to "CAIXA" passes
        // even when the profile has users.
        if (antic.compare(codi, Qt::CaseInsensitive) != 0) {
            // The ADMIN profile keeps its code whether or not it has users, so this is tested
            // before the count.
            if (esAdmin(antic)) error(QStringLiteral("No se puede cambiar el código del perfil ADMIN"));
            else if (usuarisDelPerfil(antic) > 0)
                error(QStringLiteral("No es pot canviar el codi del perfil perquè té usuaris associats"));
        }
    }

    txtFields[2]->clear();
    QString accessos;
    // Adds exactly one letter per box, in index order, which keeps every later position in place.
    // An empty box counts as "D": boxes "E", empty, "L" begin the string as "EDL".
    for (int i = 0; i < kNumPosicions; ++i) {
        QString lletra = TreuBlancs(comboboxFields[i]->currentText());
        if (lletra.isEmpty()) lletra = QStringLiteral("D");  // no letter chosen: no access
        accessos += lletra;
        // Tests the code as it now stands in the field, so a new profile given the ADMIN code must
        // also have "E" everywhere.
        if (codi == kAdmin && lletra != QLatin1String("E"))
            error(QStringLiteral("El perfil ADMIN sólamente puede tener privilegios de Escritura\r\n"
                                 "Cambie la asignación de '") +
                  lblLabels[i]->text() + QLatin1Char('\''));
    }
    // Set even when a check failed; the boxes keep their letters and the next accept rebuilds the
    // string from them.
    txtFields[2]->setText(accessos);
    return correcte;
}

// Refuses the ADMIN profile and shows the message itself, unlike MotiuNoEsborrar, which only
// returns its text.
bool frmPerfils::PotEsborrar() {
    if (!esAdmin(txtFields[0]->text())) return true;
    context().dialogs.messageBox(QStringLiteral("No se puede borrar el perfil ADMIN"), msg::OKOnly | msg::Critical,
                                 QString());
    return false;
}

// An empty result means there is no objection to the deletion; otherwise the text is returned for
// the caller to use.
QString frmPerfils::MotiuNoEsborrar() {
    if (usuarisDelPerfil(txtFields[0]->text()) == 0) return {};
    return QStringLiteral("No es pot borrar el perfil perqué té usuaris associats");
}

}  // namespace orvalda
