// The print engine the program gives every caller: it opens the data file the
// job names, reads the report definition by its key, asks the definition's
// filters, selects the rows with the caller's selections placed in the
// queries' WHERE, and draws one document per row on the printer chosen for
// the report on this computer, or into a PDF file when the station sends its
// jobs to a folder.
//
// The options, as this engine reads them: `Opcio1` the number of copies (1
// when less); `Opcio2` whether the filters are asked (False prints without
// them); `Opcio3`, `Opcio4`, `Opcio5` and `Parametre2` are kept and change
// nothing. A proportional definition prints as any other, its items where
// they stand; its character count is not used.
//
// Any failure (a missing definition, a query or selection that does not
// prepare, no printer and no PDF folder, a printer error) is shown here, once,
// naming the report, with the error's number and description; nothing is
// printed and no partial file is left. The connection string, which holds the
// database password, stays in this process: it is never shown or logged.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/motor_impressio.h"

namespace orvalda {

struct Context;

class FabricaMotorInformes : public FabricaMotorImpressio {
public:
    // The engine uses the context's dialogs, clock, settings, printers and,
    // for a job on the data file in use, its shared connection.
    explicit FabricaMotorInformes(Context& context);

    std::unique_ptr<MotorImpressio> NouMotor() override;

    // This computer's name, as `ImpressionsPerOrdinador` keys it.
    QString ordinador;
    // Called with the path of each PDF written (tests, the benchmark).
    std::function<void(const QString&)> pdfDesat;

private:
    Context& context_;
};

}  // namespace orvalda
