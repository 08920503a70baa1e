// `frmTorns` ("Comunicacions amb els Torns"): the turnstile console, where
// the cashier works at the pay desk. On the turnstile computer it also drives
// the turnstiles: loading initialises the hub, the first activation starts
// the reading loop, and stopping the communications ends the program. On any
// other workstation it is a pay desk only.
//
// Every slot runs through the windows' guard: a failure is shown with its
// number and description and the console goes on.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "access/bucle_principal.h"
#include "access/decisio_pas.h"
#include "access/linia_concentrador.h"
#include "access/llista_passos.h"
#include "access/torns_mabyc.h"
#include "access/valida_tiquet_sortida.h"
#include "data/money.h"
#include "data/context.h"
#include "data/recordset.h"
#include "forms/masked_edit.h"
#include "platform/serial_line.h"

class QLineEdit;

namespace orvalda {

class frmTorns : public QWidget {
    Q_OBJECT
public:
    static inline const QString kPreguntaAturar = QStringLiteral("¿Segur que vol finalitzar les comunicacions?");
    static constexpr int kFilesPassos = LlistaPassosRotativa::kFiles;
    static inline const QString kSortidaAnterior = QStringLiteral("Sortida anterior a l'entrada!");
    // A collection whose ticket could not be stored; the error follows it.
    static inline const QString kTiquetNoDesat =
        QStringLiteral("El tiquet no s'ha desat. Torneu a provar de cobrar-lo.");
    static inline const QString kSeleccioTiquet = QStringLiteral("Tiquets.NumTiquet=");
    static inline const QString kPreguntaTancament = QStringLiteral("Segur que vols fer un tancament?");
    // After the engine's own error: the shift may still be closed.
    static inline const QString kPreguntaTancarSenseDocument =
        QStringLiteral("No s'ha pogut imprimir el tancament. Vols tancar el torn igualment?");
    // "Ara l'abonat " + code + one of the two endings.
    static inline const QString kAraAbonat = QStringLiteral("Ara l'abonat ");
    static inline const QString kSiEsDins = QStringLiteral(" SI és dins");
    static inline const QString kNoEsDins = QStringLiteral(" NO és dins");
    // The member of the newest passage is no longer among the members read.
    static inline const QString kSociNoTrobat = QStringLiteral("L'abonat %1 ja no és a la taula de socis.");

    explicit frmTorns(Context& context, QWidget* parent = nullptr);
    ~frmTorns() override;

    // Ends the whole program; called once the communications have stopped.
    std::function<void()> acabaPrograma;
    // The shift closing's calls upward: the login window, shown modally, and
    // the main window's `PosarAccessos` for the user it leaves current.
    std::function<void()> mostraLogin;
    std::function<void()> posarAccessos;

    // State of the console.
    bool Aturar = false;
    bool Comunicacions = false;
    bool LectorTargesPresent = false;
    std::array<bool, kNumTorns> TornActiu{};
    QString TextLector;
    long ProperTiquet = 1;
    QString NumInternLlegit;
    int TarifaTiquet = 1;
    // The moment the ticket on the pay desk was priced.
    QDate DataSortidaTiquet;
    QTime HoraSortidaTiquet;
    bool HiHaRebutsPendents() const { return decisio_.HiHaRebutsPendents(); }
    bool lecturaEngegada() const { return lecturaEngegada_; }

    // The console's serial lines, its decision and its open tickets.
    LiniaConcentrador commTorns;
    SerialLine commTarges;
    QTimer timerInterrogarMabyc;
    DecisioPas& decisio() { return decisio_; }
    LlistaPassosRotativa& llista() { return llista_; }
    BuclePrincipal& bucle() { return bucle_; }
    // The turnstiles of hub kind "Mabyc", on a line of their own.
    TornsMabyc& mabyc() { return mabyc_; }
    Recordset* rsTiquets() { return rsTiquets_.get(); }

    // The rolling list of passages.
    struct FilaDades {
        QFrame* frameDades = nullptr;
        QLabel* lblNom = nullptr;
        QLabel* lblMatricula = nullptr;
        QLabel* lblCodi = nullptr;
        QLabel* lblTarja = nullptr;
        QLabel* lblTorn = nullptr;
        QLabel* lblMotiu = nullptr;
        QLabel* picOK = nullptr;
        QLabel* picStop = nullptr;
    };
    std::array<FilaDades, kFilesPassos> files{};
    QWidget* capcalera = nullptr;  // the captions over the rows

    QLabel* Label7 = nullptr;
    QLabel* lblDarrera = nullptr;
    QLabel* lblUsuari = nullptr;
    QPushButton* cmdSortir = nullptr;
    QPushButton* cmdRefresc = nullptr;
    QPushButton* cmbCanviaEstat = nullptr;
    QPushButton* cmbTancar = nullptr;

