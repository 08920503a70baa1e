#include "shell/canvi_contrasenya.h"

#include "data/connection_string.h"
#include "data/rewrite_data_file.h"
#include "platform/password_storage.h"

namespace orvalda {
namespace {

QString clau(const QString& contrasenya) { return contrasenya.trimmed().isEmpty() ? QString() : contrasenya; }

}  // namespace

void CanviaContrasenyaBaseDades(Context& context, const QString& nova) {
    const ConnectionString actual = ConnectionString::parse(context.CadenaConnexio);
    // The file opens with the password the program is connected with.
    const QString clauVella = clau(actual.password);
    const QString clauNova = clau(nova);
    // The stored form is made before anything changes: without a usable
    // key for this user there is nothing to store, so nothing is touched.
    const QString desada = CodificaContrasenya(context.settings, nova);

    RewriteDataFile(actual.dataSource, clauVella, clauNova);

    if (!context.settings.setUserValue(QStringLiteral("Orvalda"), QStringLiteral("Dades"), QStringLiteral("C2"), desada)) {
        // The next start reads the old password: the file must keep it.
        try {
            RewriteDataFile(actual.dataSource, clauNova, clauVella);
        } catch (const Error& error) {
            // The file keeps the new password: this run goes on with it, and
            // the user is told to enter it in the station settings.
            context.Parametres.ContrasenyaDades = nova;
            context.CadenaConnexio = FormaCadenaConnexio(actual.dataSource, nova);
            throw Error(error.number(),
                        QStringLiteral("La base de datos ya tiene la contraseña nueva, pero no se ha podido guardar en la "
                                       "configuración de este ordenador: antes de reiniciar el programa, escríbala en la "
                                       "configuración restringida. (%1)")
                            .arg(error.description()));
        }
        throw Error(error_numbers::kUnspecified,
                    QStringLiteral("No se ha podido guardar la contraseña en la configuración de este ordenador; "
                                   "la base de datos conserva la contraseña anterior."));
    }
    context.Parametres.ContrasenyaDades = nova;
    context.CadenaConnexio = FormaCadenaConnexio(actual.dataSource, nova);
}

}  // namespace orvalda
