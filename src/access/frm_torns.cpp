/*
 * Runs the console that follows the turnstiles and collects parking tickets in one window.
 * Form_Load starts the turnstiles only on the computer named in OrdinadorTorns, and Comunicacions
 * then tells whether one of them is active. Passages read by bucle_ or mabyc_ are decided by
 * decisio_ and shown through llista_, which calls back to repaint a row. An entry, read from a
 * card or typed, is priced by cmbImport_Click into preu_, and cmbCobrar_Click needs that price to
 * store and print the ticket. While devices are in use, closing goes through AturaComunicacions,
 * which sets acabat_ and closes again.
 */
#include "access/frm_torns.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <cmath>

#include "access/calcula_import.h"
#include "access/cobra_tiquet.h"
#include "access/inicia_concentrador.h"
#include "access/lector_targetes.h"
#include "access/text_tiquet.h"
#include "data/imprimeix_informe.h"
#include "forms/dibuix_icones.h"
#include "forms/entry_behaviour.h"
#include "forms/guarda_finestra.h"
#include "platform/computer_name.h"
#include "platform/cursor_espera.h"
#include "platform/error.h"
#include "moc_frm_torns.cpp"

namespace orvalda {
namespace {

const QString kQuimbra = QStringLiteral("Quimbra");
const QString kMabyc = QStringLiteral("Mabyc");
constexpr int kMidaPicture = 28;

// Column captions of the rolling list and their share of its width.
struct Columna {
    const char* caption;
    int stretch;
};
// The constructor builds the labels of a row in this same order and takes their stretch by index,
// which keeps the captions above their columns. A new column needs an entry here and in both
// arrays there.
constexpr Columna kColumnes[] = {{"Nom", 5}, {"Matricula", 2}, {"Tarja", 3}, {"Codi", 1}, {"Torn", 1}, {"Motiu", 4}};

QPixmap imatgeOK() {
    return dibuix::pinta(
        [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(dibuix::kVerd);
            p.drawEllipse(QRectF(2, 2, 28, 28));
            p.setPen(dibuix::ploma(Qt::white, 4));
            p.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 10.5)}));
        },
        kMidaPicture);
}

QPixmap imatgeStop() {
    return dibuix::pinta(
        [](QPainter& p) {
            QPolygonF octagon;
            for (int i = 0; i < 8; ++i) {
                // The corners lie at 22.5, 67.5 and so on up to 337.5 degrees; the half step turns
                // the octagon so that a flat side is on top. Corner 0 falls at about (28.9, 21.4)
                // around the centre (16, 16).
                const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
                octagon << QPointF(16 + 14 * std::cos(a), 16 + 14 * std::sin(a));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(dibuix::kVermell);
            p.drawPolygon(octagon);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(8, 13.5, 16, 5));
        },
        kMidaPicture);
}

QLabel* etiqueta(QWidget* pare, const QString& nom, const QString& text = QString()) {
    auto* label = new QLabel(text, pare);
    label->setObjectName(nom);
    return label;
}

