// Another station running the invoicing on the data file of the connection
// string in argv[1], for the billing date argv[2] (dd/mm/yyyy), excess
// charges billed. It says "open", waits for a line on its standard input (so
// several stations start together), runs, and prints "ok <receipts> <first
// number>", "busy", "problems" or "error <number> <description>". With a
// third argument N it says "midway" after the Nth member and waits there
// for good, still holding the run's transaction, until it is killed.
#include <iostream>
#include <string>
#include <unistd.h>

#include "billing/facturacio.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int atura = argc > 3 ? std::atoi(argv[3]) : -1;
    orvalda::Connection connexio;
    try {
        connexio.open(QString::fromLocal8Bit(argv[1]));
        std::cout << "open" << std::endl;
        std::string linia;
        std::getline(std::cin, linia);
        orvalda::OpcionsFacturacio opcions;
        opcions.data = QDate::fromString(QString::fromLocal8Bit(argv[2]), QStringLiteral("dd/MM/yyyy"));
        opcions.percentIVA = 21;
        const auto resultat = orvalda::Factura(connexio, opcions, [atura](int fets, int) {
            if (fets != atura) return;
            std::cout << "midway" << std::endl;
            std::string mai;
            while (std::getline(std::cin, mai)) {
            }
            for (;;) pause();
        });
        switch (resultat.fi) {
        case orvalda::ResultatFacturacio::Fi::Fet:
            std::cout << "ok " << resultat.rebuts << " " << resultat.primerNumero << std::endl;
            break;
        case orvalda::ResultatFacturacio::Fi::Ocupat: std::cout << "busy" << std::endl; break;
        case orvalda::ResultatFacturacio::Fi::Problemes: std::cout << "problems" << std::endl; break;
        }
    } catch (const orvalda::Error& error) {
        std::cout << "error " << error.number() << " " << error.description().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
