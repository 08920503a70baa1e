// Tresvin's entry: one argument, the four fields of the task.
#include <QCoreApplication>

#include "tresvin/tresvin.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const auto encarrec = arguments.size() == 2 ? tresvin::Llegeix(arguments[1]) : std::nullopt;
    if (!encarrec) {
        qWarning("Tresvin: s'esperava un argument: carpeta del programa|carpeta d'origen|fitxer|arguments");
        return 1;
    }
    return tresvin::Executa(*encarrec);
}
