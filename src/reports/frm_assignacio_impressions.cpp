/*
 * Shows one printer mapping, lets the user change it and writes it to `ImpressionsAssignacions`.
 * `Form_Load` reads the public variables the opener set, fills the printer list and, when editing,
 * brings in the stored row. Choosing a printer reloads `Safates` and `Papers`. The slots of the
 * tray and paper lists turn the chosen names into `SafataSeleccionada` and `PaperSeleccionat`,
 * which the size label and the save rely on. `Aceptar_Click` checks that nothing is missing before
 * `grava` adds or updates the row, and the window stays open afterwards.
 */
#include "reports/frm_assignacio_impressions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "data/context.h"
#include "data/record_helpers.h"
#include "data/recordset.h"
#include "data/sql_helpers.h"
#include "forms/activar_botons.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "forms/estat_edicio.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "forms/text_helpers.h"
#include "platform/computer_name.h"
#include "reports/finestres_informes.h"
#include "moc_frm_assignacio_impressions.cpp"

namespace orvalda {
namespace {

// Indexes into `optFields_`, forming two independent pairs: the orientation (0 and 1) and the
// computer (2 and 3).
constexpr int kVertical = 0, kHoritzontal = 1, kTots = 2, kAquest = 3;

// Tenths of a millimetre as millimetres: a plain decimal number with the
// system's decimal separator, no grouping and no trailing zeros (2100 is "210").
QString Millimetres(int desenes) {
    // The 'g' format with 12 significant digits is what drops trailing zeros: 2970 gives "297" and
    // 2159 gives "215.9" or "215,9", by locale.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(desenes / 10.0, 'g', 12);
}

// Chooses the entry with exactly this text, or leaves the current choice alone when there is none.
// A real change of index emits the combo's signal, so the matching slot runs before this returns.
void triaEntrada(QComboBox* combo, const QString& text) {
    const int posicio = combo->findText(text, Qt::MatchExactly);
    if (posicio >= 0) combo->setCurrentIndex(posicio);
}

}  // namespace

// Builds the widgets only. The data waits for `Form_Load`, because the opener sets the public
// variables after construction.
frmAssignacioImpressions::frmAssignacioImpressions(Context& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmAssignacioImpressions"));
    construeix();
}

void frmAssignacioImpressions::construeix() {
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblLabels(%1)").arg(i));
        lblLabels_[static_cast<size_t>(i)] = label;
    }
    for (int i = 0; i < 4; ++i) {
        auto* opcio = new QRadioButton(this);
        opcio->setObjectName(QStringLiteral("optFields(%1)").arg(i));
        optFields_[static_cast<size_t>(i)] = opcio;
        // `clicked` comes from the user's click, not from `setChecked`. Code that changes the
        // orientation itself must therefore refresh the size label too.
        connect(opcio, &QRadioButton::clicked, this, &frmAssignacioImpressions::optFields_Click);
    }
    auto llista = [this](const char* nom) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(nom));
        // 3600 twips are 240 pixels.
        combo->setMinimumWidth(Twips(3600));
        return combo;
    };
    cmbTipusImpresora = llista("cmbTipusImpresora");
    cmbImpresora = llista("cmbImpresora");
    cmbSafates = llista("cmbSafates");
    cmbPaper = llista("cmbPaper");
    lblTamanyPaper = new QLabel(this);
    lblTamanyPaper->setObjectName(QStringLiteral("lblTamanyPaper"));
    lblMidaDemanada_ = new QLabel(this);
    lblMidaDemanada_->setObjectName(QStringLiteral("lblFields(0)"));

    frameOrdinador = new QGroupBox(this);
    frameOrdinador->setObjectName(QStringLiteral("frameOrdinador"));
    // Adding the buttons to a group box's layout makes that box their parent. Radio buttons
    // exclude each other per parent, so the computer and the orientation can each keep one button
    // checked.
    auto* ordinador = new QHBoxLayout(frameOrdinador);
    ordinador->addWidget(optFields(kTots));
    ordinador->addWidget(optFields(kAquest));
    frameOrientacio = new QGroupBox(this);
    frameOrientacio->setObjectName(QStringLiteral("frameOrientacio"));
    auto* orientacio = new QHBoxLayout(frameOrientacio);
    orientacio->addWidget(optFields(kVertical));
    orientacio->addWidget(optFields(kHoritzontal));

    auto* g = new QGridLayout;
    g->addWidget(lblLabels(6), 0, 0);
    g->addWidget(cmbTipusImpresora, 0, 1);
    g->addWidget(lblLabels(4), 1, 0);
    g->addWidget(frameOrdinador, 1, 1);
    g->addWidget(lblLabels(0), 2, 0);
    g->addWidget(cmbImpresora, 2, 1);
    g->addWidget(lblLabels(1), 3, 0);
    g->addWidget(cmbSafates, 3, 1);
    g->addWidget(lblLabels(2), 4, 0);
    g->addWidget(cmbPaper, 4, 1);
    g->addWidget(lblLabels(3), 5, 0);
    auto* mida = new QHBoxLayout;
    mida->addWidget(lblTamanyPaper);
    mida->addStretch();
    mida->addWidget(lblMidaDemanada_);
    g->addLayout(mida, 5, 1);
    g->addWidget(frameOrientacio, 6, 1);
    // This label has no place in the grid; left visible, it would be drawn over the window's
    // corner.
    lblLabels(5)->hide();
    g->setColumnStretch(1, 1);

    // Gives `Aceptar` and `Cancelar` their buttons, so it must come before the connections below
    // that use them.
    auto* peu = PeuAceptarCancelar(this, Aceptar, Cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addStretch();
    layout->addLayout(peu);

    // Unlike the radio buttons' `clicked`, this signal also fires when code changes the index.
    // `triaEntrada` and `SeleccionaPaper` depend on that to keep the lists and the selected
    // indexes in step.
    connect(cmbImpresora, &QComboBox::currentIndexChanged, this, &frmAssignacioImpressions::cmbImpresora_Click);
    connect(cmbPaper, &QComboBox::currentIndexChanged, this, &frmAssignacioImpressions::cmbPaper_Click);
    connect(cmbSafates, &QComboBox::currentIndexChanged, this, &frmAssignacioImpressions::cmbSafates_Click);
    connect(Aceptar, &QPushButton::clicked, this, &frmAssignacioImpressions::Aceptar_Click);
    connect(Cancelar, &QPushButton::clicked, this, &frmAssignacioImpressions::Cancelar_Click);
    enterMovesFocus(*this);
}

