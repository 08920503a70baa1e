#include "reports/frm_mod_imp_def_general.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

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
#include "forms/limit_caracters.h"
#include "forms/model_consulta.h"
#include "forms/text_helpers.h"
#include "forms/valida_numero.h"
#include "reports/consultes_informe.h"
#include "reports/cossos_informe.h"
#include "reports/finestres_informes.h"
#include "reports/frm_mod_imp_detall.h"
#include "reports/frm_mod_imp_detall_filtre.h"
#include "reports/layout/frm_mod_imp_grafic.h"
#include "reports/model_items.h"
#include "reports/rutines_impressions.h"
#include "moc_frm_mod_imp_def_general.cpp"

namespace orvalda {
namespace {

// The boxes of a definition's numbers and the option each belongs to.
constexpr int kCaixaCaracters = 4;
constexpr int kNivells = 6;  // the level box offers "0" to "5"
constexpr qint64 kMaximEnter = 2147483647;  // the counts' columns are long integers

// The number a level box's text starts with: its leading digits, 0 when it
// has none ("9" is 9, "3a" is 3, "x" is 0). Digits beyond what any column
// holds make a number that the column then refuses.
qint64 DigitsInicials(const QString& text) {
    const QString t = TreuBlancs(text);
    qint64 n = 0;
    for (const QChar c : t) {
        if (!isAsciiDigit(c)) break;
        n = std::min<qint64>(n * 10 + c.digitValue(), qint64(1) << 40);
    }
    return n;
}

// Sorted as the system's sorted lists sort: letter case aside.
void ompleOrdenat(QComboBox* combo, std::vector<std::pair<QString, int>> entrades) {
    std::stable_sort(entrades.begin(), entrades.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [text, numero] : entrades) combo->addItem(text, numero);
}

void triaPerNumero(QComboBox* combo, const QVariant& numero) {
    const int posicio = combo->findData(numero);
    if (posicio >= 0) combo->setCurrentIndex(posicio);
}

}  // namespace

frmModImpDefGeneral::frmModImpDefGeneral(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmModImpDefGeneral"));
    construeix();
}

frmModImpDefGeneral::~frmModImpDefGeneral() {
    // The lists read through the window's connection: they go first.
    grdDetall->setModel(nullptr);
    grdFiltres->setModel(nullptr);
    delete dcDetall_;
    delete dcFiltres_;
}

void frmModImpDefGeneral::construeix() {
    auto etiqueta = [this](QWidget* parent, int index) {
        auto* label = new QLabel(parent);
        label->setObjectName(QStringLiteral("lblFields(%1)").arg(index));
        lblFields_[static_cast<size_t>(index)] = label;
        return label;
    };
    auto caixa = [this](QWidget* parent, int index) {
        auto* box = new QLineEdit(parent);
        box->setObjectName(QStringLiteral("txtFields(%1)").arg(index));
        txtFields_[static_cast<size_t>(index)] = box;
        return box;
    };
    auto llista = [](QWidget* parent, const char* nom, bool editable) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QString::fromLatin1(nom));
        combo->setEditable(editable);
        if (editable) combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    };

    // Left half: the definition's own fields.
    auto* esquerra = new QWidget(this);
    esquerra->setObjectName(QStringLiteral("frameDefinicio"));
    auto* g = new QGridLayout(esquerra);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(etiqueta(esquerra, 0), 0, 0);
    g->addWidget(caixa(esquerra, 0), 0, 1, 1, 2);
    g->addWidget(etiqueta(esquerra, 1), 1, 0);
    g->addWidget(caixa(esquerra, 1), 1, 1, 1, 5);
    LimitaCaracters(*static_cast<QLineEdit*>(txtFields(1)), 50);
    g->addWidget(etiqueta(esquerra, 2), 2, 0);
    cmbImpresora = llista(esquerra, "cmbImpresora", true);
    g->addWidget(cmbImpresora, 2, 1, 1, 5);
    caixa(esquerra, 2)->hide();  // the printer box's mirror, saved from here
    g->addWidget(etiqueta(esquerra, 13), 3, 0);
    cmbNivell = llista(esquerra, "cmbNivell", true);
    g->addWidget(cmbNivell, 3, 1);
    g->addWidget(etiqueta(esquerra, 14), 3, 2);
    cmbCategories = llista(esquerra, "cmbCategories", true);
    g->addWidget(cmbCategories, 3, 3, 1, 3);
    cmbCodisCategories = llista(esquerra, "cmbCodisCategories", false);
    cmbCodisCategories->hide();

    g->addWidget(etiqueta(esquerra, 5), 4, 0);
    chkProporcional = new QCheckBox(esquerra);
    chkProporcional->setObjectName(QStringLiteral("chkProporcional"));
    g->addWidget(chkProporcional, 4, 1);
    g->addWidget(etiqueta(esquerra, 4), 4, 2);
    g->addWidget(caixa(esquerra, kCaixaCaracters), 4, 3);
    auto* opcioEtiqueta = new QHBoxLayout;
    opcioEtiqueta->addWidget(etiqueta(esquerra, 6));
    chkEtiqueta = new QCheckBox(esquerra);
    chkEtiqueta->setObjectName(QStringLiteral("chkEtiqueta"));
    opcioEtiqueta->addWidget(chkEtiqueta);
    g->addLayout(opcioEtiqueta, 4, 4, 1, 2);

    // The label sheet: three pairs, Y above X.
    frameEtiqueta = new QWidget(esquerra);
    frameEtiqueta->setObjectName(QStringLiteral("frameEtiqueta"));
    {
        auto* e = new QGridLayout(frameEtiqueta);
        e->setContentsMargins(0, 0, 0, 0);
        const struct {
            int etiquetaY, caixaY, etiquetaX, caixaX;
        } parelles[] = {{8, 6, 7, 5}, {10, 8, 9, 7}, {12, 10, 11, 9}};
        int columna = 0;
        for (const auto& p : parelles) {
            e->addWidget(etiqueta(frameEtiqueta, p.etiquetaY), 0, columna);
            e->addWidget(caixa(frameEtiqueta, p.caixaY), 0, columna + 1);
            e->addWidget(etiqueta(frameEtiqueta, p.etiquetaX), 1, columna);
            e->addWidget(caixa(frameEtiqueta, p.caixaX), 1, columna + 1);
            columna += 2;
        }
    }
    g->addWidget(frameEtiqueta, 5, 0, 1, 6);

    g->addWidget(etiqueta(esquerra, 3), 6, 0, 1, 2);
    auto* color = new QHBoxLayout;
    color->addStretch();
    color->addWidget(etiqueta(esquerra, 15));
    lblColor = new QLabel(esquerra);
    lblColor->setObjectName(QStringLiteral("lblColor"));
    lblColor->setFixedSize(Twips(315), Twips(255));
    lblColor->setFrameShape(QFrame::Box);
    lblColor->setAutoFillBackground(true);
    color->addWidget(lblColor);
    cmbColor = new QPushButton(QStringLiteral("..."), esquerra);
    cmbColor->setObjectName(QStringLiteral("cmbColor"));
    cmbColor->setFixedSize(Twips(255) + 8, Twips(255) + 4);
    cmbColor->setAutoDefault(false);
    color->addWidget(cmbColor);
    g->addLayout(color, 6, 2, 1, 4);
    auto* consulta = new QPlainTextEdit(esquerra);
    consulta->setObjectName(QStringLiteral("txtFields(3)"));
    consulta->setTabChangesFocus(true);
    txtFields_[3] = consulta;
    g->addWidget(consulta, 7, 0, 1, 6);
    g->setRowStretch(7, 1);
    g->setColumnStretch(3, 1);

    auto* peu = PeuAceptarCancelar(esquerra, Aceptar, Cancelar);
    g->addLayout(peu, 8, 0, 1, 6);

    // Right half: the page's items and filters of a stored definition.
    frameDetall = new QWidget(this);
    frameDetall->setObjectName(QStringLiteral("frameDetall"));
    {
        auto* d = new QVBoxLayout(frameDetall);
        d->setContentsMargins(0, 0, 0, 0);
        SSTab1 = new QTabWidget(frameDetall);
        SSTab1->setObjectName(QStringLiteral("SSTab1"));
        auto pestanya = [this](QTableView*& grid, const char* nomGraella, std::initializer_list<QPushButton**> botons,
                               std::initializer_list<std::pair<const char*, const char*>> noms) {
            auto* full = new QWidget(SSTab1);
            auto* v = new QVBoxLayout(full);
            grid = GraellaConsulta(full, QString::fromLatin1(nomGraella));
            v->addWidget(grid);
            auto* fila = new QHBoxLayout;
            fila->addStretch();
            auto nom = noms.begin();
            for (QPushButton** boto : botons) {
                *boto = BotoImatgeRegistre(full, QString::fromLatin1(nom->first), QString::fromLatin1(nom->second));
                fila->addWidget(*boto);
                ++nom;
            }
            v->addLayout(fila);
            SSTab1->addTab(full, QString());
        };
        pestanya(grdDetall, "grdDetall", {&cmbGrafic, &Borrar, &Altas},
                 {{"cmbGrafic", "Grafic"}, {"Borrar", "Borrar"}, {"Altas", "Altas"}});
        pestanya(grdFiltres, "grdFiltres", {&BorrarF, &AltasF}, {{"BorrarF", "Borrar"}, {"AltasF", "Altas"}});
        d->addWidget(SSTab1);
    }
    // The left half keeps its designed width; the lists take what is left.
    esquerra->setFixedWidth(Twips(5535));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(esquerra, 0);
    layout->addWidget(frameDetall, 1);
    resize(Twips(10965), Twips(6090));

    dcDetall_ = new ModelConsulta(dades_, this);
    dcFiltres_ = new ModelConsulta(dades_, this);
    grdDetall->setModel(dcDetall_);
    grdFiltres->setModel(dcFiltres_);

    connect(chkProporcional, &QCheckBox::toggled, this, &frmModImpDefGeneral::chkProporcional_Click);
    connect(chkEtiqueta, &QCheckBox::toggled, this, &frmModImpDefGeneral::chkEtiqueta_Click);
    connect(cmbCategories, &QComboBox::currentIndexChanged, this, &frmModImpDefGeneral::cmbCategories_Click);
    connect(cmbCodisCategories, &QComboBox::currentIndexChanged, this, &frmModImpDefGeneral::cmbCodisCategories_Click);
    // A name typed in full chooses its entry, as picking it would (Enter
    // only moves on in this window).
    connect(cmbCategories, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // The chosen entry's own text (two categories may share a name) stays chosen.
        if (cmbCategories->currentIndex() >= 0 && cmbCategories->itemText(cmbCategories->currentIndex()) == text) return;
        const int posicio = cmbCategories->findText(text, Qt::MatchExactly);
        if (posicio >= 0) cmbCategories->setCurrentIndex(posicio);
    });
    connect(cmbImpresora, &QComboBox::currentTextChanged, this, &frmModImpDefGeneral::cmbImpresora_Change);
    connect(cmbColor, &QPushButton::clicked, this, &frmModImpDefGeneral::cmbColor_Click);
    connect(Aceptar, &QPushButton::clicked, this, &frmModImpDefGeneral::Aceptar_Click);
    connect(Cancelar, &QPushButton::clicked, this, &frmModImpDefGeneral::Cancelar_Click);
    connect(Altas, &QPushButton::clicked, this, &frmModImpDefGeneral::Altas_Click);
    connect(Borrar, &QPushButton::clicked, this, &frmModImpDefGeneral::Borrar_Click);
    connect(cmbGrafic, &QPushButton::clicked, this, &frmModImpDefGeneral::cmbGrafic_Click);
    connect(AltasF, &QPushButton::clicked, this, &frmModImpDefGeneral::AltasF_Click);
    connect(BorrarF, &QPushButton::clicked, this, &frmModImpDefGeneral::BorrarF_Click);
    connect(grdDetall, &QTableView::doubleClicked, this, &frmModImpDefGeneral::grdDetall_DblClick);
    connect(grdFiltres, &QTableView::doubleClicked, this, &frmModImpDefGeneral::grdFiltres_DblClick);

    // Enter moves on (in the query box too), the keypad's decimal key types
    // ",", a box selects its text on getting the focus.
    enterMovesFocus(*this);
    keypadDecimalTypesComma(*this);
    for (QWidget* box : txtFields_) {
        if (auto* line = qobject_cast<QLineEdit*>(box)) selectAllOnFocus(*line);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) selectAllOnFocus(*text);
    }
}

