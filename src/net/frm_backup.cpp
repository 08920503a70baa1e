#include "net/frm_backup.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>

#include "archive/archive_result.h"
#include "archive/archive_window.h"
#include "archive/crypto_api_and_compression.h"
#include "data/connection_string.h"
#include "data/exclusive_use.h"
#include "data/registre.h"
#include "forms/guarda_finestra.h"
#include "net/copia_seguretat.h"
#include "platform/cursor_espera.h"
#include "platform/file_facts.h"
#include "platform/slot_guard.h"
#include "platform/user_paths.h"
#include "moc_frm_backup.cpp"

namespace orvalda {
namespace {

// The filter of the window's file dialogs that lists archives. Both patterns:
// the window names its archives in capitals, and names are case-sensitive here.
const QString kFiltre = QStringLiteral("Arxius VKZ (*.vkz *.VKZ);;Tots els arxius (*)");

// SQLITE_CORRUPT: the engine's number for a file that fails its check.
constexpr long kEngineCorrupt = 11;

// A chosen path split at its last "/": the folder keeps its "/", the name is
// what follows it. Both stay exactly as chosen.
struct CamiPartit {
    QString carpeta;
    QString nom;
};
CamiPartit parteix(const QString& cami) {
    const qsizetype slash = cami.lastIndexOf(QLatin1Char('/'));
    return {cami.left(slash + 1), cami.mid(slash + 1)};
}

// What the window says of an archive that does not restore: one that the
// current password does not open, or one that fails its check. Nothing for
// other failures, shown as number and description.
QString missatgeRecuperacio(const Error& error) {
    const long number = error.number();
    if (number == error_numbers::kAccessRefused) return frmBackup::kNoObre;
    if (number > 0 && (number & 0xff) == kEngineCorrupt) return frmBackup::kMalmesa;
    return {};
}

QString homeFolder() { return user_paths::homeFolder() + QLatin1Char('/'); }

}  // namespace

frmBackup::frmBackup(Context& context, bool amagarButoMail, QWidget* parent)
    : QDialog(parent), AmagarButoMail(amagarButoMail), context_(context) {
    archive_window::fixedDialog(*this, QStringLiteral("frmBackup"));
    buildControls();
    Form_Load();
}

frmBackup::~frmBackup() = default;

void frmBackup::buildControls() {
    SSTab1 = archive_window::twoTabs(this, QStringLiteral("Copiar"), QStringLiteral("Restaurar"));
    QWidget* copiar = SSTab1->widget(0);
    QWidget* restaurar = SSTab1->widget(1);
    const auto labels = [this](QWidget* tab, std::initializer_list<int> captions, std::initializer_list<int> values) {
        for (int index : captions) lblFields[index] = archive_window::label(tab, index, false);
        for (int index : values) lblFields[index] = archive_window::label(tab, index, true);
    };
    for (int index : {0, 1}) {
        cmdSeleccio[index] = archive_window::selectButton(index == 0 ? copiar : restaurar, index);
        cmdSeleccio[index]->setAutoDefault(false);
        connect(cmdSeleccio[index], &QPushButton::clicked, this, [this, index] { cmdSeleccio_Click(index); });
    }

    labels(copiar, {0, 1, 4, 12, 14}, {2, 3, 5});
    Nivell = archive_window::levelList(copiar);
    auto* grid0 = new QGridLayout(copiar);
    grid0->addWidget(lblFields[0], 0, 0);
    grid0->addWidget(lblFields[2], 0, 1);
    grid0->addWidget(cmdSeleccio[0], 0, 2);
    grid0->addWidget(lblFields[1], 1, 0);
    grid0->addWidget(lblFields[3], 1, 1);
    grid0->addWidget(lblFields[4], 2, 0);
    grid0->addWidget(lblFields[5], 2, 1, Qt::AlignLeft);
    grid0->addWidget(lblFields[12], 3, 0);
    grid0->addWidget(Nivell, 3, 1, Qt::AlignLeft);
    lblFields[14]->setWordWrap(true);
    grid0->addWidget(lblFields[14], 4, 0, 1, 3);

    labels(restaurar, {6, 7, 10}, {8, 9, 11});
    auto* grid1 = new QGridLayout(restaurar);
    grid1->addWidget(lblFields[6], 0, 0);
    grid1->addWidget(lblFields[8], 0, 1);
    grid1->addWidget(cmdSeleccio[1], 0, 2);
    grid1->addWidget(lblFields[7], 1, 0);
    grid1->addWidget(lblFields[9], 1, 1);
    grid1->addWidget(lblFields[10], 2, 0);
    grid1->addWidget(lblFields[11], 2, 1, Qt::AlignLeft);
    grid1->setRowStretch(3, 1);

    Gravar = archive_window::pictureButton(this, QStringLiteral("Gravar"), QStyle::SP_DialogSaveButton);
    Recuperar = archive_window::pictureButton(this, QStringLiteral("Recuperar"), QStyle::SP_DialogOpenButton);
    EnviarMail = archive_window::pictureButton(this, QStringLiteral("EnviarMail"), QStyle::SP_ArrowForward);
    Sortir = archive_window::pictureButton(this, QStringLiteral("Sortir"), QStyle::SP_DialogCloseButton);
    for (QPushButton* button : {Gravar, Recuperar, EnviarMail, Sortir}) button->setAutoDefault(false);
    // Recuperar stands in Gravar's place: only one of them shows.
    archive_window::layOut(*this, SSTab1, {Gravar, Recuperar, EnviarMail}, Sortir);

    connect(SSTab1, &QTabWidget::currentChanged, this, &frmBackup::SSTab1_Click);
    connect(Gravar, &QPushButton::clicked, this, &frmBackup::Gravar_Click);
    connect(Recuperar, &QPushButton::clicked, this, &frmBackup::Recuperar_Click);
    connect(EnviarMail, &QPushButton::clicked, this, &frmBackup::EnviarMail_Click);
    connect(Sortir, &QPushButton::clicked, this, &frmBackup::Sortir_Click);
}

void frmBackup::Form_Load() {
    arxiu_ = std::make_unique<clsCryptoAPIandCompression>(context_.dialogs);
    // The callers show the hourglass before opening the window.
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();

    const QDate today = context_.clock.today();
    lblFields[5]->setText(today.toString(QStringLiteral("dd/MM/yyyy")));
    lblFields[2]->setText(QStringLiteral("CS") + today.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".VKZ"));

