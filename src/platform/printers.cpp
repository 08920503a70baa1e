#include "platform/printers.h"

#include "platform/error.h"

namespace orvalda {

QStringList FixedPrinters::printerNames() const {
    QStringList names;
    for (const Printer& p : printers_) names << p.name;
    return names;
}

const FixedPrinters::Printer& FixedPrinters::find(const QString& name) const {
    for (const Printer& p : printers_) {
        if (p.name != name) continue;
        if (p.driverFails) throw Error(-1, QStringLiteral("El controlador de la impressora no respon"));
        return p;
    }
    throw Error(-1, QStringLiteral("La impressora no existeix"));
}

std::optional<QSizeF> FixedPrinters::printablePageMm(const QString& name) const {
    for (const Printer& p : printers_)
        if (p.name == name) return p.printableMm;
    return std::nullopt;
}

std::vector<PrinterPaper> FixedPrinters::papers(const QString& name) const { return find(name).papers; }

QStringList FixedPrinters::trays(const QString& name) const { return find(name).trays; }

bool FixedPrinters::offersLandscape(const QString& name) const {
    try {
        return find(name).landscape;
    } catch (const Error&) {
        return true;
    }
}

}  // namespace orvalda
