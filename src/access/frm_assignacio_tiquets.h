// `frmAssignacioTiquets` ("Assignació de tíquets"): the office's view of one
// exit day's paid tickets, with their totals by series, the numbering of the
// day in the invoicing series "A" ("Renumerar") and the printed list of the
// day's numbered tickets ("Imprimir"). Every ticket of a day is in the
// series: the window offers no way to take one out of it.
//
// A modeless child of the main window, one instance. It reads the rights of
// the ticket series: without "E" it shows and prints, and does not number.
#pragma once

#include <QLabel>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QWidget>
#include <array>
#include <optional>

#include "access/serie_tiquets.h"
#include "data/context.h"
#include "forms/masked_edit.h"
#include "forms/model_consulta.h"

namespace orvalda {

class frmAssignacioTiquets : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPosicioAcces = 11;
    static inline const QString kDataIncorrecte = QStringLiteral("Data incorrecte");

    explicit frmAssignacioTiquets(Context& context, QWidget* parent = nullptr);
    ~frmAssignacioTiquets() override;

    QTableView* grdTiquets = nullptr;
    QGroupBox* Frame1 = nullptr;
    MaskedEdit* mtxtFields0 = nullptr;  // `mtxtFields` element 0: the day
    QPushButton* cmbVeure = nullptr;
    std::array<QLabel*, 4> lblFields{};  // day, unassigned, series A, other series
    QPushButton* cmbRenumerar = nullptr;
    QPushButton* cmbImprimir = nullptr;
    QToolBar* AnuncTB = nullptr;
    QAction* Salida = nullptr;

    ModelConsulta& dcTiquetsRS() { return *dcTiquetsRS_; }
    // The day whose tickets are shown; none until the first "Veure".
    const std::optional<QDate>& diaMostrat() const { return diaMostrat_; }
    const TotalsTiquets& totals() const { return totals_; }

public slots:
    void Form_Load();
    void cmbVeure_Click();
    void cmbRenumerar_Click();
    void cmbImprimir_Click();
    void Salida_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The day typed, or nothing after "Data incorrecte" has been shown.
    std::optional<QDate> diaTriat();
    // Reads the day's tickets and their totals.
    void mostra(const QDate& dia);
    void CalculaTotals(const QDate& dia);
    void FormataImport();
    bool teEscriptura() const;

    Context& context_;
    ModelConsulta* dcTiquetsRS_ = nullptr;
    std::optional<QDate> diaMostrat_;
    TotalsTiquets totals_;
    bool primerCop_ = true;
};

}  // namespace orvalda