    // The backup folder; an empty one (the "/cs" start reads none) or one
    // that no longer exists gives the home folder.
    const QString ruta = context_.RutaBackup.trimmed();
    const QString carpeta = ruta.isEmpty() ? QString() : user_paths::folderPath(ruta, user_paths::homeFolder());
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir()) {
        lblFields[3]->setText(homeFolder());
    } else {
        context_.RutaBackup = carpeta;
        lblFields[3]->setText(carpeta);
    }

    Nivell->setCurrentText(QStringLiteral("9"));
    SSTab1->setCurrentIndex(0);
    SSTab1_Click(0);
    if (AmagarButoMail) EnviarMail->hide();
    PosarTextos();

    // Sole use from here to the close: nobody opens the file during a
    // restore. Without it only Sortir and the file choices work.
    if (!ComprovaUsExclusiu(context_, context_.CadenaConnexio, sole_)) {
        EnviarMail->setEnabled(false);
        Recuperar->setEnabled(false);
        Gravar->setEnabled(false);
    }
}

void frmBackup::PosarTextos() {
    setWindowTitle(QStringLiteral("Còpies de seguretat"));
    lblFields[0]->setText(QStringLiteral("Arxiu"));
    lblFields[1]->setText(QStringLiteral("Destí"));
    lblFields[4]->setText(QStringLiteral("Data"));
    lblFields[12]->setText(QStringLiteral("Compressió"));
    lblFields[14]->setText(QStringLiteral("Nivell de Compressió. 0 = cap, 1 = ràpid però poca compressió, 9 = lent "
                                          "pero màxima compressió, -1 = nivell de compressió per defecte."));
    lblFields[6]->setText(QStringLiteral("Arxiu"));
    lblFields[7]->setText(QStringLiteral("Origen"));
    lblFields[10]->setText(QStringLiteral("Creació"));
    const auto tooltip = archive_window::setTooltip;
    tooltip(Gravar, QStringLiteral("Generar còpia"));
    tooltip(Recuperar, QStringLiteral("Recuperar còpia"));
    tooltip(EnviarMail, QStringLiteral("Enviar còpia per mail a Quimbra"));
    tooltip(Sortir, QStringLiteral("Sortir"));
}