int frmAssignacioImpressions::Mostrar() {
    Form_Load();
    return context_.dialogs.showModal(*this);
}

void frmAssignacioImpressions::PosarTextos() {
    setWindowTitle(QStringLiteral("Assignació d'impressores"));
    lblLabels(0)->setText(QStringLiteral("Impresora:"));
    lblLabels(1)->setText(QStringLiteral("Safata:"));
    lblLabels(2)->setText(QStringLiteral("Paper:"));
    lblLabels(3)->setText(QStringLiteral("Tamany (ample x  alt):"));
    lblLabels(4)->setText(QStringLiteral("A L'ORDINADOR:"));
    lblLabels(6)->setText(QStringLiteral("ASSIGNAR LA IMPRESSORA PER A"));
    frameOrientacio->setTitle(QStringLiteral("Orientació"));
    optFields(kVertical)->setText(QStringLiteral("Vertical"));
    optFields(kHoritzontal)->setText(QStringLiteral("Horitzontal"));
    optFields(kTots)->setText(QStringLiteral("Todos"));
    Aceptar->setToolTip(QStringLiteral("Gravar els canvis"));
    Cancelar->setToolTip(QStringLiteral("Sortir"));
}

void frmAssignacioImpressions::missatge(const QString& text, int icona) {
    context_.dialogs.messageBox(text, msg::OKOnly | icona, QString());
}

