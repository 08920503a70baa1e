#include "platform/familia_font.h"

#include <QHash>
#include <QMutex>
#include <fontconfig/fontconfig.h>
#include <memory>

namespace orvalda {
namespace {

const QString kFontSubstituta = QStringLiteral("Arial");

struct EsborraPatro {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Patro = std::unique_ptr<FcPattern, EsborraPatro>;

// fontconfig's best font for the name, and whether its family is the name's
// own or one the configuration binds to it strongly (its aliases), rather
// than one of the generic defaults every unknown name falls back on.
struct Resposta {
    QString familia;
    bool propia = false;
};

Resposta Pregunta(const QString& nom) {
    Patro patro(FcPatternCreate());
    if (!patro) return {};
    const QByteArray utf8 = nom.toUtf8();
    FcPatternAddString(patro.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcConfigSubstitute(nullptr, patro.get(), FcMatchPattern);
    FcDefaultSubstitute(patro.get());
    FcResult resultat = FcResultNoMatch;
    const Patro trobat(FcFontMatch(nullptr, patro.get(), &resultat));
    FcChar8* familia = nullptr;
    if (!trobat || FcPatternGetString(trobat.get(), FC_FAMILY, 0, &familia) != FcResultMatch || !familia) return {};

    Resposta r;
    r.familia = QString::fromUtf8(reinterpret_cast<const char*>(familia));
    FcValue valor;
    FcValueBinding lligam = FcValueBindingWeak;
    for (int i = 0; FcPatternGetWithBinding(patro.get(), FC_FAMILY, i, &valor, &lligam) == FcResultMatch; ++i) {
        if (lligam == FcValueBindingWeak || valor.type != FcTypeString) continue;
        if (r.familia.compare(QString::fromUtf8(reinterpret_cast<const char*>(valor.u.s)), Qt::CaseInsensitive) == 0) {
            r.propia = true;
            break;
        }
    }
    return r;
}

QString Resol(const QString& nom) {
    if (!nom.isEmpty()) {
        const Resposta r = Pregunta(nom);
        if (r.propia) return r.familia;
    }
    const Resposta substituta = Pregunta(kFontSubstituta);
    return substituta.familia.isEmpty() ? kFontSubstituta : substituta.familia;
}

}  // namespace

QString FamiliaFont(const QString& nom) {
    // Asking fontconfig costs far more than drawing a text: once a name.
    static QMutex mutex;
    static QHash<QString, QString> families;
    const QString clau = nom.trimmed();
    const QMutexLocker lock(&mutex);
    auto it = families.constFind(clau);
    if (it == families.constEnd()) it = families.insert(clau, Resol(clau));
    return it.value();
}

}  // namespace orvalda