// The console's buttons never take the keyboard focus, neither by a click nor
// by Tab or Enter: the cashier's typing (an amount, F6, a reflex Enter) must
// reach the box she types in, never a button that Enter would press. The
// keyboard reaches the tariffs, collecting, the shift closing and the inside
// flag through the console's function keys; the manual entry, the refresh
// and the exit have no key and are clicked.
QPushButton* boto(QWidget* pare, const QString& nom, const QString& caption) {
    auto* button = new QPushButton(caption, pare);
    button->setObjectName(nom);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// The workers are handed the same objects on purpose: decisio_, bucle_ and validacio_ get the one
// llista_, and bucle_ and mabyc_ the one decisio_, whichever kind of turnstile is in use. Members
// are constructed in the order the class declares them, not in the order written here.
frmTorns::frmTorns(Context& context, QWidget* parent)
    : QWidget(parent),
      commTorns(this),
      commTarges(this),
      context_(context),
      decisio_(context, llista_),
      bucle_(commTorns, context.Parametres, decisio_, llista_, this),
      mabyc_(context, timerInterrogarMabyc, TornActiu, decisio_, this),
      validacio_(context, llista_) {
    setObjectName(QStringLiteral("frmTorns"));
    setWindowTitle(QStringLiteral("Comunicacions amb els Torns"));
    timerInterrogarMabyc.setObjectName(QStringLiteral("timerInterrogarMabyc"));

    Label7 = etiqueta(this, QStringLiteral("Label7"), QStringLiteral("Darrera lectura:"));
    lblDarrera = etiqueta(this, QStringLiteral("lblDarrera"));
    lblDarrera->setTextInteractionFlags(Qt::NoTextInteraction);
    lblUsuari = etiqueta(this, QStringLiteral("lblUsuari"));
    QFont gran = lblDarrera->font();
    gran.setBold(true);
    lblDarrera->setFont(gran);
    lblUsuari->setFont(gran);

    // The rolling list: captions, then six rows.
    capcalera = new QWidget(this);
    capcalera->setObjectName(QStringLiteral("capcalera"));
    auto* capcaleraLayout = new QHBoxLayout(capcalera);
    for (const Columna& columna : kColumnes) {
        QLabel* caption = new QLabel(QString::fromUtf8(columna.caption), capcalera);
        caption->setFont(gran);
        capcaleraLayout->addWidget(caption, columna.stretch);
    }
    // Keeps the width of the two pictures that end a row free, 2 * 28 + 6 = 62 pixels; without it
    // the captions would spread over them and drift away from their columns.
    capcaleraLayout->addSpacing(2 * kMidaPicture + 6);

    const QPixmap ok = imatgeOK();
    const QPixmap stop = imatgeStop();
    for (int r = 0; r < kFilesPassos; ++r) {
        FilaDades& fila = files[static_cast<size_t>(r)];
        fila.frameDades = new QFrame(this);
        fila.frameDades->setObjectName(QStringLiteral("frameDades_%1").arg(r));
        fila.frameDades->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QHBoxLayout(fila.frameDades);
        layout->setContentsMargins(6, 2, 6, 2);
        // Addresses of the row's fields, so that one loop can create each label and store it. The
        // names below must stay in the same order.
        QLabel** labels[] = {&fila.lblNom, &fila.lblMatricula, &fila.lblTarja, &fila.lblCodi, &fila.lblTorn, &fila.lblMotiu};
        const char* noms[] = {"lblNom", "lblMatricula", "lblTarja", "lblCodi", "lblTorn", "lblMotiu"};
        // The minimum height equals that of a picture, so a row does not shrink while both of its
        // pictures are hidden.
        for (size_t c = 0; c < std::size(labels); ++c) {
            *labels[c] = etiqueta(fila.frameDades, QStringLiteral("%1_%2").arg(QLatin1String(noms[c])).arg(r));
            (*labels[c])->setMinimumHeight(kMidaPicture);
            layout->addWidget(*labels[c], kColumnes[c].stretch);
        }
        fila.picOK = etiqueta(fila.frameDades, QStringLiteral("picOK_%1").arg(r));
        fila.picOK->setPixmap(ok);
        fila.picStop = etiqueta(fila.frameDades, QStringLiteral("picStop_%1").arg(r));
        fila.picStop->setPixmap(stop);
        for (QLabel* pic : {fila.picOK, fila.picStop}) pic->setFixedSize(kMidaPicture, kMidaPicture);
        layout->addWidget(fila.picOK);
        layout->addWidget(fila.picStop);
    }
    // The captions stand over the rows' labels, inside the rows' frames.
    const int marge = 6 + files[0].frameDades->frameWidth();
    capcaleraLayout->setContentsMargins(marge, 0, marge, 0);
    // Connected only now because pintaFila writes to the labels created above.
    llista_.filaCanviada = [this](int fila) { pintaFila(fila); };
    bucle_.mostraDarrera = [this](const QString& text) { lblDarrera->setText(text); };
    bucle_.guarda = [this](const std::function<void()>& accio) { GuardaFinestra(context_, accio); };
    bucle_.setComprovadorTiquets(&validacio_);
    mabyc_.guarda = [this](const std::function<void()>& accio) { GuardaFinestra(context_, accio); };
    // The lambda reads the member at each call, so mabyc_ sees a stop requested after this point.
    // Its descarrega callback then leads to the same AturaComunicacions that closeEvent uses.
    mabyc_.aturar = [this] { return Aturar; };
    mabyc_.descarrega = [this] { AturaComunicacions(); };

    // The pay desk.
    txtDataEntrada = new MaskedEdit(MaskedEdit::Format::Date, this);
    txtDataEntrada->setObjectName(QStringLiteral("txtDataEntrada"));
    txtHoraEntrada = new MaskedEdit(MaskedEdit::Format::Time, this);
    txtHoraEntrada->setObjectName(QStringLiteral("txtHoraEntrada"));
    cmbManual = boto(this, QStringLiteral("cmbManual"), QStringLiteral("Introducció manual de l'hora"));
    for (size_t i = 0; i < cmbImport.size(); ++i)
        cmbImport[i] = boto(this, QStringLiteral("cmbImport_%1").arg(i), QStringLiteral("T%1").arg(i + 1));
    lblImportEuros = etiqueta(this, QStringLiteral("lblImportEuros"));
    lblImportEuros->setFont(gran);
    txtCobratEuros = new QLineEdit(this);
    txtCobratEuros->setObjectName(QStringLiteral("txtCobratEuros"));
    lblCanviEuros = etiqueta(this, QStringLiteral("lblCanviEuros"));
    lblCanviEuros->setFont(gran);
    cmbCobrar1 = boto(this, QStringLiteral("cmbCobrar_1"), QStringLiteral("Cobrar+Tiquet (F6)"));

    cmdRefresc = boto(this, QStringLiteral("cmdRefresc"), QStringLiteral("Refrescar taula de socis"));
    cmbCanviaEstat = boto(this, QStringLiteral("cmbCanviaEstat"), QStringLiteral("Canvia Dins (F9)"));
    cmbTancar = boto(this, QStringLiteral("cmbTancar"), QStringLiteral("Tancament (F8)"));
    cmdSortir = boto(this, QStringLiteral("cmdSortir"), QStringLiteral("Finalitzar el programa"));
    connect(cmdSortir, &QPushButton::clicked, this, &frmTorns::cmdSortir_Click);
    connect(cmdRefresc, &QPushButton::clicked, this, &frmTorns::cmdRefresc_Click);
    connect(cmbCanviaEstat, &QPushButton::clicked, this, &frmTorns::cmbCanviaEstat_Click);
    connect(cmbTancar, &QPushButton::clicked, this, &frmTorns::cmbTancar_Click);

    auto* darrera = new QHBoxLayout;
    darrera->addWidget(Label7);
    darrera->addWidget(lblDarrera, 1);
    darrera->addWidget(lblUsuari);

    auto* llistaLayout = new QVBoxLayout;
    llistaLayout->setSpacing(2);
    llistaLayout->addWidget(capcalera);
    for (const FilaDades& fila : files) llistaLayout->addWidget(fila.frameDades);

    auto* caixa = new QGridLayout;
    caixa->addWidget(new QLabel(QStringLiteral("Data d'entrada:"), this), 0, 0);
    caixa->addWidget(txtDataEntrada, 0, 1);
    caixa->addWidget(new QLabel(QStringLiteral("Hora d'entrada:"), this), 1, 0);
    caixa->addWidget(txtHoraEntrada, 1, 1);
    caixa->addWidget(cmbManual, 2, 0, 1, 2);
    auto* tarifes = new QHBoxLayout;
    for (QPushButton* tarifa : cmbImport) tarifes->addWidget(tarifa);
    caixa->addLayout(tarifes, 0, 2, 1, 2);
    caixa->addWidget(new QLabel(QStringLiteral("Import:"), this), 1, 2);
    caixa->addWidget(lblImportEuros, 1, 3);
    caixa->addWidget(new QLabel(QStringLiteral("Cobrat:"), this), 2, 2);
    caixa->addWidget(txtCobratEuros, 2, 3);
    caixa->addWidget(new QLabel(QStringLiteral("Canvi:"), this), 3, 2);
    caixa->addWidget(lblCanviEuros, 3, 3);
    caixa->addWidget(new QLabel(QStringLiteral("Euros"), this), 3, 4);
    caixa->addWidget(cmbCobrar1, 3, 0, 1, 2);
    caixa->setColumnStretch(5, 1);

    auto* botons = new QHBoxLayout;
    botons->addWidget(cmdRefresc);
    botons->addWidget(cmbCanviaEstat);
    botons->addWidget(cmbTancar);
    botons->addStretch();
    botons->addWidget(cmdSortir);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(darrera);
    layout->addLayout(llistaLayout);
    layout->addSpacing(12);
    layout->addLayout(caixa);
    layout->addStretch();
    layout->addLayout(botons);

    for (size_t i = 0; i < cmbImport.size(); ++i)
        connect(cmbImport[i], &QPushButton::clicked, this, [this, i] { cmbImport_Click(static_cast<int>(i)); });
    connect(cmbManual, &QPushButton::clicked, this, &frmTorns::cmbManual_Click);
    connect(cmbCobrar1, &QPushButton::clicked, this, [this] { cmbCobrar_Click(1); });
    // textChanged also reports text set by the program, which the change calculation needs. The
    // entry boxes use textEdited instead: when the reader or Form_Load fills them in,
    // txtEntrada_Change must not run and throw the price away.
    connect(txtCobratEuros, &QLineEdit::textChanged, this, &frmTorns::txtCobratEuros_Change);
    connect(txtDataEntrada, &QLineEdit::textEdited, this, &frmTorns::txtEntrada_Change);
    connect(txtHoraEntrada, &QLineEdit::textEdited, this, &frmTorns::txtEntrada_Change);
    // The reader is read as its characters arrive, whatever drives the turnstiles.
    connect(&commTarges, &SerialLine::dataReceived, this, &frmTorns::LlegeixLectorTargetes);
    selectAllOnFocus(*txtCobratEuros);
    selectAllOnFocus(*txtDataEntrada);
    selectAllOnFocus(*txtHoraEntrada);
    enterMovesFocus(*this);
    keypadDecimalTypesComma(*this);
    // A key press goes to the widget that has the focus, so the filter is needed on each child as
    // well as on the window; a child created later would not have it. Qt calls the filter
    // installed last first, so this one comes before any installed on the same widgets above.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    // Only while a priced ticket waits for a dialog to close.
    esperaDialeg_.setInterval(100);
    connect(&esperaDialeg_, &QTimer::timeout, this, [this] {
        if (!QApplication::activeModalWidget()) PreparaCobrament();
    });
}

frmTorns::~frmTorns() { TancaTot(); }

// Called back by llista_ with a row index. It rewrites the whole row from the list, so the labels
// hold no state of their own.
void frmTorns::pintaFila(int r) {
    const FilaPas& pas = llista_.fila(r);
    const FilaDades& fila = files[static_cast<size_t>(r)];
    fila.lblNom->setText(pas.lblNom);
    fila.lblMatricula->setText(pas.lblMatricula);
    fila.lblTarja->setText(pas.lblTarja);
    fila.lblCodi->setText(pas.lblCodi);
    fila.lblTorn->setText(pas.lblTorn);
    fila.lblMotiu->setText(pas.lblMotiu);
    fila.picOK->setVisible(pas.picOK);
    fila.picStop->setVisible(pas.picStop);
}

// The order matters: the stop flag and TornActiu are reset before the devices start, the devices
// settle Comunicacions, and that decides whether the passage data is loaded and which controls are
// shown.
void frmTorns::Form_Load() {
    CursorEspera cursor;
    GuardaFinestra(context_, [&] {
        timerInterrogarMabyc.stop();
        Aturar = false;
        const DadesParametres& p = context_.Parametres;
        // With NumTarifes at 2 the buttons T1 and T2 stay and the rest are hidden; TeclaConsola
        // looks at the same hidden state for F2 to F4.
        for (size_t i = 0; i < cmbImport.size(); ++i) cmbImport[i]->setVisible(static_cast<int>(i) < p.NumTarifes);
        TornActiu.fill(false);
        lblUsuari->setText(context_.UsuariActual);
        setWindowState(windowState() | Qt::WindowMaximized);
        llista_.Buida();

        Comunicacions = false;
        // Surrounding spaces and letter case do not count, so " CAIXA1" matches "caixa1". Another
        // computer gets the pay desk and its card reader, but no turnstiles.
        if (NomOrdinador().trimmed().compare(p.OrdinadorTorns.trimmed(), Qt::CaseInsensitive) == 0) {
            IniciaComunicacions();
            // The program may have ended while the hub was initialised.
            if (acabat_) return;
            // If no turnstile became active, the console behaves as a plain pay desk even on the
            // turnstile computer: the passage list stays hidden and the exit button is shown.
            Comunicacions = std::find(TornActiu.begin(), TornActiu.end(), true) != TornActiu.end();
        } else {
            IniciaLectorTargetes();
        }

        // The member, receipt and passage recordsets, and the repeat filter
        // set to this moment.
        if (Comunicacions) decisio_.Carrega();

        LlegeixTiquets();
        NumInternLlegit.clear();
        preu_.reset();
        importMostrat_.reset();

        txtDataEntrada->setText(context_.clock.today().toString(QStringLiteral("dd/MM/yyyy")));
        TarifaTiquet = 1;
        cmbCobrar1->setEnabled(false);

        // With turnstiles running the button is hidden, and the window's own close leads to the
        // question in closeEvent.
        cmdSortir->setVisible(!Comunicacions);
        capcalera->setVisible(Comunicacions);
        for (const FilaDades& fila : files) fila.frameDades->setVisible(Comunicacions);
        cmdRefresc->setVisible(Comunicacions);
        Label7->setVisible(Comunicacions);
        lblDarrera->setVisible(Comunicacions);
    });
}

void frmTorns::LlegeixTiquets() {
    // Max over an empty table gives one row holding Null, so numbering starts at 1; with 41 as the
    // highest the next is 42. The maximum covers closed tickets too, while rsTiquets_ below holds
    // only those not yet closed, so it could not supply the number.
    Recordset maxim(context_.Connexio, QStringLiteral("Select Max(NumTiquet) As MaxNum From Tiquets"));
    const Value maxNum = maxim.eof() ? Value() : maxim.value(QStringLiteral("MaxNum"));
    ProperTiquet = maxNum.isNull() ? 1 : maxNum.toLong() + 1;
    maxim.close();
    rsTiquets_ = std::make_unique<Recordset>(context_.Connexio,
                                             QStringLiteral("Select * From Tiquets Where Tancat Is Null Order By NumTiquet"));
}

void frmTorns::RecarregaDades() {
    // After the end the recordsets are closed and must not be opened again.
    if (acabat_) return;
    CursorEspera cursor;
    GuardaFinestra(context_, [&] {
        // The copies held so far are of a file that is gone: kept, a member's
        // inside flag would refuse its next passage as changed elsewhere, the
        // repeat filter would let a card through unrecorded, and the closing
        // would pass over tickets the file has open again.
        if (Comunicacions) decisio_.Carrega();
        LlegeixTiquets();
    });
}

// The chosen driver works on TornActiu, from which Form_Load then derives Comunicacions. The card
// reader is started for every kind of turnstile.
void frmTorns::IniciaComunicacions() {
    const QString& tipus = context_.Parametres.TipusTorns;
    if (tipus == kQuimbra) IniciaConcentrador(context_, commTorns, TornActiu);
    else if (tipus == kMabyc) mabyc_.IniciaTornsMabyc();
    // With any other kind no turnstile is initialised.
    IniciaLectorTargetes();
}

void frmTorns::IniciaLectorTargetes() {
    // The reader's banner arrives while the start waits: the console's own
    // reading stays away from the line meanwhile, or it would take the
    // banner and the reader would seem lost.
    LectorTargesPresent = false;
    // Leftovers of an earlier reading would otherwise be joined to the first new record.
    TextLector.clear();
    LectorTargesPresent = IniciaLector(context_, commTarges, avisPortTargesMostrat_);
    // With a reader the entry comes from it; without one it is typed.
    txtDataEntrada->setEnabled(!LectorTargesPresent);
    txtHoraEntrada->setEnabled(!LectorTargesPresent);
    cmbManual->setVisible(LectorTargesPresent);
}

void frmTorns::LlegeixLectorTargetes() {
    // A message about one record serves the window system while it waits:
    // what arrives meanwhile is taken by the reading already under way.
    if (llegintLector_) return;
    llegintLector_ = true;
    GuardaFinestra(context_, [&] {
        // The conditions are tested again on each turn because a record may show a message, and
        // while it waits more characters can arrive or the line can be closed. TextLector outlives
        // the call, so a record that comes in pieces can be joined across readings.
        while (LectorTargesPresent && commTarges.isOpen() && commTarges.inBufferCount() > 0) {
            const QString rebut = QString::fromLatin1(commTarges.input());
            for (const QString& registre : RecullRegistres(TextLector, rebut)) tractaRegistreLector(registre);
        }
    });
    llegintLector_ = false;
}

// A short or unreadable record only shows its message and leaves the entry, the price and the
// internal number on the desk as they were.
void frmTorns::tractaRegistreLector(const QString& registre) {
    if (registre.size() == lector::kLlargadaCurta) {
        context_.dialogs.messageBox(lector::kUnaCara, msg::OKOnly | msg::Critical, QString());
        return;
    }
    const std::optional<EntradaTiquet> entrada = LlegeixEntradaTiquet(registre);
    if (!entrada) {
        context_.dialogs.messageBox(lector::kErrorLectura + QStringLiteral("\r\n") + registre,
                                    msg::OKOnly | msg::Critical, QString());
        return;
    }
    txtDataEntrada->setText(entrada->textData());
    txtHoraEntrada->setText(entrada->textHora());
    NumInternLlegit = entrada->NumIntern;
    // The boxes must be filled before this call, because the pricing reads the entry back from
    // them. The first tariff is applied at once; another tariff button prices the same entry again
    // and keeps NumInternLlegit.
    cmbImport_Click(0);
}

// The pattern refuses a half-filled box, and QTime refuses what only looks like an hour: "9:30"
// fails the first test and "24:10" the second.
std::optional<QTime> frmTorns::horaEntrada() const {
    static const QRegularExpression kHora(QStringLiteral("^\\d\\d:\\d\\d$"));
    const QString text = txtHoraEntrada->text();
    if (!kHora.match(text).hasMatch()) return std::nullopt;
    const QTime hora(text.left(2).toInt(), text.mid(3, 2).toInt());
    if (!hora.isValid()) return std::nullopt;
    return hora;
}

// Prices the entry on the desk with tariff Index, counted from 0, up to the present moment. An
// incomplete entry ends quietly, and one later than the exit ends with a message.
void frmTorns::cmbImport_Click(int Index) {
    GuardaFinestra(context_, [&] {
        if (Index < 0 || Index >= static_cast<int>(cmbImport.size())) return;
        // The old price goes first, so an early return leaves nothing to collect. The two members
        // differ: importMostrat_ is the amount the change is worked out from, here zero, while
        // preu_ is what permits collecting.
        preu_.reset();
        importMostrat_ = Money();
        lblImportEuros->setText(QStringLiteral("0"));
        txtCobratEuros->setText(QStringLiteral("0"));
        // Called directly because setText emits textChanged only when the text differs, and the
        // box may already hold "0".
        txtCobratEuros_Change();
        // Tariffs are stored counting from 1, like the captions: button 0, "T1", gives 1.
        TarifaTiquet = Index + 1;

        const std::optional<QDate> data = txtDataEntrada->data();
        const std::optional<QTime> hora = horaEntrada();
        if (!data || !hora) return;
        // The clock is read once for both values. Two readings around midnight could pair the old
        // date with the new time. They stay in members so that cmbCobrar_Click stores the exit
        // that was priced, not the later moment of payment.
        const QDateTime ara = context_.clock.now();
        DataSortidaTiquet = ara.date();
        HoraSortidaTiquet = QTime(ara.time().hour(), ara.time().minute(), ara.time().second());
        // An entry equal to the exit is accepted. With the exit at 10:15:30 on the same day, an
        // entry of 10:15 passes and 10:16 is refused.
        if (*data > DataSortidaTiquet || (*data == DataSortidaTiquet && *hora > HoraSortidaTiquet)) {
            context_.dialogs.messageBox(kSortidaAnterior, msg::OKOnly | msg::Critical, QString());
            return;
        }
        const Money import =
            CalculaImport(context_.Parametres, *data, *hora, DataSortidaTiquet, HoraSortidaTiquet, Index);
        preu_ = Preu{*data, *hora, import};
        importMostrat_ = import;
        lblImportEuros->setText(TextSimple(import));
        txtCobratEuros_Change();
        // A ticket read while another window was in front brings the console
        // forward, ready for the amount.
        PreparaCobrament();
    });
}

void frmTorns::PreparaCobrament() {
    // A dialog holds the keyboard (the collections window's remittance
    // question, a file dialog): brought forward under it, the console would
    // look ready while the amount and a reflex Enter answered that dialog.
    // It comes forward once every dialog has closed.
    if (QApplication::activeModalWidget()) {
        // The timer calls back every 100 ms and enters here again only when no modal window is
        // left; that call passes the test and stops the timer.
        esperaDialeg_.start();
        return;
    }
    esperaDialeg_.stop();
    PortaAlDavant();
    FocusCaixer(txtCobratEuros);
}

// Unlocks the entry boxes that the reader keeps disabled. The internal number belongs to the card
// that was read, so a typed entry must not carry it. cmbCobrar_Click locks the boxes again after
// the sale.
void frmTorns::cmbManual_Click() {
    GuardaFinestra(context_, [&] {
        txtDataEntrada->setEnabled(true);
        txtHoraEntrada->setEnabled(true);
        NumInternLlegit.clear();
    });
}

void frmTorns::txtEntrada_Change() {
    GuardaFinestra(context_, [&] {
        // A price belongs to the entry it was made for; collecting needs a
        // new one.
        preu_.reset();
        // With no amount at all the change label is cleared; a zero amount would still have the
        // change calculated.
        importMostrat_.reset();
        lblImportEuros->clear();
        txtCobratEuros_Change();
    });
}

// Collecting needs both a standing price and an amount that CalculaCanvi accepts. After a sale
// preu_ is empty but importMostrat_ remains, so the change stays on view and follows the box while
// the button stays disabled.
void frmTorns::txtCobratEuros_Change() {
    GuardaFinestra(context_, [&] {
        if (!importMostrat_) {
            lblCanviEuros->clear();
            cmbCobrar1->setEnabled(false);
            return;
        }
        const Canvi canvi = CalculaCanvi(txtCobratEuros->text(), *importMostrat_);
        lblCanviEuros->setText(canvi.text);
        cmbCobrar1->setEnabled(preu_.has_value() && canvi.cobrarHabilitat);
    });
}

void frmTorns::cmbCobrar_Click(int Index) {
    GuardaFinestra(context_, [&] {
        // F6 arrives here without passing through the button, so its enabled state and the price
        // are tested again.
        if (Index != 1 || !cmbCobrar1->isEnabled() || !preu_ || !rsTiquets_ || lblImportEuros->text().isEmpty())
            return;
        // A blank amount is read as 0, which the test below refuses like any other zero.
        const QString textCobrat = txtCobratEuros->text().trimmed().isEmpty() ? QStringLiteral("0") : txtCobratEuros->text();
        const std::optional<Money> cobrat = Money::parse(textCobrat);
        const Canvi canvi = CalculaCanvi(txtCobratEuros->text(), preu_->Import);
        if (!cobrat || cobrat->units() == 0 || canvi.text.isEmpty() || !canvi.cobrarHabilitat) return;

        TiquetCobrat tiquet;
        tiquet.DataEntrada = preu_->DataEntrada;
        tiquet.HoraEntrada = preu_->HoraEntrada;
        tiquet.DataSortida = DataSortidaTiquet;
        tiquet.HoraSortida = HoraSortidaTiquet;
        tiquet.Import = preu_->Import;
        tiquet.NumIntern = NumInternLlegit;
        tiquet.Tarifa = TarifaTiquet;
        long numero = 0;
        try {
            numero = DesaTiquet(context_.Connexio, *rsTiquets_, tiquet);
        } catch (const Error& error) {
            // Nothing was stored: the entry and the price stay on the desk.
            context_.dialogs.messageBox(kTiquetNoDesat + QStringLiteral("\r\n") + error.numberAndDescription(),
                                        msg::OKOnly | msg::Critical, QString());
            return;
        }
        // DesaTiquet returns the number it stored, and the counter follows it: after ticket 42 it
        // holds 43.
        ProperTiquet = numero + 1;
        // The price is dropped before printing, so another F6 finds nothing to collect and cannot
        // store the same ticket twice.
        preu_.reset();
        cmbCobrar1->setEnabled(false);
        ImprimeixTiquet(numero);

        txtHoraEntrada->clear();
        txtDataEntrada->setText(context_.clock.today().toString(QStringLiteral("dd/MM/yyyy")));
        // With a reader the desk goes back to waiting for a card, which undoes an earlier
        // cmbManual_Click. Without one the boxes stay open for typing.
        if (LectorTargesPresent) {
            txtDataEntrada->setEnabled(false);
            txtHoraEntrada->setEnabled(false);
        }
        NumInternLlegit.clear();
        cmbCobrar1->setEnabled(false);
    });
}

void frmTorns::ImprimeixTiquet(long NumTiquet) {
    // The engine shows its own failure; the stored ticket stays stored.
    const QString seleccio = kSeleccioTiquet + QString::number(NumTiquet);
    ImprimeixInforme(context_, context_.Parametres.DocTiquet, seleccio, seleccio);
}

// True means the key is used up and must go no further, even when it did nothing, as F8 or F6 on a
// desk with nothing to collect.
bool frmTorns::TeclaConsola(int key, Qt::KeyboardModifiers modifiers) {
    // Combinations with these modifiers keep their usual meaning: Alt+F4 must reach the window
    // system and not choose the fourth tariff.
    if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != Qt::NoModifier) return false;
    switch (key) {
    case Qt::Key_F1: cmbImport_Click(0); return true;
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4: {
        // Qt numbers the function keys consecutively, so F3 gives 2, the third button. A tariff
        // that is not offered is ignored, though its key is still used up.
        const int index = key - Qt::Key_F1;
        if (!cmbImport[static_cast<size_t>(index)]->isHidden()) cmbImport_Click(index);
        return true;
    }
    case Qt::Key_F6: cmbCobrar_Click(1); return true;
    case Qt::Key_F8: cmbTancar_Click(); return true;
    case Qt::Key_F9: cmbCanviaEstat_Click(); return true;
    default: return false;
    }
}