// Prepares the window from the public variables. The printer list comes first, since the trays,
// the papers and the preselected paper all follow from the chosen printer.
void frmAssignacioImpressions::Form_Load() {
    CentrarForm(*this);
    PosarTextos();
    MostrarBotonsEdicio(*this, LletraAcces(context_.AccessosUsuari, kPosicioInformes));
    // The requested size, shown for comparison beside the chosen paper's: 2100 and 2970 give "(210
    // x 297)". A width of 0 means no request and leaves the label empty.
    lblMidaDemanada_->setText(AmplePaperAssignar != 0 ? QStringLiteral("(") + Millimetres(AmplePaperAssignar) +
                                                           QStringLiteral(" x ") + Millimetres(AltPaperAssignar) +
                                                           QStringLiteral(")")
                                                     : QString());
    {
        // Filling an empty combo selects its first entry, which would load trays and papers for a
        // printer nobody chose. Ending at -1 with signals blocked also makes the choice that
        // follows a real change, so its slot runs.
        const QSignalBlocker blocker(cmbImpresora);
        cmbImpresora->clear();
        cmbImpresora->addItems(context_.printers->printerNames());
        cmbImpresora->setCurrentIndex(-1);
    }
    // Choosing the printer that bears the kind's name fills its trays and papers.
    triaEntrada(cmbImpresora, NomImpresoraAssignar);

    cmbTipusImpresora->clear();
    if (Afegint) {
        // A proposed kind is fixed; without one the user picks from the kinds that the report
        // definitions name.
        if (!TreuBlancs(NomImpresoraAssignar).isEmpty()) {
            cmbTipusImpresora->addItem(NomImpresoraAssignar);
            cmbTipusImpresora->setCurrentIndex(0);
            cmbTipusImpresora->setEnabled(false);
        } else {
            GuardaFinestra(context_, [this] {
                Recordset tipus(context_.Connexio,
                                QStringLiteral("Select Distinct Impresora From ImpressionsDefinicioGeneral"));
                // A definition without a printer names no kind.
                for (; !tipus.eof(); tipus.moveNext())
                    if (!tipus.value(0).isNull()) cmbTipusImpresora->addItem(tipus.value(0).toString());
            });
            // Nothing is preselected, so `Aceptar_Click` insists on a deliberate choice.
            cmbTipusImpresora->setCurrentIndex(-1);
            cmbTipusImpresora->setEnabled(true);
        }
        optFields(kVertical)->setChecked(true);
        optFields(kAquest)->setText(NomOrdinador());
        optFields(kAquest)->setChecked(true);
        frameOrdinador->setEnabled(true);
    } else {
        cmbTipusImpresora->addItem(NomImpresoraAssignar);
        cmbTipusImpresora->setCurrentIndex(0);
        cmbTipusImpresora->setEnabled(false);
        // The mapping may belong to another computer, so the button takes the stored name, which
        // `grava` later reads back as part of the key. For "*" it merely shows this computer's
        // name, unchecked.
        if (Ordinador != QLatin1String("*")) {
            optFields(kAquest)->setText(Ordinador);
            optFields(kAquest)->setChecked(true);
        } else {
            optFields(kAquest)->setText(NomOrdinador());
            optFields(kTots)->setChecked(true);
        }
        // The computer is part of the row's key and cannot change while editing.
        frameOrdinador->setEnabled(false);
        GuardaFinestra(context_, [this] { carregaFila(); });
    }
    // Needed because `setChecked` above does not run `optFields_Click`.
    MostraTamanyPaper();
}

// The stored mapping; what is no longer offered stays unchosen.
void frmAssignacioImpressions::carregaFila() {
    Recordset fila(context_.Connexio,
                   QStringLiteral("Select * From ImpressionsAssignacions Where Ordinador = ? And TipusImpresora = ?"),
                   {Ordinador, NomImpresoraAssignar});
    if (fila.eof()) return;
    // The printer must come first: its slot rebuilds both lists and may change the orientation.
    // Tray and paper can be found only after that, and the stored orientation goes last so that
    // nothing overrides it.
    triaEntrada(cmbImpresora, fila.value(QStringLiteral("Impresora")).toString());
    triaEntrada(cmbSafates, fila.value(QStringLiteral("NomSafata")).toString());
    triaEntrada(cmbPaper, fila.value(QStringLiteral("NomPaper")).toString());
    optFields(ValorBoolea(fila.value(QStringLiteral("OrientacioVertical"))) ? kVertical : kHoritzontal)
        ->setChecked(true);
}

