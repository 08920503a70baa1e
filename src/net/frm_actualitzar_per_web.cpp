/*
 * Drives a dialog that takes an update from the search to files ready for installation. A search
 * fills revisio_ with addresses and news; recepcio then fetches the files one at a time over a
 * single socket, and installaRebuts restores them, checks them and moves them. descarrega looks
 * synchronous but turns the event loop until the socket handlers, the transfer or the user set
 * Acabat. TotCorrecte carries the outcome from step to step, and Interromput marks a stop that
 * needs no further message. Flags must be set before the socket is aborted, because abort() can
 * call the handlers at once.
 */
#include "net/frm_actualitzar_per_web.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive/archive_header.h"
#include "archive/crypto_api_and_compression.h"
#include "platform/replacing_file.h"
#include "data/parametres_store.h"
#include "data/registre.h"
#include "forms/centrar_form.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "net/controls_novetats.h"
#include "net/cwininet_url.h"
#include "net/resposta_http.h"
#include "platform/adreca_web.h"
#include "platform/cursor_espera.h"
#include "moc_frm_actualitzar_per_web.cpp"

namespace orvalda {
namespace {

const QString kSeccioRegistreActualitzar = QStringLiteral("Registre");

constexpr int kAmpladaTwips = 6735;

// A host or path that would change the request's lines is no address of ours.
bool textDePeticio(const QString& text) {
    // Accepts 0x21 to 0x7e, so a space, CR, LF and letters outside ASCII all fail. An empty text
    // fails too.
    for (const QChar c : text)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f) return false;
    return !text.isEmpty();
}

// These statuses get no message of their own in diuPerQueHaFallat; a 304 or 308 is not among them
// and is told with the transfer's reason.
bool esRedireccio(int codi) { return codi == 300 || codi == 301 || codi == 302 || codi == 303 || codi == 307; }

// The size an archive says its file has; -1 when it cannot be read (the
// restore then fails on its own).
qint64 MidaRestaurada(const QString& arxiu) {
    QFile f(arxiu);
    char fixa[ArchiveHeader::kFixedSize];
    // Reads the fixed part of the header and nothing more, so the size is known before any data is
    // unpacked. A file shorter than that part gives -1.
    if (!f.open(QIODevice::ReadOnly) || f.read(fixa, sizeof fixa) != qint64(sizeof fixa)) return -1;
    return ArchiveHeader::decodeFixed(fixa).originalSize;
}

}  // namespace

QString VersioAnterior(const VersioNumeros& versio) {
    if (versio.minor == 0) return QString::number(versio.major - 1) + QStringLiteral(".999");
    // The minor is a whole number, not a decimal part: "3.10" gives "3.9".
    return QString::number(versio.major) + QLatin1Char('.') + QString::number(versio.minor - 1);
}

QString NomArxiuDescarrega(const QString& adreca) {
    const QString nom = adreca.mid(adreca.lastIndexOf(QLatin1Char('/')) + 1);
    // The result is joined to DadesFTP as a file name, so names that mean a folder or hold a
    // backslash or a NUL are turned into "". descarrega treats that as a failed download. An
    // address ending in ".../v3/dades.zip" gives "dades.zip", and one ending in "/" gives "".
    if (nom.isEmpty() || nom == QStringLiteral(".") || nom == QStringLiteral("..") || nom.contains(QChar(0)) ||
        nom.contains(QLatin1Char('\\')))
        return {};
    return nom;
}