QString frmModImpDefGeneral::TextCamp(int index) const {
    QWidget* box = txtFields(index);
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(box)) return text->toPlainText();
    return {};
}

void frmModImpDefGeneral::PosaTextCamp(int index, const QString& text) {
    QWidget* box = txtFields(index);
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(box)) multi->setPlainText(text);
}

bool frmModImpDefGeneral::teEscriptura() const { return TeEscripturaInformes(context_); }

void frmModImpDefGeneral::missatge(const QString& text) {
    context_.dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
}

bool frmModImpDefGeneral::guarda(const std::function<void()>& work) { return GuardaFinestra(context_, work); }

int frmModImpDefGeneral::Mostrar() {
    Form_Load();
    Form_Activate();
    // Centred again at the width its lists took.
    CentrarForm(*this);
    return context_.dialogs.showModal(*this);
}

void frmModImpDefGeneral::Form_Load() {
    guarda([this] {
        if (!dades_.isOpen()) dades_.open(context_.CadenaConnexio);
    });
    CentrarForm(*this);
    PosarTextos();
    MostrarBotonsEdicio(*this, LletraAcces(context_.AccessosUsuari, kPosicioInformes));
    const bool escriptura = teEscriptura();
    // The filter buttons and the colour picker follow the other editing buttons.
    AltasF->setVisible(escriptura);
    BorrarF->setVisible(escriptura);
    cmbColor->setEnabled(escriptura);
    omplePrinters();
    cmbNivell->clear();
    for (int n = 0; n < kNivells; ++n) cmbNivell->addItem(QString::number(n));
    cmbNivell->setCurrentIndex(-1);
    guarda([this] { ompleCategories(); });
}

