#include "access/lector_targetes.h"

#include <QEventLoop>
#include <QTimer>

#include "access/text_tiquet.h"
#include "platform/error.h"

namespace orvalda {
namespace {

// The reader's waits serve the window system while they last.
void espera(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Closes the line, sets it up with both lines low and opens it; false
// (after the message) when it cannot be opened.
bool obre(Context& context, SerialLine& linia, bool& avisPortMostrat) {
    linia.close();
    try {
        linia.setPort(context.settings, context.Parametres.PortTarges);
        linia.setSettings(lector::kConfiguracioPort);
        linia.setRts(false);
        linia.setDtr(false);
        linia.setInBufferSize(lector::kBufferEntrada);
        linia.setOutBufferSize(lector::kBufferSortida);
        linia.open();
        // Opening a device may raise its lines: the reader stays unpowered
        // until the wait is over.
        linia.setRts(false);
        linia.setDtr(false);
        return true;
    } catch (const Error& error) {
        linia.close();
        if (!avisPortMostrat) {
            avisPortMostrat = true;
            context.dialogs.messageBox(QStringLiteral("Targes: %1: %2").arg(error.number()).arg(error.description()),
                                       msg::OKOnly | msg::Critical, QString());
        }
        return false;
    }
}

}  // namespace

bool IniciaLector(Context& context, SerialLine& commTarges, bool& avisPortMostrat) {
    if (context.Parametres.PortTarges == 0) return false;
    for (;;) {
        if (!obre(context, commTarges, avisPortMostrat)) return false;
        espera(lector::kEsperaMs);
        commTarges.setRts(true);
        commTarges.setDtr(true);
        espera(lector::kEsperaMs);
        QString llegit;
        try {
            if (commTarges.isOpen()) llegit = QString::fromLatin1(commTarges.input());
        } catch (const Error&) {
            // A line that failed to read answered nothing.
        }
        if (llegit.contains(lector::kBanner, Qt::CaseSensitive)) return true;
        commTarges.close();
        const int resposta = context.dialogs.messageBox(lector::kPreguntaReintent, msg::YesNo | msg::Question, QString());
        if (resposta != msg::Yes) return false;
    }
}

QStringList RecullRegistres(QString& TextLector, const QString& rebut) {
    TextLector += rebut;
    QStringList registres;
    for (qsizetype fi = TextLector.indexOf(QLatin1Char('?')); fi >= 0;
         fi = TextLector.indexOf(QLatin1Char('?'))) {
        const QString tros = TextLector.left(fi + 1);
        TextLector.remove(0, fi + 1);
        if (tros.size() == lector::kLlargadaCurta || tros.size() == lector::kLlargadaTiquet) registres << tros;
        else if (tros.size() > lector::kLlargadaTiquet && LlegeixEntradaTiquet(tros.right(lector::kLlargadaTiquet)))
            registres << tros.right(lector::kLlargadaTiquet);
        else if (tros.size() > lector::kLlargadaCurta) registres << tros.right(lector::kLlargadaCurta);
    }
    if (TextLector.size() > lector::kLlargadaTiquet - 1) TextLector = TextLector.right(lector::kLlargadaTiquet - 1);
    return registres;
}

}  // namespace orvalda
