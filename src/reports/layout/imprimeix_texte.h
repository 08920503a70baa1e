// Places a text in a box of the plane: cut to one line, or broken into lines
// at blanks and line breaks (CR LF), each line aligned left, right, centred
// or justified. Positions and widths are millimetres. Widths come from a
// measuring port, so the placement is the same whether the text goes to the
// screen, a printer page or a test with fixed metrics.
#pragma once

#include <QPointF>
#include <QString>

namespace orvalda {

class SuperficieMm;

// Measures and draws one line with the current font; drawing a line leaves
// the text position below it.
class LiniesTexte {
public:
    virtual ~LiniesTexte() = default;
    virtual double Ample(const QString& text) = 0;
    virtual void Dibuixa(const QString& text, double x, double y) = 0;
};

// The port over a surface: its font, ink and text position.
class LiniesSuperficie : public LiniesTexte {
public:
    explicit LiniesSuperficie(SuperficieMm& superficie) : superficie_(superficie) {}
    double Ample(const QString& text) override;
    void Dibuixa(const QString& text, double x, double y) override;

private:
    SuperficieMm& superficie_;
};

// `Alineacio` of a line: 0 left, 1 right, 2 centred, 3 justified.
void ImprimeixEsquerra(LiniesTexte& l, const QString& linia, double x1, double y);
void ImprimeixDreta(LiniesTexte& l, const QString& linia, double x1, double x2, double y);
void ImprimeixCentrat(LiniesTexte& l, const QString& linia, double x1, double x2, double y);
// The words spread so that the first starts at x1 and the last ends at x2
// (one word alone ends at x2); too little room gives overlapping words.
void ImprimeixJustificat(LiniesTexte& l, const QString& linia, double x1, double x2, double y);

// `ImprimeixTexte`: `y1` the top of the first line, `y2` the lowest top a
// line may have (0 or less: no limit), `interliniat` the step between line
// tops (0: one line, unless the text holds line breaks). A word wider than
// the box goes alone on its line and overflows it.
void ImprimeixTexte(LiniesTexte& l, const QString& texte, double interliniat, double x1, double x2, double y1,
                    double y2, int alineacio);

}  // namespace orvalda
