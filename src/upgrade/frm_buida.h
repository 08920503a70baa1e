// `frmBuida`: the window of phase 2 of the upgrade, the structure alignment
// (upgrade/alineacio_estructura.h). It shows the step, the table, the column
// and the copied rows, and lists in `txtCanvis` the changes the user has to
// make by hand. The work runs when it is first shown; the title bar's close
// does nothing until the work is over and then acts as `Salida`.
//
// `AlineacioBuida` is the driver's phase-2 hook: it runs the window's work
// inside the driver's transaction and afterwards waits for `Salida`; with
// manual changes pending the program then ends. The work runs behind the
// window guard however the window is shown: a failure rolls the transaction
// back, is shown, and ends the upgrade.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

#include "data/context.h"
#include "upgrade/alineacio_estructura.h"
#include "upgrade/fase_alineacio.h"
#include "upgrade/finestra_fase.h"

namespace orvalda {

class frmBuida : public FinestraFase, private VistaAlineacio {
    Q_OBJECT
public:
    // `model`: the model database; `versioPrograma`: "major.minor".
    frmBuida(Context& context, QString model, QString versioPrograma, LogActualitzacio& log,
             QWidget* parent = nullptr);

    // Kept for the callers: one engine reads every model.
    QString UtilitzarJet;

    QLabel *Label1, *Label2, *Label4, *Label5, *Label7;
    QLabel *lblNumPas, *lblNumTaula, *lblNomTaula, *lblNumCamp, *lblNomCamp;
    QProgressBar *pbPas, *pbTaula, *pbCamp, *pbDades;
    QPlainTextEdit* txtCanvis;
    QPushButton* Salida;

    bool CalRevisioManual() const { return calRevisioManual_; }
    // The text of `txtCanvis` as written, its lines ended by CR LF.
    const QString& textCanvis() const { return canvis_; }
    // The user left through `Salida` with nothing to change by hand.
    bool continua() const { return sortida_ && !calRevisioManual_; }
    // The work failed: the failure has been shown, the transaction it ran in
    // rolled back.
    bool fallada() const { return fallada_; }

    void Salida_Click();

protected:
    void Treballa() override;
    void reject() override;

private:
    void ComparaEstructura();
    void repinta(bool araMateix = false);
    void pas(int numero) override;
    void taula(const QString& nom, int numero, int total) override;
    void camp(const QString& nom, int numero, int total) override;
    void dades(qint64 numero, qint64 total) override;
    void nota(const QString& text) override;

    Context& context_;
    QString model_;
    QString versioPrograma_;
    LogActualitzacio& log_;
    QString canvis_;
    bool calRevisioManual_ = false;
    bool sortida_ = false;
    bool fallada_ = false;
    // What the table, column and data rows show at the next repaint.
    struct FilaProgres {
        QString nom;
        qint64 numero = 0;
        qint64 total = 0;
    };
    FilaProgres taula_, camp_, dades_;
    static constexpr qint64 kMilisegonsEntreRepintats = 40;
    QElapsedTimer rellotge_;
    qint64 darrerRepintat_ = -1;
};

class AlineacioBuida : public FaseAlineacio {
public:
    explicit AlineacioBuida(QString versioPrograma);
    ~AlineacioBuida() override;

    bool Alinea(Context& context, const QString& model, LogActualitzacio& log) override;
    bool Finalitza(Context& context, LogActualitzacio& log) override;

    frmBuida* finestra() const { return finestra_.get(); }

private:
    QString versioPrograma_;
    std::unique_ptr<frmBuida> finestra_;
};

}  // namespace orvalda
