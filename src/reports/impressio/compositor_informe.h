// Lays out and draws a report's documents on pages: one document (page, or
// label of a label sheet) per row of the report's query; bodies print their
// rows inside their band and run onto new pages, where the page items print
// again; `ImprimirEnPlanes` picks the pages an item shows on, `Absolut` keeps
// an item where it stands while the bodies above push the others down.
//
// Items are drawn with the layout view's own drawing, so a document looks on
// paper as it looks on the screen. Row heights are measured on a scratch
// image with the device's resolution: the same fonts and the same rounding,
// so what is measured is what gets printed, page breaks included.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "data/money.h"
#include "reports/impressio/definicio_informe.h"
#include "reports/impressio/files_consulta.h"
#include "reports/impressio/preguntes_filtre.h"
#include "reports/layout/superficie_mm.h"

class QPagedPaintDevice;

namespace orvalda {

class Connection;

// An item names a column its query does not have (ADO's "item not found").
constexpr long kCampInexistent = 3265;

class CompositorInforme {
public:
    struct Entrada {
        Connection& connexio;
        const DefinicioInforme& definicio;
        const RespostesFiltres& respostes;
        QString filtre2;  // restricts the bodies on the page
        QDateTime ara;    // what the print date and time items show
    };

    explicit CompositorInforme(Entrada entrada);
    ~CompositorInforme();

    // Draws a document for each row of `filesPagina` on `pagines`, whose
    // painter is `pintor`. Returns the number of sheets. Throws Error at the
    // first failure (a body query, a missing column, a value no barcode can
    // carry); the caller then drops what was drawn.
    int Imprimeix(QPainter& pintor, QPagedPaintDevice& pagines, const FilesConsulta& filesPagina);

    // Pages drawn per document so far, for the benchmark and the tests.
    int pagines() const { return fulls_; }

private:
    struct Fila {
        const FilesConsulta* files = nullptr;
        size_t index = 0;
        Value valor(const QString& camp) const;
    };
    struct EstatCos {
        const ItemInforme* item = nullptr;
        FilesConsulta files;
        size_t seguent = 0;
    };

    void PosaOrigen(double x, double y);
    void Mesura(bool esborrany);
    bool Visible(const ItemInforme& it) const;
    void ImprimeixDocument(const Fila& fila);
    bool DibuixaPagina();
    double DibuixaCos(EstatCos& cos, double top, double limit);
    double DibuixaFilaCos(const ItemInforme& cos, const Fila& fila, double y);
    double DibuixaCosNiat(const ItemInforme& cos, const Fila& pare, double inici);
    const FilesConsulta& FilesNiat(const ItemInforme& cos, const Fila& pare);
    void Suma(const ItemInforme& cos, const Fila& fila, bool niat);
    QString TexteItem(const ItemInforme& it, const Fila& fila, int numRegistre) const;
    // The rectangle the text took: only its top and height are sure (a
    // left-aligned line is not measured across).
    QRectF DibuixaTexte(const ItemInforme& it, const QString& text, double x, double top, double baix);
    void DibuixaLinia(const ItemInforme& it, const QPointF& a, const QPointF& b);
    void DibuixaImatge(const ItemInforme& it, const Fila& fila, double y1);
    std::vector<Condicio> CondicionsCos(const ItemInforme& cos, const Fila& pare, bool ambFiltre2) const;

    Entrada e_;
    SuperficieMm superficie_;
    QImage esborrany_;
    std::unique_ptr<QPainter> pintorEsborrany_;
    QPainter* pintor_ = nullptr;
    QPagedPaintDevice* pagines_ = nullptr;
    bool mesurant_ = false;
    double ampleMm_ = 0, altMm_ = 0;    // the sheet
    double ampleDoc_ = 0, altDoc_ = 0;  // a document: the sheet, or one label
    double pixelsPerPolzada_ = 1200;

    // The document being drawn.
    Fila filaPagina_;
    int numDocument_ = 0;
    int pagina_ = 0;
    int totalPagines_ = 0;  // 0 while unknown
    std::vector<EstatCos> cossos_;
    std::map<std::pair<int, size_t>, FilesConsulta> niats_;  // nested rows by (body, parent row)
    std::map<QString, Money> sumes_;  // by column name in lower case, summed exactly
    int fulls_ = 0;
};

}  // namespace orvalda
