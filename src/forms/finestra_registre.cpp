#include "forms/finestra_registre.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "data/criteria.h"
#include "data/record_helpers.h"
#include "forms/activar_botons.h"
#include "forms/bloquejar_controls.h"
#include "forms/comprovacions_en_sortir.h"
#include "forms/entry_behaviour.h"
#include "forms/guarda_finestra.h"
#include "forms/obre_cercar_llista.h"
#include "platform/error.h"
#include "platform/slot_guard.h"
#include "moc_finestra_registre.cpp"

namespace orvalda {

FinestraRegistre::FinestraRegistre(Context& context, int posicioAcces, const QStringList& botons, QWidget* parent)
    : QDialog(parent), context_(context), posicioAcces_(posicioAcces) {
    // The recordset object exists from the start so the bindings can refer to
    // it; it is opened by ObreRegistres.
    registres_ = std::make_unique<Recordset>(context_.Connexio);
    binder_ = std::make_unique<RecordBinder>(*registres_);
    comprovacionsEnSortir_ = new ComprovacionsEnSortir(*this);
    AnuncTB = new BarraRegistre(botons, this);
    connect(AnuncTB, &BarraRegistre::ButtonClick, this, &FinestraRegistre::AnuncTB_ButtonClick);
    disposicio_ = new QVBoxLayout(this);
    disposicio_->addWidget(AnuncTB);
    // `Cercar` opens the find dialog in every record window; `Llista` names a
    // list of the window's own, so each window that has it sets it.
    obreCercar_ = ObreFrmCercar();
}

FinestraRegistre::~FinestraRegistre() {
    // The binder refers to the recordset: it goes first.
    binder_.reset();
    registres_.reset();
}

void FinestraRegistre::ObreRegistres(const QString& sql) {
    registres_->open(sql);
    vigilaControls();
    CanviaEstat(estat::Navegant);
    MostraRegistre();
}

void FinestraRegistre::ComprovaEnSortir(QLineEdit* capsa, std::function<void()> comprovacio) {
    comprovacionsEnSortir_->afegeix(capsa, std::move(comprovacio));
}

void FinestraRegistre::LlistaDeTaula(QComboBox* combo, const QString& sql, const QString& mostrat,
                                     const QString& lligat) {
    llistes_.push_back({combo, sql, mostrat, lligat});
    Recordset files(context_.Connexio, sql);
    const QSignalBlocker bloqueig(combo);
    RecordBinder::fillLookup(*combo, files, mostrat, lligat);
}

namespace {

// An item a list keeps for a value that is no longer among the rows of its
// table: it carries this role, set true.
constexpr int kRolValorRetingut = Qt::UserRole + 1;

bool esValorRetingut(const QComboBox& combo, int index) {
    return index >= 0 && combo.itemData(index, kRolValorRetingut).toBool();
}

}  // namespace

void FinestraRegistre::RellegeixLlistes() {
    for (const LlistaTaula& llista : llistes_) {
        QComboBox* combo = llista.combo;
        if (!combo) continue;
        Recordset files(context_.Connexio, llista.sql);
        std::vector<std::pair<QString, QString>> entrades;
        for (files.moveFirst(); !files.eof(); files.moveNext())
            entrades.emplace_back(files.value(llista.mostrat).toString(), files.value(llista.lligat).toString());
        // The rows as the list last read them, without any value it keeps.
        std::vector<std::pair<QString, QString>> abansLlegides;
        for (int i = 0; i < combo->count(); ++i)
            if (!esValorRetingut(*combo, i)) abansLlegides.emplace_back(combo->itemText(i), combo->itemData(i).toString());
        if (entrades == abansLlegides) continue;
        const int abans = combo->currentIndex();
        const QString triat = abans >= 0 ? combo->itemData(abans).toString() : QString();
        const QString textTriat = abans >= 0 ? combo->itemText(abans) : QString();
        const QSignalBlocker bloqueig(combo);
        combo->clear();
        for (const auto& [text, valor] : entrades) combo->addItem(text, valor);
        // The table keys its rows without regard to case, as the list finds them.
        int ara = abans >= 0 ? combo->findData(triat, Qt::UserRole, Qt::MatchFixedString) : -1;
        if (abans >= 0 && ara < 0) {
            // What the box showed, the user's choice or the row's own value,
            // is gone from its table (another station deleted its row): the
            // box keeps showing it, so that the save stores what the user
            // sees, never the value the row had before.
            combo->addItem(textTriat, triat);
            ara = combo->count() - 1;
            combo->setItemData(ara, true, kRolValorRetingut);
        }
        combo->setCurrentIndex(ara);
        // With nothing chosen the row's own value may be offered now.
        if (abans < 0) binder_->reselectLookup(combo);
    }
}

bool FinestraRegistre::TriatDeLaLlista(const QComboBox* combo) const {
    return combo->currentIndex() >= 0 && !esValorRetingut(*combo, combo->currentIndex());
}

void FinestraRegistre::treuValorsRetinguts() {
    for (const LlistaTaula& llista : llistes_) {
        QComboBox* combo = llista.combo;
        if (!combo) continue;
        const QSignalBlocker bloqueig(combo);
        for (int i = combo->count() - 1; i >= 0; --i)
            if (esValorRetingut(*combo, i)) combo->removeItem(i);
    }
}

// The lists are read as the window comes to the front. A failure is not shown
// here: its message would take the front and give it back, reading again.
// The list keeps what it showed, and the next add or modification reads it
// again and says what failed.
void FinestraRegistre::rellegeixLlistesEnActivar() {
    try {
        RellegeixLlistes();
    } catch (const Error&) {
    }
}

void FinestraRegistre::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) rellegeixLlistesEnActivar();
    QDialog::changeEvent(event);
}

