// Restores an archive over a data file as the backup window does (the file
// held alone for the whole restore), in a process of its own that a test can
// kill midway: restore_child <archive> <data file> [<password>]. Says "start"
// before it begins, "avis <text>" for each leftover of a killed restore it
// removed, and "done <result>" or "error <number>" at the end.
#include <cstdio>
#include <iostream>

#include "archive/crypto_api_and_compression.h"
#include "data/lock_file.h"
#include "net/copia_seguretat.h"
#include "support/silent_dialogs.h"


int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const QString archive = QString::fromLocal8Bit(argv[1]);
    const QString dataFile = QString::fromLocal8Bit(argv[2]);
    const QString password = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    orvalda::LockFile sole;
    if (sole.acquire(dataFile, orvalda::LockFile::Mode::Exclusive) != orvalda::LockFile::Outcome::Held) {
        std::cout << "in use" << std::endl;
        return 1;
    }
    orvalda::test::SilentDialogs dialogs;
    orvalda::clsCryptoAPIandCompression arxiu(dialogs);
    std::cout << "start" << std::endl;
    QStringList avisos;
    try {
        const int result = orvalda::RecuperaCopiaSeguretat(arxiu, archive, dataFile, password, &avisos);
        for (const QString& avis : avisos) std::cout << "avis " << avis.toStdString() << std::endl;
        std::cout << "done " << result << std::endl;
    } catch (const orvalda::Error& error) {
        std::cout << "error " << error.number() << std::endl;
    }
    return 0;
}
