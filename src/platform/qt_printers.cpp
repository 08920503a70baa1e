#include "platform/qt_printers.h"

#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <cups/cups.h>
#include <cups/ppd.h>

#include "platform/error.h"

// The driver description (PPD) calls are marked deprecated by CUPS, yet they
// are the only way to a queue's own tray names.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace orvalda {
namespace {

// Codes of sizes without a standard paper code start here, as a printer's
// own forms do.
constexpr int kOwnPaperCodes = 256;

QPrinterInfo installed(const QString& name) {
    // The exact device name: QPrinterInfo::printerInfo would also be exact,
    // but gives a null printer for a name it does not know, the same as here.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (info.printerName() == name) return info;
    return {};
}

Error cupsError(const QString& what) {
    return Error(static_cast<long>(cupsLastError()),
                 what + QStringLiteral(": ") + QString::fromUtf8(cupsLastErrorString()));
}

}  // namespace

QStringList QtPrinters::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

QString QtPrinters::defaultPrinter() const { return QPrinterInfo::defaultPrinterName(); }

std::optional<QSizeF> QtPrinters::printablePageMm(const QString& name) const {
    const QPrinterInfo info = installed(name);
    if (info.isNull()) return std::nullopt;
    QPrinter printer(info, QPrinter::HighResolution);
    return printer.pageLayout().paintRect(QPageLayout::Millimeter).size();
}

std::vector<PrinterPaper> QtPrinters::papers(const QString& name) const {
    const QPrinterInfo info = installed(name);
    if (info.isNull()) throw Error(-1, QStringLiteral("La impressora no existeix"));
    std::vector<PrinterPaper> papers;
    int own = kOwnPaperCodes;
    for (const QPageSize& size : info.supportedPageSizes()) {
        PrinterPaper paper;
        paper.name = size.name();
        const int code = size.windowsId();
        paper.code = code > 0 && code < kOwnPaperCodes ? code : own++;
        const QSizeF mm = size.size(QPageSize::Millimeter);
        paper.widthTenths = static_cast<int>(std::lround(mm.width() * 10));
        paper.heightTenths = static_cast<int>(std::lround(mm.height() * 10));
        papers.push_back(paper);
    }
    return papers;
}

QStringList QtPrinters::trays(const QString& name) const {
    const QByteArray queue = name.toUtf8();
    const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.constData());
    if (!file) throw cupsError(QStringLiteral("sense descripció del controlador"));
    const QString path = QString::fromLocal8Bit(file);
    ppd_file_t* ppd = ppdOpenFile(file);
    QFile::remove(path);  // a temporary copy the scheduler sent
    if (!ppd) throw Error(static_cast<long>(ppdLastError(nullptr)), QStringLiteral("descripció del controlador il·legible"));
    QStringList trays;
    if (ppd_option_t* inputSlots = ppdFindOption(ppd, "InputSlot"))
        for (int i = 0; i < inputSlots->num_choices; ++i) trays << QString::fromUtf8(inputSlots->choices[i].text);
    ppdClose(ppd);
    return trays;
}

bool QtPrinters::offersLandscape(const QString& name) const {
    const QByteArray queue = name.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest) return true;
    bool landscape = true;  // a driver that cannot be asked counts as offering it
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* supported = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_ORIENTATION)) {
            landscape = false;
            for (int i = 0; i < ippGetCount(supported); ++i) {
                const int orientation = ippGetInteger(supported, i);
                if (orientation == IPP_ORIENT_LANDSCAPE || orientation == IPP_ORIENT_REVERSE_LANDSCAPE) landscape = true;
            }
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return landscape;
}

}  // namespace orvalda
