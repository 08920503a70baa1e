// The state the report windows share for the whole run (`DefImpressions`):
// the installed printers' names, the font offered to a new report item, the
// print engine's second parameter and the printer-kind switch. Start-up fills
// it (`InicialitzaImpressores`); it lives in the program's context.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace orvalda {

struct DefImpressions {
    static constexpr int kMaxImpressores = 30;
    static constexpr int kMaxTipusImpressores = 5;

    // Handed to the print engine as its second property; always "".
    QString ParametreMotor2;
    // Device names of the first 30 installed printers in the system's order;
    // the entries after the last printer are "". Printer n as report
    // definitions number them (1..30) is index n - 1 here.
    std::array<QString, kMaxImpressores> NomsImpressores;

    // The font of a new report item: the last one the item editor applied.
    QString NomFontDefecte = QStringLiteral("Arial");
    int MidaFontDefecte = 8;
    int NegretaDefecte = 0;
    int ItalicaDefecte = 0;

    // The printer-kind switch: off, and nothing turns it on.
    bool UsarTipusImpressora = false;
    std::array<QString, kMaxTipusImpressores> TipusImpressores;

    // The printers the windows offer: the entries up to the first empty one.
    QStringList ImpressoresOferides() const {
        QStringList names;
        for (const QString& name : NomsImpressores) {
            if (name.isEmpty()) break;
            names << name;
        }
        return names;
    }
};

}  // namespace orvalda