bool frmTorns::eventFilter(QObject* watched, QEvent* event) {
    // The box the cashier typed or clicked in last is her place; where the
    // frame moves the focus as it switches windows is no choice of hers.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) &&
        (watched == txtCobratEuros || watched == txtDataEntrada || watched == txtHoraEntrada))
        capsaCaixer_ = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        // The filter sees the key before the focused widget does, so the function keys work
        // wherever the focus is in the console.
        if (TeclaConsola(tecla->key(), tecla->modifiers())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Runs at each activation, but lecturaEngegada_ lets only the first one start the reading. Later
// ones just maximise the window and return the cashier to her box.
void frmTorns::Form_Activate() {
    GuardaFinestra(context_, [&] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
        else setWindowState(windowState() | Qt::WindowMaximized);
        if ((Comunicacions || LectorTargesPresent) && !lecturaEngegada_) EngegaLectura();
        FocusCaixer(capsaCaixer());
    });
}

bool frmTorns::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        // Inside the main window's frame the console is activated through
        // its frame window: each activation, however it came (a reading, the
        // console's button, a switch of windows), is the console's Activate,
        // run once the frame has done its own part of it.
        disconnect(activacio_);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            activacio_ = connect(sub, &QMdiSubWindow::windowStateChanged, this,
                                 [this](Qt::WindowStates abans, Qt::WindowStates ara) {
                                     // Only the change from inactive to active counts.
                                     // Form_Activate maximises the frame window itself, and that
                                     // change of state would otherwise set off another activation.
                                     if (!(abans & Qt::WindowActive) && (ara & Qt::WindowActive))
                                         QTimer::singleShot(0, this, [this] {
                                             // By the time the delayed call runs another window
                                             // may have come forward, and it must not lose the
                                             // focus.
                                             if (alDavant()) Form_Activate();
                                         });
                                 });
    } else if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow()) {
        // ActivationChange also comes when activation is lost, which isActiveWindow() rules out.
        // This path serves a console that is a window of its own, outside any frame.
        QTimer::singleShot(0, this, [this] {
            if (alDavant()) Form_Activate();
        });
    }
    return QWidget::event(event);
}