void FinestraRegistre::CanviaEstat(short estat) {
    Estat = estat;
    comprovacionsEnSortir_->OblidaLaQueEspera();
    BloquejarControls(*this, Estat);
    ActivarBotons(*this, Estat, Acces());
    EstatCanviat();
}

bool FinestraRegistre::teRegistreActual() const {
    return registres_->isOpen() && !registres_->bof() && !registres_->eof();
}

void FinestraRegistre::MostraRegistre() {
    // A value a list kept belongs to the row it was shown with.
    treuValorsRetinguts();
    binder_->show();
    OmpleControlsPropis();
}

void FinestraRegistre::AnuncTB_ButtonClick(const QString& clau) {
    // Each button by its name, as the toolbar reports it.
    static const std::map<QString, void (FinestraRegistre::*)()> handlers = {
        {QStringLiteral("Primero"), &FinestraRegistre::Primero_Click},
        {QStringLiteral("Previo"), &FinestraRegistre::Previo_Click},
        {QStringLiteral("Siguiente"), &FinestraRegistre::Siguiente_Click},
        {QStringLiteral("Ultimo"), &FinestraRegistre::Ultimo_Click},
        {QStringLiteral("Llista"), &FinestraRegistre::Llista_Click},
        {QStringLiteral("Cercar"), &FinestraRegistre::Cercar_Click},
        {QStringLiteral("Salida"), &FinestraRegistre::Salida_Click},
        {QStringLiteral("Borrar"), &FinestraRegistre::Borrar_Click},
        {QStringLiteral("Altas"), &FinestraRegistre::Altas_Click},
        {QStringLiteral("Modificaciones"), &FinestraRegistre::Modificaciones_Click},
        {QStringLiteral("Aceptar"), &FinestraRegistre::Aceptar_Click},
    };
    const auto it = handlers.find(clau);
    if (it != handlers.end()) (this->*(it->second))();
}

// Every button runs through the windows' guard: a database error (a file
// locked by another station, a table gone) is shown and the window goes on.
void FinestraRegistre::Primero_Click() { protegeix(&FinestraRegistre::primero); }
void FinestraRegistre::Previo_Click() { protegeix(&FinestraRegistre::previo); }
void FinestraRegistre::Siguiente_Click() { protegeix(&FinestraRegistre::siguiente); }
void FinestraRegistre::Ultimo_Click() { protegeix(&FinestraRegistre::ultimo); }
void FinestraRegistre::Llista_Click() { protegeix(&FinestraRegistre::llista); }
void FinestraRegistre::Cercar_Click() { protegeix(&FinestraRegistre::cercar); }
void FinestraRegistre::Salida_Click() { protegeix(&FinestraRegistre::salida); }
void FinestraRegistre::Borrar_Click() { protegeix(&FinestraRegistre::borrar); }
void FinestraRegistre::Altas_Click() { protegeix(&FinestraRegistre::altas); }
void FinestraRegistre::Modificaciones_Click() { protegeix(&FinestraRegistre::modificaciones); }
void FinestraRegistre::Aceptar_Click() { protegeix(&FinestraRegistre::aceptar); }

void FinestraRegistre::protegeix(void (FinestraRegistre::*accio)()) {
    GuardaFinestra(context_, [this, accio] { (this->*accio)(); }, [this] { tornaANavegar(); });
}

