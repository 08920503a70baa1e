// The printers of this computer, asked of the system: names, the default and
// the paper sizes through Qt's printer information (CUPS on Linux), trays and
// orientation through the CUPS queue's driver description, which Qt does not
// show. Nothing is kept between calls: each question asks the system again.
#pragma once

#include "platform/printers.h"

namespace orvalda {

class QtPrinters : public PrinterPort {
public:
    QStringList printerNames() const override;
    QString defaultPrinter() const override;
    std::optional<QSizeF> printablePageMm(const QString& name) const override;
    std::vector<PrinterPaper> papers(const QString& name) const override;
    QStringList trays(const QString& name) const override;
    bool offersLandscape(const QString& name) const override;
};

}  // namespace orvalda