// Builds the controls by hand and leaves their texts and starting state to Form_Load. Context and
// RevisioWeb are held by reference and must outlive the window.
frmActualitzarPerWeb::frmActualitzarPerWeb(Context& context, RevisioWeb& revisio, QString nomPrograma,
                                           std::function<bool(const QUrl&)> obreAdreca, QWidget* parent,
                                           std::function<bool()> connectat)
    : QDialog(parent),
      context_(context),
      revisio_(revisio),
      nomPrograma_(std::move(nomPrograma)),
      obreAdreca_(std::move(obreAdreca)),
      connectat_(std::move(connectat)) {
    setObjectName(QStringLiteral("frmActualitzarPerWeb"));

    const ControlsNovetats novetats = CreaControlsNovetats(this, [this] { lblLink_Click(); });
    txtMissatge = novetats.txtMissatge;
    lblLink = novetats.lblLink;

    frameProgres = new QFrame(this);
    frameProgres->setObjectName(QStringLiteral("frameProgres"));
    frameProgres->setGeometry(EnTwips(120, 4500, 6375, 975));
    lblNumFitxer = new QLabel(frameProgres);
    lblNumFitxer->setObjectName(QStringLiteral("lblNumFitxer"));
    lblNumFitxer->setGeometry(EnTwips(60, 0, 5655, 195 + 60));
    pb1 = new QProgressBar(frameProgres);
    pb1->setObjectName(QStringLiteral("pb1"));
    pb1->setGeometry(EnTwips(0, 240, 6375, 315));
    pb2 = new QProgressBar(frameProgres);
    pb2->setObjectName(QStringLiteral("pb2"));
    pb2->setGeometry(EnTwips(0, 600, 6375, 315));
    // pb2 is the percentage of the current file; pb1 counts files and gets its range when a
    // reception starts.
    pb2->setRange(0, 100);

    frameBotons = new QFrame(this);
    frameBotons->setObjectName(QStringLiteral("frameBotons"));
    frameBotons->setFrameShape(QFrame::StyledPanel);
    for (int i = 0; i < 2; ++i) {
        optFields[i] = new QRadioButton(frameBotons);
        optFields[i]->setObjectName(QStringLiteral("optFields_%1").arg(i));
        optFields[i]->setGeometry(8, 3 + 20 * i, 150, 19);
        connect(optFields[i], &QRadioButton::clicked, this, [this, i] { optFields_Click(i); });
    }
    chkFields = new QCheckBox(frameBotons);
    chkFields->setObjectName(QStringLiteral("chkFields"));
    chkFields->setGeometry(138, 13, 165, 19);
    connect(chkFields, &QCheckBox::clicked, this, [this] { chkFields_Click(); });

    // Picture buttons with their captions as tooltips, as the other windows of
    // these services have them.
    const struct {
        QPushButton** boto;
        const char* nom;
        const char* imatge;
        void (frmActualitzarPerWeb::*clic)();
    } botons[] = {{&cmbCercar, "cmbCercar", "Cercar", &frmActualitzarPerWeb::cmbCercar_Click},
                  {&cmbActualitzar, "cmbActualitzar", "Aceptar", &frmActualitzarPerWeb::cmbActualitzar_Click},
                  {&cmbSortir, "cmbSortir", "Salida", &frmActualitzarPerWeb::cmbSortir_Click}};
    // 6375 / 15 is 425 pixels, less three steps of 40 and a margin of 2: the buttons start at 303,
    // 343 and 383, and the last, 38 wide, ends at 421.
    int x = 6375 / 15 - 3 * 40 - 2;
    for (const auto& b : botons) {
        *b.boto = new QPushButton(frameBotons);
        (*b.boto)->setObjectName(QString::fromLatin1(b.nom));
        (*b.boto)->setIcon(IconaBotoRegistre(QString::fromLatin1(b.imatge)));
        (*b.boto)->setIconSize(QSize(28, 28));
        (*b.boto)->setGeometry(x, 3, 38, 38);
        (*b.boto)->setAutoDefault(false);
        connect(*b.boto, &QPushButton::clicked, this, b.clic);
        x += 40;
    }

    wsckRebre = new QTcpSocket(this);
    wsckRebre->setObjectName(QStringLiteral("wsckRebre"));
    // Once the buffer holds 1048576 bytes Qt stops reading from the network until
    // wsckRebre_DataArrival takes some, which slows the sender instead of filling memory.
    wsckRebre->setReadBufferSize(kMidaBufferLectura);
    connect(wsckRebre, &QTcpSocket::connected, this, [this] { wsckRebre_Connect(); });
    connect(wsckRebre, &QTcpSocket::readyRead, this, [this] { wsckRebre_DataArrival(); });
    connect(wsckRebre, &QTcpSocket::disconnected, this, [this] { wsckRebre_Close(); });
    connect(wsckRebre, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError numero) { wsckRebre_Error(numero); });

    // Has to come last: it touches the controls made above, and the connection test in it can show
    // a message box before the constructor returns.
    Form_Load();
}