    // The pay desk; its behaviour comes with the pay desk itself.
    MaskedEdit* txtDataEntrada = nullptr;
    MaskedEdit* txtHoraEntrada = nullptr;
    QPushButton* cmbManual = nullptr;
    std::array<QPushButton*, 4> cmbImport{};
    QLabel* lblImportEuros = nullptr;
    QLineEdit* txtCobratEuros = nullptr;
    QLabel* lblCanviEuros = nullptr;
    QPushButton* cmbCobrar1 = nullptr;  // `cmbCobrar` index 1

public slots:
    void Form_Load();
    // Runs each time the console becomes the window in front (in the main
    // window's frame, or as a window of its own): maximised, the reading
    // started once, and the keyboard focus given to the box the cashier
    // types in.
    void Form_Activate();
    void cmdSortir_Click();

    // The shift closing (F8): the closing document, the open tickets closed
    // in the cashier's name, the next cashier's login and rights.
    void cmbTancar_Click();
    // The inside-flag correction (F9) after a direction refusal.
    void cmbCanviaEstat_Click();
    // Members and receipts read again; the desk reader started again.
    void cmdRefresc_Click();

    // The pay desk. A tariff key prices the stay up to now; collecting
    // stores the ticket with the next free number and prints it.
    void cmbImport_Click(int Index);
    void cmbManual_Click();
    void txtCobratEuros_Change();
    void cmbCobrar_Click(int Index);
    // A typed change of an entry box: the price no longer holds.
    void txtEntrada_Change();
    // Takes what the desk reader sent; a whole ticket fills the entry and is
    // priced at the first tariff.
    void LlegeixLectorTargetes();
    // The console's own keys (F1 to F4, F6, F8, F9); true when the key was one.
    bool TeclaConsola(int key, Qt::KeyboardModifiers modifiers);
    // The main window closed: the program ends without the question, the
    // lines and recordsets closed first.
    void Finalitza();
    // The data file was put back from a copy and the shared connection is
    // open on it: members, receipts, today's passages and open tickets are
    // read again as at load, and the repeat filter starts afresh, so that no
    // decision rests on rows of the file that was replaced. The desk reader
    // and the turnstiles are left as they are.
    void RecarregaDades();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void IniciaComunicacions();
    void IniciaLectorTargetes();
    void EngegaLectura();
    // The stop the user confirmed, taken at the loop's next step.
    void AturaComunicacions();
    void TancaTot() noexcept;
    void pintaFila(int fila);
    // The console to the front of the frame (or of the desktop), as a ticket
    // read at the desk brings it.
    void PortaAlDavant();
    // A priced ticket: the console to the front with the focus in the amount,
    // at once, or once the dialog that holds the keyboard has closed.
    void PreparaCobrament();
    // Whether the console is the window in front, the one the keyboard goes to.
    bool alDavant() const;
    // The keyboard focus to the cashier's box, its text selected: now, and
    // again once the activation under way has been handled, since the frame
    // hands the focus to a remembered control of its own as it activates a
    // window.
    void FocusCaixer(QLineEdit* capsa);
    // The box the cashier was last in, while it takes typing; otherwise the
    // amount collected.
    QLineEdit* capsaCaixer() const;
    void tractaRegistreLector(const QString& registre);
    void ImprimeixTiquet(long NumTiquet);
    // The next ticket number and the open tickets, as at load.
    void LlegeixTiquets();
    std::optional<QTime> horaEntrada() const;

    Context& context_;
    LlistaPassosRotativa llista_;
    DecisioPas decisio_;
    BuclePrincipal bucle_;
    TornsMabyc mabyc_;
    ValidacioTiquets validacio_;
    std::unique_ptr<Recordset> rsTiquets_;
    bool lecturaEngegada_ = false;
    bool llegintLector_ = false;
    bool avisPortTargesMostrat_ = false;  // the reader's port failure is said once per console
    QPointer<QLineEdit> capsaCaixer_;     // the box the cashier typed or clicked in last
    QMetaObject::Connection activacio_;   // the frame window's activation
    QTimer esperaDialeg_;                 // a priced ticket waiting for a dialog to close

    // The price on the desk: what was priced, and whether it may be
    // collected (a successful pricing, not edited since, not collected yet).
    struct Preu {
        QDate DataEntrada;
        QTime HoraEntrada;
        Money Import;
    };
    std::optional<Money> importMostrat_;
    std::optional<Preu> preu_;
    bool acabat_ = false;
};

}  // namespace orvalda
