// A station writing a SEPA remittance, in a process of its own that a test
// can kill at any moment: remesa_peer <connection string> <file> <receipts>
// <settings folder>. The settings folder is its installation's (it holds the
// machine settings in "machine"): two folders are two installations of one
// computer name. It reads receipts A/1 to A/<receipts> (or A/<first> to
// A/<last> for "<first>-<last>") and builds the file, says "ready"
// with the SHA-256 of the file's bytes, waits for a line on its standard
// input, writes the file and marks the receipts, and says "done" (or "error
// <number> <description>").
#include <iostream>
#include <string>

#include "billing/grava_remesa.h"
#include "billing/rebut.h"
#include "billing/remesa_xml.h"
#include "platform/signed_files.h"

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    using namespace orvalda;
    Connection connexio;
    try {
        connexio.open(QString::fromLocal8Bit(argv[1]));
        const QString cami = QString::fromLocal8Bit(argv[2]);
        std::vector<ClauRebut> claus;
        const QList<QByteArray> rang = QByteArray(argv[3]).split('-');
        const qint64 primer = rang.size() == 2 ? rang[0].toLongLong() : 1;
        for (qint64 n = primer, darrer = rang.back().toLongLong(); n <= darrer; ++n)
            claus.push_back({QStringLiteral("A"), NumFacturaText(n)});
        const RebutsRemesa remesa = LlegeixRebutsRemesa(connexio, claus);
        const BancRemesa banc = *LlegeixBancRemesa(connexio, remesa.CodiBancFact);
        const SystemClock rellotge;
        const QString configuracio = QString::fromLocal8Bit(argv[4]);
        SettingsStore settings(configuracio + QStringLiteral("/user"), configuracio + QStringLiteral("/machine"));
        const QByteArray bytes = GeneraRemesaXML(banc, remesa.rebuts, QDate(2026, 12, 19), rellotge);
        std::cout << "ready " << Sha256::of(bytes).toHex().toStdString() << std::endl;
        std::string linia;
        std::getline(std::cin, linia);
        GravaRemesa(connexio, settings, cami, bytes, remesa.rebuts, QDate(2026, 12, 17));
        std::cout << "done" << std::endl;
    } catch (const Error& error) {
        std::cout << "error " << error.number() << " " << error.description().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
