// Start-up of Orvalda (`Main` of module `Principal`): regional settings,
// station settings, the shared database, its version, the shared settings,
// the login, and the first window, in that order. Several steps end the
// program; each shows its own message first.
#pragma once

#include <QStringList>
#include <memory>

#include "data/context.h"
#include "shell/commutadors.h"
#include "shell/frm_main.h"
#include "shell/serveis.h"

namespace orvalda {

// The program's file name, under which its settings are kept.
inline const QString kNomPrograma = QStringLiteral("Orvalda");

class Principal {
public:
    // `arguments`: the command line without the program's own name.
    Principal(Context& context, const Serveis& serveis, const QStringList& arguments);

    // Runs start-up. True when the main window is shown and the program runs
    // on until it closes; false when the program ends here.
    bool Main();

    frmMain* finestraPrincipal() const { return main_.get(); }

    // The default address of the news page of this program.
    static QString AdrecaNovetats();

private:
    bool obreBaseDades();
    bool arrencaAmbLaBase();
    // Marks the data with this program's version; a failure is told.
    void desaVersio(const QString& versio);
    void actualitzacioAutomatica();

    Context& context_;
    const Serveis& serveis_;
    Commutadors commutadors_;
    std::unique_ptr<frmMain> main_;
};

}  // namespace orvalda
