// `frmPlomvik`: the archive tool's window. The first tab compresses one file
// into an archive, the second restores the file an archive holds; the archive
// class does the work, the window chooses paths and level, checks them and
// reports the outcome.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orvalda {
class Clock;
class DialogPort;
class clsCryptoAPIandCompression;
}  // namespace orvalda

namespace orvalda::plomvik {

class frmPlomvik : public QDialog {
    Q_OBJECT
public:
    static inline const QString kProgramTitle = QStringLiteral("Plomvik");

    frmPlomvik(DialogPort& dialogs, const Clock& clock, int majorVersion, int minorVersion,
               QWidget* parent = nullptr);
    ~frmPlomvik() override;

    QTabWidget* SSTab1;
    // Control arrays, indexed as the window's controls are; unused indexes are null.
    std::array<QLabel*, 15> lblFields{};
    std::array<QLineEdit*, 4> txtFields{};
    std::array<QPushButton*, 4> cmdSeleccio{};
    QComboBox* Nivell;
    QPushButton* Gravar;
    QPushButton* Recuperar;
    QPushButton* Sortir;

    // The result of the last archive operation; 0 is success.
    int resultat() const { return resultat_; }

public slots:
    void SSTab1_Click(int tab);
    void txtFields_GotFocus(int index);
    void cmdSeleccio_Click(int index);
    void Gravar_Click();
    void Recuperar_Click();
    void Sortir_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    int message(const QString& text, int style);
    void reportFailure(const QString& action, int result);

    DialogPort& dialogs_;
    const Clock& clock_;
    int majorVersion_;
    int minorVersion_;
    std::unique_ptr<clsCryptoAPIandCompression> arxiu_;
    int resultat_ = 0;
};

}  // namespace orvalda::plomvik
