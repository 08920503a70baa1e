// Tresvin's entry: the process id, the program folder, the source folder, the
// file name, then the program's own arguments.
#include <QCoreApplication>

#include "tresvin/tresvin.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto encarrec = tresvin::Llegeix(QCoreApplication::arguments().mid(1));
    if (!encarrec) {
        qWarning("Tresvin: s'esperava: procés carpeta-del-programa carpeta-d'origen fitxer [arguments del programa...]");
        return tresvin::kArgumentsIncorrectes;
    }
    return tresvin::Executa(*encarrec);
}
