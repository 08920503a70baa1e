// `frmImpresions` ("Configuració de impressions"): the catalogue of report
// definitions (tab "Genèrica") and of the printers each computer uses for
// them (tab "Assignació"). Definitions are added and opened in the general
// definition editor, duplicated under a new key, deleted with everything
// under their key, and imported from or exported to another data file;
// per-computer rows are added, opened and deleted (with the printer-kind
// switch on, the per-computer printer-kind mappings instead). Only a user
// with "E" at the report definitions' position changes anything.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "data/connection.h"

namespace orvalda {

struct Context;
class ModelConsulta;

inline const QString kSegurBorrar = QStringLiteral("¿Segur que vol borrar aquest element?");

class frmImpresions : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTabGenerica = 0, kTabAssignacio = 1;

    explicit frmImpresions(Context& context, QWidget* parent = nullptr);
    ~frmImpresions() override;

    // Loads the window and shows it modally through the dialog port.
    int Mostrar();

    QTabWidget* SSTab1 = nullptr;
    QTableView* grdImpressions = nullptr;
    QTableView* grdEspecific = nullptr;
    QPushButton* Altas = nullptr;
    QPushButton* Altas2 = nullptr;
    QPushButton* Borrar = nullptr;
    QPushButton* Importar = nullptr;
    QPushButton* Exportar = nullptr;
    QPushButton* Salida = nullptr;

    ModelConsulta& dcImpressions() const { return *dcImpressions_; }
    ModelConsulta& dcEspecific() const { return *dcEspecific_; }

public slots:
    void Form_Load();
    void SSTab1_Click();
    void Altas_Click();
    void Altas2_Click();
    void Borrar_Click();
    void grdImpressions_DblClick();
    void grdEspecific_DblClick();
    void Importar_Click();
    void Exportar_Click();
    void Salida_Click();

private:
    void construeix();
    void refrescaImpressions();
    void refrescaEspecific();
    // The current row of a grid; -1 when it has none.
    static int filaActual(const QTableView& grid, const ModelConsulta& model);
    // Makes the definition with that key current again; the first row when it is gone.
    void tornaAClau(const QString& clau);
    bool assignacioPerTipus() const;
    bool teEscriptura() const;
    void obreEspecifica(bool afegint, int fila);
    void obreTransferencia(bool importacio);
    void missatge(const QString& text);

    Context& context_;
    Connection dades_;  // the lists read through a connection of the window's own
    ModelConsulta* dcImpressions_ = nullptr;
    ModelConsulta* dcEspecific_ = nullptr;
};

}  // namespace orvalda
