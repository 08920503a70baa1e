// `frmAjudaBotons`: the help window that explains the record toolbar's
// buttons, each picture with its one-line explanation beside it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QToolButton>
#include <array>

namespace orvalda {

class frmAjudaBotons : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNumBotons = 12;

    explicit frmAjudaBotons(QWidget* parent = nullptr);

    // The toolbar button whose picture stands at an index, and its explanation.
    static QString BotoDe(int index);
    static QString ExplicacioDe(int index);
    static QPixmap ImatgeDe(int index);

    std::array<QLabel*, kNumBotons> picBotons{};
    std::array<QLabel*, kNumBotons> lblLabels{};
    QToolButton* Salida = nullptr;

public slots:
    void Salida_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool centrat_ = false;
};

}  // namespace orvalda
