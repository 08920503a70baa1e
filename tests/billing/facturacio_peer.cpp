// Another station running the invoicing on the data file of the connection
// string in argv[1], for the billing date argv[2] (dd/mm/yyyy), excess
// charges billed. It says "open", waits for a line on its standard input (so
// several stations start together), runs, and prints "ok <receipts> <first
// number>", "busy", "problems", "dated <receipts of the date>" (the date was
// billed meanwhile: nothing written) or "error <number> <description>".
// Options after the date:
//   --accepted M   the user agreed to bill beside M receipts of the date
//   --stop N       after the Nth member it says "midway" and waits there,
//                  still holding the run's transaction, for a line on its
//                  standard input ("continue" goes on); without one it waits
//                  for good, until it is killed
#include <iostream>
#include <string>
#include <unistd.h>

#include "billing/facturacio.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    int atura = -1;
    int64_t acceptats = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string opcio = argv[i];
        if (opcio == "--stop") atura = std::atoi(argv[i + 1]);
        else if (opcio == "--accepted") acceptats = std::atoll(argv[i + 1]);
        else return 2;
    }
    orvalda::Connection connexio;
    try {
        connexio.open(QString::fromLocal8Bit(argv[1]));
        std::cout << "open" << std::endl;
        std::string linia;
        std::getline(std::cin, linia);
        orvalda::OpcionsFacturacio opcions;
        opcions.data = QDate::fromString(QString::fromLocal8Bit(argv[2]), QStringLiteral("dd/MM/yyyy"));
        opcions.percentIVA = 21;
        opcions.rebutsDeLaDataAcceptats = acceptats;
        const auto resultat = orvalda::Factura(connexio, opcions, [atura](int fets, int) {
            if (fets != atura) return;
            std::cout << "midway" << std::endl;
            std::string ordre;
            if (std::getline(std::cin, ordre) && ordre == "continue") return;
            for (;;) pause();
        });
        switch (resultat.fi) {
        case orvalda::ResultatFacturacio::Fi::Fet:
            std::cout << "ok " << resultat.rebuts << " " << resultat.primerNumero << std::endl;
            break;
        case orvalda::ResultatFacturacio::Fi::Ocupat: std::cout << "busy" << std::endl; break;
        case orvalda::ResultatFacturacio::Fi::Problemes: std::cout << "problems" << std::endl; break;
        case orvalda::ResultatFacturacio::Fi::JaFacturada:
            std::cout << "dated " << resultat.rebutsDeLaData << std::endl;
            break;
        }
    } catch (const orvalda::Error& error) {
        std::cout << "error " << error.number() << " " << error.description().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
