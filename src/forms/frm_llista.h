// `frmLlista`: the list viewer. It shows one configurable list (its query in
// `SeleccioLlistes`, its columns in `Llistes`) in a grid the user sorts column
// after column, and while the user moves through it keeps the caller's
// recordset filtered to the record of the current row, so that the caller's
// window shows that record. On closing, the filter goes and the caller's
// recordset stays on that record.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "data/connection.h"
#include "data/criteria.h"
#include "data/recordset.h"

namespace orvalda {

struct Context;
class AturadaConsulta;
class ModelConsulta;

class frmLlista : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxColumnes = 10;

    explicit frmLlista(Context& context, QWidget* parent = nullptr);
    ~frmLlista() override;

    // Set by the caller before each showing.
    QString NomLlista;
    Recordset* TaulaDades = nullptr;
    QString Filtre;  // appended after the stored query's text, before the order
    QString NomCamp1Clau, NomCamp2Clau, NomCamp3Clau;
    std::function<void()> QuinForm;  // refreshes the caller after each change of TaulaDades

    // Builds the list and shows it modally through the dialog port; a list
    // that cannot be built is reported and not shown. The caller's recordset
    // is left unfiltered on the chosen record either way.
    int Mostrar();

    QTableView* grdLlista = nullptr;
    QPushButton* cmdOrdenar = nullptr;
    QPushButton* cmdSortir = nullptr;

    // What the list stands on, for the caller and the tests.
    ModelConsulta& datLlistaRS() const { return *model_; }
    const QString& ConsultaBase() const { return consultaBase_; }
    int NumColumnes() const { return static_cast<int>(columnes_.size()); }
    int ColumnaOrdre() const { return columnaOrdre_; }
    int SeguentColumnaOrdre() const { return seguentOrdre_; }
    qint64 AmpladaTotal() const { return ampladaTotal_; }  // twips
    QString Titol(int columna) const;
    // How the user stops the list's query while it runs.
    AturadaConsulta& aturada() const { return *aturada_; }

public slots:
    void Form_Load();
    bool Form_Activate();
    void Form_Unload();
    void cmdOrdenar_Click();
    void cmdSortir_Click();
    void grdLlista_DblClick();
    void grdLlista_HeadClick(int columna);
    void grdLlista_RowColChange();
    void MostraError(long number, const QString& description);

protected:
    void done(int result) override;

private:
    struct Columna {
        QString item;   // the select item, `NomCamp` as stored
        QString titol;
        double tamany = 0;  // twips
        QString coincidencia;
    };

    bool ConstrueixLlista();
    bool OrdenaLlista();
    void FiltraLlista();
    bool ordenaPer(int columna);
    void disposa();
    int pixels(double twips) const;

    Context& context_;
    Connection connexio_;  // the list's own connection, as a data control has
    ModelConsulta* model_ = nullptr;
    AturadaConsulta* aturada_ = nullptr;
    std::vector<Columna> columnes_;
    std::array<int, 3> posicioClau_{-1, -1, -1};
    int columnaOrdre_ = 0;
    int seguentOrdre_ = 0;
    QString consultaBase_;
    qint64 ampladaTotal_ = 0;
    // The filter last applied to TaulaDades; kept while this window lives, so
    // a list without rows applies the one built before.
    Filter filtre_;
    std::optional<Recordset::Bookmark> posicioInicial_;
    bool ordenant_ = false;
    bool descarregat_ = true;
};

}  // namespace orvalda