// Replaces everything that depends on the printer: trays, papers, whether horizontal is offered,
// and the preselected paper.
void frmAssignacioImpressions::cmbImpresora_Click() {
    const QString impresora = cmbImpresora->currentText();
    {
        // With signals blocked, the tray slot does not run on a half-filled list. The selected
        // index is therefore reset by hand, as it is for the papers below.
        const QSignalBlocker blocker(cmbSafates);
        Safates.clear();
        OmpleSafates(context_, impresora, Safates);
        cmbSafates->clear();
        for (const DadesSafata& safata : Safates) cmbSafates->addItem(safata.Nom);
        cmbSafates->setCurrentIndex(-1);
        SafataSeleccionada = -1;
    }
    {
        const QSignalBlocker blocker(cmbPaper);
        cmbPaper->clear();
        lblTamanyPaper->clear();
        Papers.clear();
        OmplePapers(context_, impresora, Papers);
        for (const DadesPaper& paper : Papers) cmbPaper->addItem(paper.Nom);
        cmbPaper->setCurrentIndex(-1);
        PaperSeleccionat = -1;
    }
    // Must be settled before `SeleccionaPaper`, which accepts a turned paper only while the
    // horizontal button is enabled. Vertical is checked here because disabling a button does not
    // uncheck it.
    if (OrientacioImpressora(context_, impresora)) {
        optFields(kHoritzontal)->setEnabled(true);
    } else {
        optFields(kHoritzontal)->setEnabled(false);
        optFields(kVertical)->setChecked(true);
    }
    // No tray offered: none is chosen, and saving asks for one.
    if (cmbSafates->count() > 0) cmbSafates->setCurrentIndex(0);
    SeleccionaPaper();
}

// Finds the chosen name in `Papers`. It starts from -1, so a text that matches no entry leaves no
// paper selected and the size label empty.
void frmAssignacioImpressions::cmbPaper_Click() {
    PaperSeleccionat = -1;
    const QString nom = cmbPaper->currentText();
    for (int i = 0; i < static_cast<int>(Papers.size()); ++i)
        if (Papers[static_cast<size_t>(i)].Nom == nom) PaperSeleccionat = i;
    MostraTamanyPaper();
}

// The same search for the tray; no label depends on it.
void frmAssignacioImpressions::cmbSafates_Click() {
    SafataSeleccionada = -1;
    const QString nom = cmbSafates->currentText();
    for (int i = 0; i < static_cast<int>(Safates.size()); ++i)
        if (Safates[static_cast<size_t>(i)].Nom == nom) SafataSeleccionada = i;
}

// Serves all four buttons, though only the orientation pair affects the size shown.
void frmAssignacioImpressions::optFields_Click() { MostraTamanyPaper(); }

// Shows the paper as it will lie: one of 2100 by 2970 reads "210 x 297" when vertical and "297 x
// 210" when horizontal. With no valid paper selected the label stays empty.
void frmAssignacioImpressions::MostraTamanyPaper() {
    lblTamanyPaper->clear();
    if (PaperSeleccionat < 0 || PaperSeleccionat >= static_cast<int>(Papers.size())) return;
    const DadesPaper& paper = Papers[static_cast<size_t>(PaperSeleccionat)];
    const bool vertical = optFields(kVertical)->isChecked();
    const int ample = vertical ? paper.Ample : paper.Alt;
    const int alt = vertical ? paper.Alt : paper.Ample;
    lblTamanyPaper->setText(Millimetres(ample) + QStringLiteral(" x ") + Millimetres(alt));
}

// Looks for the requested size among the printer's papers. `cmbPaper` was filled in the order of
// `Papers`, so one index serves both.
void frmAssignacioImpressions::SeleccionaPaper() {
    if (AmplePaperAssignar == 0) return;
    // The last paper that fits stays chosen.
    for (int i = 0; i < static_cast<int>(Papers.size()); ++i) {
        const DadesPaper& paper = Papers[static_cast<size_t>(i)];
        // An upright match is tried first, so a square paper counts as vertical. A request of 2970
        // by 2100 fits a 2100 by 2970 paper only through the turned branch, which checks
        // horizontal.
        if (paper.Ample == AmplePaperAssignar && paper.Alt == AltPaperAssignar) {
            cmbPaper->setCurrentIndex(i);
            optFields(kVertical)->setChecked(true);
        } else if (paper.Ample == AltPaperAssignar && paper.Alt == AmplePaperAssignar &&
                   optFields(kHoritzontal)->isEnabled()) {
            cmbPaper->setCurrentIndex(i);
            optFields(kHoritzontal)->setChecked(true);
        }
    }
    // Changing the combo already refreshed the label, but before the orientation was set; this
    // shows the final one.
    MostraTamanyPaper();
}