frmActualitzarPerWeb::~frmActualitzarPerWeb() = default;

QString frmActualitzarPerWeb::carpetaFTP() const {
    return QDir(context_.programFolder).filePath(QStringLiteral("DadesFTP"));
}

void frmActualitzarPerWeb::Form_Load() {
    frameProgres->hide();
    txtMissatge->hide();
    lblLink->hide();
    posaDisposicio(false);
    CentrarForm(*this);
    setWindowTitle(missatges_actualitzar::Titol);
    cmbCercar->setToolTip(missatges_actualitzar::Cercar);
    cmbActualitzar->setToolTip(missatges_actualitzar::Actualitzar);
    cmbSortir->setToolTip(missatges_actualitzar::Sortir);
    optFields[0]->setText(missatges_actualitzar::SolsNovetats);
    optFields[1]->setText(missatges_actualitzar::TotsElsArxius);
    chkFields->setText(missatges_actualitzar::Forcar);
    cmbActualitzar->setEnabled(false);

    // The downloads' folder belongs to this user alone.
    if (!QFileInfo(carpetaFTP()).isDir() && QDir().mkpath(carpetaFTP()))
        ::chmod(QFile::encodeName(carpetaFTP()).constData(), 0700);

    // Starts as idle, so that cmbSortir and the close box close the window instead of trying to
    // stop a transfer.
    Acabat = true;
    optFields[0]->setChecked(true);
    chkFields->setChecked(false);
    chkFields->setEnabled(false);

    // A failed test is told and no more: the window stays usable. An empty function skips the
    // test.
    if (connectat_ && !connectat_())
        context_.dialogs.messageBox(missatges_actualitzar::SenseConnexio, msg::OKOnly | msg::Critical, QString());
}

// Moves the buttons and fixes the window size, converting at 15 twips to the pixel: 449 by 444
// when enlarged and 449 by 100 when small.
void frmActualitzarPerWeb::posaDisposicio(bool ampliada) {
    ampliada_ = ampliada;
    const int alcada = ampliada ? 6660 : 1500;
    const int dalt = ampliada ? 5520 : 200;
    frameBotons->setGeometry(EnTwips(180, dalt, 6375, 675));
    setFixedSize(kAmpladaTwips / 15, alcada / 15);
}

// Leaves out cmbActualitzar, whose state depends on whether there are files to receive, and
// cmbSortir, which must stay live to stop a transfer.
void frmActualitzarPerWeb::habilitaControls(bool habilitat) {
    cmbCercar->setEnabled(habilitat);
    optFields[0]->setEnabled(habilitat);
    optFields[1]->setEnabled(habilitat);
    chkFields->setEnabled(habilitat);
}

void frmActualitzarPerWeb::cmbCercar_Click() {
    // GuardaFinestra runs the second function when the first fails. Without it a failed search
    // would leave the controls disabled.
    GuardaFinestra(
        context_,
        [this] {
            Acabat = true;
            cmbActualitzar->setEnabled(false);
            habilitaControls(false);
            revisio_.CercaActualitzacions(context_, false, optFields[1]->isChecked());
            // The window looks at what the search left, not at its result: a
            // search that fails still offers the files of an earlier one.
            if (revisio_.NumArxiusWeb != 0) {
                posaDisposicio(true);
                novetats_ = revisio_.TextNovetats;
                txtMissatge->setPlainText(novetats_);
                txtMissatge->show();
                cmbActualitzar->setEnabled(true);
                MostraLinkNovetats(*lblLink, context_.URLNovetats);
            } else {
                context_.dialogs.messageBox(missatges_actualitzar::SensePendents, msg::OKOnly, QString());
            }
            habilitaControls(true);
        },
        [this] { habilitaControls(true); });
}

void frmActualitzarPerWeb::optFields_Click(int) {
    GuardaFinestra(context_, [this] { chkFields->setEnabled(optFields[1]->isChecked()); });
}

void frmActualitzarPerWeb::chkFields_Click() {
    GuardaFinestra(context_, [this] {
        // Unticking needs no confirmation. setChecked below does not emit clicked, so answering No
        // does not come back here.
        if (!chkFields->isChecked()) return;
        const int resposta = context_.dialogs.messageBox(missatges_actualitzar::PreguntaForcar,
                                                         msg::YesNo | msg::Question | msg::DefaultButton2, QString());
        if (resposta == msg::No) chkFields->setChecked(false);
    });
}

