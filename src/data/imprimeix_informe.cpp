#include "data/imprimeix_informe.h"

#include "platform/error.h"

namespace orvalda {

bool ImprimeixInforme(Context& context, const QString& ClauInforme, const QString& Filtre1, const QString& Filtre2) {
    try {
        if (!context.motorsImpressio) throw Error(error_numbers::kUnspecified, QStringLiteral("No hi ha motor d'impressió."));
        const std::unique_ptr<MotorImpressio> motor = context.motorsImpressio->NouMotor();
        motor->Parametre2 = context.Impressions.ParametreMotor2;
        motor->CadenaConnexioBD = context.CadenaConnexio;
        motor->ClauInforme = ClauInforme;
        motor->Filtre1 = Filtre1;
        motor->Filtre2 = Filtre2;
        motor->Opcio1 = 1;
        motor->Opcio2 = true;
        motor->Opcio3 = QString();
        motor->Opcio4 = 1;
        motor->Opcio5 = 0;
        return motor->Imprimir();
    } catch (const std::exception& error) {
        // An engine that could not even be made is reported like one that failed.
        const Error* e = dynamic_cast<const Error*>(&error);
        const QString text = e ? e->numberAndDescription() : QString::fromLocal8Bit(error.what());
        try {
            context.dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
        } catch (...) {
        }
        return false;
    }
}

}  // namespace orvalda
