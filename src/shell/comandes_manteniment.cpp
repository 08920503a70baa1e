#include "shell/comandes_manteniment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "data/exclusive_use.h"
#include "data/parametres_store.h"
#include "data/recordset.h"
#include "forms/compte_bancari.h"
#include "forms/iban.h"
#include "platform/dialog_port.h"
#include "platform/user_paths.h"
#include "shell/compactacio.h"
#include "platform/cursor_espera.h"

namespace orvalda {
namespace {

// Rows that have a BIC and no IBAN, and rows whose IBAN is the empty text.
// And binds before Or, so the second kind comes whatever its BIC.
QString filesSenseIBAN(const QString& table) {
    return QStringLiteral("Select * From %1 Where BIC<>'' And (Not BIC Is Null) And IBAN Is Null Or IBAN=''").arg(table);
}

// The BIC of each bank that has none, from the list of banks. Rows whose bank
// is not in the list are left as they are, as an inner join leaves them.
QString ompleBIC(const QString& table) {
    return QStringLiteral("UPDATE %1 SET BIC = (SELECT LlistaBancs.CodiBic FROM LlistaBancs "
                          "WHERE LlistaBancs.CodiBanc = %1.CodiBanc) "
                          "WHERE (BIC Is Null Or BIC='') And CodiBanc In (SELECT CodiBanc FROM LlistaBancs)")
        .arg(table);
}

// Who a row is, for the list of accounts left out.
using NomFila = QString (*)(const Recordset& fila);

QString nomSoci(const Recordset& fila) {
    QStringList parts{fila.value(QStringLiteral("CodiSoci")).toString()};
    for (const char* camp : {"Nom", "Cognom1", "Cognom2"})
        if (const QString part = fila.value(QLatin1String(camp)).toString().trimmed(); !part.isEmpty()) parts << part;
    return QStringLiteral("Soci ") + parts.join(QLatin1Char(' '));
}

QString nomBancFact(const Recordset& fila) {
    return QStringLiteral("Banc de cobrament %1 %2")
        .arg(fila.value(QStringLiteral("CodiBancFact")).toString(), fila.value(QStringLiteral("Descripcio")).toString())
        .trimmed();
}

// Fills the IBAN of the rows that lack one from their 20-digit account.
// Returns the rows left out because the account's control digits are wrong.
QStringList ompleIBAN(Context& context, const QString& table, const QStringList& parts, NomFila nom) {
    QStringList descartades;
    Recordset rows(context.Connexio, filesSenseIBAN(table));
    while (!rows.eof()) {
        QString compte;
        for (const QString& part : parts) compte += rows.value(part).toString();
        compte = compte.trimmed();
        // Only a complete domestic account (20 digits) makes an IBAN; anything
        // else would store an IBAN no bank accepts.
        static const QRegularExpression vintDigits(QStringLiteral("^[0-9]{20}$"));
        if (vintDigits.match(compte).hasMatch()) {
            // An IBAN is built to pass its own check whatever the account: one
            // made from a mistyped account would send debits elsewhere.
            if (CompteCorrecte(compte)) {
                const QString digits =
                    CalculaDigitsIBAN(context.dialogs, QStringLiteral("ES"), QStringLiteral("00"), compte, false);
                rows.setValue(QStringLiteral("IBAN"), QStringLiteral("ES") + digits + compte);
            } else {
                descartades << nom(rows) + QStringLiteral(": compte ") + CompteLlegible(compte);
            }
        }
        rows.moveNext();  // saves the row
    }
    return descartades;
}

// Where a station names its database program: the station settings window.
const QString kConfiguracioEstacio =
    QStringLiteral("Configuracio > Orvalda > Restringida, pestanya \"Base de dades\"");

const QString kSenseProgramaInformes =
    QStringLiteral("Aquesta estació no té indicat cap programa de base de dades per fer els informes.\r\n"
                   "Indiqui'l a %1.").arg(kConfiguracioEstacio);

// Why the program would not start, as far as the file tells: a name without a
// folder is looked for where the system looks for programs.
QString perQueNoInicia(const QString& program) {
    const QString cami = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    const QFileInfo fitxer(cami);
    if (cami.isEmpty() || !fitxer.exists()) return QStringLiteral("no existeix");
    if (fitxer.isDir() || !fitxer.isExecutable()) return QStringLiteral("no és un programa que es pugui executar");
    return QStringLiteral("el sistema no l'ha pogut executar");
}

}  // namespace

void OmpleBICIBAN(Context& context) {
    QStringList descartades;
    {
        CursorEspera espera;
        context.Connexio.execute(ompleBIC(QStringLiteral("BancsFact")));
        context.Connexio.execute(ompleBIC(QStringLiteral("Socis")));
        descartades += ompleIBAN(
            context, QStringLiteral("Socis"),
            {QStringLiteral("CodiBanc"), QStringLiteral("CodiAgencia"), QStringLiteral("DC"), QStringLiteral("Compte")},
            nomSoci);
        descartades += ompleIBAN(context, QStringLiteral("BancsFact"),
                                 {QStringLiteral("CodiBanc"), QStringLiteral("CodiOficina"), QStringLiteral("DC"),
                                  QStringLiteral("CodiCompte")},
                                 nomBancFact);
    }
    if (descartades.isEmpty()) {
        context.dialogs.messageBox(kProcesFinalitzat, msg::OKOnly | msg::Information, QString());
        return;
    }
    context.dialogs.messageBox(kProcesFinalitzat + QStringLiteral("\n\n") + LlistaLimitada(kIBANsNoFets, descartades),
                               msg::OKOnly | msg::Exclamation, QString());
}

void CopiaSeguretat(Context& context, const Serveis& serveis, const std::function<void()>& dadesRecuperades) {
    if (!serveis.te(finestres::frmBackup)) return;
    // The folder of backups, ending in "/" however it was typed; relative to
    // the user's own folder, which is also the first time's and a blank one's.
    const QString home = user_paths::homeFolder();
    const QString desada = LlegirParametre(context, QStringLiteral("RutaBackup"), home).toString().trimmed();
    context.RutaBackup = user_paths::folderPath(desada.isEmpty() ? home : desada, home);
    context.Connexio.close();
    context.CamiBaseDades = context.Parametres.CamiDades;
    context.DadesRecuperades = false;
    serveis.obre(finestres::frmBackup, context, nullptr);
    context.Connexio.open(context.CadenaConnexio);
    // Before anything else may fail: what was read from the replaced file is
    // read again.
    if (context.DadesRecuperades && dadesRecuperades) dadesRecuperades();
    GravarParametre(context, QStringLiteral("RutaBackup"), context.RutaBackup);
}

void ObreProgramaInformes(Context& context) {
    const QString& typed = context.Parametres.CamiAccess;
    // A path typed relative or from "~" is taken from the user's home folder,
    // as every path she types, never from the folder Orvalda was started in;
    // a name alone is looked for where the system looks for programs.
    const QString program =
        typed.contains(QLatin1Char('/')) ? user_paths::absolutePath(typed, user_paths::homeFolder()) : typed;
    if (program.trimmed().isEmpty()) {
        context.dialogs.messageBox(kSenseProgramaInformes, msg::OKOnly | msg::Exclamation, QString());
        return;
    }
    // An argument list, never a shell: a path with blanks or quotes stays one argument.
    if (QProcess::startDetached(program, {context.Parametres.CamiDades})) return;
    context.dialogs.messageBox(QStringLiteral("No s'ha pogut iniciar el programa dels informes \"%1\": %2.\r\n"
                                              "Revisi'n la ruta a %3.")
                                   .arg(program, perQueNoInicia(program), kConfiguracioEstacio),
                               msg::OKOnly | msg::Critical, QString());
}

void ReparaBaseDades(Context& context) {
    context.Connexio.close();
    if (ComprovaUsExclusiu(context, context.CadenaConnexio)) ReparaICompacta(context, context.CadenaConnexio);
    context.Connexio.open(context.CadenaConnexio);
}

}  // namespace orvalda
