// Another station adding members: opens the data file of the connection
// string in argv[1], says "open", waits for a line on its standard input (so
// several stations start together), then argv[2] times takes the next member
// code and saves a member with it, printing each code on a line of its own
// ("error ..." when none could be taken).
#include <iostream>
#include <string>

#include "data/connection.h"
#include "members/nou_codi_abonat.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    orvalda::Connection connexio;
    try {
        connexio.open(QString::fromLocal8Bit(argv[1]));
        std::cout << "open" << std::endl;
        std::string linia;
        std::getline(std::cin, linia);
        const int n = std::atoi(argv[2]);
        for (int i = 0; i < n; ++i) {
            const orvalda::CodiAbonat codi = orvalda::PrenCodiAbonat(connexio);
            if (!codi.codi) {
                std::cout << "error " << static_cast<int>(*codi.falla) << std::endl;
                continue;
            }
            connexio.execute(QStringLiteral("Insert Into Socis (CodiSoci, Nom) Values (?, 'Peer')"), {*codi.codi});
            std::cout << codi.codi->toStdString() << std::endl;
        }
    } catch (const orvalda::Error& error) {
        std::cout << "error " << error.number() << " " << error.description().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
