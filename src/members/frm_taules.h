// `frmTaules`: the auxiliary tables window. Six tabs, each a grid that edits
// one of the small tables that members and billing refer to: fee types,
// member types, the fee of each pair of them, payment forms, the car park's
// billing banks and the bank directory. A changed row is written when the
// user leaves it, the tab or the window; a new row also with Enter or Down,
// which opens the next add line. The fee table is kept complete by the writes
// of the two type grids (members/tipus_auxiliars.h), and in its own grid only
// amounts change. Without write access every grid only shows.
#pragma once

#include <QTabWidget>
#include <QWidget>
#include <vector>

#include "data/context.h"
#include "forms/barra_registre.h"
#include "forms/graella_editable.h"
#include "forms/model_taula.h"

namespace orvalda {

class frmTaules : public QWidget {
    Q_OBJECT
public:
    // Made and loaded: the grids read their tables at once.
    explicit frmTaules(Context& context, QWidget* parent = nullptr);
    ~frmTaules() override;

    QTabWidget* tabDades = nullptr;
    GraellaEditable* grdQuotes = nullptr;
    GraellaEditable* grdSocis = nullptr;
    GraellaEditable* grdImports = nullptr;
    GraellaEditable* grdFormes = nullptr;
    GraellaEditable* grdBancs = nullptr;
    GraellaEditable* grdLlistaBancs = nullptr;
    BarraRegistre* AnuncTB = nullptr;

    ModelTaula& dcQuotes() const { return *dcQuotes_; }
    ModelTaula& dcSocis() const { return *dcSocis_; }
    ModelTaula& dcImports() const { return *dcImports_; }
    ModelTaula& dcFormes() const { return *dcFormes_; }
    ModelTaula& dcBancs() const { return *dcBancs_; }
    ModelTaula& dcLlistaBancs() const { return *dcLlistaBancs_; }

public slots:
    void Form_Load();
    void Salida_Click();
    // The user moved to another tab: the grid left writes its row first.
    void tabDades_Click(int pestanya);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    GraellaEditable* afegeixPestanya(const QString& titol, const char* nom, ModelTaula*& model);
    void obre(GraellaEditable& graella, ModelTaula& model, const QString& sql, std::vector<ModelTaula::Columna> columnes);
    std::vector<GraellaEditable*> graelles() const;

    Context& context_;
    ModelTaula* dcQuotes_ = nullptr;
    ModelTaula* dcSocis_ = nullptr;
    ModelTaula* dcImports_ = nullptr;
    ModelTaula* dcFormes_ = nullptr;
    ModelTaula* dcBancs_ = nullptr;
    ModelTaula* dcLlistaBancs_ = nullptr;
    int pestanyaActual_ = 0;
};

}  // namespace orvalda
