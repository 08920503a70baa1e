// What the upgrade's progress windows share: each does its work once, when it
// is first shown (centred on the screen), and cannot be left while the work
// runs: neither its exit button nor the title bar's close does anything
// until then.
#pragma once

#include <QDialog>

namespace orvalda {

class FinestraFase : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // The window's work, run once; showing the window runs it (tests call it).
    void Form_Activate();
    bool activada() const { return activada_; }
    bool treballant() const { return treballant_; }

protected:
    // The work itself; called once, with the window counted as working.
    virtual void Treballa() = 0;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool activada_ = false;
    bool treballant_ = false;
};

}  // namespace orvalda