void frmTorns::PortaAlDavant() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = sub->mdiArea()) {
            if (sub->isMinimized()) sub->showNormal();
            area->setActiveSubWindow(sub);
        }
        sub->raise();
    } else {
        raise();
        activateWindow();
    }
}

bool frmTorns::alDavant() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    return isWindow() && isActiveWindow();
}

// The remembered box may have been locked since: after a typed hour is collected on a desk with a
// reader, the hour box is disabled and the focus goes to the amount.
QLineEdit* frmTorns::capsaCaixer() const {
    QLineEdit* capsa = capsaCaixer_;
    if (capsa && capsa->isEnabled() && capsa->isVisible()) return capsa;
    return txtCobratEuros;
}

void frmTorns::FocusCaixer(QLineEdit* capsa) {
    // Stored before anything else, so that a Form_Activate still queued by PortaAlDavant chooses
    // this same box and not the previous one.
    capsaCaixer_ = capsa;
    // Used at once and again after the pending events, because the frame may move the focus in
    // between. The QPointer becomes null if the box is deleted before the second run.
    const auto focus = [this, capsa = QPointer<QLineEdit>(capsa)] {
        if (!capsa || !capsa->isEnabled()) return;
        capsa->setFocus(Qt::OtherFocusReason);
        capsa->selectAll();
    };
    focus();
    QTimer::singleShot(0, this, [this, focus] {
        if (alDavant()) focus();
    });
}

