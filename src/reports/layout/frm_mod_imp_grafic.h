// `frmModImpGrafic`: the layout view of one report. The page (or one label
// of a label report) is drawn to scale with millimetre rulers along its top
// and left side; the user zooms between two scales, scrolls, selects an item
// with the mouse and drags it (items of bodies sideways only), adds an item
// to the selected item's container, opens the selected item in the item
// editor and deletes it. Every change is written to the report tables at
// once. The definition window sets `Clau` and `Impresora`, then calls
// `Mostrar`. Only a user who may change report definitions adds, deletes
// and stores drags; anyone may look and open the (then read-only) editor.
//
// Sizes are in twips as the system laid the window out; a twip is shown at
// the screen's logical resolution (twips × dpi / 1440 pixels).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeF>
#include <functional>

#include "reports/layout/element_plana.h"
#include "reports/layout/quadre_imatge.h"

namespace orvalda {

struct Context;

class frmModImpGrafic : public QDialog {
    Q_OBJECT
public:
    // The two zooms: the plane shows 2 × `Ampliacio` twips a millimetre.
    static constexpr float kAmpliacioMaxima = 32, kAmpliacioMinima = 16;
    // The window is never smaller than this (twips).
    static constexpr int kAmpleMinim = 6000, kAltMinim = 4500;
    // Height of the top ruler and width of the left one (twips), 20 mm of scale.
    static constexpr int kGruixRegle = 255;
    static constexpr double kMmRegle = 20;

    explicit frmModImpGrafic(Context& context, QWidget* parent = nullptr);
    ~frmModImpGrafic() override;

    // Set by the opener before `Mostrar`.
    QString Clau;
    QString Impresora;

    // Loads the window (maximised) and shows it modally through the dialog port.
    int Mostrar();

    // The state, for the window's own use and for tests.
    float Ampliacio() const { return ampliacio_; }
    float AmplePagina() const { return static_cast<float>(pagina_.width()); }
    float AltPagina() const { return static_cast<float>(pagina_.height()); }
    int NumElements() const { return elements_.NumElements(); }
    const ElementPlana& Elements(int i) const { return elements_[i]; }
    int Seleccionat() const { return seleccionat_; }
    // Lists one drawn item with the box it is hit by (the redraw calls it
    // for each item it draws).
    void AfegeixElement(float x1, float y1, float x2, float y2, int numCos, int numLinia, int nivellCos,
                        int tipusCamp, const QString& nomCamp) {
        elements_.AfegeixElement(x1, y1, x2, y2, numCos, numLinia, nivellCos, tipusCamp, nomCamp);
    }

    // Twips at this window's screen resolution, and back.
    int Pixels(double twips) const;
    double TwipsDe(int pixels) const;

    // Lays out viewports, plane, rulers and scroll bars for the window's size,
    // the page and the zoom; puts the scroll bars back at 0.
    void ColocaControls();
    // Redraws rulers and plane from the stored definition; ends any
    // selection. Throws Error when the definition cannot be read.
    void DibuixaPlana();

    QPushButton* Borrar = nullptr;
    QPushButton* Altas = nullptr;
    QPushButton* cmbAmplia = nullptr;
    QPushButton* cmbRedueix = nullptr;
    QPushButton* Cancelar = nullptr;
    QLabel* lblInfo = nullptr;
    QScrollBar* scrHor = nullptr;
    QScrollBar* scrVert = nullptr;
    QWidget* frameReglaHor = nullptr;
    QWidget* frameReglaVert = nullptr;
    QWidget* frameDades = nullptr;
    QuadreImatge* picReglaHor = nullptr;
    QuadreImatge* picReglaVert = nullptr;
    QuadreImatge* picPlana = nullptr;
    QuadreImatge* picGrafic = nullptr;  // where a picture file is measured

public slots:
    void Form_Load();
    void Form_Resize();
    // A key released anywhere in the window: Delete deletes, Insert adds.
    void Form_KeyUp(int tecla);
    void Altas_Click();
    void Borrar_Click();
    void cmbAmplia_Click();
    void cmbRedueix_Click();
    void Cancelar_Click();
    void scrHor_Change();
    void scrVert_Change();
    void picPlana_MouseDown(Qt::MouseButtons botons, QPointF mm);
    void picPlana_MouseMove(Qt::MouseButtons botons, QPointF mm);
    void picPlana_MouseUp(Qt::MouseButtons botons, QPointF mm);
    void picPlana_DblClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void construeix();
    void PosarTextos();
    bool teEscriptura() const;
    bool guarda(const std::function<void()>& work);
    void canviaAmpliacio(float nova);
    // Draws (or, drawn twice, erases) the selection's mark on the plane and
    // the rulers in exclusive-or mode.
    void Marca(const ElementPlana& element);
    void ObreDetall(bool afegint, int numCos, int numLinia, int nivellCos);
    void redibuixa();  // the redraw through the guard
    void posaGeometria(QWidget* control, int esquerra, int dalt, int ample, int alt);

    Context& context_;
    float ampliacio_ = 0;
    QSizeF pagina_;
    LlistaElements elements_;
    int seleccionat_ = -1;
    // The drag: the press in whole millimetres and the entry's box then.
    float xInicial_ = 0, yInicial_ = 0;
    ElementPlana inicial_;
    bool colocant_ = false;
    // The report's definition was found gone and the user told so: every
    // later redraw (a resize, a zoom) shows the rulers without saying it again.
    bool senseDefinicio_ = false;
    // The failure that stopped the last redraw: shown once, not at every
    // redraw that meets it again (a resize, a zoom), until a redraw succeeds.
    QString errorRedibuix_;
};

}  // namespace orvalda
