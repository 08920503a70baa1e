// `frmBackup` ("Còpies de seguretat"): the modal window in which the user
// copies the data file into a dated archive (tab "Copiar") and puts it back
// from one (tab "Restaurar"). The main window's backup command and the "/cs"
// start open it while the shared connection is closed. From load to close the
// window holds the data file alone, so no station opens it during a restore;
// when it cannot, only "Sortir" and the file choices work. The work itself is
// copia_seguretat.h's; the window chooses the paths and says how it went.
//
// A caller that leaves the send button shown (none of the program's does) may
// mail a fresh backup to the support address through the mail window: the
// archive is made in a private temporary folder and removed once sent.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "data/context.h"
#include "data/lock_file.h"
#include "net/frm_enviar_correu.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace orvalda {

class clsCryptoAPIandCompression;

class frmBackup : public QDialog {
    Q_OBJECT
public:
    // Texts of this window's own refusals and failures.
    static inline const QString kNomNoValid = QStringLiteral("Ha de seleccionar un nom d'arxiu vàlid");
    static inline const QString kDirectoriNoValid = QStringLiteral("Ha de seleccionar un directori vàlid");
    static inline const QString kArxiuNoExistent = QStringLiteral("Ha de seleccionar un arxiu existent");
    static inline const QString kCopiaFeta = QStringLiteral("Còpia de seguretat realitzada amb èxit");
    static inline const QString kCopiaRecuperada = QStringLiteral("S'ha recuperat la Còpia de seguretat amb èxit");
    static inline const QString kDestiEsLaBase =
        QStringLiteral("La còpia de seguretat no es pot desar sobre la mateixa base de dades. Triï un altre nom "
                       "d'arxiu.");
    static inline const QString kEsUnaBase =
        QStringLiteral("L'arxiu seleccionat és una base de dades, no una còpia de seguretat. No s'ha recuperat "
                       "res.");
    static inline const QString kNoObre =
        QStringLiteral("La còpia de seguretat no s'obre amb la contrasenya actual de la base de dades o no és una "
                       "base de dades del programa. La base de dades no s'ha modificat.");
    static inline const QString kMalmesa =
        QStringLiteral("La còpia de seguretat està malmesa. La base de dades no s'ha modificat.");
    static inline const QString kSegurEnviar =
        QStringLiteral("Està segur de voler enviar una còpia de seguretat a Quimbra?");
    static inline const QString kTitolAtencio = QStringLiteral("ATENCIÓ");
    static inline const QString kCopiaEnviada = QStringLiteral("Còpia de seguretat enviada a Quimbra amb èxit");

    // Where the support address is kept: a machine-wide value of the program's
    // section "Registre", whose default the installation's build sets.
    static inline const QString kValorAdrecaSuport = QStringLiteral("CorreuSuport");
    static QString AdrecaSuport(Context& context);

    // `AmagarButoMail`: hides the send-by-mail button at load.
    explicit frmBackup(Context& context, bool AmagarButoMail = false, QWidget* parent = nullptr);
    ~frmBackup() override;

    const bool AmagarButoMail;

    QTabWidget* SSTab1 = nullptr;
    // Indexed as the window's labels are: the fixed texts and the values
    // (2 name and 3 folder of the backup, 5 the date, 8 name and 9 folder of
    // the archive to restore, 11 its creation date). Unused indexes are null.
    std::array<QLabel*, 15> lblFields{};
    std::array<QPushButton*, 2> cmdSeleccio{};
    QComboBox* Nivell = nullptr;
    QPushButton* Gravar = nullptr;
    QPushButton* Recuperar = nullptr;
    QPushButton* EnviarMail = nullptr;
    QPushButton* Sortir = nullptr;

    // The mail window's servers and connection state (tests set their own).
    frmEnviarCorreu::Entorn entornCorreu;

    // The result of the last archive operation; 0 is success.
    int resultat() const { return resultat_; }
    // Whether the window holds the data file alone.
    bool usExclusiu() const { return sole_.held(); }

public slots:
    void SSTab1_Click(int tab);
    void cmdSeleccio_Click(int index);
    void Gravar_Click();
    void Recuperar_Click();
    void EnviarMail_Click();
    void Sortir_Click();

protected:
    void done(int result) override;

private:
    void buildControls();
    void Form_Load();
    void PosarTextos();
    QString carpetaInicial() const;
    void mostraFallada(const QString& accio, int result);
    void buidaRestauracio();
    void enviaCopia();
    void enviaArxiu(const QString& arxiu);
    int avisa(const QString& text, int icona);

    Context& context_;
    std::unique_ptr<clsCryptoAPIandCompression> arxiu_;
    LockFile sole_;
    int resultat_ = 0;
};

// Shows the window modally as the program's two callers do, with the
// send-by-mail button hidden, and returns when it has closed (its hold on the
// data file released).
void MostraFrmBackup(Context& context, QWidget* parent);

}  // namespace orvalda
