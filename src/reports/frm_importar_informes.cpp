#include "reports/frm_importar_informes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QVBoxLayout>

#include "data/connection_string.h"
#include "data/context.h"
#include "data/sql_helpers.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "forms/model_consulta.h"
#include "platform/cursor_espera.h"
#include "platform/error.h"
#include "platform/file_facts.h"
#include "reports/finestres_informes.h"
#include "reports/transferencia_informes.h"
#include "moc_frm_importar_informes.cpp"

namespace orvalda {
namespace {

const QString kFiltreBasesDades = QStringLiteral("Arxius MDB|*.mdb|Tots els arxius|*.*");
const QString kConsultaInformes =
    QStringLiteral("Select Clau,Descripcio From ImpressionsDefinicioGeneral Order by Descripcio");

// Heights in twips: an import with no file shows the file line and `Sortir`.
constexpr int kAltCompacte = 2190, kAltSencer = 5925;

bool teTaulaInforme(Connection& connexio, const QString& taula) {
    return connexio
               .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {taula})
               .toLong() > 0;
}

// The template copied to the chosen name through a temporary one, so a
// half-made file never carries that name. False when the copy could not be
// made; nothing is left behind then.
bool copiaModel(const QString& model, const QString& desti) {
    const QString temporal = desti + QStringLiteral(".copiant");
    QFile::remove(temporal);
    if (!QFile::copy(model, temporal)) {
        QFile::remove(temporal);
        return false;
    }
    QFile(temporal).setPermissions(QFile(temporal).permissions() | QFileDevice::WriteOwner);
    if (QFile::rename(temporal, desti)) return true;
    QFile::remove(temporal);
    return false;
}

}  // namespace

frmImportarInformes::frmImportarInformes(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmImportarInformes"));
    construeix();
}

frmImportarInformes::~frmImportarInformes() {
    treuLlista();
    altra_.close();
}

void frmImportarInformes::construeix() {
    // One line each, as wide as the window: a folder's path is long.
    auto* fitxer = new QGridLayout;
    const std::array<QLineEdit**, 3> caixes = {&txtRuta, &txtArxiu, &txtData};
    const char* const noms[] = {"txtRuta", "txtArxiu", "txtData"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblFields(%1)").arg(i));
        lblFields_[static_cast<size_t>(i)] = label;
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(noms[i]));
        box->setReadOnly(true);
        *caixes[static_cast<size_t>(i)] = box;
        fitxer->addWidget(label, i, 0);
        fitxer->addWidget(box, i, 1);
    }
    fitxer->setColumnStretch(1, 1);
    cmdSeleccio = new QPushButton(QStringLiteral("..."), this);
    cmdSeleccio->setObjectName(QStringLiteral("cmdSeleccio"));
    cmdSeleccio->setAutoDefault(false);
    cmdSeleccio->setFixedWidth(cmdSeleccio->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    fitxer->addWidget(cmdSeleccio, 0, 2);

    frameInformes = new QWidget(this);
    frameInformes->setObjectName(QStringLiteral("frameInformes"));
    auto* llista = new QVBoxLayout(frameInformes);
    llista->setContentsMargins(0, 0, 0, 0);
    grdInformes = GraellaConsulta(frameInformes, QStringLiteral("grdInformes"));
    grdInformes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdInformes->horizontalHeader()->setStretchLastSection(true);
    llista->addWidget(grdInformes, 1);
    pbInformes = new QProgressBar(frameInformes);
    pbInformes->setObjectName(QStringLiteral("pbInformes"));
    llista->addWidget(pbInformes);
    auto* botons = new QHBoxLayout;
    Marcar = BotoImatgeRegistre(frameInformes, QStringLiteral("Marcar"), QStringLiteral("Marcar"));
    Desmarcar = BotoImatgeRegistre(frameInformes, QStringLiteral("Desmarcar"), QStringLiteral("Desmarcar"));
    Gravar = BotoImatgeRegistre(frameInformes, QStringLiteral("Gravar"), QStringLiteral("Aceptar"));
    botons->addWidget(Marcar);
    botons->addWidget(Desmarcar);
    botons->addStretch();
    botons->addWidget(Gravar);
    llista->addLayout(botons);

    Sortir = BotoImatgeRegistre(this, QStringLiteral("Sortir"), QStringLiteral("Salida"));
    auto* peu = new QHBoxLayout;
    peu->addStretch();
    peu->addWidget(Sortir);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fitxer);
    layout->addWidget(frameInformes, 1);
    layout->addLayout(peu);
    resize(Twips(9000), Twips(kAltSencer));

    connect(cmdSeleccio, &QPushButton::clicked, this, &frmImportarInformes::cmdSeleccio_Click);
    connect(Gravar, &QPushButton::clicked, this, &frmImportarInformes::Gravar_Click);
    connect(Marcar, &QPushButton::clicked, this, &frmImportarInformes::Marcar_Click);
    connect(Desmarcar, &QPushButton::clicked, this, &frmImportarInformes::Desmarcar_Click);
    connect(Sortir, &QPushButton::clicked, this, &frmImportarInformes::Sortir_Click);
    enterMovesFocus(*this);
}