void frmModImpDefGeneral::PosarTextos() {
    setWindowTitle(QStringLiteral("Modificar impressions"));
    SSTab1->setTabText(kTabCamps, QStringLiteral("Camps"));
    SSTab1->setTabText(kTabFiltres, QStringLiteral("Filtres"));
    Aceptar->setToolTip(QStringLiteral("Gravar els canvis"));
    Cancelar->setToolTip(QStringLiteral("Sortir"));
    for (QPushButton* boto : {Altas, AltasF}) boto->setToolTip(QStringLiteral("Afegir element"));
    for (QPushButton* boto : {Borrar, BorrarF}) boto->setToolTip(QStringLiteral("Esborrar element"));
    cmbGrafic->setToolTip(QStringLiteral("Vista gràfica"));
    const char* const textos[] = {"Clau:",   "Descripció:", "Impressora:", "Instrucció SQL:", "Nº caràcters:",
                                  "Proporcional:", "Etiquetes:", "X1:",  "Y1:",    "Delta X:",
                                  "Delta Y:", "Num X:",      "Num Y:",      "Nivell:",         "Categoría:",
                                  "Color:"};
    for (int i = 0; i < static_cast<int>(lblFields_.size()); ++i) lblFields(i)->setText(QString::fromUtf8(textos[i]));
}

