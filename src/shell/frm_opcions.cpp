/*
 * Shows the general parameters (tariff matrix, minutes, VAT, report keys, invoice series and
 * counters, card codes) and saves what the user changed. The constructor builds and connects the
 * fields and then loads them from `Configuracio`, with the in-memory record `context_.Parametres`
 * as fallback. The texts as loaded are kept in `mostrats_`, the baseline that decides later which
 * keys count as changed. Saving checks every field first, writes the changed keys in one
 * transaction, and only after the commit updates the record and takes a new baseline. The master
 * card stays outside that comparison: its box is left empty and its stored form is held in
 * `tarjaDesada_`.
 */
#include "shell/frm_opcions.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <optional>

#include "access/tarja_directe.h"
#include "data/parametres_store.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "forms/limit_caracters.h"
#include "forms/valida_numero.h"
#include "moc_frm_opcions.cpp"

namespace orvalda {
namespace {

// Indexes into `txtFields`, and so also into `mostrats_`, for the fields outside the matrix; the
// matrix cells get theirs from `campLimit` and `campPreu`. The two sets must not overlap, and each
// index must stay below `kNumCamps`.
constexpr int kGracia = 0, kMinima = 1, kUnitat = 2, kIVA = 3, kSerie = 4, kNumFactura = 5, kDocRebut = 6,
              kDocTiquet = 7, kDocTancament = 8, kDocTancamentEspecial = 9, kCodiAbonat = 10, kIdParking = 11,
              kTarja = 12, kCampTarifes = 13, kCampTrams = 14;

// The lenient reading of a typed number: the number its leading part makes,
// blanks anywhere ignored, "." as the decimal mark; 0 when there is none.
double llegeixPrincipi(const QString& text) {
    // Blanks go first, so "1 5.5x" becomes "15.5x" and reads as 15.5: the scan below stops at the
    // first character that cannot continue the number.
    QString net;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r')) net += c;
    qsizetype i = 0;
    QString numero;
    if (i < net.size() && (net[i] == QLatin1Char('-') || net[i] == QLatin1Char('+'))) numero += net[i++];
    // Set by a digit on either side of the mark, so ".5" is a number while "-" or "." alone gives
    // 0. The test against 128 is needed because `isDigit` also accepts the digits of other
    // scripts.
    bool digits = false;
    while (i < net.size() && net[i].isDigit() && net[i].unicode() < 128) numero += net[i++], digits = true;
    if (i < net.size() && net[i] == QLatin1Char('.')) {
        numero += net[i++];
        while (i < net.size() && net[i].isDigit() && net[i].unicode() < 128) numero += net[i++], digits = true;
    }
    if (!digits) return 0;
    // The exponent is built apart and joined only when it has a digit: "3e2" reads as 300, while
    // "3e" or "3e+" falls back to 3 instead of spoiling the whole conversion.
    if (i < net.size() && (net[i] == QLatin1Char('E') || net[i] == QLatin1Char('e'))) {
        QString exponent = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < net.size() && (net[j] == QLatin1Char('-') || net[j] == QLatin1Char('+'))) exponent += net[j++];
        const qsizetype start = j;
        while (j < net.size() && net[j].isDigit() && net[j].unicode() < 128) exponent += net[j++];
        if (j > start) numero += exponent;
    }
    bool ok = false;
    const double value = numero.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// To the nearest whole number, a half to the even one, held in 16 bits.
int16_t enter16(double value) {
    // `nearbyint` follows the current rounding mode, by default halves to even: 2.5 gives 2 and
    // 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // The limits are applied before the cast, because converting a double outside the target's
    // range is undefined. 40000 is held at 32767.
    if (rounded < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    if (rounded > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(rounded);
}

// Never refuses: "2.5" gives 2, "12abc" gives 12 and text without a leading number gives 0.
// Callers that need a range check it themselves.
int16_t enterPrincipi(const QString& text) { return enter16(llegeixPrincipi(text)); }

// A whole number typed in the euro form, within the range; nothing otherwise.
std::optional<int> enterEstricte(const QString& text, int minim, int maxim) {
    // The order of the tests matters: the value is looked at only once it is known to exist, and
    // cast only once it is whole and in range. An empty text is left to `LlegeixNumero`, and
    // whatever that does not read is refused here.
    const auto value = LlegeixNumero(text.trimmed());
    if (!value || std::floor(*value) != *value || *value < minim || *value > maxim) return std::nullopt;
    return static_cast<int>(*value);
}

// A price typed in the euro form, at most four decimals.
std::optional<Money> importEstricte(const QString& text) {
    if (!LlegeixNumero(text.trimmed())) return std::nullopt;  // also refuses "1.5", which would read as 15
    return Money::parse(text);
}

// A currency value as plain text with the decimal comma and no added zeros ("0,02", "1").
QString textImport(Money amount) {
    // The sign is taken off first because division and remainder of a negative amount would both
    // come out negative; it is put back once, at the end, so that -0,5 keeps its sign although its
    // whole part is 0.
    const bool negatiu = amount.units() < 0;
    const int64_t magnitud = negatiu ? -amount.units() : amount.units();
    QString text = QString::number(magnitud / Money::kScale);
    if (const int64_t fraccio = magnitud % Money::kScale) {
        // The fraction is padded to four digits before its trailing zeros go: 200 units become
        // "0200", then "02", giving "0,02". Without the padding it would read "0,2". The fraction
        // is not zero here, so the trimming stops at a digit that counts.
        QString digits = QStringLiteral("%1").arg(fraccio, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        text += QLatin1Char(',') + digits;
    }
    return negatiu ? QLatin1Char('-') + text : text;
}

QString textNombre(double value) { return QString::number(value, 'g', 7).replace(QLatin1Char('.'), QLatin1Char(',')); }

// The key names are built here for both loading and saving, so the two cannot drift apart. Band
// comes first, then tariff: the price of band 1 in tariff 2 is "Tarifa1_2".
QString clauTram(int tram) { return QStringLiteral("MinutsTram%1").arg(tram); }
QString clauTarifa(int tram, int tarifa) { return QStringLiteral("Tarifa%1_%2").arg(tram).arg(tarifa); }

}  // namespace

// Everything "Gravar" reads, checked, before anything is written.
struct frmOpcions::Valors {
    // Bands and tariffs count from 1 on screen and in the keys but from 0 in these arrays, so band
    // 2 of tariff 3 is `tarifes[1][2]`. The array types match those of the record, which takes
    // them whole after a save.
    int16_t numTarifes = 0, numTrams = 0;
    std::array<int16_t, kNumTrams> minutsTram{};
    std::array<std::array<Money, kNumTarifes>, kNumTrams> tarifes{};
    int16_t gracia = 0, minima = 0, unitat = 0;
    float iva = 0;
};

// The order matters: the fields must exist before the limits, layouts and tab order refer to them
// by index, and the signals must be connected before the values are loaded.
frmOpcions::frmOpcions(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmOpcions"));
    setWindowTitle(QStringLiteral("Paràmetres generals"));

    // Made in index order, with the index in the object name. The dialog filters each field's
    // events, which is how the keypad's decimal key is caught.
    for (int i = 0; i < kNumCamps; ++i) {
        auto* camp = new QLineEdit(this);
        camp->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        selectAllOnFocus(*camp);
        camp->installEventFilter(this);
        txtFields[static_cast<size_t>(i)] = camp;
    }
    // Lengths for the fields outside the matrix. One character is enough for the two counts, which
    // may only be 1 to 4.
    const std::pair<int, int> longituds[] = {{kCampTarifes, 1}, {kCampTrams, 1}, {kGracia, 3}, {kMinima, 3}, {kUnitat, 3},
                                             {kIVA, 2}, {kSerie, 10}, {kNumFactura, 10}, {kDocRebut, 50},
                                             {kDocTiquet, 50}, {kDocTancament, 50}, {kDocTancamentEspecial, 50},
                                             {kCodiAbonat, 5}, {kIdParking, 5}, {kTarja, 20}};
    for (const auto& [camp, longitud] : longituds) LimitaCaracters(*txtFields[static_cast<size_t>(camp)], longitud);
    for (int tram = 1; tram <= kNumTrams; ++tram) {
        // Five characters hold the largest limit accepted, 32767.
        LimitaCaracters(*txtFields[static_cast<size_t>(campLimit(tram))], 5);
        for (int tarifa = 1; tarifa <= kNumTarifes; ++tarifa)
            LimitaCaracters(*txtFields[static_cast<size_t>(campPreu(tram, tarifa))], 8);
        // Column 0 is the band's limit and columns 1 to 4 its prices: the loops that add a column
        // to `campLimit` count on those indexes being consecutive.
        for (int columna = 0; columna <= kNumTarifes; ++columna)
            txtFields[static_cast<size_t>(campLimit(tram) + columna)]->setAlignment(Qt::AlignRight);
    }
    QLineEdit* tarja = txtFields[kTarja];
    tarja->setEchoMode(QLineEdit::Password);
    tarja->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    chkTreureTarja = new QCheckBox(QStringLiteral("Treure el codi d'obertura"), this);
    chkTreureTarja->setObjectName(QStringLiteral("chkTreureTarja"));
    // `toggled` also fires when code changes the box, so the unticking after a load or a save
    // enables the field again without further steps. Emptying the field on ticking keeps a typed
    // code and a removal from being asked for together.
    connect(chkTreureTarja, &QCheckBox::toggled, this, [this](bool treure) {
        if (treure) txtFields[kTarja]->clear();
        txtFields[kTarja]->setEnabled(!treure);
    });

    auto camp = [this](int index) { return txtFields[static_cast<size_t>(index)]; };

    auto* tarifes = new QGroupBox(QStringLiteral("Tarifes"), this);
    auto* matriu = new QGridLayout;
    matriu->addWidget(new QLabel(QStringLiteral("Fins a"), tarifes), 0, 1);
    for (int tarifa = 1; tarifa <= kNumTarifes; ++tarifa)
        matriu->addWidget(new QLabel(QStringLiteral("Tarifa %1").arg(tarifa), tarifes), 0, 1 + tarifa);
    for (int tram = 1; tram <= kNumTrams; ++tram) {
        matriu->addWidget(new QLabel(QStringLiteral("Tram %1").arg(tram), tarifes), tram, 0);
        // Grid column 0 holds the band's label, so everything moves one to the right: the limit
        // sits in column 1 and tariff 3 in column 4, under its heading.
        for (int columna = 0; columna <= kNumTarifes; ++columna)
            matriu->addWidget(camp(campLimit(tram) + columna), tram, 1 + columna);
    }
    auto* comptes = new QFormLayout;
    comptes->addRow(QStringLiteral("Nº Tarifes:"), camp(kCampTarifes));
    comptes->addRow(QStringLiteral("Nº Trams:"), camp(kCampTrams));
    auto* minuts = new QFormLayout;
    minuts->addRow(QStringLiteral("Minuts de gràcia:"), camp(kGracia));
    minuts->addRow(QStringLiteral("Min.Fact.mínima:"), camp(kMinima));
    minuts->addRow(QStringLiteral("Min. Facturació:"), camp(kUnitat));
    minuts->addRow(QStringLiteral("% IVA:"), camp(kIVA));
    auto* laterals = new QVBoxLayout;
    laterals->addLayout(comptes);
    laterals->addLayout(minuts);
    laterals->addStretch();
    auto* layoutTarifes = new QHBoxLayout(tarifes);
    layoutTarifes->addLayout(laterals);
    layoutTarifes->addLayout(matriu, 1);

    auto* facturacio = new QGroupBox(QStringLiteral("Facturació"), this);
    auto* formFacturacio = new QFormLayout(facturacio);
    formFacturacio->addRow(QStringLiteral("Serie:"), camp(kSerie));
    formFacturacio->addRow(QStringLiteral("Número:"), camp(kNumFactura));

    auto* impressions = new QGroupBox(QStringLiteral("Impressions"), this);
    auto* formImpressions = new QFormLayout(impressions);
    formImpressions->addRow(QStringLiteral("Rebut:"), camp(kDocRebut));
    formImpressions->addRow(QStringLiteral("Tiquet:"), camp(kDocTiquet));
    formImpressions->addRow(QStringLiteral("Tancament 1:"), camp(kDocTancament));
    formImpressions->addRow(QStringLiteral("Tancament 2:"), camp(kDocTancamentEspecial));

    auto* comptadors = new QGroupBox(QStringLiteral("Comptadors"), this);
    auto* formComptadors = new QFormLayout(comptadors);
    formComptadors->addRow(QStringLiteral("Darrer codi d'abonat:"), camp(kCodiAbonat));

    auto* targes = new QGroupBox(QStringLiteral("Codificació de targes"), this);
    auto* formTarges = new QFormLayout(targes);
    formTarges->addRow(QStringLiteral("5 primeres xifres:"), camp(kIdParking));
    formTarges->addRow(QStringLiteral("Codi obertura:"), camp(kTarja));
    formTarges->addRow(QString(), chkTreureTarja);

    Aceptar = new QPushButton(QStringLiteral("Gravar"), this);
    Aceptar->setObjectName(QStringLiteral("Aceptar"));
    Salida = new QPushButton(QStringLiteral("Sortir"), this);
    Salida->setObjectName(QStringLiteral("Salida"));
    // Push buttons in a `QDialog` are auto-default unless told otherwise, and Enter in a field
    // would then press one of them. Here Enter has to move the focus instead.
    for (QPushButton* boto : {Aceptar, Salida}) boto->setAutoDefault(false);
    connect(Aceptar, &QPushButton::clicked, this, &frmOpcions::Aceptar_Click);
    connect(Salida, &QPushButton::clicked, this, &frmOpcions::Salida_Click);

    auto* columnes = new QHBoxLayout;
    auto* esquerra = new QVBoxLayout;
    esquerra->addWidget(facturacio);
    esquerra->addWidget(comptadors);
    esquerra->addWidget(targes);
    columnes->addLayout(esquerra);
    columnes->addWidget(impressions, 1);
    auto* botons = new QHBoxLayout;
    botons->addStretch();
    botons->addWidget(Aceptar);
    botons->addWidget(Salida);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tarifes);
    layout->addLayout(columnes);
    layout->addLayout(botons);

    // Tab order: counts, the matrix row by row, minutes, VAT, report keys,
    // series, number, member code, site code, master card.
    std::vector<QWidget*> ordre = {camp(kCampTarifes), camp(kCampTrams)};
    for (int tram = 1; tram <= kNumTrams; ++tram)
        for (int columna = 0; columna <= kNumTarifes; ++columna) ordre.push_back(camp(campLimit(tram) + columna));
    for (int index : {kGracia, kMinima, kUnitat, kIVA, kDocRebut, kDocTiquet, kDocTancament, kDocTancamentEspecial, kSerie,
                      kNumFactura, kCodiAbonat, kIdParking, kTarja})
        ordre.push_back(camp(index));
    ordre.insert(ordre.end(), {chkTreureTarja, Aceptar, Salida});
    // `setTabOrder` only places one widget after another, so the chain is built pair by pair from
    // the first to the last; another order of calls would break links already made.
    for (size_t i = 1; i < ordre.size(); ++i) setTabOrder(ordre[i - 1], ordre[i]);

    // Connected before the load, so filling in the counts opens the matrix. After the first count
    // is set the other is still empty, reads as 0 and nothing happens; setting the second one does
    // the work.
    connect(camp(kCampTarifes), &QLineEdit::textChanged, this, &frmOpcions::ObreMatriu);
    connect(camp(kCampTrams), &QLineEdit::textChanged, this, &frmOpcions::ObreMatriu);
    // Enter anywhere moves on to the next field instead of pressing a button.
    enterMovesFocus(*this);

    Form_Load();
}

// Fills every field from the stored values and takes the baseline last. Numbers are read and
// written out again on the way, so a stored text that is not a number shows the record's value.
void frmOpcions::Form_Load() {
    // The size has to be settled before centring, which would otherwise go by the old one.
    adjustSize();
    CentrarForm(*this);
    const DadesParametres& p = context_.Parametres;
    // What `Configuracio` holds now, so a value another station saved since
    // this one started is shown and kept; a missing key shows the record's.
    auto desat = [this](const QString& clau, const QString& perDefecte) {
        return LlegirParametre(context_, clau, perDefecte).toString();
    };
    // Rounds and holds the stored number in 16 bits, as the record does. With a stored "abc" and
    // 15 in the record, the field shows 15.
    auto enter = [&](const QString& clau, int16_t delRegistre) {
        const auto value = LlegeixNumero(desat(clau, QString::number(delRegistre)).trimmed());
        return QString::number(value ? enter16(*value) : delRegistre);
    };
    auto posa = [this](int index, const QString& text) { txtFields[static_cast<size_t>(index)]->setText(text); };

    posa(kCampTarifes, enter(QStringLiteral("NumTarifes"), p.NumTarifes));
    posa(kCampTrams, enter(QStringLiteral("NumTrams"), p.NumTrams));
    for (int tram = 1; tram <= kNumTrams; ++tram) {
        posa(campLimit(tram), enter(clauTram(tram), p.MinutsTram[static_cast<size_t>(tram - 1)]));
        for (int tarifa = 1; tarifa <= kNumTarifes; ++tarifa) {
            const Money delRegistre = p.Tarifes[static_cast<size_t>(tram - 1)][static_cast<size_t>(tarifa - 1)];
            // The record's price is passed as the default in the same comma form the key is stored
            // in, so a missing key and a present one go through the same reading.
            const auto value = LlegeixNumero(desat(clauTarifa(tram, tarifa), textImport(delRegistre)).trimmed());
            posa(campPreu(tram, tarifa), textImport(value ? Money::fromDouble(*value) : delRegistre));
        }
    }
    posa(kGracia, enter(QStringLiteral("MinutsGracia"), p.MinutsGracia));
    posa(kMinima, enter(QStringLiteral("MinutsFacturacioMinima"), p.MinutsFacturacioMinima));
    posa(kUnitat, QString::number(p.MinutsFacturacio));  // nobody reads the key: start-up sets 1
    // Read as a number and shown again through `textNombre`, so the field has the same form
    // whether the value came from the key or from the record.
    const auto iva = LlegeixNumero(desat(QStringLiteral("PercentIVA"), textNombre(p.PercentIVA)).trimmed());
    posa(kIVA, textNombre(iva ? static_cast<float>(*iva) : p.PercentIVA));
    posa(kDocRebut, desat(QStringLiteral("DocRebut"), p.DocRebut));
    posa(kDocTiquet, desat(QStringLiteral("DocTiquet"), p.DocTiquet));
    posa(kDocTancament, desat(QStringLiteral("DocTancament"), p.DocTancament));
    posa(kDocTancamentEspecial, desat(QStringLiteral("DocTancamentEspecial"), p.DocTancamentEspecial));
    // The counters and the series have no field of the record as fallback, only fixed texts. They
    // are shown exactly as stored, not turned into numbers, so a member code such as "00012" keeps
    // its zeros.
    posa(kNumFactura, desat(QStringLiteral("NumFactura"), QStringLiteral("0")));
    posa(kSerie, desat(QStringLiteral("SerieFacturacio"), QStringLiteral("A")));
    posa(kCodiAbonat, desat(QStringLiteral("CodiAbonat"), QStringLiteral("00000")));
    posa(kIdParking, desat(QStringLiteral("IdParking"), p.IdParking));
    // The master card is never shown: the box stays empty and replaces the
    // stored code only when something is typed in it.
    tarjaDesada_ = desat(QStringLiteral("TarjaDirecte"), p.TarjaDirecte);
    posa(kTarja, QString());
    // The placeholder tells the user that a code is stored without showing it, and the removal box
    // can be ticked only when there is something to remove.
    const bool hiHaTarja = !tarjaDesada_.trimmed().isEmpty();
    txtFields[kTarja]->setPlaceholderText(hiHaTarja ? QStringLiteral("(desat)") : QString());
    chkTreureTarja->setChecked(false);
    chkTreureTarja->setEnabled(hiHaTarja);

    // A disabled field cannot be edited, so it stays equal to its baseline and its key is not
    // written.
    txtFields[kUnitat]->setEnabled(false);
    // Must come after every field is set. The baseline is the text as shown, not as stored, so a
    // value that was only put into another form on loading does not count as a change.
    for (int i = 0; i < kNumCamps; ++i) mostrats_[static_cast<size_t>(i)] = txtFields[static_cast<size_t>(i)]->text();
}

// Enables the cells that the two counts put in use. With 2 tariffs and 3 bands, the limits of
// bands 1 to 3 and their prices for tariffs 1 and 2 are open; the rest is disabled but keeps its
// text.
void frmOpcions::ObreMatriu() {
    const int tarifes = llegeixPrincipi(txtFields[kCampTarifes]->text());
    const int trams = llegeixPrincipi(txtFields[kCampTrams]->text());
    // While a count is empty or being retyped the matrix stays as it was, instead of closing
    // altogether for a moment.
    if (tarifes <= 0 || trams <= 0) return;
    for (int tram = 1; tram <= kNumTrams; ++tram) {
        const bool obert = tram <= trams;
        txtFields[static_cast<size_t>(campLimit(tram))]->setEnabled(obert);
        for (int tarifa = 1; tarifa <= kNumTarifes; ++tarifa)
            txtFields[static_cast<size_t>(campPreu(tram, tarifa))]->setEnabled(obert && tarifa <= tarifes);
    }
}

bool frmOpcions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Set anew on each key press that passes through the filter, so it tells only about the
        // latest one.
        PuntDecimal = esComaTeclatNumeric(*key);
        // The keypad's decimal key types the decimal comma, whatever the keyboard's layout.
        if (PuntDecimal) {
            if (auto* camp = qobject_cast<QLineEdit*>(watched); camp && camp->isEnabled() && !camp->isReadOnly()) {
                // `insert` replaces any selected text, as typing would. Returning true stops the
                // original key, which would otherwise add its own character after the comma.
                camp->insert(QStringLiteral(","));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The message comes first and the focus after it, so the user returns to the field at fault with
// its text selected, ready to be typed over.
void frmOpcions::refusa(int camp, const QString& text) {
    context_.dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
    QLineEdit* box = txtFields[static_cast<size_t>(camp)];
    box->setFocus();
    box->selectAll();
}

// Compares texts, not values: a field edited and put back as it was is unchanged, while "5"
// retyped as "05" counts as changed.
bool frmOpcions::canviat(int camp) const {
    return txtFields[static_cast<size_t>(camp)]->text() != mostrats_[static_cast<size_t>(camp)];
}

// Reads and checks every field. More than four tariffs or bands would go past
// the price table; band limits that do not increase would price the units
// twice or as negative; a strict field that is not a number cannot be stored.
bool frmOpcions::llegeix(Valors& v) {
    // Stops at the first field refused, with the message already shown. The values read so far
    // stay in `v`, so the caller must not use them after a false.
    auto text = [this](int index) { return txtFields[static_cast<size_t>(index)]->text(); };
    v.numTarifes = enterPrincipi(text(kCampTarifes));
    if (v.numTarifes < 1 || v.numTarifes > kNumTarifes) {
        refusa(kCampTarifes, QStringLiteral("El nombre de tarifes ha de ser d'1 a 4."));
        return false;
    }
    const auto trams = enterEstricte(text(kCampTrams), 1, kNumTrams);
    if (!trams) {
        refusa(kCampTrams, QStringLiteral("El nombre de trams ha de ser d'1 a 4."));
        return false;
    }
    v.numTrams = static_cast<int16_t>(*trams);
    // All four bands are checked, also those beyond the counts and disabled on screen, because the
    // whole table is later copied into the record.
    for (int tram = 1; tram <= kNumTrams; ++tram) {
        const auto limit = enterEstricte(text(campLimit(tram)), 0, std::numeric_limits<int16_t>::max());
        if (!limit) {
            refusa(campLimit(tram), QStringLiteral("El límit del tram %1 ha de ser un nombre enter de 0 a 32767.").arg(tram));
            return false;
        }
        v.minutsTram[static_cast<size_t>(tram - 1)] = static_cast<int16_t>(*limit);
        for (int tarifa = 1; tarifa <= kNumTarifes; ++tarifa) {
            const auto preu = importEstricte(text(campPreu(tram, tarifa)));
            if (!preu) {
                refusa(campPreu(tram, tarifa),
                       QStringLiteral("El preu del tram %1 de la tarifa %2 no és un import vàlid.").arg(tram).arg(tarifa));
                return false;
            }
            v.tarifes[static_cast<size_t>(tram - 1)][static_cast<size_t>(tarifa - 1)] = *preu;
        }
    }
    // The bands in use up to the first open one (limit 0, which takes every
    // remaining unit) must reach further each time.
    for (int tram = 2; tram <= v.numTrams; ++tram) {
        // Limits 30, 60, 0 pass: 60 is beyond 30, and 0 is accepted as the open band. Limits 60,
        // 30 are refused at band 2. Equal limits are refused too, since the second band would
        // cover nothing.
        const int anterior = v.minutsTram[static_cast<size_t>(tram - 2)];
        const int limit = v.minutsTram[static_cast<size_t>(tram - 1)];
        // The band before is open and leaves nothing for this one, so the limits from here on are
        // not compared.
        if (anterior == 0) break;
        if (limit != 0 && limit <= anterior) {
            refusa(campLimit(tram), QStringLiteral("Els límits dels trams han de ser creixents: el tram %1 ha d'arribar més enllà "
                                                   "del tram %2.")
                                        .arg(tram)
                                        .arg(tram - 1));
            return false;
        }
    }
    // These readings cannot refuse: text without a number becomes 0, and minutes outside 16 bits
    // are held at the limit.
    v.gracia = enterPrincipi(text(kGracia));
    v.minima = enterPrincipi(text(kMinima));
    v.unitat = enterPrincipi(text(kUnitat));
    v.iva = static_cast<float>(llegeixPrincipi(text(kIVA)));
    return true;
}

// Nothing is written unless every field passes. A refused write shows the error and leaves the
// window open with what was typed, so the user can try again; a successful save leaves it open
// too.
void frmOpcions::Aceptar_Click() {
    Valors valors;
    if (!llegeix(valors)) return;
    try {
        grava(valors);
    } catch (const Error& error) {
        context_.dialogs.messageBox(error.numberAndDescription(), msg::OKOnly | msg::Critical, QString());
        return;
    }
    context_.dialogs.messageBox(QStringLiteral("Informació enregistrada"), msg::OKOnly | msg::Information, QString());
}

// Writes what changed in this visit in one transaction, then puts the values
// into the record. Throws Error when a write is refused: then neither
// `Configuracio` nor the record has changed.
void frmOpcions::grava(const Valors& v) {
    auto text = [this](int index) { return txtFields[static_cast<size_t>(index)]->text(); };
    // The changes are gathered before the transaction begins, so the write lock is held only for
    // the writes and the check of the counters.
    std::vector<std::pair<QString, QString>> canvis;
    // A key whose field was not touched is left out, so a value saved by another station in the
    // meantime is not overwritten with the older one shown here.
    auto siCanvia = [&](int camp, const QString& clau, const QString& valor) {
        if (canviat(camp)) canvis.emplace_back(clau, valor);
    };
    siCanvia(kCampTarifes, QStringLiteral("NumTarifes"), QString::number(v.numTarifes));
    siCanvia(kCampTrams, QStringLiteral("NumTrams"), QString::number(v.numTrams));
    for (int tram = 1; tram <= kNumTrams; ++tram)
        siCanvia(campLimit(tram), clauTram(tram), QString::number(v.minutsTram[static_cast<size_t>(tram - 1)]));
    for (int tarifa = 1; tarifa <= kNumTarifes; ++tarifa)
        for (int tram = 1; tram <= kNumTrams; ++tram)
            siCanvia(campPreu(tram, tarifa), clauTarifa(tram, tarifa),
                     textImport(v.tarifes[static_cast<size_t>(tram - 1)][static_cast<size_t>(tarifa - 1)]));
    siCanvia(kGracia, QStringLiteral("MinutsGracia"), QString::number(v.gracia));
    siCanvia(kUnitat, QStringLiteral("MinutsFacturacio"), QString::number(v.unitat));
    siCanvia(kMinima, QStringLiteral("MinutsFacturacioMinima"), QString::number(v.minima));
    siCanvia(kIVA, QStringLiteral("PercentIVA"), textNombre(v.iva));
    siCanvia(kDocRebut, QStringLiteral("DocRebut"), text(kDocRebut));
    siCanvia(kDocTiquet, QStringLiteral("DocTiquet"), text(kDocTiquet));
    siCanvia(kDocTancament, QStringLiteral("DocTancament"), text(kDocTancament));
    siCanvia(kDocTancamentEspecial, QStringLiteral("DocTancamentEspecial"), text(kDocTancamentEspecial));
    siCanvia(kIdParking, QStringLiteral("IdParking"), text(kIdParking));

    // The master card: a typed code replaces it, the box ticked removes it,
    // and a code still stored in the clear is put into the one-way form.
    std::optional<QString> tarja;
    // No value means the stored card is left alone, which differs from an empty text, which
    // removes it. The ticked box is tested first; the last case applies without any action of the
    // user, whenever something is saved and the stored code is not yet in its one-way form.
    if (chkTreureTarja->isChecked()) tarja = QString();
    else if (!text(kTarja).trimmed().isEmpty()) tarja = ResumTarjaDirecte(text(kTarja));
    else if (!tarjaDesada_.trimmed().isEmpty() && !TarjaDirecteResumida(tarjaDesada_)) tarja = ResumTarjaDirecte(tarjaDesada_);
    if (tarja) canvis.emplace_back(QStringLiteral("TarjaDirecte"), *tarja);
    siCanvia(kSerie, QStringLiteral("SerieFacturacio"), text(kSerie));

    // The counters are advanced elsewhere (invoicing, the member window): a
    // typed value is written only over the value this window showed.
    struct Comptador {
        // `camp` is the field's index, `perDefecte` the value assumed when the key is missing, the
        // same one the load uses so that the comparison holds, and `avis` the message whose %1
        // takes the value now stored.
        int camp;
        QString clau, perDefecte, avis;
    };
    const Comptador comptadors[] = {
        {kNumFactura, QStringLiteral("NumFactura"), QStringLiteral("0"),
         QStringLiteral("El número de factura ha canviat mentre aquesta finestra era oberta (ara és %1): no s'ha desat "
                        "el número entrat.")},
        {kCodiAbonat, QStringLiteral("CodiAbonat"), QStringLiteral("00000"),
         QStringLiteral("El darrer codi d'abonat ha canviat mentre aquesta finestra era oberta (ara és %1): no s'ha desat "
                        "el codi entrat.")},
    };
    std::vector<std::pair<int, QString>> comptadorsMoguts;  // field and the value stored now

    {
        // A refusal throws: the transaction is rolled back before the caller
        // shows it, so no message waits while the write lock is held.
        Transaction transaccio(context_.Connexio, true);
        for (const auto& [clau, valor] : canvis) DesaParametre(context_.Connexio, clau, valor);
        for (const Comptador& c : comptadors) {
            if (!canviat(c.camp)) continue;
            // Read again inside the transaction, so no other station can advance the counter
            // between this check and the write. If the window showed 120, the user typed 200 and
            // invoicing has since reached 123, then 123 stays and the user is told.
            const QString ara = LlegirParametre(context_, c.clau, c.perDefecte).toString();
            if (ara != mostrats_[static_cast<size_t>(c.camp)]) {
                comptadorsMoguts.emplace_back(c.camp, ara);
                // Only this counter is passed over; the other changes are still written and
                // committed.
                continue;
            }
            DesaParametre(context_.Connexio, c.clau, text(c.camp));
        }
        transaccio.commit();
    }

    // Reached only after the commit, so an error thrown above leaves the record as it was. The
    // series and the counters are not copied here; they are written to `Configuracio` alone.
    DadesParametres& p = context_.Parametres;
    p.NumTarifes = v.numTarifes;
    p.NumTrams = v.numTrams;
    p.MinutsTram = v.minutsTram;
    p.Tarifes = v.tarifes;
    p.MinutsGracia = v.gracia;
    p.MinutsFacturacioMinima = v.minima;
    p.MinutsFacturacio = v.unitat;
    p.PercentIVA = v.iva;
    p.DocRebut = text(kDocRebut);
    p.DocTiquet = text(kDocTiquet);
    p.DocTancament = text(kDocTancament);
    p.DocTancamentEspecial = text(kDocTancamentEspecial);
    p.IdParking = text(kIdParking);
    // Both copies change together. With `tarjaDesada_` left at the old value, the next save would
    // judge the card by a code no longer stored, and the placeholder below would be wrong.
    if (tarja) {
        p.TarjaDirecte = *tarja;
        tarjaDesada_ = *tarja;
    }
    // The typed code is removed from the screen once saved. This has to precede the new baseline,
    // which should hold the empty box.
    txtFields[kTarja]->clear();
    txtFields[kTarja]->setPlaceholderText(tarjaDesada_.trimmed().isEmpty() ? QString() : QStringLiteral("(desat)"));
    chkTreureTarja->setChecked(false);
    chkTreureTarja->setEnabled(!tarjaDesada_.trimmed().isEmpty());
    // From here on the saved texts are the baseline, so pressing "Gravar" again writes only what
    // is edited after this point. A counter that moved still has the typed text here and is put
    // right below.
    for (int i = 0; i < kNumCamps; ++i) mostrats_[static_cast<size_t>(i)] = txtFields[static_cast<size_t>(i)]->text();

    // A counter that moved elsewhere shows its stored value now, and says so.
    for (const auto& [camp, ara] : comptadorsMoguts) {
        // The message is found by the field's index and shown after the transaction has ended,
        // when waiting for the user blocks nobody.
        for (const Comptador& c : comptadors)
            if (c.camp == camp)
                context_.dialogs.messageBox(c.avis.arg(ara), msg::OKOnly | msg::Exclamation, QString());
        // Field and baseline both take the stored value, so the counter counts as unchanged. The
        // user can type the number again, and it will be accepted if the counter has not moved
        // since.
        txtFields[static_cast<size_t>(camp)]->setText(ara);
        mostrats_[static_cast<size_t>(camp)] = ara;
    }
}

// Closes without saving or asking: edits made since the last "Gravar" are dropped. It ends as a
// dialog does, which is what the main window relies on to remove the surrounding frame.
void frmOpcions::Salida_Click() { accept(); }

}  // namespace orvalda