// Does nothing without the right to change report definitions. Otherwise the first empty list, in
// the order below, gives its message and stops the save.
void frmAssignacioImpressions::Aceptar_Click() {
    if (!TeEscripturaInformes(context_)) return;
    const std::pair<QComboBox*, const char*> obligatoris[] = {
        {cmbTipusImpresora, "És obligatori seleccionar una 'impresora per a'"},
        {cmbImpresora, "És obligatori seleccionar una impresora"},
        {cmbSafates, "És obligatori seleccionar una safata"},
        {cmbPaper, "És obligatori seleccionar un paper"}};
    for (const auto& [combo, text] : obligatoris) {
        if (TreuBlancs(combo->currentText()).isEmpty()) {
            missatge(QString::fromUtf8(text), msg::Critical);
            return;
        }
    }
    GuardaFinestra(context_, [this] { grava(); });
}

// Adds or updates the row for one computer and kind. `Afegint` decides how the lookup is read: a
// row found blocks an addition, and a missing one blocks an edit.
void frmAssignacioImpressions::grava() {
    // When editing, the button's text is the stored computer name, so the lookup finds the same
    // row even from another station.
    const QString ordinador = optFields(kTots)->isChecked() ? QStringLiteral("*") : optFields(kAquest)->text();
    const QString tipus = cmbTipusImpresora->currentText();
    Recordset fila(context_.Connexio,
                   QStringLiteral("Select * From ImpressionsAssignacions Where Ordinador = ? And TipusImpresora = ?"),
                   {ordinador, tipus});
    if (Afegint) {
        if (!fila.eof()) {
            fila.close();
            missatge(kTipusJaDefinit, msg::Critical);
            return;
        }
        // The recordset that served for the duplicate check also receives the new row.
        if (!AfegirRegistre(context_, fila)) return;
    } else if (fila.eof()) {
        // The row is no longer there to update; it is not created again.
        fila.close();
        missatge(QStringLiteral("Error"), msg::Critical);
        return;
    }
    try {
        // The key columns are written only for a new row; an edit leaves them as they are.
        if (Afegint) {
            fila.setValue(QStringLiteral("TipusImpresora"), tipus);
            fila.setValue(QStringLiteral("Ordinador"), ordinador);
        }
        // The numbers and sizes below come from these indexes. Without a valid one they are stored
        // as Null.
        const bool safata = SafataSeleccionada >= 0 && SafataSeleccionada < static_cast<int>(Safates.size());
        const bool paper = PaperSeleccionat >= 0 && PaperSeleccionat < static_cast<int>(Papers.size());
        fila.setValue(QStringLiteral("Impresora"), cmbImpresora->currentText());
        fila.setValue(QStringLiteral("NomSafata"), cmbSafates->currentText());
        fila.setValue(QStringLiteral("NumSafata"),
                      safata ? Value(Safates[static_cast<size_t>(SafataSeleccionada)].Numero) : Value());
        fila.setValue(QStringLiteral("NomPaper"), cmbPaper->currentText());
        fila.setValue(QStringLiteral("NumPaper"),
                      paper ? Value(Papers[static_cast<size_t>(PaperSeleccionat)].Numero) : Value());
        fila.setValue(QStringLiteral("OrientacioVertical"), optFields(kVertical)->isChecked() ? 1 : 0);
        // The size is stored as `Papers` gives it, not turned: a horizontal 2100 by 2970 paper
        // keeps `AmplePaper` 2100, with `OrientacioVertical` 0.
        fila.setValue(QStringLiteral("AmplePaper"),
                      paper ? Value(Papers[static_cast<size_t>(PaperSeleccionat)].Ample) : Value());
        fila.setValue(QStringLiteral("AltPaper"),
                      paper ? Value(Papers[static_cast<size_t>(PaperSeleccionat)].Alt) : Value());
    } catch (const Error&) {
        // Drops the half-filled row before the error goes on to `GuardaFinestra` in
        // `Aceptar_Click`.
        fila.cancelUpdate();
        throw;
    }
    // On a refused save the variables below keep their values, so a new mapping is still treated
    // as new at the next attempt.
    if (!GravarRegistre(context_, fila)) return;
    // The next save looks the row up by these values, and the opener can read them once the window
    // closes.
    Ordinador = ordinador;
    NomImpresoraAssignar = tipus;
    // From now on the window edits the mapping it wrote.
    Afegint = false;
    // The kind and the computer now identify a stored row, so both are locked as they are when
    // editing.
    cmbTipusImpresora->setEnabled(false);
    frameOrdinador->setEnabled(false);
    missatge(kInformacioEnregistrada, msg::Information);
}

// Closes the window without writing; a mapping already saved stays stored.
void frmAssignacioImpressions::Cancelar_Click() { reject(); }

}  // namespace orvalda