void frmModImpDefGeneral::omplePrinters() {
    const QSignalBlocker blocker(cmbImpresora);
    cmbImpresora->clear();
    cmbImpresora->addItems(context_.Impressions.ImpressoresOferides());
    cmbImpresora->setCurrentIndex(-1);
}

// Both boxes get an empty entry numbered 0, then each category in the order
// the table gives them, numbered from 1; each box is sorted, and the number
// ties a name to its code.
void frmModImpDefGeneral::ompleCategories() {
    const QSignalBlocker noms(cmbCategories);
    const QSignalBlocker codis(cmbCodisCategories);
    cmbCategories->clear();
    cmbCodisCategories->clear();
    std::vector<std::pair<QString, int>> entradesNoms{{QString(), 0}};
    std::vector<std::pair<QString, int>> entradesCodis{{QString(), 0}};
    Recordset categories(context_.Connexio, QStringLiteral("Select CodiCategoria, Descripcio From ImpressionsCategories"));
    int n = 0;
    for (; !categories.eof(); categories.moveNext()) {
        ++n;
        entradesNoms.emplace_back(categories.value(1).toString(), n);
        entradesCodis.emplace_back(categories.value(0).toString(), n);
    }
    ompleOrdenat(cmbCategories, std::move(entradesNoms));
    ompleOrdenat(cmbCodisCategories, std::move(entradesCodis));
    cmbCategories->setCurrentIndex(-1);
    cmbCodisCategories->setCurrentIndex(-1);
}

