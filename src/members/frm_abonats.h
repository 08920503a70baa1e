// `frmAbonats`: the members' record window. The office keeps table `Socis`
// here one member at a time: browse, find, list, add, modify and delete, with
// the member's checks before every save, and see each member's receipts and
// turnstile passages beside the record. Adding, modifying and deleting need
// write access at the members' position of the user's rights.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QDate>
#include <array>
#include <memory>
#include <optional>

#include "data/recordset.h"
#include "forms/finestra_registre.h"
#include "forms/masked_edit.h"
#include "members/historial_abonat.h"

namespace orvalda {

class ModelConsulta;

class frmAbonats : public FinestraRegistre {
    Q_OBJECT
public:
    static constexpr int kPosicioAcces = 1;

    // Messages of the checks before saving, in the order they are made.
    static const QString kCodiRepetit;
    static const QString kDataAltaIncorrecte;
    static const QString kTipusSociIncorrecte;
    static const QString kTipusQuotaIncorrecte;
    static const QString kTarifaExcesosIncorrecte;
    static const QString kIBANIncorrecte;
    static const QString kDadesAssociades;
    // A typed value the member's field cannot hold ("%1" the field's caption).
    static const QString kValorIncorrecte;
    static const QString kValorMassaLlarg;

    explicit frmAbonats(Context& context, QWidget* parent = nullptr);
    ~frmAbonats() override;

    // Field boxes by the indexes the system gives them; 18, the observations,
    // is a multi-line box of its own (`txtObservacions`), and 22 is unused.
    std::array<QLineEdit*, 24> txtFields{};
    QPlainTextEdit* txtObservacions = nullptr;
    // 0 start date, 1 leaving date, 2 date the mandate was signed.
    std::array<MaskedEdit*, 3> mtxtFields{};
    // 0 member type, 1 fee type, 2 payment form, 3 BIC.
    std::array<QComboBox*, 4> comboFields{};
    // 0 sent to the desk, 1 inside, 2 offline card, 3 natural person, 4 first debit.
    std::array<QCheckBox*, 5> chkFields{};
    QLabel* lblBaixa = nullptr;

    QTabWidget* tabDades = nullptr;
    QTableView* grdRebuts = nullptr;
    QTableView* grdRegistre = nullptr;
    std::array<QRadioButton*, 4> optRebuts{};
    std::array<QRadioButton*, 3> optRegistre{};
    ModelConsulta& dcRebuts() const { return *dcRebuts_; }
    ModelConsulta& dcRegistre() const { return *dcRegistre_; }

    // The history grids of a member (its code as text).
    void RefrescaGrids(const QString& CodiSoci);
    void RefrescaGridRebuts(const QString& CodiSoci);
    void RefrescaGridRegistre(const QString& CodiSoci);

    // The checks before saving; they also work out the three dates that the
    // save writes.
    bool ValidaAbonat();

public slots:
    void txtFields_LostFocus(int index);
    void optRebuts_Click();
    void optRegistre_Click();

protected:
    bool ComprovaRegistre() override { return ValidaAbonat(); }
    void EscriuCampsPropis() override;
    QString MotiuNoEsborrar() override;
    void OmpleControlsPropis() override;
    void EstatCanviat() override;
    bool EsCampDeCerca(const QWidget& control) const override;
    void RellegitAmbEdicions() override;

private:
    void creaControls();
    void disposaControls();
    void carregaLlistes();
    void ajustaBotons();
    bool comprovaValorsCamps();
    bool teDadesAssociades(const QString& codi);
    QString codiActual() const;
    QLabel* etiqueta(QWidget* control, const QString& text);
    void mostraData(int index);

    std::unique_ptr<ModelConsulta> dcRebuts_;
    std::unique_ptr<ModelConsulta> dcRegistre_;
    std::map<QWidget*, QLabel*> etiquetes_;
    // The three dates as the last checks read them, written by the save.
    std::array<std::optional<QDate>, 3> dates_{};
    // The three date boxes' texts as the row last showed them.
    std::array<QString, 3> datesMostrades_{};
};

}  // namespace orvalda
