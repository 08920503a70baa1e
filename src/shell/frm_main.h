// `frmMain`: the program's frame window. Every other window is reached from
// its menus and button bar; it switches entries off by the user's rights,
// opens the turnstile console on the turnstile computer, and ends the
// program when it closes. Ctrl+F4 closes the window in front; a window back
// in front has the keyboard in the control the user was in.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>
#include <functional>

#include "data/context.h"
#include "shell/serveis.h"

namespace orvalda {

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain(Context& context, const Serveis& serveis, QWidget* parent = nullptr);

    // Loading: maximised, the user's rights applied, and the turnstile
    // console opened when this is the turnstile computer.
    void Form_Load();

    // Applies `AccessosUsuari` to the menu items and buttons: an area marked
    // "D" is switched off, any other letter (or none) switches it on. "BIC I
    // IBAN" is for the user "ADMIN" alone. Also called after a shift change.
    void PosarAccessos();

    // Shows a modeless window inside the frame, maximised, active and in front;
    // the frame owns it from then on and maximises it whenever it is activated.
    // Whenever it comes back to the front the keyboard is back in the control
    // the user was in. A window that ends as a dialog does (its own close
    // button) takes its frame with it.
    QWidget* mostraFinestra(QWidget* finestra);
    // The modeless window of that object name, brought to the front when it is
    // open; null when it is not.
    QWidget* portaAlDavant(const QString& nom);

    Context& context() { return context_; }
    QMdiArea* mdiArea = nullptr;

    QMenu* mnuArxiu = nullptr;
    QAction* mnuAbonats = nullptr;
    QAction* mnuCobraments = nullptr;
    QAction* mnuArxiuRatlla2 = nullptr;
    QAction* mnuAuxiliar = nullptr;
    QAction* mnuArxiuRatlla1 = nullptr;
    QAction* mnuSortir = nullptr;
    QMenu* mnuProcessos = nullptr;
    QAction* mnuFacturacio = nullptr;
    QAction* mnuAssignacioTiquets = nullptr;
    QMenu* mnuConfiguracio = nullptr;
    QMenu* mnuAccesos = nullptr;
    QAction* mnuPerfils = nullptr;
    QAction* mnuUsuaris = nullptr;
    QAction* mnuLlistes = nullptr;
    QAction* mnuImpressions = nullptr;
    QMenu* mnuParametres = nullptr;
    QAction* mnuContraAccess = nullptr;
    QAction* mnuParamGeneral = nullptr;
    QAction* mnuParamRestringida = nullptr;
    QMenu* mnuUtilitats = nullptr;
    QAction* mnuInformes = nullptr;
    QAction* mnuCopiaSeguretat = nullptr;
    QAction* mnuReparar = nullptr;
    QAction* mnuAssistenciaRemota = nullptr;
    QAction* mnuActualitzarWeb = nullptr;
    QAction* mnuBICIBAN = nullptr;
    QMenu* mnuAjuda = nullptr;
    QAction* mnuAjudaBotons = nullptr;
    QAction* mnuAjudaNovetats = nullptr;

    QToolBar* Toolbar1 = nullptr;
    QAction* cmbAbonats = nullptr;
    QAction* cmbCobraments = nullptr;
    QAction* cmbFacturacio = nullptr;
    QAction* cmbTorns = nullptr;
    QAction* cmbCopia = nullptr;
    QAction* cmbInformes = nullptr;
    QAction* Sortir = nullptr;

signals:
    // The main window closed: the program ends, whatever else is open.
    void programaAcabat();
    // The backup window put the data file back from a copy and the shared
    // connection is open on it: windows holding rows read from the file
    // before read them again.
    void dadesRecuperades();

public slots:
    void mnuAbonats_Click();
    void mnuCobraments_Click();
    void mnuAuxiliar_Click();
    void mnuSortir_Click();
    void mnuFacturacio_Click();
    void mnuAssignacioTiquets_Click();
    void mnuPerfils_Click();
    void mnuUsuaris_Click();
    void mnuLlistes_Click();
    void mnuImpressions_Click();
    void mnuContraAccess_Click();
    void mnuParamGeneral_Click();
    void mnuParamRestringida_Click();
    void mnuInformes_Click();
    void mnuCopiaSeguretat_Click();
    void mnuReparar_Click();
    void mnuAssistenciaRemota_Click();
    void mnuActualitzarWeb_Click();
    void mnuBICIBAN_Click();
    void mnuAjudaBotons_Click();
    void mnuAjudaNovetats_Click();
    void cmbTorns_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* afegeix(QMenu* menu, const char* name, const QString& caption, void (frmMain::*slot)());
    QAction* boto(const char* name, const QString& picture, const QString& tooltip, void (frmMain::*slot)());
    void obre(const QString& finestra);
    // Runs a command; an error it raises is shown with its number and
    // description. A lost connection cannot be worked around: the program ends.
    void executa(const std::function<void()>& command);
    void actualitzaEstat();

    Context& context_;
    const Serveis& serveis_;

    // Per entry: the window that must exist for it, and the rights position
    // (1-based) that governs it, 0 for none.
    struct Entrada {
        QAction* action;
        QString finestra;  // "" when the entry needs no later window
        int posicio;
    };
    std::vector<Entrada> entrades_;
    QString accessos_;       // the rights last applied
    bool bicIbanPermes_ = false;
};

}  // namespace orvalda