void frmModImpDefGeneral::Form_Activate() {
    posaColor(QColor(Qt::white));
    QString categoria;
    if (Afegint) {
        mostraCreant();
    } else {
        guarda([&] {
            mostraDefinicio();
            Recordset definicio(context_.Connexio,
                                QStringLiteral("Select Categoria From ImpressionsDefinicioGeneral Where Clau = ?"), {Clau});
            if (!definicio.eof()) categoria = TreuBlancs(definicio.value(0).toString());
        });
    }
    guarda([&] { mostraCategoria(categoria); });
}

void frmModImpDefGeneral::mostraCreant() {
    txtFields(0)->setEnabled(true);
    for (int i : {1, 2, 3}) PosaTextCamp(i, QString());
    chkProporcional->setChecked(false);
    chkEtiqueta->setChecked(false);
    chkProporcional_Click();
    chkEtiqueta_Click();
    for (int i = kCaixaCaracters; i <= 10; ++i) PosaTextCamp(i, QStringLiteral("0"));
    // A station without a default printer starts with an empty box.
    const QString perDefecte = context_.printers->defaultPrinter();
    const int posicio = cmbImpresora->findText(perDefecte, Qt::MatchExactly);
    if (posicio >= 0) cmbImpresora->setCurrentIndex(posicio);
    else cmbImpresora->setEditText(perDefecte);
    cmbImpresora_Change();
    cmbNivell->setEditText(QStringLiteral("5"));
    frameDetall->hide();
    posaAmple(kAmpleCreant);
}

void frmModImpDefGeneral::mostraDefinicio() {
    txtFields(0)->setEnabled(false);
    PosaTextCamp(0, Clau);
    frameDetall->show();
    posaAmple(kAmpleEditant);
    Recordset definicio(context_.Connexio, QStringLiteral("Select * From ImpressionsDefinicioGeneral Where Clau = ?"),
                        {Clau});
    if (!definicio.eof()) {
        auto valor = [&definicio](const char* camp) { return definicio.value(QString::fromLatin1(camp)); };
        // A Null leaves its control as it was; a Null query shows an empty box.
        auto caixa = [&](int index, const char* camp) {
            const Value v = valor(camp);
            if (!v.isNull()) PosaTextCamp(index, TextNumero(v));
        };
        caixa(1, "Descripcio");
        if (const Value impresora = valor("Impresora"); !impresora.isNull()) {
            const int posicio = cmbImpresora->findText(impresora.toString(), Qt::MatchExactly);
            if (posicio >= 0) cmbImpresora->setCurrentIndex(posicio);
            else cmbImpresora->setEditText(impresora.toString());
            cmbImpresora_Change();
        }
        PosaTextCamp(3, valor("InstruccioSQL").isNull() ? QString() : valor("InstruccioSQL").toString());
        if (const Value nivell = valor("Nivell"); !nivell.isNull()) cmbNivell->setEditText(nivell.toString());
        chkProporcional->setChecked(ValorBoolea(valor("Proporcional")));
        chkEtiqueta->setChecked(ValorBoolea(valor("Etiqueta")));
        caixa(kCaixaCaracters, "NumCaracters");
        caixa(5, "X1");
        caixa(6, "Y1");
        caixa(7, "DeltaX");
        caixa(8, "DeltaY");
        caixa(9, "NumX");
        caixa(10, "NumY");
        if (const Value color = valor("ColorFons"); !color.isNull()) posaColor(ColorDeValor(color));
    }
    chkProporcional_Click();
    chkEtiqueta_Click();
    RefrescaLlistes();
    // Its columns now sized, the lists may need more than the designed width.
    posaAmple(kAmpleEditant);
}

// The stored category's code selects its entry, and its name follows. A code
// the category table does not hold is kept as it stands, so that saving the
// definition does not lose it.
void frmModImpDefGeneral::mostraCategoria(const QString& codi) {
    Recordset categoria(context_.Connexio,
                        QStringLiteral("Select CodiCategoria From ImpressionsCategories Where CodiCategoria = ?"), {codi});
    if (!categoria.eof()) {
        const int posicio = cmbCodisCategories->findText(categoria.value(0).toString(), Qt::MatchExactly);
        if (posicio >= 0) {
            cmbCodisCategories->setCurrentIndex(posicio);
            return;
        }
    }
    if (codi.isEmpty()) return;
    int posicio = cmbCodisCategories->findText(codi, Qt::MatchExactly);
    if (posicio < 0) {
        cmbCodisCategories->addItem(codi, -1);
        posicio = cmbCodisCategories->count() - 1;
    }
    {
        const QSignalBlocker blocker(cmbCodisCategories);
        cmbCodisCategories->setCurrentIndex(posicio);
    }
    const QSignalBlocker blocker(cmbCategories);
    cmbCategories->setCurrentIndex(-1);
    cmbCategories->setEditText(QString());
}

