// `frmCobraments` ("Gestió de cobraments"): the office's list of receipts
// with their member, billing bank and payment form, its filters, the count
// and sum of what it lists, and the actions on the receipts the user selects
// (billing/accions_cobraments.h). One instance, a child of the main window.
//
// The grid reads its rows a page at a time on the shared connection, so a
// write committed by an action is what the next read shows: nothing waits to
// see it. It holds the whole filter's rows from the start and reads a page
// only when the user goes to it, from the receipts next to it (the last rows
// from the end, so Ctrl+End or the scroll bar's end shows them at once). So
// receipts other stations add or remove meanwhile never make a receipt show
// twice or go missing; where they make the list longer or shorter than
// counted, it grows or shrinks where the grid finds it, and the count and
// sum are read again. The selection is kept by receipt key, so it survives
// the re-reads that show an action's changes. Without "E" at the window's
// position of the user's rights the list and its filters work, and every
// action that writes is hidden.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "billing/accions_cobraments.h"
#include "billing/remesa.h"
#include "data/context.h"
#include "data/imprimeix_informe.h"
#include "forms/masked_edit.h"
#include "forms/model_consulta.h"
#include "forms/progres_cancel.h"

class QAction;
class QMdiSubWindow;

namespace orvalda {

// Sends one document to the print engine: the report's key and its two
// selections. Shows its own failure; returns whether the document printed.
using ImprimeixDocument =
    std::function<bool(Context&, const QString& ClauInforme, const QString& Filtre1, const QString& Filtre2)>;

// The grid: several rows selectable. It tells before the user's click or key
// clears the whole selection, so the window forgets the rows not yet read too.
// It reads the rows it is about to draw; where its list grows or shrinks above
// the rows shown, it moves with them, so what the user looks at stays put.
class GraellaRebuts : public QTableView {
    Q_OBJECT
public:
    explicit GraellaRebuts(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

signals:
    void seleccioEsborrada();

protected:
    void paintEvent(QPaintEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    // The scroll bar's step for one row.
    int pasFila() const;
    // Where the scroll bar stands, and the first row in sight, before rows
    // are inserted or removed.
    void recordaVista();
    void desplacaFiles(int quantes);
    std::vector<QMetaObject::Connection> connexions_;  // to the model shown
    int valorBarra_ = 0;
    int dalt_ = 0;
};

class frmCobraments : public QWidget {
    Q_OBJECT
public:
    // The access letter at this position must be "E" for any action that writes.
    static constexpr int kPosicioAcces = 2;

    explicit frmCobraments(Context& context, QWidget* parent = nullptr);
    ~frmCobraments() override;

    GraellaRebuts* grdRebuts = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* lblSuma = nullptr;
    QGroupBox* frmDates = nullptr;
    std::array<QLabel*, 2> lblFields{};
    std::array<MaskedEdit*, 2> mtxtFields{};
    QPushButton* cmbFiltreDates = nullptr;
    QGroupBox* frmEstat = nullptr;
    std::array<QRadioButton*, 4> optEstat{};
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 3> optImpres{};
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 2> optForma{};
    QComboBox* comboForma = nullptr;  // shows Descripcio, holds CodiFormaPagament
    QGroupBox* frmQuin = nullptr;
    std::array<QRadioButton*, 2> optQuin{};
    QComboBox* comboBancFact = nullptr;  // shows Descripcio, holds CodiBancFact
    QToolBar* AnuncTB = nullptr;

    // The toolbar's buttons by name (`cmbCobrar`, `cmbImpagar`, `cmbBanc`,
    // `cmbMarcar`, `cmbDesmarcar`, `Command1`, `cmbImprimir`, `cmbGravarD`,
    // `cmbLlegirD`, `Salida`).
    QAction* boto(const QString& nom) const;

    ModelConsulta& dcRebuts() const { return *dcRebuts_; }
    const SeleccioRebuts& seleccio() const { return seleccio_; }
    // The selected receipts' keys in selection order (the whole filter's, read now).
    std::vector<ClauRebut> clausSeleccionades();
    // The filter as the boxes show it; nothing while a date box holds no real date.
    std::optional<FiltreCobraments> filtreActual() const;

    // Written by the bank chooser: the chosen bank, "" for no change.
    QString CanviBanc;
    QString CampOrdenacio;
    bool OrdreDescendent = true;
    // Set by the remittance before its writer runs: whether the selection
    // holds first debits, recurrent ones.
    bool HiHaPrimers = false;
    bool HiHaRecurrents = false;

    // The receipt print: the program's print engine, made by the context's
    // factory as every other document's.
    ImprimeixDocument imprimeixInforme = ImprimeixInforme;
    // How long a return file is read before its progress shows (tests shorten it).
    int msFinsAlProgres = ProgresCancel::kMsFinsAMostrar;

public slots:
    void Form_Load();
    // The window came to the front inside the main window: the user's print
    // marks are cleared and the list read again.
    void Form_Activate();
    void RefrescaGrid();
    void grdRebuts_DblClick(const QModelIndex& index);
    void optForma_Click();
    void optQuin_Click();
    void cmbMarcar_Click();
    void cmbDesmarcar_Click();
    void cmbCobrar_Click();
    void cmbImpagar_Click();
    void cmbBanc_Click();
    void Command1_Click();
    void cmbImprimir_Click();
    // "Gravar Disquet": the selected receipts as a SEPA or Norma 19 remittance
    // file, then marked charged.
    void cmbGravarD_Click();
    // "Llegir Disquet": the bank's return file; the debits it names as
    // rejected become returned today.
    void cmbLlegirD_Click();
    void Salida_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void construeixControls();
    QAction* afegeixBoto(const QString& nom, const QString& tooltip, const QIcon& icona);
    void omple(QComboBox& combo, const QString& sql);
    bool teEscriptura() const;
    // Reads the list again with the same filter, keeping the selection, to show an action's changes.
    void mostraCanvis();
    // The grid's rows, their count and sum: the grid holds every row of the
    // filter at once and reads only the pages shown.
    void obreLlista(const FiltreCobraments& filtre, CamiRebuts cami);
    // The rows of [primera, darrera] at hand shown selected exactly when their receipt is.
    void reflecteixSeleccio(int primera, int darrera);
    // The list found longer or shorter than counted: its count and sum are read again.
    void llistaCanviada();
    // The columns' least widths: as the window was drawn, and as the widest
    // date and the filter's widest amount (`suma`).
    void mideMinims(const SumaCobraments& suma);
    void seleccioCanviada(const QItemSelection& triades, const QItemSelection& deixades);
    ClauRebut clauDeFila(int fila) const;
    // The charge a row read shows.
    EstatMostrat estatDeFila(int fila) const;
    struct RebutDeFila {
        ClauRebut clau;
        EstatMostrat estat;
    };
    // The receipts of the rows a selection change covers, top row first, with
    // the charge each row shows. Rows the list could not read are no receipt:
    // they go to `illegibles` (the user is told by the list, once).
    std::vector<RebutDeFila> clausDeFiles(const QItemSelection& files, QItemSelection& illegibles) const;
    // The grid's selection of `files` as `seleccionades`, without it counting as the user's.
    void marcaFiles(const QItemSelection& files, bool seleccionades);
    void enllacaActivacio(QMdiSubWindow* marc);
    // The folder the disk buttons' file dialogs open in: the last one used, else home.
    QString carpetaDisquets() const;
    void recordaCarpetaDisquets(const QString& cami);
    // "Gravar Disquet" after the selection check, inside the slot guard.
    void gravaDisquet();
    // Receipts another station charged since the list showed them: told, out
    // of the selection, and the list read again.
    void refusaCobrats(const std::vector<RebutRemesa>& cobrats);
    // "Cobrar" or "Impagar" (`accio`) on the selection; the receipts it left
    // because another station charged them since they were shown are told.
    void marcaCobrament(const std::function<int(Connection&, const SeleccioRebuts&, const QDate&, RebutsCanviats*,
                                                RebutsNoTocats*)>& accio);
    // The receipts this station's action changed are shown as it left them.
    void mostraPropis(const RebutsCanviats& canviats);
    // "Llegir Disquet" once the file is chosen, inside the slot guard.
    void llegeixRetorn(const QString& cami);

    Context& context_;
    ModelConsulta* dcRebuts_ = nullptr;
    SeleccioRebuts seleccio_;
    std::optional<FiltreCobraments> filtreMostrat_;
    QString campMostrat_;  // the order the list was read in
    bool descendentMostrat_ = true;
    int64_t quantsMostrats_ = 0;
    bool sincronitzant_ = false;  // the window itself is changing the grid's selection
    bool reorganitzant_ = false;  // the grid's list is inserting or removing rows
    bool sumaPendent_ = false;    // the count and sum are to be read again
    bool primerCop_ = true;
    QMdiSubWindow* darreraActiva_ = nullptr;
};

}  // namespace orvalda