void frmActualitzarPerWeb::lblLink_Click() {
    GuardaFinestra(context_, [this] { ObreNovetats(obreAdreca_, context_.URLNovetats); });
}

void frmActualitzarPerWeb::cmbSortir_Click() {
    GuardaFinestra(context_, [this] {
        // While idle the button closes the window; during a transfer it stops the transfer and the
        // window stays. The press arrives through the event loop that descarrega is turning, and
        // that method does the cleaning up once it sees Acabat.
        if (Acabat) {
            accept();
            return;
        }
        // The flags come before the abort, which can emit disconnected at once: with Interromput
        // set, passaATransferencia drops that event.
        TotCorrecte = false;
        Interromput = true;
        Acabat = true;
        avortaTransferencia();
    });
}

void frmActualitzarPerWeb::reject() {
    if (Acabat)
        QDialog::reject();
    else
        cmbSortir_Click();
}

void frmActualitzarPerWeb::avortaTransferencia() {
    // abort() closes at once, whatever the socket's state, and drops what it holds.
    if (wsckRebre->state() != QAbstractSocket::UnconnectedState) wsckRebre->abort();
}

void frmActualitzarPerWeb::cmbActualitzar_Click() {
    GuardaFinestra(
        context_, [this] { recepcio(); },
        [this] {
            // A failure inside the reception: back to idle, nothing half-kept.
            avortaTransferencia();
            // The transfer goes before the file, because its body callback writes through fitxer_.
            transferencia_.reset();
            fitxer_.reset();
            Acabat = true;
            frameProgres->hide();
            habilitaControls(true);
            cmbActualitzar->setEnabled(true);
        });
}

// Fetches every file first and installs after, so one missing file keeps the whole update out. The
// outcome of each download comes back through TotCorrecte. After a failure the controls are
// enabled again and the user can retry without a new search.
void frmActualitzarPerWeb::recepcio() {
    // A download that was killed left its temporary file in DadesFTP, as large
    // as what had come, and no later one takes its name: it goes first.
    QStringList restes;
    for (const QString& resta : RemoveAbandonedTempFiles(carpetaFTP())) restes << kTemporalAbandonatEsborrat.arg(resta);
    if (!restes.isEmpty())
        context_.dialogs.messageBox(restes.join(QLatin1Char('\n')), msg::OKOnly | msg::Information, QString());

    CursorEspera espera;
    // The news is stored before the first download, so it stays stored even when the reception
    // fails.
    EscriureRegistre(context_.settings, true, nomPrograma_, kSeccioRegistreActualitzar,
                     QStringLiteral("AmagarNovetats"), QStringLiteral("0"));
    EscriureRegistre(context_.settings, true, nomPrograma_, kSeccioRegistreActualitzar, QStringLiteral("Novetats"),
                     novetats_);

    habilitaControls(false);
    cmbActualitzar->setEnabled(false);
    const int nombre = revisio_.NumArxiusWeb;
    // The maximum is at least 1 because a progress bar with the range 0 to 0 shows a busy
    // animation.
    pb1->setRange(0, qMax(nombre, 1));
    pb1->setValue(0);
    pb2->setValue(0);
    pb2->show();
    lblNumFitxer->clear();
    posaDisposicio(true);
    frameProgres->show();
    TotCorrecte = true;

    for (int i = 0; i < nombre; ++i) {
        // value() gives an empty address when the list is shorter than the count; descarrega then
        // fails that file instead of reading past the end.
        const QString adreca = revisio_.URLsArxiusWeb.value(i);
        NomArxiu = NomArxiuDescarrega(adreca);
        lblNumFitxer->setText(missatges_actualitzar::Descarregant.arg(i + 1).arg(nombre).arg(NomArxiu));
        descarrega(adreca);
        pb1->setValue(i + 1);
        if (!TotCorrecte) break;
    }
    frameProgres->hide();

    // Nothing is restored unless every download arrived.
    const bool rebut = TotCorrecte && installaRebuts();
    espera.restaura();
    frameProgres->hide();
    if (!rebut) {
        context_.dialogs.messageBox(missatges_actualitzar::Fallada, msg::OKOnly | msg::Critical, QString());
        habilitaControls(true);
        cmbActualitzar->setEnabled(true);
        return;
    }
    context_.dialogs.messageBox(missatges_actualitzar::Rebuda, msg::OKOnly | msg::Information, QString());
    // A forced update marks the data as one version older, so the next start
    // runs the last data update again.
    if (chkFields->isChecked())
        GravarParametre(context_, QStringLiteral("VersioOrvalda"), VersioAnterior(revisio_.versio()));
    accept();
}

