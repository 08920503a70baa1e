// `frmModImpDetall`: the editor of one item of a report layout (a row of
// `ImpressionsDefinicioCamps`), of any of the 17 kinds. The kinds offered
// depend on the nesting level; a body (kind 7) lists on three tabs what it
// holds (its items, the relations of its query and its filters), and an item
// of a body opens a further editor one level deeper. Each opening makes a new
// window: the opener sets the five public variables, then calls `Mostrar`.
// The window stays open after saving; `Cancelar` leaves without saving.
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
#include <functional>
#include <optional>

#include "data/connection.h"

namespace orvalda {

struct Context;
class ModelConsulta;
class Recordset;

class frmModImpDetall : public QDialog {
    Q_OBJECT
public:
    // Tabs of `SSTab1`.
    static constexpr int kTabCamps = 0, kTabRelacions = 1, kTabFiltres = 2;
    static constexpr int kMaxFiltres = 5;

    explicit frmModImpDetall(Context& context, QWidget* parent = nullptr);
    ~frmModImpDetall() override;

    // Set by the opener before `Mostrar`.
    int NivellCos = 0;     // 0 an item of the page, 1 inside a body of the page, 2 inside a nested body
    bool Afegint = false;  // True: a new item (the window numbers it); False: the stored item
    QString Clau;
    int NumCos = 0;        // the body the item belongs to, 0 the page
    int NumLinia = 0;

    // Loads the window and shows it modally through the dialog port.
    int Mostrar();
    // A new editor on one item, shown modally over `parent` and gone when it closes.
    static int Obre(Context& context, QWidget* parent, int nivellCos, bool afegint, const QString& clau, int numCos,
                    int numLinia);

    // True when every "{name}" of a composite text names a column of the
    // item's source query ("{{" is a literal brace). Names are matched as a
    // recordset matches its fields. The query is prepared, never run.
    bool AnalitzaTextCompost(const QString& text);

    // The boxes `txtFields(0)` .. `txtFields(30)`: one-line boxes but for 22
    // (the body's query) and 30 (the composite text), which are multi-line.
    QWidget* txtFields(int index) const { return txtFields_.at(static_cast<size_t>(index)); }
    QString TextCamp(int index) const;
    void PosaTextCamp(int index, const QString& text);
    QLabel* lblFields(int index) const { return lblFields_.at(static_cast<size_t>(index)); }
    QComboBox* comboCamps(int index) const { return comboCamps_.at(static_cast<size_t>(index)); }
    QComboBox* comboJustificat(int index) const { return comboJustificat_.at(static_cast<size_t>(index)); }
    QPushButton* cmbColor(int index) const { return cmbColor_.at(static_cast<size_t>(index)); }
    QLabel* lblColor(int index) const { return lblColor_.at(static_cast<size_t>(index)); }
    QPushButton* cmbFont(int index) const { return cmbFont_.at(static_cast<size_t>(index)); }
    QLabel* lblFont(int index) const { return lblFont_.at(static_cast<size_t>(index)); }
    // The colour a swatch `lblColor(index)` shows.
    QColor ColorMostrat(int index) const { return colors_.at(static_cast<size_t>(index)); }
    // The source query of the item, as the last loading found it.
    const QString& SQLOrigen() const { return sqlOrigen_; }

    QComboBox* comboTipus = nullptr;
    QComboBox* comboPlanes = nullptr;
    QCheckBox* chkAbsolut = nullptr;
    QCheckBox* chkLinies = nullptr;
    QCheckBox* chkSuma = nullptr;
    QPushButton* Aceptar = nullptr;
    QPushButton* Cancelar = nullptr;
    QPushButton* cmbCami = nullptr;
    QPushButton* cmbCopiaCamp = nullptr;
    QWidget* frameLinies = nullptr;
    QWidget* frameBitmap = nullptr;
    QWidget* frameCamp = nullptr;
    QWidget* frameCos = nullptr;
    QWidget* frameTextCompost = nullptr;
    QWidget* frameSuma = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QTableView* grdDetall = nullptr;
    QTableView* grdRelacions = nullptr;
    QTableView* grdFiltres = nullptr;
    QPushButton* Altas = nullptr;
    QPushButton* Borrar = nullptr;

    ModelConsulta& dcCamps() const { return *dcCamps_; }
    ModelConsulta& dcRelacions() const { return *dcRelacions_; }
    ModelConsulta& dcFiltres() const { return *dcFiltres_; }

public slots:
    void Form_Load();
    // Reads the item again: on showing, and whenever a window opened from
    // here closes. Typed values not yet saved are replaced.
    void Form_Activate();
    void comboTipus_Change();
    void Aceptar_Click();
    void Cancelar_Click();
    void cmbCami_Click();
    void cmbColor_Click(int index);
    void cmbFont_Click(int index);
    void cmbCopiaCamp_Click();
    void Altas_Click();
    void Borrar_Click();
    void grdDetall_DblClick();
    void grdRelacions_DblClick();
    void grdFiltres_DblClick();

private:
    void construeix();
    void PosarTextos();
    void MostraFont(int index);
    void RefrescaGridsDetall();
    bool ValidaParametres(int tipus);
    // The kind whose name the kind box holds; nothing when it holds no kind of the list.
    std::optional<int> TipusTriat() const;
    void carregaTipus();
    void carregaOrigen();
    void carregaLlistes();
    void posaValorsDefecte();
    void carregaItem();
    void grava(int tipus);
    bool gravaCos(Recordset& item, std::optional<int> anterior);
    void posaColor(int index, const QColor& color);
    // Whether the tab's add button and double-click open an editor.
    bool TeEditor(int tab) const;
    void actualitzaAltas();
    // The opener of a nested item editor, and of the relation and filter editors.
    void ObreDetall(bool afegint, int numCos, int numLinia);
    void ObreRelacio(bool afegint, int numCos2, int numLinia);
    void ObreFiltre(bool afegint, int numCos, const QString& nomCamp, const QString& descripcio);
    bool teEscriptura() const;
    void missatge(const QString& text);

    Context& context_;
    Connection dades_;  // the three grids read on a connection of the window's own
    QString sqlOrigen_;
    // The number of the body shown as it is stored; its tabs fill and list it.
    std::optional<int> cosDesat_;
    std::array<QWidget*, 31> txtFields_{};
    std::array<QLabel*, 43> lblFields_{};
    std::array<QComboBox*, 7> comboCamps_{};
    std::array<QComboBox*, 2> comboJustificat_{};
    std::array<QPushButton*, 3> cmbColor_{};
    std::array<QLabel*, 3> lblColor_{};
    std::array<QColor, 3> colors_{};
    std::array<QPushButton*, 2> cmbFont_{};
    std::array<QLabel*, 2> lblFont_{};
    ModelConsulta* dcCamps_ = nullptr;
    ModelConsulta* dcRelacions_ = nullptr;
    ModelConsulta* dcFiltres_ = nullptr;
    class QGridLayout* filesCamp_ = nullptr;  // frameCamp's rows, where `comboCamps(2)` moves
};

}  // namespace orvalda
