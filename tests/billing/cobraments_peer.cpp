// Another station at its collections window, on the data file of the
// connection string in argv[1]:
//
//   cobraments_peer <connection string> <user> <numbers...>
//     prints the receipts of series "A" so numbered, as that user. It says
//     "open", waits for a line on its standard input (so several stations
//     start together), marks the receipts for its print, then reads the rows
//     its job selects, as the print engine would, and prints "job
//     <selection>" and "rows <numbers, comma-separated>".
//   cobraments_peer <connection string> --cobra <date dd/mm/yyyy> <numbers...>
//     "Cobrar" on those receipts: says "open", waits for a line, marks them
//     paid on that date and says "done <receipts changed>".
//
// A failure is told as "error <number> <description>".
#include <iostream>
#include <string>

#include "billing/accions_cobraments.h"
#include "billing/rebut.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    orvalda::Connection connexio;
    try {
        connexio.open(QString::fromLocal8Bit(argv[1]));
        const QString usuari = QString::fromLocal8Bit(argv[2]);
        const bool cobra = usuari == QLatin1String("--cobra");
        orvalda::SeleccioRebuts seleccio;
        for (int i = cobra ? 4 : 3; i < argc; ++i)
            seleccio.afegeix({QStringLiteral("A"), orvalda::NumFacturaText(QString::fromLocal8Bit(argv[i]).toLongLong())});
        std::cout << "open" << std::endl;
        std::string linia;
        std::getline(std::cin, linia);
        if (cobra) {
            const QDate dia = QDate::fromString(QString::fromLocal8Bit(argv[3]), QStringLiteral("dd/MM/yyyy"));
            std::cout << "done " << orvalda::CobraRebuts(connexio, seleccio, dia) << std::endl;
            return 0;
        }
        orvalda::MarcaPerImprimir(connexio, seleccio, usuari);
        const QString filtre = orvalda::FiltreImpressioRebuts(usuari);
        std::cout << "job " << filtre.toStdString() << std::endl;
        orvalda::Statement files =
            connexio.prepare(QStringLiteral("Select NumFactura From Rebuts Where ") + filtre + QStringLiteral(" Order By NumFactura"));
        QStringList numeros;
        while (files.step()) numeros << QString::number(files.column(0).toString().toLongLong());
        files.reset();
        std::cout << "rows " << numeros.join(',').toStdString() << std::endl;
    } catch (const orvalda::Error& error) {
        std::cout << "error " << error.number() << " " << error.description().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