// Starts at most one of the two drivers. With only a card reader neither starts, since that line
// is read through its own dataReceived signal.
void frmTorns::EngegaLectura() {
    if (acabat_) return;
    lecturaEngegada_ = true;
    if (context_.Parametres.TipusTorns == kQuimbra && Comunicacions) bucle_.Engega();
    if (context_.Parametres.TipusTorns == kMabyc && Comunicacions) mabyc_.EngegaInterrogacio();
}

void frmTorns::cmdSortir_Click() { close(); }

// Accepts at once when no device is in use or the stop is complete. Otherwise this close is
// refused and the question asked; after a yes, AturaComunicacions calls close() again with acabat_
// set, and that second event takes the first branch.
void frmTorns::closeEvent(QCloseEvent* event) {
    if (acabat_ || (!Comunicacions && !LectorTargesPresent)) {
        TancaTot();
        event->accept();
        return;
    }
    event->ignore();
    if (Aturar) return;  // already stopping
    GuardaFinestra(context_, [&] {
        // The second button, No, is the default, so a reflex Enter keeps the turnstiles running.
        const int resposta = context_.dialogs.messageBox(kPreguntaAturar,
                                                         msg::YesNo | msg::Question | msg::DefaultButton2, QString());
        if (resposta != msg::Yes) return;
        Aturar = true;
        // The reading loop takes the stop at its next step, once this
        // event has been handled.
        QTimer::singleShot(0, this, &frmTorns::AturaComunicacions);
    });
}