// Fetches one address into DadesFTP under NomArxiu, which the caller must have set. It returns
// when the transfer has ended, with TotCorrecte cleared on failure and left alone on success, so
// an earlier failure is never undone here.
void frmActualitzarPerWeb::descarrega(const QString& adreca) {
    // From here until the transfer ends, cmbSortir and the close box mean stop, not close.
    Acabat = false;
    CWinInet_URL url;
    url.CrackUrl(adreca);
    Servidor = url.HostHame();
    CamiURL = url.URLPath();
    Interromput = false;
    pb2->setValue(0);
    fitxer_.reset();
    transferencia_.reset();

    // An address that is missing, names no file or would not make a clean
    // request fails like a download that did not arrive.
    if (!AdrecaWeb(adreca) || NomArxiu.isEmpty() || !textDePeticio(Servidor) || !CamiURL.startsWith(QLatin1Char('/')) ||
        !textDePeticio(CamiURL)) {
        TotCorrecte = false;
        Acabat = true;
        return;
    }
    // The socket is shared by all the files and must be unconnected before connectToHost.
    avortaTransferencia();
    // The body is written under a temporary name and takes its own at commit(), so a partial
    // download never bears the final name.
    fitxer_ = std::make_unique<ReplacingFile>(QDir(carpetaFTP()).filePath(NomArxiu));
    // No bound on the whole time (a large file on a slow line): the transfer
    // lasts until it ends, the user presses cmbSortir, or it breaks one of
    // the transfer's rules (its pace, its header, its size).
    transferencia_ = std::make_unique<TransferenciaHttp>(
        *wsckRebre, PeticioHttp(Servidor, CamiURL.toLatin1()),
        [this](const char* bytes, qint64 size) { fitxer_->write(bytes, size); }, midaMaximaArxiu, ritmeMinim,
        [this] { Acabat = true; });
    // A body never committed disappears with its file.
    const auto oblida = qScopeGuard([this] {
        fitxer_.reset();
        transferencia_.reset();
    });
    // connectToHost returns at once, so transferencia_ has to exist already for the connected
    // event to reach it. The loop that follows sleeps between events and ends when the transfer, a
    // handler or the user sets Acabat, or when a write failure clears TotCorrecte.
    wsckRebre->connectToHost(Servidor, portRebuda);
    while (!Acabat && TotCorrecte) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The end of the body need not close the connection, so it is closed here before the next file
    // uses the socket.
    avortaTransferencia();

    // A stop by the user wins even when the whole body had come. A commit that fails, say on a
    // full disk, is told by the guard and counts as a failed download.
    if (!Interromput && transferencia_->fi() == TransferenciaHttp::Fi::Rebuda) {
        GuardaFinestra(context_, [this] { fitxer_->commit(); }, [this] { TotCorrecte = false; });
        return;
    }
    TotCorrecte = false;
    if (!Interromput) diuPerQueHaFallat();
}

