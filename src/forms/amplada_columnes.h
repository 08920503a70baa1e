// The column widths of every grid of the system: each column as wide as its
// caption and the widest cell of the rows its model has read, never narrower
// than the width the window was designed with. A text wider than
// `kMaximCaracters` average characters does not widen its column further: it
// is cut with "…" and its tool tip shows it whole. Cells never wrap and the
// last column does not stretch to the window's edge.
//
// Widths follow the model: a re-read sizes the columns again; rows read later
// (a page as the grid scrolls, a row saved) widen the columns that need it,
// unless the grid asks for its widths to be set once per read of its list.
// Only rows the model has at hand are measured, so a long query is never read
// through to size its columns. A column the user resized by hand keeps the
// user's width while the grid shows the same columns.
#pragma once

#include <QObject>
#include <QPointer>
#include <map>
#include <vector>

class QAbstractItemModel;
class QTableView;

namespace orvalda {

class AmpladaColumnes : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaximCaracters = 60;

    // The grid's sizer, made on first use and living as long as the grid. It
    // follows the grid's model of the moment: call it again after giving the
    // grid another model. Sizes the columns at once.
    static AmpladaColumnes& de(QTableView& graella);

    // The narrowest a column may be: the window's designed width.
    void setMinim(int columna, int pixels);
    void setMinimTwips(int columna, int twips);
    int minim(int columna) const;
    // The width a column takes from its caption, its rows read and its minimum.
    int ampladaNecessaria(int columna) const;
    // The room a cell showing `text` takes, margins and grid line included: a
    // window that knows the widest text a column can show (a date, an amount)
    // makes it the column's minimum.
    int ampladaText(const QString& text) const;

    // Sizes every column again from what the model holds now.
    void ajusta();

    // Widths set once per read of the list (a reset of the model) and when
    // values change in place (a column's format), not widened by rows that
    // come in as the grid scrolls: the columns of a long list stay put while
    // the user moves through it, and a wider text further down is cut with
    // "…" and shown whole in its tool tip.
    void setUnCopPerLectura(bool unCop) { unCopPerLectura_ = unCop; }

protected:
    bool eventFilter(QObject* objecte, QEvent* event) override;

private:
    explicit AmpladaColumnes(QTableView& graella);
    void enllacaModel();
    void modelReiniciat();
    // Measures the cells of rows [primera, darrera] (those at hand) and
    // widens the columns that need it.
    void mesuraFiles(int primera, int darrera, int primeraColumna = 0, int darreraColumna = -1);
    void aplica(int columna);
    int mesuraCella(int fila, int columna) const;
    int maxim() const;

    QTableView& graella_;
    QPointer<QAbstractItemModel> model_;
    std::vector<QMetaObject::Connection> connexions_;
    std::map<int, int> minims_;
    std::vector<int> contingut_;     // per column: the widest cell measured since the last re-read
    std::map<int, int> usuari_;      // the widths the user gave by hand
    int columnesUsuari_ = -1;        // the column count those widths belong to
    bool aplicant_ = false;          // the sizer itself is resizing
    bool arrossegant_ = false;       // the user is dragging a column's edge
    bool unCopPerLectura_ = false;   // rows read as the grid scrolls leave the widths
};

}  // namespace orvalda
