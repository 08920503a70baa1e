// The items the last redraw of the layout view drew (`Elements`), each with
// the box on the page it is hit by, in millimetres; the label the
// information line shows for it; hit-testing a pointer position; and the
// sideways and downward moves of a drag. The list is full width: a report of
// more than 32767 drawn items is listed whole.
#pragma once

#include <QString>
#include <vector>

namespace orvalda {

struct ElementPlana {
    float X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    int NumCos = 0;     // 0 an item of the page
    int NumLinia = 0;
    int NivellCos = 0;  // 0 page, 1 in a body of the page, 2 in a body of a body
    QString Descripcio;
};

// The information line's label of an item of that kind ("Linia", "Camp: " +
// name...); "" for a kind outside 1..17.
QString DescripcioElement(int tipusCamp, const QString& nomCamp);

// "Y: " + Y1 + " X: " + X1 + " " + label, the numbers as the system writes a
// single-precision number: up to seven digits, no thousands separator, the
// decimal comma, no trailing zeros.
QString TextInformacio(const ElementPlana& element);
QString TextSimple(float valor);

class LlistaElements {
public:
    // `AfegeixElement`: appends an entry with the label of its kind.
    void AfegeixElement(float x1, float y1, float x2, float y2, int numCos, int numLinia, int nivellCos,
                        int tipusCamp, const QString& nomCamp);
    void Buida() { elements_.clear(); }
    int NumElements() const { return static_cast<int>(elements_.size()); }
    const ElementPlana& operator[](int i) const { return elements_.at(static_cast<size_t>(i)); }
    ElementPlana& operator[](int i) { return elements_.at(static_cast<size_t>(i)); }

    // The entry a press at (x, y) millimetres selects: the last one whose box,
    // widened by half a millimetre on every side, holds the point; -1 none.
    int Tocat(float x, float y) const;

private:
    std::vector<ElementPlana> elements_;
};

// Where a drag puts the entry's box: the press was at whole millimetres
// (`xInicial`, `yInicial`) on the box `inicial`, the pointer is now at whole
// millimetres (x, y). Items of the page move both ways, items of bodies
// sideways only; the left and top edges stop at 0 and the box keeps its size.
ElementPlana MouElement(const ElementPlana& inicial, float xInicial, float yInicial, float x, float y);

}  // namespace orvalda
