// The installed printers as the report windows see them: their device names
// in the system's order (on Linux the CUPS queue names), the default printer,
// the printable page of a printer, and what its driver offers (paper sizes,
// trays, landscape). The program asks the system (QtPrinters); tests and a
// station without printers use a fixed list.
#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvalda {

// One paper size a printer offers, portrait.
struct PrinterPaper {
    QString name;
    int code = 0;           // the standard paper code (DMPAPER_*), 256 and up for the printer's own sizes
    int widthTenths = 0;    // tenths of a millimetre
    int heightTenths = 0;
};

class PrinterPort {
public:
    virtual ~PrinterPort() = default;

    // Device names of the installed printers, in the order the system lists them.
    virtual QStringList printerNames() const = 0;
    // The system's default printer; "" when there is none.
    virtual QString defaultPrinter() const = 0;
    // Width and height in millimetres of the area the printer can print on its
    // current paper; nothing when no installed printer has that exact name.
    virtual std::optional<QSizeF> printablePageMm(const QString& name) const = 0;
    // What the driver of an installed printer offers. Throws Error when the
    // driver cannot be asked; an empty list is the driver's answer.
    virtual std::vector<PrinterPaper> papers(const QString& name) const = 0;
    virtual QStringList trays(const QString& name) const = 0;  // input slots, in the driver's order
    // True unless the driver says it prints in portrait only; a driver that
    // cannot be asked counts as offering landscape.
    virtual bool offersLandscape(const QString& name) const = 0;
};

// A list given by hand: a station without printers (the empty list), and tests.
class FixedPrinters : public PrinterPort {
public:
    struct Printer {
        QString name;
        QSizeF printableMm{203.2, 289.0};
        std::vector<PrinterPaper> papers;
        QStringList trays;
        bool landscape = true;
        bool driverFails = false;  // every driver question throws
    };

    FixedPrinters() = default;
    explicit FixedPrinters(std::vector<Printer> printers, QString defaultName = QString())
        : printers_(std::move(printers)), default_(std::move(defaultName)) {}

    QStringList printerNames() const override;
    QString defaultPrinter() const override { return default_; }
    std::optional<QSizeF> printablePageMm(const QString& name) const override;
    std::vector<PrinterPaper> papers(const QString& name) const override;
    QStringList trays(const QString& name) const override;
    bool offersLandscape(const QString& name) const override;

private:
    const Printer& find(const QString& name) const;  // throws Error when absent or failing

    std::vector<Printer> printers_;
    QString default_;
};

}  // namespace orvalda
