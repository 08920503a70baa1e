// A station of the car park in a process of its own that a test can kill at
// any moment, as one user of one computer:
//
//   remesa_peer grava <connection string> <file> <receipts> <user folder>
//               <system folder> <machine id file>
//     writes a SEPA remittance: reads receipts A/1 to A/<receipts> (or
//     A/<first> to A/<last> for "<first>-<last>"), builds the file, says
//     "ready" with the SHA-256 of its bytes, waits for a line on its standard
//     input, writes the file and marks the receipts, and says "done" (or
//     "error <number> <description>").
//   remesa_peer inicia <connection string> <folder> <user folder>
//               <system folder> <machine id file> [si|no]
//     what a start does with the remittances runs left: each text it tells
//     as a line "fet <text>" or "alerta <text>", each question it asks as
//     "pregunta <text>" (answered as the last argument says, No by default),
//     then, the user told, "done". Line feeds inside a text are written "\n".
//
// The settings are chosen as the program chooses them: the system folder
// when this user may write it, else "machine" inside the user folder. Two
// user folders with one machine id file are two users of one computer; two
// machine id files are two computers.
#include <iostream>
#include <string>

#include "billing/grava_remesa.h"
#include "billing/rebut.h"
#include "billing/remesa_xml.h"
#include "billing/remeses_interrompudes.h"
#include "platform/signed_files.h"

namespace {

using namespace orvalda;

void escriu(const char* paraula, QString text) {
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::cout << paraula << ' ' << text.toStdString() << std::endl;
}

// The user at this station: each question on the output, answered as planned.
class Resposta : public DialogPort {
public:
    explicit Resposta(int resposta) : resposta_(resposta) {}
    int messageBox(const QString& text, int, const QString&) override {
        escriu("pregunta", text);
        return resposta_;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return QString(); }
    QString openFileName(const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    int showModal(QWidget&) override { return 0; }

private:
    int resposta_;
};

SettingsStore configuracio(char** arguments) {
    return SettingsStore::forUser(QString::fromLocal8Bit(arguments[0]), QString::fromLocal8Bit(arguments[1]),
                                  {QString::fromLocal8Bit(arguments[2])});
}

void grava(Connection& connexio, char** argv) {
    const QString cami = QString::fromLocal8Bit(argv[0]);
    std::vector<ClauRebut> claus;
    const QList<QByteArray> rang = QByteArray(argv[1]).split('-');
    const qint64 primer = rang.size() == 2 ? rang[0].toLongLong() : 1;
    for (qint64 n = primer, darrer = rang.back().toLongLong(); n <= darrer; ++n)
        claus.push_back({QStringLiteral("A"), NumFacturaText(n)});
    const RebutsRemesa remesa = LlegeixRebutsRemesa(connexio, claus);
    const BancRemesa banc = *LlegeixBancRemesa(connexio, remesa.CodiBancFact);
    const SystemClock rellotge;
    SettingsStore settings = configuracio(argv + 2);
    const QByteArray bytes = GeneraRemesaXML(banc, remesa.rebuts, QDate(2026, 12, 19), rellotge);
    std::cout << "ready " << Sha256::of(bytes).toHex().toStdString() << std::endl;
    std::string linia;
    std::getline(std::cin, linia);
    GravaRemesa(connexio, settings, cami, bytes, remesa.rebuts, QDate(2026, 12, 17));
}

void inicia(Connection& connexio, int argc, char** argv) {
    SettingsStore settings = configuracio(argv + 1);
    Resposta port(argc > 4 && QByteArray(argv[4]) == "si" ? msg::Yes : msg::No);
    const AvisosRemeses avisos = AcabaRemesesInterrompudes(connexio, port, settings, QString::fromLocal8Bit(argv[0]),
                                                           Alertes::DAquestNom);
    for (const QString& text : avisos.fets) escriu("fet", text);
    for (const QString& text : avisos.alertes) escriu("alerta", text);
    AvisosRemesesDits(connexio, avisos);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const QByteArray manera = argv[1];
    if (!((manera == "grava" && argc >= 8) || (manera == "inicia" && argc >= 7))) return 2;
    Connection connexio;
    try {
        connexio.open(QString::fromLocal8Bit(argv[2]));
        if (manera == "grava")
            grava(connexio, argv + 3);
        else
            inicia(connexio, argc - 3, argv + 3);
        std::cout << "done" << std::endl;
    } catch (const Error& error) {
        std::cout << "error " << error.number() << " " << error.description().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