void frmModImpDefGeneral::RefrescaLlistes() {
    guarda([this] {
        if (!dades_.isOpen()) dades_.open(context_.CadenaConnexio);
        dcDetall_->obre(QStringLiteral("Select ImpressionsDefinicioCamps.NumCos, ImpressionsDefinicioCamps.NumLinia, "
                                       "ImpressionsTipusCamps.Descripcio, ImpressionsDefinicioCamps.NomCamp, "
                                       "ImpressionsDefinicioCamps.Y1, ImpressionsDefinicioCamps.X1 "
                                       "From ImpressionsDefinicioCamps, ImpressionsTipusCamps "
                                       "Where ImpressionsDefinicioCamps.TipusCamp = ImpressionsTipusCamps.TipusCamp "
                                       "And Clau = ? And NumCos = 0 Order By Y1, X1"),
                        {Clau});
        ObreLlistaFiltres(*dcFiltres_, Clau, 0);
    });
    // The key columns that the double-clicks and deletes read are not shown.
    ColumnesGraella(*grdDetall, *dcDetall_, {0, 1},
                    {{2, "Tipus", 1515}, {3, "Camp", 2235}, {4, "Y", 510}, {5, "X", 1739}});
    ColumnesGraellaFiltres(*grdFiltres, *dcFiltres_, 1995, 1245);
}

namespace {

// The width a grid takes to show each of its columns whole, with room for
// the scroll bar a long list brings.
int AmpleColumnesSenceres(const QTableView& grid) {
    int ample = grid.horizontalHeader()->length() + 2 * grid.frameWidth();
    if (!grid.verticalHeader()->isHidden()) ample += grid.verticalHeader()->sizeHint().width();
    ample += grid.verticalScrollBar()->sizeHint().width();
    if (grid.style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, &grid))
        ample += grid.style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, &grid);
    return ample;
}

}  // namespace

void frmModImpDefGeneral::posaAmple(int twipsExterior) {
    // While the window takes its width, each list asks for the room its
    // columns take whole, so none opens cut; the user may narrow it after.
    // The layouts between a grid and the window keep the sizes they last
    // saw (the hidden tab's too) until they are told.
    auto posaMinim = [this](QTableView* grid, int minim) {
        grid->setMinimumWidth(minim);
        for (QWidget* w = grid->parentWidget(); w && w != this; w = w->parentWidget()) w->updateGeometry();
    };
    std::vector<std::pair<QTableView*, int>> minims;
    if (!frameDetall->isHidden())
        for (QTableView* grid : {grdDetall, grdFiltres}) {
            minims.emplace_back(grid, grid->minimumWidth());
            posaMinim(grid, std::max(grid->minimumWidth(), AmpleColumnesSenceres(*grid)));
        }
    layout()->activate();
    resize(std::max(Twips(twipsExterior), minimumSizeHint().width()), height());
    for (const auto& [grid, minim] : minims) posaMinim(grid, minim);
    // Centred at its narrower width, it widens to the right: where that
    // runs past the screen's edge it moves back in, as far as the left edge.
    if (const QScreen* pantalla = screen()) {
        const QRect area = pantalla->availableGeometry();
        const int sobra = frameGeometry().right() - area.right();
        if (sobra > 0) move(std::max(area.left(), x() - sobra), y());
    }
}

void frmModImpDefGeneral::posaColor(const QColor& color) {
    colorFons_ = color;
    lblColor->setStyleSheet(QStringLiteral("background-color: %1;").arg(color.name()));
}

void frmModImpDefGeneral::chkProporcional_Click() { txtFields(kCaixaCaracters)->setEnabled(chkProporcional->isChecked()); }

void frmModImpDefGeneral::chkEtiqueta_Click() { frameEtiqueta->setVisible(chkEtiqueta->isChecked()); }

void frmModImpDefGeneral::cmbCategories_Click() {
    if (cmbCategories->currentIndex() < 0) return;
    triaPerNumero(cmbCodisCategories, cmbCategories->currentData());
}

void frmModImpDefGeneral::cmbCodisCategories_Click() {
    if (cmbCodisCategories->currentIndex() < 0) return;
    triaPerNumero(cmbCategories, cmbCodisCategories->currentData());
}