// Back to browsing, with nothing pending: the row as it was read is shown at
// once, then read again. Should the reading fail too, the window still shows
// a row as it was read.
void FinestraRegistre::tornaANavegar() {
    registres_->cancelUpdate();
    CanviaEstat(estat::Navegant);
    MostraRegistre();
    const FilaActual fila = filaActual();
    registres_->requery();
    tornaALaFila(fila);
    MostraRegistre();
}

FinestraRegistre::FilaActual FinestraRegistre::filaActual() const {
    FilaActual fila;
    if (!teRegistreActual() || registres_->editMode() != Recordset::EditMode::None) return fila;
    fila.posicio = registres_->absolutePosition();
    for (int i = 0; i < registres_->fieldCount(); ++i)
        if (registres_->field(i).primaryKey) fila.clau.emplace_back(i, registres_->value(i));
    return fila;
}

// Leaves the recordset on the row and says so; on its first row when the row
// is not there any more.
bool FinestraRegistre::tornaALaFila(const FilaActual& fila) {
    registres_->moveFirst();
    if (fila.posicio <= 0 || registres_->recordCount() == 0) return false;
    if (fila.clau.empty()) {
        if (fila.posicio > registres_->recordCount()) return false;
        registres_->move(fila.posicio - 1);
        return true;
    }
    for (; !registres_->eof(); registres_->moveNext()) {
        bool mateixa = true;
        for (const auto& [camp, valor] : fila.clau)
            mateixa = mateixa && compareValues(registres_->value(camp), valor) == 0;
        if (mateixa) return true;
    }
    registres_->moveFirst();
    return false;
}

// Navigation does nothing on an empty recordset, and never leaves the rows:
// before the first it comes back to the first, past the last to the last.
void FinestraRegistre::primero() {
    if (Estat != estat::Navegant || registres_->recordCount() == 0) return;
    registres_->moveFirst();
    MostraRegistre();
}

void FinestraRegistre::previo() {
    if (Estat != estat::Navegant || registres_->recordCount() == 0) return;
    if (!registres_->bof()) registres_->movePrevious();
    if (registres_->bof()) registres_->moveFirst();
    MostraRegistre();
}

void FinestraRegistre::siguiente() {
    if (Estat != estat::Navegant || registres_->recordCount() == 0) return;
    if (!registres_->eof()) registres_->moveNext();
    if (registres_->eof()) registres_->moveLast();
    MostraRegistre();
}

void FinestraRegistre::ultimo() {
    if (Estat != estat::Navegant || registres_->recordCount() == 0) return;
    registres_->moveLast();
    MostraRegistre();
}

void FinestraRegistre::llista() {
    if (Estat != estat::Navegant || !obreLlista_) return;
    obreLlista_(*this, *registres_);
    MostraRegistre();
}

void FinestraRegistre::cercar() {
    // The find dialog searches the field of the control last chosen; with none
    // chosen the button does nothing.
    if (Estat != estat::Navegant || !obreCercar_) return;
    const QString camp = binder_->fieldOf(darrerControl_);
    if (camp.isEmpty()) return;
    obreCercar_(*this, *registres_, camp);
    MostraRegistre();
}

void FinestraRegistre::salida() {
    if (!BotoActiu(*this, QStringLiteral("Aceptar"))) {
        close();
        return;
    }
    // Cancelling: the pending row is dropped and the rows read again.
    registres_->cancelUpdate();
    CanviaEstat(estat::Navegant);
    registres_->requery();
    MostraRegistre();
}

void FinestraRegistre::borrar() {
    if (Estat != estat::Navegant || !TeEscriptura(Acces()) || !teRegistreActual()) return;
    if (!PotEsborrar()) return;
    if (const QString motiu = MotiuNoEsborrar(); !motiu.isEmpty()) {
        context_.dialogs.messageBox(motiu, msg::OKOnly | msg::Critical, QString());
        return;
    }
    EsborrarRegistre(context_, *registres_, [this] { return MotiuNoEsborrar(); });
    MostraRegistre();
}

void FinestraRegistre::altas() {
    if (Estat != estat::Navegant || !TeEscriptura(Acces())) return;
    RellegeixLlistes();
    CanviaEstat(estat::Afegint);
    if (!AfegirRegistre(context_, *registres_)) {
        CanviaEstat(estat::Navegant);
        MostraRegistre();
        return;
    }
    MostraRegistre();
    primerControl();
}

void FinestraRegistre::modificaciones() {
    if (Estat != estat::Navegant || !TeEscriptura(Acces()) || !teRegistreActual()) return;
    RellegeixLlistes();
    CanviaEstat(estat::Modificant);
    primerControl();
}