int frmImportarInformes::Mostrar() {
    Form_Load();
    return context_.dialogs.showModal(*this);
}

void frmImportarInformes::missatge(const QString& text, int icona) {
    context_.dialogs.messageBox(text, msg::OKOnly | icona, QString());
}

void frmImportarInformes::Form_Load() {
    lblFields(0)->setText(QStringLiteral("Ruta"));
    lblFields(1)->setText(QStringLiteral("Arxiu"));
    lblFields(2)->setText(QStringLiteral("Data"));
    setWindowTitle(EsImportacio ? QStringLiteral("Importació de informes") : QStringLiteral("Exportació de informes"));
    Gravar->setToolTip(EsImportacio ? QStringLiteral("Importar els informes") : QStringLiteral("Exportar els informes"));
    Sortir->setToolTip(EsImportacio ? QStringLiteral("Sortir sense importar") : QStringLiteral("Sortir sense exportar"));
    cmdSeleccio->setToolTip(QStringLiteral("Selecció de la base de dades"));
    Marcar->setToolTip(QStringLiteral("Marcar tots els informes"));
    Desmarcar->setToolTip(QStringLiteral("Desmarcar tots els informes"));
    txtRuta->clear();
    txtArxiu->clear();
    txtData->clear();
    pbInformes->setRange(0, 1);
    pbInformes->setValue(0);
    treuLlista();
    if (EsImportacio) {
        frameInformes->hide();
        for (QPushButton* boto : {Marcar, Desmarcar, Gravar}) boto->setEnabled(false);
        layout()->activate();
        resize(width(), std::max(Twips(kAltCompacte), minimumSizeHint().height()));
    } else {
        frameInformes->show();
        for (QPushButton* boto : {Marcar, Desmarcar, Gravar}) boto->setEnabled(true);
        GuardaFinestra(context_, [this] {
            if (!dades_.isOpen()) dades_.open(context_.CadenaConnexio);
        });
        if (dades_.isOpen()) mostraLlista(dades_);
        resize(width(), Twips(kAltSencer));
    }
    CentrarForm(*this);
}

void frmImportarInformes::mostraLlista(Connection& connexio) {
    treuLlista();
    auto model = std::make_unique<ModelConsulta>(connexio);
    model->obre(kConsultaInformes);
    datInformes_ = std::move(model);
    grdInformes->setModel(datInformes_.get());
    ColumnesGraella(*grdInformes, *datInformes_, {0}, {{1, "Descripció", 4930}});
    grdInformes->clearSelection();
}

void frmImportarInformes::treuLlista() {
    grdInformes->setModel(nullptr);
    datInformes_.reset();
}

void frmImportarInformes::tancaAltra() {
    // The import's list reads through this connection: it goes first.
    if (EsImportacio) treuLlista();
    altra_.close();
}

void frmImportarInformes::descartaTria() {
    tancaAltra();
    for (QLineEdit* caixa : {txtRuta, txtArxiu, txtData}) caixa->clear();
    if (!EsImportacio) return;
    // An import without a file: the file line and `Sortir` alone.
    frameInformes->hide();
    for (QPushButton* boto : {Marcar, Desmarcar, Gravar}) boto->setEnabled(false);
    layout()->activate();
    resize(width(), std::max(Twips(kAltCompacte), minimumSizeHint().height()));
}

void frmImportarInformes::cmdSeleccio_Click() {
    GuardaFinestra(context_, [this] { selecciona(); });
}

