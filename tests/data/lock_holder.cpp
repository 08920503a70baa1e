// Opens the data file named by the connection string in argv[1], says "open",
// and holds it until its standard input closes.
#include <iostream>
#include <string>

#include "data/connection.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    orvalda::Connection connection;
    try {
        connection.open(QString::fromLocal8Bit(argv[1]));
    } catch (const orvalda::Error& error) {
        std::cout << "error " << error.number() << std::endl;
        return 1;
    }
    std::cout << "open" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
