// `frmModImpDefGeneral` ("Modificar impressions"): creates and edits the
// general definition of one report (a row of `ImpressionsDefinicioGeneral`):
// key, description, printer, source query, the proportional and label-sheet
// options, background colour, level and category. Creating, the window is
// narrow and shows only those fields; once the definition is stored it
// widens and lists the page's items and filters, which it opens in their
// editors and deletes. The catalogue sets `Afegint` and `Clau`, then calls
// `Mostrar`. The window stays open after saving; closing never saves.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <array>

#include "data/connection.h"

namespace orvalda {

struct Context;
class ModelConsulta;

class frmModImpDefGeneral : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTabCamps = 0, kTabFiltres = 1;
    // Outer widths, in twips: creating shows the left half only; editing
    // opens wider when the lists need it to show every column whole.
    static constexpr int kAmpleCreant = 5745, kAmpleEditant = 11085;

    explicit frmModImpDefGeneral(Context& context, QWidget* parent = nullptr);
    ~frmModImpDefGeneral() override;

    // Set by the opener before `Mostrar`; a first save of a new definition
    // sets `Clau` to its key and `Afegint` to False.
    bool Afegint = false;
    QString Clau;

    // Loads the window and shows it modally through the dialog port.
    int Mostrar();

    // True when the boxes of the ticked options hold numbers; otherwise
    // shows "Paràmetres incorrectes:" with one line per failing box.
    bool ValidaParametres();

    // `txtFields(0)` .. `txtFields(10)`; 3, the source query, is multi-line.
    QWidget* txtFields(int index) const { return txtFields_.at(static_cast<size_t>(index)); }
    QString TextCamp(int index) const;
    void PosaTextCamp(int index, const QString& text);
    QLabel* lblFields(int index) const { return lblFields_.at(static_cast<size_t>(index)); }
    // The background colour the colour label shows.
    QColor ColorFons() const { return colorFons_; }

    QComboBox* cmbImpresora = nullptr;
    QComboBox* cmbNivell = nullptr;
    QComboBox* cmbCategories = nullptr;
    QComboBox* cmbCodisCategories = nullptr;  // never shown
    QCheckBox* chkProporcional = nullptr;
    QCheckBox* chkEtiqueta = nullptr;
    QWidget* frameEtiqueta = nullptr;
    QLabel* lblColor = nullptr;
    QPushButton* cmbColor = nullptr;
    QPushButton* Aceptar = nullptr;
    QPushButton* Cancelar = nullptr;
    QWidget* frameDetall = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QTableView* grdDetall = nullptr;
    QTableView* grdFiltres = nullptr;
    QPushButton* Altas = nullptr;
    QPushButton* Borrar = nullptr;
    QPushButton* cmbGrafic = nullptr;
    QPushButton* AltasF = nullptr;
    QPushButton* BorrarF = nullptr;

    ModelConsulta& dcDetall() const { return *dcDetall_; }
    ModelConsulta& dcFiltres() const { return *dcFiltres_; }

public slots:
    void Form_Load();
    // Shows the definition afresh: on showing, and whenever a window opened
    // from here closes. Typed values not yet saved are replaced.
    void Form_Activate();
    void chkProporcional_Click();
    void chkEtiqueta_Click();
    void cmbCategories_Click();
    void cmbCodisCategories_Click();
    void cmbImpresora_Change();
    void cmbColor_Click();
    void Aceptar_Click();
    void Cancelar_Click();
    void Altas_Click();
    void Borrar_Click();
    void grdDetall_DblClick();
    void cmbGrafic_Click();
    void AltasF_Click();
    void BorrarF_Click();
    void grdFiltres_DblClick();

private:
    void construeix();
    void PosarTextos();
    void omplePrinters();
    void ompleCategories();
    void mostraCreant();
    void mostraDefinicio();
    void mostraCategoria(const QString& codi);
    void RefrescaLlistes();
    void posaAmple(int twipsExterior);
    void posaColor(const QColor& color);
    void grava();
    void ObreDetall(bool afegint, int numLinia);
    void ObreFiltre(bool afegint, int numCos, const QString& nomCamp, const QString& descripcio);
    bool teEscriptura() const;
    void missatge(const QString& text);
    // Runs the work of a slot; a database failure shows its number and
    // description and the window goes on.
    bool guarda(const std::function<void()>& work);

    Context& context_;
    Connection dades_;  // the two lists read on a connection of the window's own
    std::array<QWidget*, 11> txtFields_{};
    std::array<QLabel*, 16> lblFields_{};
    QColor colorFons_;
    ModelConsulta* dcDetall_ = nullptr;
    ModelConsulta* dcFiltres_ = nullptr;
};

}  // namespace orvalda