void frmModImpDefGeneral::cmbImpresora_Change() { PosaTextCamp(2, cmbImpresora->currentText()); }

void frmModImpDefGeneral::cmbColor_Click() {
    if (!teEscriptura()) return;
    // Cancel leaves the colour as it was.
    if (const auto triat = context_.dialogs.colorDialog(colorFons_)) posaColor(*triat);
}

bool frmModImpDefGeneral::ValidaParametres() {
    // The counts are whole numbers that their columns hold; the rest any number.
    struct Caixa {
        int index;
        const char* nom;
        bool enter;
    };
    std::vector<Caixa> caixes;
    if (chkProporcional->isChecked()) caixes.push_back({kCaixaCaracters, "Nº caràcters", true});
    if (chkEtiqueta->isChecked())
        caixes.insert(caixes.end(), {{6, "Coordenada Y1", false}, {5, "Coordenada X1", false}, {8, "Delta Y", false},
                                     {7, "Delta X", false}, {10, "Núm. Y", true}, {9, "Núm. X", true}});
    QString llistaErrors;
    for (const Caixa& caixa : caixes) {
        const QString text = TextCamp(caixa.index);
        const bool correcte =
            caixa.enter ? EnterDeCaixa(text, 0, kMaximEnter).has_value() : LlegeixNumero(text).has_value();
        if (!correcte) llistaErrors += QString::fromUtf8(caixa.nom) + QStringLiteral("\r\n");
    }
    if (llistaErrors.isEmpty()) return true;
    missatge(QStringLiteral("Paràmetres incorrectes:\r\n\r\n") + llistaErrors);
    return false;
}

void frmModImpDefGeneral::Aceptar_Click() {
    if (!teEscriptura()) return;
    if (!ValidaParametres()) return;
    // A text of blanks counts as typed.
    if (TextCamp(0).isEmpty() || TextCamp(1).isEmpty() || TextCamp(2).isEmpty()) {
        missatge(kCampObligatoriBuit);
        return;
    }
    const QString consulta = TextCamp(3);
    // Checked as it will be stored, as the body editor checks its query.
    if (!TreuBlancs(consulta).isEmpty() && !ConsultaCorrecta(context_.Connexio, consulta)) {
        missatge(kInstruccioSQLIncorrecta);
        return;
    }
    guarda([this] { grava(); });
}

void frmModImpDefGeneral::grava() {
    const bool nou = Afegint;
    const QString clau = TextCamp(0);
    Recordset definicio(context_.Connexio, QStringLiteral("Select * From ImpressionsDefinicioGeneral Where Clau = ?"),
                        {clau});
    if (nou) {
        if (!definicio.eof()) {
            missatge(kClauDuplicada);
            return;
        }
        if (!AfegirRegistre(context_, definicio)) return;
    } else if (definicio.eof()) {
        missatge(kInformeDesaparegut);
        return;
    }
    try {
        auto posa = [&definicio](const char* camp, const Value& valor) {
            definicio.setValue(QString::fromLatin1(camp), valor);
        };
        auto numero = [this](int index) { return Value(ValorNumeric(TextCamp(index))); };
        // A count its column cannot hold is in the box of an option left off,
        // which the save does not check: stored as 0, like a box with no number.
        auto enter = [this](int index) {
            return Value(static_cast<int64_t>(EnterDeCaixa(TextCamp(index), 0, kMaximEnter).value_or(0)));
        };
        if (nou) posa("Clau", clau);
        posa("Descripcio", TextCamp(1));
        posa("Impresora", TextCamp(2));
        const QString consulta = TextCamp(3);
        posa("InstruccioSQL", TreuBlancs(consulta).isEmpty() ? Value() : Value(consulta));
        posa("Proporcional", chkProporcional->isChecked());
        posa("Etiqueta", chkEtiqueta->isChecked());
        posa("X1", numero(5));
        posa("Y1", numero(6));
        posa("DeltaX", numero(7));
        posa("DeltaY", numero(8));
        posa("NumX", enter(9));
        posa("NumY", enter(10));
        posa("NumCaracters", enter(kCaixaCaracters));
        posa("ColorFons", ValorDeColor(colorFons_));
        // As digits, so that a level beyond what the column holds is refused.
        posa("Nivell", QString::number(DigitsInicials(cmbNivell->currentText())));
        posa("Categoria", TreuBlancs(cmbCodisCategories->currentText()));
    } catch (const Error&) {
        // A value that does not fit its column: nothing is written.
        definicio.cancelUpdate();
        throw;
    }
    if (!GravarRegistre(context_, definicio)) return;
    if (!nou) return;
    // From now on the window edits the definition it created.
    Clau = clau;
    Afegint = false;
    txtFields(0)->setEnabled(false);
    frameDetall->show();
    RefrescaLlistes();
    posaAmple(kAmpleEditant);
}