// Why the current file did not come, said before the failure message: a 404
// as "Arxiu inexistent", a redirection by that message alone, a socket's
// failure as "Winsock Error: " with its number and description, anything
// else with the transfer's reason.
void frmActualitzarPerWeb::diuPerQueHaFallat() {
    // Must run while descarrega is still active, since its scope guard destroys the transfer on
    // leaving. The status is looked at first, then the socket's error, then the general reason, so
    // one message at most is shown.
    const TransferenciaHttp& t = *transferencia_;
    if (t.fi() == TransferenciaHttp::Fi::Estat && t.codiEstat() == 404) {
        context_.dialogs.messageBox(missatges_actualitzar::Inexistent, msg::OKOnly | msg::Critical, QString());
    } else if (t.fi() == TransferenciaHttp::Fi::Estat && esRedireccio(t.codiEstat())) {
        return;
    } else if (t.errorSocol()) {
        // The number is Qt's own error value: a refused connection, the first of the enumeration,
        // shows as "Winsock Error: 0".
        context_.dialogs.messageBox(missatges_actualitzar::ErrorSocol + QString::number(int(*t.errorSocol())) +
                                        QStringLiteral("\r\n") + t.descripcioErrorSocol(),
                                    msg::OKOnly, QString());
    } else if (!t.motiu().isEmpty()) {
        context_.dialogs.messageBox(t.motiu(), msg::OKOnly | msg::Critical, QString());
    }
}

// The common gate for data, close and error events. Events that come with no transfer, or after a
// stop, are dropped. Setting Interromput on failure also keeps descarrega from adding a second
// message to the guard's.
void frmActualitzarPerWeb::passaATransferencia(const std::function<void()>& esdeveniment) {
    if (!transferencia_ || Interromput) return;
    GuardaFinestra(context_, esdeveniment, [this] {
        // The body could not be written: the transfer ends as failed, and
        // the guard has told why.
        TotCorrecte = false;
        Interromput = true;
        Acabat = true;
        avortaTransferencia();
    });
}

void frmActualitzarPerWeb::wsckRebre_Connect() {
    if (transferencia_) transferencia_->connectat();
}

void frmActualitzarPerWeb::wsckRebre_DataArrival() {
    // Late bytes are read and thrown away, so they do not stay in the socket's buffer.
    if (!transferencia_ || Interromput) {
        wsckRebre->readAll();
        return;
    }
    passaATransferencia([this] {
        transferencia_->dadesArribades();
        const RespostaHttp& resposta = transferencia_->resposta();
        // Without a positive length there is no percentage, and the test also avoids a division by
        // zero. With a length of 1200, 300 bytes received give 25.
        if (resposta.longitud() > 0)
            pb2->setValue(int(qMin<qint64>(100, resposta.bytesRebuts() * 100 / resposta.longitud())));
    });
}

void frmActualitzarPerWeb::wsckRebre_Close() {
    // A close is not taken as a failure here; TransferenciaHttp decides what it means for the
    // body.
    passaATransferencia([this] { transferencia_->tancat(); });
}

void frmActualitzarPerWeb::wsckRebre_Error(QAbstractSocket::SocketError numero) {
    passaATransferencia([this, numero] { transferencia_->errorSocol(numero); });
}

// Restores all the downloads into one staging folder and passes it on for checking only when every
// one succeeded. The staging folder is deleted on return with whatever is left in it, which also
// clears away a refused update.
bool frmActualitzarPerWeb::installaRebuts() {
    const int nombre = revisio_.NumArxiusWeb;
    pb1->setRange(0, qMax(nombre, 1));
    pb1->setValue(0);
    pb2->hide();
    lblNumFitxer->clear();
    frameProgres->show();

    // An empty path must stop here, because QDir would take it as the current folder.
    if (context_.DirectoriDades.isEmpty()) return false;
    const QString dades = QDir(context_.DirectoriDades).absolutePath();
    // The staging folder is made private (0700) inside the data folder, so no
    // one else can change a file between its check and its move.
    QTemporaryDir staging(dades + QStringLiteral("/.Orvalda-recepcio-XXXXXX"));
    if (!staging.isValid()) {
        qWarning("update reception: no staging folder in %s", qPrintable(dades));
        return false;
    }

    bool restaurats = true;
    for (int i = 0; i < nombre && restaurats; ++i) {
        lblNumFitxer->setText(
            missatges_actualitzar::Descomprimint.arg(i + 1).arg(nombre).arg(revisio_.NomsArxiusWeb.value(i)));
        QCoreApplication::processEvents();
        // Derives the name just as recepcio did, so it finds the file that descarrega committed.
        const QString descarrega = QDir(carpetaFTP()).filePath(NomArxiuDescarrega(revisio_.URLsArxiusWeb.value(i)));
        QString desti = staging.path() + QLatin1Char('/');
        try {
            clsCryptoAPIandCompression arxiu(context_.dialogs);
            // A small archive can hold a file of any size: one larger than an
            // update file is not restored.
            if (MidaRestaurada(descarrega) > midaMaximaArxiu) {
                // The limit itself still passes: with the default, 268435456 bytes are restored
                // and one more is refused. A size of -1 also passes this test and is left to
                // DecompressFile.
                qWarning("update reception: %s would restore to more than %lld bytes", qPrintable(descarrega),
                         midaMaximaArxiu);
                restaurats = false;
            } else {
                restaurats = arxiu.DecompressFile(descarrega, desti) == 0;
            }
        } catch (const Error& e) {
            qWarning("update reception: %s", qPrintable(e.numberAndDescription()));
            restaurats = false;
        }
        // Deleted whether or not it was restored, so a retry fetches the file again instead of
        // meeting a damaged copy.
        QFile::remove(descarrega);
        pb1->setValue(i + 1);
    }
    return restaurats && verificaIMou(staging.path(), dades + QStringLiteral("/DadesCorreu"));
}

