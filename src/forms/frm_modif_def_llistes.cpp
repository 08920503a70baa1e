#include "forms/frm_modif_def_llistes.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>

#include "data/context.h"
#include "data/recordset.h"
#include "forms/activar_botons.h"
#include "forms/centrar_form.h"
#include "forms/combo_llistes.h"
#include "forms/entry_behaviour.h"
#include "forms/estat_edicio.h"
#include "forms/imatges_barra.h"
#include "platform/slot_guard.h"
#include "moc_frm_modif_def_llistes.cpp"

namespace orvalda {
namespace {

// A list has one definition: a new one is offered only the names that have none.
const QString kLlistesSenseDefinicio = QStringLiteral(
    "SELECT p.Llista FROM LlistesPossibles p "
    "WHERE NOT EXISTS (SELECT 1 FROM SeleccioLlistes s WHERE s.Llista = p.Llista)");

}  // namespace

frmModifDefLlistes::frmModifDefLlistes(Context& context, QAbstractItemView* grdDefs, QWidget* parent)
    : QDialog(parent), context_(context), grdDefs_(grdDefs) {
    setObjectName(QStringLiteral("frmModifDefLlistes"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    comboTaules = new QComboBox(this);
    comboTaules->setObjectName(QStringLiteral("comboTaules"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtSQL = new QPlainTextEdit(this);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setTabChangesFocus(true);
    Aceptar = BotoImatgeRegistre(this, QStringLiteral("Aceptar"), QStringLiteral("Aceptar"));
    Cancelar = BotoImatgeRegistre(this, QStringLiteral("Cancelar"), QStringLiteral("Salida"));

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(comboTaules, 0, 1);
    grid->addWidget(Label2, 1, 0, Qt::AlignTop);
    grid->addWidget(txtSQL, 1, 1);
    auto* botons = new QHBoxLayout;
    botons->addStretch();
    botons->addWidget(Aceptar);
    botons->addWidget(Cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(botons);
    resize(560, 300);

    connect(Aceptar, &QPushButton::clicked, this, &frmModifDefLlistes::Aceptar_Click);
    connect(Cancelar, &QPushButton::clicked, this, &frmModifDefLlistes::Cancelar_Click);
    selectAllOnFocus(*txtSQL);
}

int frmModifDefLlistes::Mostrar() {
    Form_Load();
    Form_Activate();
    return context_.dialogs.showModal(*this);
}

void frmModifDefLlistes::Form_Load() {
    setWindowTitle(QStringLiteral("Modificar selecció de llistes"));
    Label1->setText(QStringLiteral("Llista"));
    Label2->setText(QStringLiteral("Instrucció"));
    Aceptar->setToolTip(QStringLiteral("Gravar"));
    Cancelar->setToolTip(QStringLiteral("Sortir"));
    CentrarForm(*this);
    OmpleComboLlistes(context_, *comboTaules, QStringLiteral("SELECT Llista FROM LlistesPossibles"));
    MostrarBotonsEdicio(*this, LletraAcces(context_.AccessosUsuari, kPosicioLlistes));
}

void frmModifDefLlistes::Form_Activate() {
    if (Afegint) {
        OmpleComboLlistes(context_, *comboTaules, kLlistesSenseDefinicio);
        comboTaules->setEnabled(true);
        txtSQL->clear();
        return;
    }
    const QString llista = CellaActual(grdDefs_, 0);
    // A definition whose name is not among the possible ones is still shown.
    TriaLlista(*comboTaules, llista);
    comboTaules->setEnabled(false);
    txtSQL->setPlainText(CellaActual(grdDefs_, 1));
}

void frmModifDefLlistes::Aceptar_Click() {
    const QString sql = txtSQL->toPlainText();
    try {
        // Prepared only, on the shared connection: a statement that would
        // write, or more than one, is refused before anything runs.
        context_.Connexio.prepareQuery(sql);
    } catch (const Error&) {
        context_.dialogs.messageBox(QStringLiteral("Instrucció SQL incorrecta"), msg::Critical, QString());
        return;
    }
    const QString llista = comboTaules->currentText();
    if (llista.trimmed().isEmpty()) {
        context_.dialogs.messageBox(comboTaules->count() == 0 ? kTotesDefinides : kTriiLlista, msg::Critical,
                                    QString());
        return;
    }
    bool jaDefinida = false;
    try {
        // The check and the write in one transaction: another station may
        // define the same list meanwhile.
        Transaction transaccio(context_.Connexio, true);
        Recordset definicio(context_.Connexio, QStringLiteral("SELECT * FROM SeleccioLlistes WHERE Llista = ?"),
                            {llista});
        jaDefinida = Afegint && !definicio.eof();
        if (!jaDefinida) {
            // A definition removed meanwhile is written again rather than lost.
            if (definicio.eof()) {
                definicio.addNew();
                definicio.setValue(QStringLiteral("Llista"), llista);
            }
            definicio.setValue(QStringLiteral("SQL"), sql);
            definicio.update();
            transaccio.commit();
        }
    } catch (const Error& error) {
        // Refused by the database: said, and the next save still adds.
        showError(context_.dialogs, error);
        return;
    }
    if (jaDefinida) {
        context_.dialogs.messageBox(kLlistaJaDefinida.arg(llista), msg::Critical, QString());
        return;
    }
    // The row exists now: further saves modify it, under the same name.
    Afegint = false;
    comboTaules->setEnabled(false);
}

void frmModifDefLlistes::Cancelar_Click() { reject(); }

}  // namespace orvalda