void frmModImpDefGeneral::Cancelar_Click() { reject(); }

void frmModImpDefGeneral::Altas_Click() {
    if (!teEscriptura() || Afegint) return;
    ObreDetall(true, 0);
}

void frmModImpDefGeneral::grdDetall_DblClick() {
    const int fila = grdDetall->currentIndex().row();
    if (Afegint || fila < 0 || fila >= dcDetall_->rowCount()) return;
    ObreDetall(false, static_cast<int>(dcDetall_->valor(fila, 1).toLong()));
}

void frmModImpDefGeneral::Borrar_Click() {
    if (!teEscriptura()) return;
    const int fila = grdDetall->currentIndex().row();
    if (fila < 0 || fila >= dcDetall_->rowCount()) return;
    if (context_.dialogs.messageBox(kSegurEsborrar, msg::YesNo | msg::Question | msg::DefaultButton2, QString()) !=
        msg::Yes)
        return;
    // A body goes with what it holds, its nested bodies included, in one
    // transaction; its number must be a whole number from 1, so that a body
    // numbered "0" or with text never reaches the page's items.
    guarda([&] {
        EsborraItemInforme(context_.Connexio, Clau, static_cast<int>(dcDetall_->valor(fila, 0).toLong()),
                           static_cast<int>(dcDetall_->valor(fila, 1).toLong()));
    });
    // Once, whether the row went or another station had removed it already.
    RefrescaLlistes();
}

void frmModImpDefGeneral::cmbGrafic_Click() {
    if (Afegint) return;
    {
        // The report shown in the key box, on the page of the printer the box names.
        frmModImpGrafic grafic(context_, this);
        grafic.Clau = TextCamp(0);
        grafic.Impresora = cmbImpresora->currentText();
        grafic.Mostrar();
    }
    // The view wrote its changes at once: the lists show them.
    Form_Activate();
}

void frmModImpDefGeneral::AltasF_Click() {
    if (!teEscriptura() || Afegint) return;
    if (dcFiltres_->rowCount() >= kMaxFiltresInforme) {
        missatge(kNomesCincFiltres);
        return;
    }
    ObreFiltre(true, 0, QString(), QString());
}

void frmModImpDefGeneral::grdFiltres_DblClick() {
    const int fila = grdFiltres->currentIndex().row();
    if (Afegint || fila < 0 || fila >= dcFiltres_->rowCount()) return;
    ObreFiltre(false, static_cast<int>(dcFiltres_->valor(fila, 1).toLong()), dcFiltres_->valor(fila, 2).toString(),
               dcFiltres_->valor(fila, 5).toString());
}

void frmModImpDefGeneral::BorrarF_Click() {
    if (!teEscriptura()) return;
    const int fila = grdFiltres->currentIndex().row();
    if (fila < 0 || fila >= dcFiltres_->rowCount()) return;
    if (context_.dialogs.messageBox(kSegurEsborrar, msg::YesNo | msg::Question | msg::DefaultButton2, QString()) !=
        msg::Yes)
        return;
    guarda([&] {
        context_.Connexio.execute(
            QStringLiteral("Delete From ImpressionsFiltres Where Clau = ? And NumCos = ? And NomCamp = ?"),
            {Clau, dcFiltres_->valor(fila, 1), dcFiltres_->valor(fila, 2)});
    });
    RefrescaLlistes();
}

void frmModImpDefGeneral::ObreDetall(bool afegint, int numLinia) {
    frmModImpDetall::Obre(context_, this, 0, afegint, Clau, 0, numLinia);
    Form_Activate();
}

void frmModImpDefGeneral::ObreFiltre(bool afegint, int numCos, const QString& nomCamp, const QString& descripcio) {
    frmModImpDetallFiltre::Obre(context_, this, afegint, Clau, numCos, nomCamp, descripcio);
    Form_Activate();
}

}  // namespace orvalda