// Reached from the timer in closeEvent or through mabyc_'s descarrega, so a second call must do
// nothing. acabat_ has to be set before close(), or closeEvent would refuse again; acabaPrograma
// runs last, with the lines already closed.
void frmTorns::AturaComunicacions() {
    if (acabat_) return;
    bucle_.Atura();
    mabyc_.Atura();
    acabat_ = true;
    TancaTot();
    close();
    if (acabaPrograma) acabaPrograma();
}

// Stops everything without a question and leaves both closing the window and ending the program to
// the caller. With acabat_ set, a later close is accepted and an AturaComunicacions still queued
// returns at once.
void frmTorns::Finalitza() {
    bucle_.Atura();
    mabyc_.Atura();
    acabat_ = true;
    TancaTot();
}

// An ordinary stop passes here from AturaComunicacions, from closeEvent and from the destructor,
// so each step must tolerate being repeated. Interrogation is stopped before the lines close, so
// that it does not go on over a closed line. Being noexcept, an exception escaping from here would
// end the program. rsTiquets_ is null if Form_Load never read the tickets.
void frmTorns::TancaTot() noexcept {
    timerInterrogarMabyc.stop();
    mabyc_.Atura();
    commTarges.close();
    commTorns.Tanca();
    // Recordsets hold their rows in memory: closing them releases nothing on
    // the file, but no later decision may use them.
    if (rsTiquets_) rsTiquets_->close();
    decisio_.Tanca();
}

}  // namespace orvalda
