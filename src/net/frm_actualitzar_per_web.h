// `frmActualitzarPerWeb`, "Actualitzar el programa": searches the update
// server for newer files (the search of `RevisioWeb`), shows their news, and
// receives them. Each file is fetched with a plain HTTP/1.1 GET over the
// window's own socket into `DadesFTP` of the program folder, then restored
// into a private staging folder inside the data folder. Only when the maker's
// signed manifest (one more file of the update) lists every restored file with
// its SHA-256 do the files and the manifest move into `DadesCorreu`, where the
// program refresh installs them at the next start. Anything less (a status
// other than 200, a body cut short, a damaged archive, an unlisted or changed
// file, no manifest or no key) leaves `DadesCorreu` as it was and ends in the
// failure message. So does a file larger than kMidaMaximaArxiuActualitzacio,
// announced or sent, or an archive that would restore to more: its transfer is
// stopped there, and nothing of it is kept. Each file is one TransferenciaHttp
// over `wsckRebre`, read by the rules every download keeps (a bounded header,
// a minimum pace on the body, no bound on the whole time); a transfer that
// fails says why before the failure message, but for the statuses whose
// message is fixed (404, a redirection). `cmbSortir` stops any. The
// temporary file a killed download left in `DadesFTP` is removed, and told,
// at the next reception.
#pragma once

#include <QByteArray>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpSocket>
#include <QUrl>
#include <functional>
#include <memory>

#include "data/context.h"
#include "net/connexio_internet.h"
#include "net/transferencia_http.h"
#include "net/revisio_web.h"
#include "platform/signed_files.h"

namespace orvalda {

class ReplacingFile;
class TransferenciaHttp;

namespace missatges_actualitzar {
inline const QString Titol = QStringLiteral("Actualitzar el programa");
inline const QString Cercar = QStringLiteral("Cercar actualitzacions");
inline const QString Actualitzar = QStringLiteral("Instal·lar las actualitzacions");
inline const QString Sortir = QStringLiteral("Sortir");
inline const QString SolsNovetats = QStringLiteral("Sols les novetats");
inline const QString TotsElsArxius = QStringLiteral("Tots els arxius");
inline const QString Forcar = QStringLiteral("Forçar actualització");
inline const QString Link = QStringLiteral("Novetats (format HTML)");
inline const QString SenseConnexio = QStringLiteral("No hi ha connexio a Internet");
inline const QString SensePendents = QStringLiteral("No hi ha actualitzacions pendents de instal·lar");
inline const QString PreguntaForcar = QStringLiteral(
    "ATENCIÓ: Mitjançant aquest procés realitzarà de nou la darrera actualització de dades\r\n"
    "No executi aquesta operació si no es per indicació del personal de Quimbra, S.L.\r\n"
    "Està segur de que vol forçar l'actualització?");
inline const QString Descarregant = QStringLiteral("Descarregant arxiu %1 de %2 (%3)");
inline const QString Descomprimint = QStringLiteral("Descomprimint arxiu %1 de %2 (%3)");
inline const QString Inexistent = QStringLiteral("Arxiu inexistent");
inline const QString ErrorSocol = QStringLiteral("Winsock Error: ");
inline const QString Fallada =
    QStringLiteral("No s'ha rebut correctament l'actualització. Torni-ho a intentar més endavant");
inline const QString Rebuda =
    QStringLiteral("Actualització rebuda correctament\r\nTanqui el program i torni'l a obrir per instal·lar-la");
}  // namespace missatges_actualitzar

// The version whose data update a forced update runs again: the minor number
// less one ("3.3" gives "3.2"), and for a minor 0 the major less one with
// ".999" ("3.0" gives "2.999").
QString VersioAnterior(const VersioNumeros& versio);

// The largest update file, as it arrives and as it is restored: a server
// that sends more is stopped before anything larger is written.
inline constexpr qint64 kMidaMaximaArxiuActualitzacio = qint64(256) << 20;

// The file name of a download: the address after its last "/" (all of it
// when it holds none); "" when that is no file name ("", "." or "..").
QString NomArxiuDescarrega(const QString& adreca);

class frmActualitzarPerWeb : public QDialog {
    Q_OBJECT
public:
    // `revisio` is the program's one search, shared with the start-up check;
    // `nomPrograma` names the program's settings; `obreAdreca` hands a web
    // address to the desktop's browser; `connectat` is the connection test
    // run as the window opens.
    frmActualitzarPerWeb(Context& context, RevisioWeb& revisio, QString nomPrograma,
                         std::function<bool(const QUrl&)> obreAdreca, QWidget* parent = nullptr,
                         std::function<bool()> connectat = ConnexioInternet);
    ~frmActualitzarPerWeb() override;