void frmBackup::SSTab1_Click(int tab) {
    Gravar->setVisible(tab == 0);
    Recuperar->setVisible(tab == 1);
}

QString frmBackup::carpetaInicial() const {
    // Where the backups go is where the user last chose; else the home folder.
    const QString carpeta = lblFields[3]->text().trimmed();
    return QFileInfo(carpeta).isDir() ? carpeta : homeFolder();
}

void frmBackup::cmdSeleccio_Click(int index) {
    if (index == 0) {
        const QString cami =
            context_.dialogs.saveFileName(QString(), carpetaInicial() + lblFields[2]->text().trimmed(), kFiltre);
        const CamiPartit triat = parteix(cami);
        if (triat.nom.isEmpty()) return;
        lblFields[2]->setText(triat.nom);
        lblFields[3]->setText(triat.carpeta);
        return;
    }
    const QString cami = context_.dialogs.openFileName(QString(), carpetaInicial(), kFiltre);
    const CamiPartit triat = parteix(cami);
    if (triat.nom.isEmpty()) return;
    const QString creacio = file_facts::creationText(cami);
    if (creacio.isEmpty()) {
        // A typed name of no file: nothing to restore from.
        avisa(kArxiuNoExistent, msg::Critical);
        return;
    }
    lblFields[11]->setText(creacio);
    lblFields[8]->setText(triat.nom);
    lblFields[9]->setText(triat.carpeta);
}

void frmBackup::Gravar_Click() {
    if (!sole_.held()) return;
    const QString nom = lblFields[2]->text().trimmed();
    if (nom.isEmpty()) {
        avisa(kNomNoValid, msg::Critical);
        return;
    }
    const QString carpeta = lblFields[3]->text().trimmed();
    if (!QFileInfo(carpeta).isDir()) {
        avisa(kDirectoriNoValid, msg::Critical);
        return;
    }
    const QString desti = carpeta + nom;
    // Written over, the data file would become its own archive.
    if (file_facts::sameFile(desti, context_.CamiBaseDades)) {
        avisa(kDestiEsLaBase, msg::Critical);
        return;
    }
    const bool fet = runGuarded(context_.dialogs, [&] {
        CursorEspera espera;
        // An existing archive of that name is replaced by the new one only
        // once the new one is whole.
        resultat_ = FesCopiaSeguretat(*arxiu_, context_.CamiBaseDades,
                                      ConnectionString::parse(context_.CadenaConnexio).password, desti,
                                      qRound(Nivell->currentText().toDouble()));
    });
    if (!fet) return;
    if (resultat_ != archive_result::Ok) {
        mostraFallada(QStringLiteral("comprimir"), resultat_);
        return;
    }
    avisa(kCopiaFeta, msg::Information);
    context_.RutaBackup = carpeta;
    accept();
}

void frmBackup::Recuperar_Click() {
    if (!sole_.held()) return;
    const QString nom = lblFields[8]->text().trimmed();
    if (nom.isEmpty()) {
        avisa(kArxiuNoExistent, msg::Critical);
        return;
    }
    const QString carpeta = lblFields[9]->text().trimmed();
    if (!QFileInfo(carpeta).isDir()) {
        avisa(kDirectoriNoValid, msg::Critical);
        return;
    }
    // A database file chosen in place of an archive would restore nothing.
    if (nom.endsWith(QStringLiteral("MDB"), Qt::CaseInsensitive)) {
        avisa(kEsUnaBase, msg::Critical);
        buidaRestauracio();
        return;
    }
    int result = archive_result::Ok;
    QString refus;  // a failure told in the window's own words
    QStringList restes;  // what a restore that was killed had left, removed first
    const bool fet = runGuarded(context_.dialogs, [&] {
        CursorEspera espera;
        try {
            result = RecuperaCopiaSeguretat(*arxiu_, carpeta + nom, context_.CamiBaseDades,
                                            ConnectionString::parse(context_.CadenaConnexio).password, &restes);
            resultat_ = result;
            // The file is now the copy's, whatever is said next.
            if (result == archive_result::Ok) context_.DadesRecuperades = true;
        } catch (const Error& error) {
            refus = missatgeRecuperacio(error);
            if (refus.isEmpty()) throw;
        }
    });
    if (!restes.isEmpty()) avisa(restes.join(QStringLiteral("\n")), msg::Information);
    if (!refus.isEmpty()) avisa(refus, msg::Critical);
    if (!fet || !refus.isEmpty() || result != archive_result::Ok) {
        // The class has warned of an empty archive itself (and removed it).
        if (fet && refus.isEmpty()) mostraFallada(QStringLiteral("descomprimir"), result);
        buidaRestauracio();
        return;
    }
    avisa(kCopiaRecuperada, msg::Information);
    accept();
}