// Works in two passes: first every file is checked against the manifest, then all are moved. A
// refusal in the first pass therefore leaves correu untouched. Errors of both passes end in the
// log and in false, and the user sees the general failure message.
bool frmActualitzarPerWeb::verificaIMou(const QString& staging, const QString& correu) {
    try {
        const MakerKey clau = MakerKey::installed(carpetaSistema);
        // Hidden and system files are included so that an extra file cannot go unchecked.
        // Subfolders are not listed, so they are neither checked nor moved.
        const QStringList noms =
            QDir(staging).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        // Names differing only in case would install as one another.
        QSet<QString> plegats;
        QString nomManifest;
        for (const QString& nom : noms) {
            // "Dades.dat" and "DADES.DAT" both fold to "dades.dat", and the second one refuses the
            // update. The same rule ensures there is at most one manifest, whatever the case of
            // its name.
            if (plegats.contains(nom.toLower())) throw Error(signed_files::kBadManifest, nom + " (majúscules)");
            plegats.insert(nom.toLower());
            if (nom.compare(signed_files::kManifestName, Qt::CaseInsensitive) == 0) nomManifest = nom;
        }
        if (nomManifest.isEmpty()) throw Error(signed_files::kBadManifest, QStringLiteral("no hi ha manifest"));
        const SignedManifest manifest = SignedManifest::openFile(staging + QLatin1Char('/') + nomManifest, clau);
        for (const QString& nom : noms) {
            // The manifest is passed over because a file cannot contain its own hash.
            if (nom == nomManifest) continue;
            // Name and content must match together: a listed name with other bytes is refused, and
            // so is known content under an unlisted name.
            if (!manifest.lists(nom, Sha256::ofFile(staging + QLatin1Char('/') + nom)))
                throw Error(signed_files::kBadSignature, nom + QStringLiteral(": no és al manifest signat"));
        }

        // Created after the checks, so a refused update does not even leave an empty folder.
        if (!QDir().mkpath(correu)) throw Error(EACCES, QStringLiteral("no es pot crear ") + correu);
        // The manifest last: until it moves, the files already moved are
        // covered by no manifest and nothing installs them.
        QStringList ordre = noms;
        ordre.removeAll(nomManifest);
        ordre << nomManifest;
        for (const QString& nom : ordre) {
            // The manifest takes its standard spelling here, even if it arrived in another case;
            // the other files keep their names.
            const QString desti = correu + QLatin1Char('/') + (nom == nomManifest ? signed_files::kManifestName : nom);
            // rename() replaces a file of the same name in one step, without a moment when it is
            // half written. It works within one file system, which is why staging sits in the same
            // data folder as the destination.
            if (::rename(QFile::encodeName(staging + QLatin1Char('/') + nom).constData(),
                         QFile::encodeName(desti).constData()) != 0) {
                // Saved first, because building the message can change errno.
                const int error = errno;
                throw Error(
                    error,
                    QStringLiteral("no es pot moure %1: %2").arg(nom, QString::fromLocal8Bit(std::strerror(error))));
            }
        }
        return true;
    } catch (const Error& e) {
        qWarning("update reception refused: %s", qPrintable(e.numberAndDescription()));
        return false;
    }
}

}  // namespace orvalda