    QFrame* frameBotons;
    QPushButton* cmbCercar;
    QPushButton* cmbActualitzar;
    QPushButton* cmbSortir;
    QRadioButton* optFields[2];
    QCheckBox* chkFields;
    QPlainTextEdit* txtMissatge;
    QLabel* lblLink;
    QFrame* frameProgres;
    QLabel* lblNumFitxer;
    QProgressBar* pb1;
    QProgressBar* pb2;
    QTcpSocket* wsckRebre;

    void cmbCercar_Click();
    void cmbActualitzar_Click();
    void cmbSortir_Click();
    void optFields_Click(int index);
    void chkFields_Click();
    void lblLink_Click();

    // The socket's events.
    void wsckRebre_Connect();
    void wsckRebre_DataArrival();
    void wsckRebre_Close();
    void wsckRebre_Error(QAbstractSocket::SocketError numero);

    // The enlarged layout (text box and progress above the buttons) is shown.
    bool ampliada() const { return ampliada_; }
    // No transfer is running.
    bool acabat() const { return Acabat; }

    // What the socket holds before the window has read it: a file arrives
    // faster than it is written, and an unbounded buffer only copies it again.
    static constexpr qint64 kMidaBufferLectura = 1 << 20;

    // The port every file is fetched on, whatever its address says; tests
    // point it at their own server.
    quint16 portRebuda = 80;
    // The system configuration folder that names the maker's public key.
    QString carpetaSistema = signed_files::kSystemConfigFolder;
    // The largest update file (tests make it smaller).
    qint64 midaMaximaArxiu = kMidaMaximaArxiuActualitzacio;
    // The slowest a file may arrive before it is given up.
    RitmeMinim ritmeMinim;

protected:
    // Closing the window (its close box, Escape) during a transfer aborts it,
    // as `cmbSortir` does; the window stays open.
    void reject() override;

private:
    void Form_Load();
    void posaDisposicio(bool ampliada);
    void habilitaControls(bool habilitat);
    void recepcio();
    void descarrega(const QString& adreca);
    void diuPerQueHaFallat();
    void passaATransferencia(const std::function<void()>& esdeveniment);
    void avortaTransferencia();
    bool installaRebuts();
    bool verificaIMou(const QString& staging, const QString& correu);
    QString carpetaFTP() const;

    Context& context_;
    RevisioWeb& revisio_;
    QString nomPrograma_;
    std::function<bool(const QUrl&)> obreAdreca_;
    std::function<bool()> connectat_;
    bool ampliada_ = false;
    // The news shown in the (read-only) text box, with their CR LF line ends,
    // as they are stored for the news window.
    QString novetats_;

    // The window's state, as the receive step and the socket's events share it.
    bool Acabat = true;
    bool TotCorrecte = true;
    QString NomArxiu;
    QString Servidor;
    QString CamiURL;
    // The transfer was stopped by the user, or by a failure already told.
    bool Interromput = false;
    std::unique_ptr<TransferenciaHttp> transferencia_;  // the current file's
    std::unique_ptr<ReplacingFile> fitxer_;  // its body, under a temporary name in `DadesFTP`
};

}  // namespace orvalda
