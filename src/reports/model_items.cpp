/*
 * Translates the integer codes stored for a report item into names, pen styles and colours, and
 * tells which kinds a nesting level allows or which carry text. The functions share no state; each
 * text list is built on its first call and never changes, so returned references stay valid. A
 * text's position in its list is its code, except for kinds, which count from 1.
 */
#include "reports/model_items.h"

#include <cmath>

namespace orvalda {

QString NomTipusItem(int tipus) {
    // Must follow the order of the `tipus_item` constants without gaps: kind 5 reads index 4,
    // "Texte".
    static const QStringList noms = {
        QStringLiteral("Linia"),          QStringLiteral("Caixa"),           QStringLiteral("Imatge"),
        QStringLiteral("Imatge en camp"), QStringLiteral("Texte"),           QStringLiteral("Camp"),
        QStringLiteral("Cos"),            QStringLiteral("Data impressió"),  QStringLiteral("Hora impressió"),
        QStringLiteral("Número de pàgina"), QStringLiteral("Texte suma"),    QStringLiteral("Valor suma"),
        QStringLiteral("Número de registre"), QStringLiteral("Texte compost"), QStringLiteral("Filtre"),
        QStringLiteral("Camp CB39"),      QStringLiteral("Camp CB128C")};
    // Keeps the index below within the list; a raised `kDarrer` needs a new name above.
    if (tipus < tipus_item::kPrimer || tipus > tipus_item::kDarrer) return {};
    return noms.at(tipus - 1);
}

std::vector<int> TipusPermesos(int nivellCos) {
    using namespace tipus_item;
    switch (nivellCos) {
    case 0: {
        std::vector<int> tots;
        for (int t = kPrimer; t <= kDarrer; ++t) tots.push_back(t);
        return tots;
    }
    // `Cos` is allowed here but not at level 2, which is what ends the nesting.
    case 1: return {Linia, Caixa, Texte, Camp, Cos, NumeroRegistre, TexteCompost, CampCB39, CampCB128C};
    case 2: return {Texte, Camp, NumeroRegistre, TexteCompost, CampCB39, CampCB128C};
    default: return {};
    }
}

bool EsTipusTexte(int tipus) {
    using namespace tipus_item;
    // The ranges rely on the kinds' numbering: 8 to 13, then 15 to 17, so `TexteCompost` (14)
    // falls between them.
    return tipus == Texte || tipus == Camp || (tipus >= DataImpressio && tipus <= NumeroRegistre) ||
           (tipus >= Filtre && tipus <= CampCB128C);
}

const QStringList& TextosAlineacio() {
    static const QStringList textos = {QStringLiteral("Esquerra"), QStringLiteral("Dreta"), QStringLiteral("Centrar"),
                                       QStringLiteral("Justificar")};
    return textos;
}

const QStringList& TextosImprimirEnPlanes() {
    static const QStringList textos = {
        QStringLiteral("Totes las pàgines"), QStringLiteral("Sols la primera pàgina"),
        QStringLiteral("Totes les pàgines menys la primera"), QStringLiteral("Sols la darrera pàgina"),
        QStringLiteral("Totes les pàgines menys la última")};
    return textos;
}

const QStringList& TextosEstilLinia() {
    static const QStringList textos = {QStringLiteral("Sòlid"), QStringLiteral("Línees"), QStringLiteral("Punts"),
                                       QStringLiteral("Línia-punt"), QStringLiteral("Línia-punt-punt")};
    return textos;
}

Qt::PenStyle EstilLinia(int codi) {
    static constexpr Qt::PenStyle estils[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine};
    if (codi < 0 || codi > 4) return Qt::SolidLine;
    return estils[codi];
}

const QStringList& TextosModeImatge() {
    static const QStringList textos = {QStringLiteral("Omplir"), QStringLiteral("Ajustar"), QStringLiteral("Retallar")};
    return textos;
}

int CodiInterliniat(const Value& interliniat) {
    if (interliniat.isNull() || interliniat.toString().trimmed().isEmpty()) return 0;
    // Rounds halves away from zero, so 1.5 gives 2; the result is not limited to known codes.
    return static_cast<int>(std::lround(interliniat.toDouble()));
}

QColor ColorDeValor(const Value& valor) {
    // Null gives black. 33023 (0x80FF) splits into red 255, green 128, blue 0.
    const int64_t v = valor.isNull() ? 0 : valor.toLong();
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int64_t ValorDeColor(const QColor& color) {
    // Alpha is not stored, so a translucent colour comes back opaque.
    const QColor rgb = color.toRgb();
    return static_cast<int64_t>(rgb.red()) | (static_cast<int64_t>(rgb.green()) << 8) |
           (static_cast<int64_t>(rgb.blue()) << 16);
}

}  // namespace orvalda