void frmBackup::EnviarMail_Click() {
    bool confirmat = false;
    GuardaFinestra(context_, [this, &confirmat] {
        if (!sole_.held()) return;
        if (context_.dialogs.messageBox(kSegurEnviar, msg::YesNo | msg::Critical | msg::DefaultButton2,
                                        kTitolAtencio) != msg::Yes)
            return;
        confirmat = true;
        enviaCopia();
    });
    // Sent or not, a confirmed send ends the window's showing.
    if (confirmat) accept();
}

void frmBackup::enviaCopia() {
    // A folder of this user's alone: the archive holds the members' data.
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/Orvalda-copia-XXXXXX"));
    if (!carpeta.isValid())
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("No s'ha pogut crear la carpeta temporal de la còpia: ") + carpeta.errorString());
    const QString arxiu = carpeta.filePath(context_.programTitle + QStringLiteral("Backup.vkz"));
    {
        CursorEspera espera;
        resultat_ = FesCopiaSeguretat(*arxiu_, context_.CamiBaseDades,
                                      ConnectionString::parse(context_.CadenaConnexio).password, arxiu,
                                      qRound(Nivell->currentText().toDouble()));
    }
    if (resultat_ != archive_result::Ok) {
        mostraFallada(QStringLiteral("comprimir"), resultat_);
        return;
    }
    enviaArxiu(arxiu);
}

void frmBackup::enviaArxiu(const QString& arxiu) {
    // The archive is whole: the file is shared again, so that the mail window
    // reads its settings through the shared connection.
    sole_.release();
    const bool obrir = !context_.Connexio.isOpen();
    if (obrir) context_.Connexio.open(context_.CadenaConnexio);
    const auto tancar = qScopeGuard([this, obrir] {
        if (obrir) context_.Connexio.close();
    });

    frmEnviarCorreu correu(context_, entornCorreu, this);
    correu.NomTo = QStringLiteral("Quimbra");
    correu.AdreTo = AdrecaSuport(context_);
    correu.NomCC.clear();
    correu.AdreCc.clear();
    correu.AdreBcc.clear();
    correu.Tema = context_.programTitle + QStringLiteral(" - Còpia de seguretat");
    correu.Missatge = QStringLiteral("Còpia de seguretat");
    correu.Annex = arxiu;
    correu.Comprimir = false;
    context_.CorreuEnviat = false;
    context_.dialogs.showModal(correu);
    if (context_.CorreuEnviat) avisa(kCopiaEnviada, msg::Information);
}

QString frmBackup::AdrecaSuport(Context& context) {
    return LlegirRegistre(context.settings, true, context.programTitle, QStringLiteral("Registre"),
                          kValorAdrecaSuport, QStringLiteral(ORVALDA_SUPPORT_MAIL))
        .toString()
        .trimmed();
}

void frmBackup::Sortir_Click() { reject(); }

void frmBackup::done(int result) {
    // The caller reopens the shared connection as soon as the window closes.
    sole_.release();
    QDialog::done(result);
}

void frmBackup::mostraFallada(const QString& accio, int result) {
    if (result == archive_result::EmptyFile) return;
    avisa(archive_result::MissatgeFallada(accio, result), msg::Critical);
}

void frmBackup::buidaRestauracio() {
    for (int index : {8, 9, 11}) lblFields[index]->clear();
}

int frmBackup::avisa(const QString& text, int icona) {
    return context_.dialogs.messageBox(text, msg::OKOnly | icona, QString());
}

void MostraFrmBackup(Context& context, QWidget* parent) {
    frmBackup finestra(context, true, parent);
    context.dialogs.showModal(finestra);
}

}  // namespace orvalda
