// `frmParametresV2`: the restricted settings. This station's own settings
// (data file, external database program, database password, and the device
// behind each serial port number) and the turnstile settings all stations
// share in `Configuracio` (turnstile computer, hub kind, ports, and through
// `frmConfigTorn` the per-turnstile settings). A new data file or password
// takes effect at the next start; the rest is in `Parametres` at once.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "data/context.h"
#include "platform/serial_ports.h"

namespace orvalda {

class frmParametresV2 : public QDialog {
    Q_OBJECT
public:
    explicit frmParametresV2(Context& context, QWidget* parent = nullptr);

    QTabWidget* SSTab1 = nullptr;
    // (0) data file, (1) external database program, (2) turnstile computer,
    // (3) password, (4) its confirmation.
    std::array<QLineEdit*, 5> txtFields{};
    QComboBox* comboTipusTorn = nullptr;
    // (0) port of the desk card reader, (1) port of the turnstile hub: "CAP", "COM1".."COM4".
    std::array<QComboBox*, 2> comboFields{};
    // The device of this station behind "COM1" to "COM4".
    std::array<QComboBox*, kSerialPortCount> comboDispositius{};
    QPushButton* cmbDades = nullptr;
    QPushButton* cmbAccess = nullptr;
    QPushButton* cmbConfiguraTorns = nullptr;
    QPushButton* cmbAcceptar = nullptr;
    QPushButton* cmbSortir = nullptr;

    // The whole record as it was when the window loaded; Cancel puts it back.
    DadesParametres CopiaParametres;

public slots:
    void Form_Load();
    void cmbAcceptar_Click();
    void cmbSortir_Click();
    void cmbConfiguraTorns_Click();
    void cmbDades_Click();
    void cmbAccess_Click();

private:
    void OmpleCamps();
    void triaFitxer(QLineEdit* camp, const QString& filtre);
    int pregunta(const QString& text);
    void avisa(const QString& text, int icona);
    bool gravaEstacio();
    void desfesEstacio();

    Context& context_;
    // What the station's own boxes showed at load, to write only what changed.
    std::array<QString, kSerialPortCount> dispositiusMostrats_;

    // This station's own values an accept wrote, each with what it replaced
    // (nothing when the value was not stored): when the shared settings are
    // refused they are put back, so both are saved or neither.
    struct ValorDesat {
        QString nom;
        std::optional<QString> abans;
    };
    std::vector<ValorDesat> dadesDesades_;
    std::vector<std::pair<int, std::optional<QString>>> dispositiusDesats_;  // port number, device stored before
};

}  // namespace orvalda