void FinestraRegistre::aceptar() {
    if (Estat != estat::Afegint && Estat != estat::Modificant) return;
    // Saved from a box (its toolbar button takes no focus), the box's check
    // on leaving runs before anything is judged or written.
    comprovacionsEnSortir_->AbansDeGravar();
    if (!ComprovaRegistre()) return;
    const bool modificant = Estat == estat::Modificant;
    Estat = estat::Navegant;
    bool escrit = true;
    try {
        binder_->write();
        EscriuCampsPropis();
    } catch (const Error& error) {
        // A value the field cannot hold is refused as the store would refuse it.
        showError(context_.dialogs, error);
        registres_->cancelUpdate();
        escrit = false;
    }
    long numeroError = 0;
    if (escrit && !GravarRegistre(context_, *registres_, &numeroError) && modificant &&
        numeroError == error_numbers::kRowChangedElsewhere && rellegeixAmbEdicions()) {
        // The user's edits stay on screen over the row as it is now: saving
        // again writes them, and cancelling shows the other station's.
        CanviaEstat(estat::Modificant);
        return;
    }
    CanviaEstat(estat::Navegant);
    MostraRegistre();
}

// The save found the row changed by another station (the refusal has been
// shown; the controls still hold the edits). The rows are read again and the
// same row shown under the edits; false when the row is gone, and then there
// is nothing left to edit.
bool FinestraRegistre::rellegeixAmbEdicions() {
    registres_->cancelUpdate();
    const FilaActual fila = filaActual();
    registres_->requery();
    if (!tornaALaFila(fila)) return false;
    binder_->showKeepingEdits();
    RellegitAmbEdicions();
    return true;
}

void FinestraRegistre::primerControl() {
    const auto controls = binder_->controls();
    for (QWidget* control : controls) {
        if (control->isVisibleTo(this) && control->isEnabled()) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void FinestraRegistre::vigilaControls() {
    const auto children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        child->installEventFilter(this);
        // A text box selects its text, as far as its last non-blank
        // character, as the user enters it.
        if (auto* edit = qobject_cast<QLineEdit*>(child); edit && TipusDeControl(*edit) == TipusControl::Text)
            selectTrimmedTextOnFocus(*edit);
    }
}

bool FinestraRegistre::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && event->type() == QEvent::KeyPress) {
        // Enter never reaches a control: it moves the focus on, as Tab does.
        // In a multi-line box being edited Ctrl+Enter starts a new line.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & Qt::ControlModifier)) {
            auto* plain = qobject_cast<QPlainTextEdit*>(widget);
            auto* rich = qobject_cast<QTextEdit*>(widget);
            if (plain && !plain->isReadOnly()) plain->insertPlainText(QStringLiteral("\n"));
            if (rich && !rich->isReadOnly()) rich->insertPlainText(QStringLiteral("\n"));
            if (plain || rich) return true;
        }
        if (enter && window() == widget->window()) {
            focusNextChild();
            return true;
        }
    } else if (widget && event->type() == QEvent::FocusIn) {
        if (!binder_->fieldOf(widget).isEmpty() && EsCampDeCerca(*widget)) darrerControl_ = widget;
    }
    return QDialog::eventFilter(watched, event);
}

void FinestraRegistre::keyPressEvent(QKeyEvent* event) {
    // Record windows close by `Salida` or their title bar, never by Escape,
    // which would drop a row being typed.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FinestraRegistre::showEvent(QShowEvent* event) {
    vigilaControls();
    // In the main window's frame another child giving way to this one is an
    // activation too, though the program's window stays active.
    if (auto* subfinestra = qobject_cast<QMdiSubWindow*>(parentWidget()); subfinestra && !seguintSubfinestra_) {
        seguintSubfinestra_ = true;
        connect(subfinestra, &QMdiSubWindow::aboutToActivate, this, &FinestraRegistre::rellegeixLlistesEnActivar);
    }
    QDialog::showEvent(event);
}

void FinestraRegistre::done(int result) {
    // Closed through the title bar while adding or modifying: the pending row
    // is dropped, never stored without the accept checks. Showing the row
    // reads the window's grids again: a failure there is shown, and the
    // window closes all the same.
    if (Estat == estat::Afegint || Estat == estat::Modificant) {
        GuardaFinestra(context_, [this] {
            registres_->cancelUpdate();
            CanviaEstat(estat::Navegant);
            MostraRegistre();
        });
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    QDialog::done(result);
}

}  // namespace orvalda
