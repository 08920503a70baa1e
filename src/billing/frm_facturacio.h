// `frmFacturacio` ("Procés de facturació"): the office's invoicing run for a
// billing date. The window gathers the date and the excess choices, asks its
// question before anything is locked, runs the engine (billing/facturacio.h)
// on a private connection in a worker thread while it shows progress, and
// shows the outcome. Opened modally from the main window.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <memory>

#include "billing/facturacio.h"
#include "data/context.h"
#include "forms/masked_edit.h"

namespace orvalda {

class frmFacturacio : public QDialog {
    Q_OBJECT
public:
    // The access letter at this position must be "E" to invoice.
    static constexpr int kPosicioAcces = 3;

    explicit frmFacturacio(Context& context, QWidget* parent = nullptr);
    ~frmFacturacio() override;

    QLabel* Label1 = nullptr;
    MaskedEdit* mtxtData = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkFacturar = nullptr;
    QCheckBox* chkBorrar = nullptr;
    QPushButton* Facturar = nullptr;
    QPushButton* Salida = nullptr;
    QProgressBar* pbFacturacio = nullptr;

    // How long the run's connection waits on a data file locked by another
    // station before it gives up (tests shorten it).
    int esperaFitxerOcupatMs = Connection::kBusyTimeoutMs;

    bool facturant() const { return fil_ != nullptr; }

public slots:
    void Form_Load();
    void chkFacturar_Click();
    void Facturar_Click();
    void Salida_Click();
    void reject() override;

signals:
    // A run has ended and its outcome has been shown.
    void facturacioAcabada();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // "Ja hi ha rebuts amb aquesta data..." answered Yes.
    bool mateixaData();
    // Starts the run on its own thread.
    void comenca(const OpcionsFacturacio& opcions);
    void posaFacturant(bool enMarxa);
    void progres(int fets, int total);
    void acaba();

    Context& context_;
    QThread* fil_ = nullptr;
    OpcionsFacturacio opcions_;  // those of the run under way, or the last one
    // Filled by the worker thread, read once it has finished.
    struct Sortida {
        std::optional<ResultatFacturacio> resultat;
        std::optional<Error> error;
    };
    std::shared_ptr<Sortida> sortida_;
};

}  // namespace orvalda
