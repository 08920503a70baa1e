// `frmActualitzarDades`: phase 4 of the upgrade, the metadata refresh
// (upgrade/actualitza_metadades.h), in a window that names the family being
// refreshed and counts its rows. The work starts when the window is first
// shown; then "Proces finalitzat" and the user leaves with `Salida`. A
// failure that stops the run is shown as number and description, the family
// it stopped in is rolled back, and the window closes with `fallada()` set:
// the upgrade ends there.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "data/context.h"
#include "upgrade/finestra_fase.h"

namespace orvalda {

class LogActualitzacio;

namespace missatges_actualitzar_dades {
inline const QString Inicial = QStringLiteral("Actualización Nº");
inline const QString Finalitzat = QStringLiteral("Proces finalitzat");
inline const QString Sortir = QStringLiteral("Salir");
}  // namespace missatges_actualitzar_dades

class frmActualitzarDades : public FinestraFase {
    Q_OBJECT
public:
    // `model`: the path of the model database; `versioPrograma`: "major.minor".
    frmActualitzarDades(Context& context, QString model, QString versioPrograma, LogActualitzacio& log,
                        QWidget* parent = nullptr);

    // Set by the upgrade driver before the window is shown.
    QString UtilitzarJet;      // kept for the callers; one engine serves every model
    bool BuidaComuns = false;  // copy report, list and export definitions again

    QLabel* lblTaula;
    QProgressBar* pbSQL;
    QPushButton* Salida;

    bool fallada() const { return fallada_; }
    // The refresh ran to its end.
    bool fet() const { return activada() && !treballant() && !fallada_; }

    void Salida_Click();

protected:
    void Treballa() override;

private:
    void Form_Load();
    void executa();

    Context& context_;
    QString model_;
    QString versioPrograma_;
    LogActualitzacio& log_;
    bool fallada_ = false;
};

}  // namespace orvalda
