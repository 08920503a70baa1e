/*
 * Turns what `context.printers` says of a printer into a list and its count. Both list functions
 * follow the same course: a name that is not installed returns before the list is touched, and an
 * empty answer is thrown as an `Error`, so that it ends in the same handler as a failure of the
 * driver. That handler empties the list, shows the message and gives 0. The landscape question has
 * no handler and shows nothing.
 */
#include "reports/capacitats_impressora.h"

#include "platform/error.h"

namespace orvalda {
namespace {

constexpr int kLlargNomPaper = 64;
constexpr int kLlargNomSafata = 24;
// The number a driver that offers nothing answers with.
constexpr long kSenseResposta = -1;

bool EsInstallada(const Context& context, const QString& impressora) {
    return context.printers->printerNames().contains(impressora, Qt::CaseSensitive);
}

void MostraFallada(Context& context, const QString& prefix, const Error& error) {
    context.dialogs.messageBox(prefix + QString::number(error.number()) + QStringLiteral(" : ") + error.description(),
                               msg::OKOnly | msg::Critical, QString());
}

}  // namespace

long OmplePapers(Context& context, const QString& impressora, std::vector<DadesPaper>& papers) {
    if (!EsInstallada(context, impressora)) return 0;
    try {
        const std::vector<PrinterPaper> mides = context.printers->papers(impressora);
        // Caught below in this function, so the user reads "Paper sizes: -1 : La impressora no
        // ofereix cap paper".
        if (mides.empty()) throw Error(kSenseResposta, QStringLiteral("La impressora no ofereix cap paper"));
        papers.clear();
        for (const PrinterPaper& mida : mides)
            papers.push_back({mida.name.left(kLlargNomPaper), mida.code, mida.widthTenths, mida.heightTenths});
        return static_cast<long>(papers.size());
    } catch (const Error& error) {
        papers.clear();
        MostraFallada(context, QStringLiteral("Paper sizes: "), error);
        return 0;
    }
}

long OmpleSafates(Context& context, const QString& impressora, std::vector<DadesSafata>& safates) {
    if (!EsInstallada(context, impressora)) return 0;
    try {
        const QStringList noms = context.printers->trays(impressora);
        if (noms.isEmpty()) throw Error(kSenseResposta, QStringLiteral("La impressora no ofereix cap safata"));
        safates.clear();
        // Tray numbers start at 1 while indexes start at 0: the first name gets 1. Names cut to
        // the same 24 characters are still told apart by this number.
        for (int i = 0; i < noms.size(); ++i) safates.push_back({noms.at(i).left(kLlargNomSafata), i + 1});
        return static_cast<long>(safates.size());
    } catch (const Error& error) {
        safates.clear();
        MostraFallada(context, QStringLiteral("Bins: "), error);
        return 0;
    }
}

bool OrientacioImpressora(Context& context, const QString& impressora) {
    if (!EsInstallada(context, impressora)) return false;
    return context.printers->offersLandscape(impressora);
}

}  // namespace orvalda