void frmImportarInformes::selecciona() {
    const QString carpeta = context_.DirectoriDades.isEmpty() ? QDir::homePath() : context_.DirectoriDades;
    // An export may name a file that does not exist yet.
    const QString cami = EsImportacio ? context_.dialogs.openFileName(QString(), carpeta, kFiltreBasesDades)
                                      : context_.dialogs.saveFileName(QString(), carpeta, kFiltreBasesDades);
    if (cami.isEmpty()) return;
    const QFileInfo info(cami);

    // The working file by what it is, not by how its name is written: its
    // connection string may carry a password, a link may name it. Refused, it
    // is not shown as chosen, and a file chosen before is let go: nothing may
    // be copied to or from a file the window does not show.
    const QString treball = ConnectionString::parse(context_.CadenaConnexio).dataSource;
    if (file_facts::sameFile(cami, treball)) {
        descartaTria();
        missatge(kBaseDadesTreball);
        return;
    }

    if (!EsImportacio && !info.exists()) {
        // With no template the new file cannot be made: refused, it goes as
        // any refused file does.
        const QString model = QDir(context_.programFolder).filePath(QStringLiteral("Model.mdb"));
        if (!QFileInfo::exists(model)) {
            descartaTria();
            missatge(kNoExisteixModel);
            return;
        }
        // A new file in a folder that is not there, or that this user cannot
        // write in, is said as such: the open that would follow can only
        // fail, and its message would blame the file. Refused, it goes as
        // any refused file does.
        if (!copiaModel(model, cami)) {
            const QString carpetaTriada = QDir::toNativeSeparators(info.absolutePath());
            descartaTria();
            missatge((QFileInfo(info.absolutePath()).isDir() ? kNoEsPotEscriureCarpeta : kNoExisteixCarpeta)
                         .arg(carpetaTriada));
            return;
        }
    }

    const QString data = file_facts::creationText(cami);
    if (!data.isEmpty()) txtData->setText(data);
    // As chosen: a name in capitals would be another file here.
    txtArxiu->setText(info.fileName());
    txtRuta->setText(QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/')));

    tancaAltra();
    try {
        altra_.open(FormaCadenaConnexio(info.absoluteFilePath(), QString()), Connection::FileUse::ThisConnectionOnly);
    } catch (const Error&) {
        descartaTria();
        missatge(kErrorObrintBaseDades);
        return;
    }
    if (EsImportacio) preparaImportacio();
    else preparaExportacio();
}

void frmImportarInformes::preparaExportacio() {
    CursorEspera espera;
    for (const QString& taula : kTaulesInforme) {
        // A table that cannot be made shows up as the copy's failure.
        try {
            if (!teTaulaInforme(altra_, taula))
                SQLCrearTaula(context_, TipusBaseDadesAccess, context_.Connexio, TipusBaseDadesAccess, altra_, taula);
        } catch (const Error&) {
        }
    }
}

void frmImportarInformes::preparaImportacio() {
    try {
        mostraLlista(altra_);
    } catch (const Error&) {
        descartaTria();
        missatge(kBaseDadesIncorrecta);
        return;
    }
    if (datInformes_->rowCount() == 0) {
        descartaTria();
        missatge(kNoHiHaInformesImportar);
        return;
    }
    frameInformes->show();
    for (QPushButton* boto : {Marcar, Desmarcar, Gravar}) boto->setEnabled(true);
    resize(width(), Twips(kAltSencer));
    CentrarForm(*this);
}

void frmImportarInformes::Gravar_Click() {
    GuardaFinestra(context_, [this] { copiaMarcats(); });
}

void frmImportarInformes::copiaMarcats() {
    if (EsImportacio && !TeEscripturaInformes(context_)) return;
    const QModelIndexList marcades =
        grdInformes->selectionModel() ? grdInformes->selectionModel()->selectedRows() : QModelIndexList();
    if (marcades.isEmpty() || !datInformes_) {
        missatge(kCapInformeSeleccionat);
        return;
    }
    const QString problemes = EsImportacio ? QStringLiteral("Ha hagut problemes en la importació dels informes.")
                                           : QStringLiteral("Ha hagut problemes en la exportació dels informes.");
    // Without the other file nothing starts: the bar stays where it was.
    if (!altra_.isOpen()) {
        missatge(problemes + QStringLiteral("\r\nError: ") + kCapBaseDadesOberta);
        return;
    }
    CursorEspera espera;
    pbInformes->setRange(0, static_cast<int>(marcades.size()));
    pbInformes->setValue(0);
    int copiats = 0;
    try {
        for (qsizetype i = 0; i < marcades.size(); ++i) {
            pbInformes->setValue(static_cast<int>(i + 1));
            // Made current without touching the marks.
            grdInformes->selectionModel()->setCurrentIndex(marcades[i], QItemSelectionModel::NoUpdate);
            // The key as stored: blanks around it are part of it.
            const QString clau = datInformes_->valor(marcades[i].row(), 0).toString();
            const bool copiat = EsImportacio ? ImportaInforme(context_, clau, altra_, true)
                                             : ExportaInforme(context_, clau, altra_, true);
            if (copiat) ++copiats;
            // Between two reports nothing is held open: the bar is drawn
            // and the window repainted, the user's input waiting.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (const Error& error) {
        espera.restaura();
        missatge(problemes + QStringLiteral("\r\nError: ") + error.description());
        return;
    }
    espera.restaura();
    const QString verb = EsImportacio ? QStringLiteral("importat") : QStringLiteral("exportat");
    QString text;
    if (copiats == 0) text = QStringLiteral("No s'ha %1 cap informe").arg(verb);
    else if (copiats == 1) text = QStringLiteral("S'ha %1 1 informe amb èxit").arg(verb);
    else text = QStringLiteral("S'han %1 %2 informes amb èxit").arg(verb).arg(copiats);
    missatge(text, msg::Information);
}

void frmImportarInformes::Marcar_Click() {
    if (!datInformes_ || datInformes_->rowCount() == 0) {
        missatge(kCapInformePerSeleccionar);
        return;
    }
    GuardaFinestra(context_, [this] {
        while (datInformes_->canFetchMore()) datInformes_->fetchMore();
    });
    grdInformes->setCurrentIndex(datInformes_->index(0, 1));
    const QItemSelection tot(datInformes_->index(0, 0),
                             datInformes_->index(datInformes_->rowCount() - 1, datInformes_->columnCount() - 1));
    grdInformes->selectionModel()->select(tot, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void frmImportarInformes::Desmarcar_Click() {
    if (grdInformes->selectionModel()) grdInformes->selectionModel()->clearSelection();
}

void frmImportarInformes::Sortir_Click() {
    tancaAltra();
    reject();
}

}  // namespace orvalda
