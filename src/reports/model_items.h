// The codes of a report item (`ImpressionsDefinicioCamps`): the 17 kinds and
// the kinds each nesting level may hold, alignment, the pages an item prints
// on, line styles, picture modes, and the stored colour. The item editor, the
// layout view and the print engine read items through these. Flags are read
// with `ValorBoolea`: any non-zero value is true, empty or Null false.
#pragma once

#include <QColor>
#include <cstdint>
#include <QString>
#include <QStringList>
#include <Qt>
#include <vector>

#include "data/value.h"

namespace orvalda {

// `TipusCamp`: the kind of an item.
namespace tipus_item {
constexpr int Linia = 1;
constexpr int Caixa = 2;
constexpr int Imatge = 3;
constexpr int ImatgeEnCamp = 4;
constexpr int Texte = 5;
constexpr int Camp = 6;
constexpr int Cos = 7;
constexpr int DataImpressio = 8;
constexpr int HoraImpressio = 9;
constexpr int NumeroPagina = 10;
constexpr int TexteSuma = 11;
constexpr int ValorSuma = 12;
constexpr int NumeroRegistre = 13;
constexpr int TexteCompost = 14;
constexpr int Filtre = 15;
constexpr int CampCB39 = 16;
constexpr int CampCB128C = 17;
constexpr int kPrimer = Linia;
constexpr int kDarrer = CampCB128C;
}  // namespace tipus_item

// Bodies nest two levels deep: 0 the page, 1 a body on the page, 2 a body in a body.
constexpr int kNivellMaximCos = 2;

// The name of a kind ("Linia" .. "Camp CB128C"), as `ImpressionsTipusCamps`
// and the layout view write it; "" for a number outside 1..17.
QString NomTipusItem(int tipus);
// The kinds an item at that level may take, in kind order; none beyond level 2.
std::vector<int> TipusPermesos(int nivellCos);
// Kinds whose text columns (font, colour, alignment 0..2, length, spacing...)
// apply: 5, 6, 8 to 13 and 15 to 17.
bool EsTipusTexte(int tipus);

// `Alineacio`; 3 only for a composite text.
namespace alineacio {
constexpr int Esquerra = 0, Dreta = 1, Centrar = 2, Justificar = 3;
}
const QStringList& TextosAlineacio();  // "Esquerra", "Dreta", "Centrar", "Justificar"

// `ImprimirEnPlanes`: which pages an item prints on.
namespace planes {
constexpr int Totes = 0, SolsPrimera = 1, TotesMenysPrimera = 2, SolsDarrera = 3, TotesMenysDarrera = 4;
}
const QStringList& TextosImprimirEnPlanes();

// `Interliniat` of a line or box: the pen style, in the order of the standard
// pen styles.
const QStringList& TextosEstilLinia();  // "Sòlid", "Línees", "Punts", "Línia-punt", "Línia-punt-punt"
Qt::PenStyle EstilLinia(int codi);      // a code outside 0..4 draws solid
// `Interliniat` of a picture: how it fills its box.
namespace mode_imatge {
constexpr int Omplir = 0, Ajustar = 1, Retallar = 2;
}
const QStringList& TextosModeImatge();  // "Omplir", "Ajustar", "Retallar"
// The style or mode code stored in `Interliniat`: empty or Null reads as 0.
int CodiInterliniat(const Value& interliniat);

// `Color` and `ColorFons`: red in the low byte, then green, then blue.
// Bits above the 24 colour bits (system-colour marks that stored definitions
// may carry) are ignored.
QColor ColorDeValor(const Value& valor);
int64_t ValorDeColor(const QColor& color);
constexpr int64_t kColorBlanc = 16777215;  // a new definition's background

}  // namespace orvalda
