#include "reports/layout/imprimeix_texte.h"

#include "reports/layout/superficie_mm.h"

namespace orvalda {
namespace {

// Blanks are spaces only: tabs and other white space stay in the text.
QString Retalla(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == QLatin1Char(' ')) ++a;
    while (b > a && s[b - 1] == QLatin1Char(' ')) --b;
    return s.mid(a, b - a);
}

void ImprimeixLinia(LiniesTexte& l, const QString& linia, double x1, double x2, double y, int alineacio) {
    switch (alineacio) {
    case 0: ImprimeixEsquerra(l, linia, x1, y); break;
    case 1: ImprimeixDreta(l, linia, x1, x2, y); break;
    case 2: ImprimeixCentrat(l, linia, x1, x2, y); break;
    case 3: ImprimeixJustificat(l, linia, x1, x2, y); break;
    default: break;
    }
}

// One line of the breaking walk: where it ends and where the next starts.
struct TallLinia {
    QString linia;
    qsizetype seguent;  // index of the next line's first character
    bool perSalt;       // ended by a line break
    bool acabat;        // nothing follows
};

TallLinia TallaLinia(LiniesTexte& l, const QString& t, qsizetype inici, double ample) {
    const qsizetype n = t.size();
    qsizetype darrerBlanc = inici;
    // The line up to the last blank that fitted; a first word wider than the
    // box has none, and goes alone on its line up to the blank that ends it.
    auto finsDarrerBlanc = [&](qsizetype fi) -> TallLinia {
        if (darrerBlanc > inici) return {Retalla(t.mid(inici, darrerBlanc - inici)), darrerBlanc, false, false};
        return {Retalla(t.mid(inici, fi - inici)), fi, false, fi >= n};
    };
    qsizetype i = inici;
    while (true) {
        const QChar c = t[i];
        if (c == QLatin1Char('\r') && i + 1 < n && t[i + 1] == QLatin1Char('\n')) {
            const QString candidat = Retalla(t.mid(inici, i - inici));
            if (l.Ample(candidat) > ample && darrerBlanc > inici) return finsDarrerBlanc(i);
            return {candidat, i + 2, true, i + 2 >= n};
        }
        // A blank after a blank adds nothing the line shows (blanks at its
        // ends are dropped): it fits as the previous one did. Measuring each
        // would cost the square of a long run of blanks.
        if (c == QLatin1Char(' ') && i - 1 > inici && t[i - 1] == QLatin1Char(' ')) {
            darrerBlanc = i;
            ++i;
            continue;
        }
        if (c == QLatin1Char(' ') && i > inici) {
            const QString candidat = Retalla(t.mid(inici, i - inici));
            if (l.Ample(candidat) > ample) return finsDarrerBlanc(i);
            darrerBlanc = i;
            ++i;
            continue;
        }
        ++i;
        if (i >= n) {
            const QString candidat = Retalla(t.mid(inici));
            if (l.Ample(candidat) > ample) return finsDarrerBlanc(n);
            return {candidat, n, false, true};
        }
    }
}

}  // namespace

double LiniesSuperficie::Ample(const QString& text) { return superficie_.AmpleText(text); }

void LiniesSuperficie::Dibuixa(const QString& text, double x, double y) {
    superficie_.Posicio = QPointF(x, y);
    superficie_.Imprimeix(text);
}

void ImprimeixEsquerra(LiniesTexte& l, const QString& linia, double x1, double y) { l.Dibuixa(Retalla(linia), x1, y); }

void ImprimeixDreta(LiniesTexte& l, const QString& linia, double, double x2, double y) {
    const QString s = Retalla(linia);
    l.Dibuixa(s, x2 - l.Ample(s), y);
}

void ImprimeixCentrat(LiniesTexte& l, const QString& linia, double x1, double x2, double y) {
    const QString s = Retalla(linia);
    l.Dibuixa(s, x1 + ((x2 - x1) - l.Ample(s)) / 2, y);
}

void ImprimeixJustificat(LiniesTexte& l, const QString& linia, double x1, double x2, double y) {
    const QString s = Retalla(linia);
    // Words end at a blank that follows a word; a second blank in a row
    // starts the next word.
    auto recorre = [&s](auto&& enTancar) {
        QString paraula;
        bool tancat = false;
        for (const QChar c : s) {
            if (c == QLatin1Char(' ') && !tancat) {
                enTancar(paraula);
                paraula.clear();
                tancat = true;
            } else {
                paraula += c;
                tancat = false;
            }
        }
        return paraula;
    };
    int buits = 0;
    double total = 0;
    const QString darrera = recorre([&](const QString& p) {
        ++buits;
        total += l.Ample(p);
    });
    total += l.Ample(darrera);
    const double buit = buits == 0 ? 1 : ((x2 - x1) - total) / buits;
    double x = x1;
    recorre([&](const QString& p) {
        l.Dibuixa(p, x, y);
        x += l.Ample(p) + buit;
    });
    l.Dibuixa(darrera, x2 - l.Ample(darrera), y);
}

void ImprimeixTexte(LiniesTexte& l, const QString& texte, double interliniat, double x1, double x2, double y1,
                    double y2, int alineacio) {
    const QString t = Retalla(texte);
    if (t.isEmpty()) return;
    if (y2 > 0 && y1 > y2) return;
    const bool ambSalts = t.contains(QStringLiteral("\r\n"));
    const double ample = x2 - x1;

    if (interliniat == 0 && !ambSalts) {
        // The longest beginning that fits. A longer text is never narrower,
        // so the search halves the range: cutting one character at a time
        // measured a long text once per character it lost.
        qsizetype cap = 0, fins = t.size();
        if (l.Ample(t) <= ample) cap = fins;
        else
            while (cap < fins - 1) {
                const qsizetype mig = cap + (fins - cap) / 2;
                if (l.Ample(t.left(mig)) <= ample) cap = mig;
                else fins = mig;
            }
        if (cap > 0) ImprimeixLinia(l, t.left(cap), x1, x2, y1, alineacio);
        return;
    }
    if (!ambSalts && l.Ample(t) <= ample) {
        ImprimeixLinia(l, t, x1, x2, y1, alineacio == 3 ? 0 : alineacio);
        return;
    }
    double y = y1;
    qsizetype i = 0;
    while (true) {
        const TallLinia tall = TallaLinia(l, t, i, ample);
        // The last line of a paragraph and a line ended by a break stay left-aligned.
        const bool esquerra = alineacio == 3 && (tall.acabat || tall.perSalt);
        ImprimeixLinia(l, tall.linia, x1, x2, y, esquerra ? 0 : alineacio);
        if (tall.acabat) return;
        i = tall.seguent;
        y += interliniat;
        if (y2 > 0 && y > y2) return;
    }
}

}  // namespace orvalda
