// `clsAssistenciaRemota`: fetches the maker's remote-support program and
// starts it, so that a technician of the maker can connect to this computer.
// The main window's remote-support entry calls `ConnectarAmbQuimbra`.
//
// The program's address comes from the remote-support address document of the
// update server (its address an installation setting). The program travels as
// a signed file (platform/signed_files.h): it is accepted only from a status
// 200 answer of the exact Content-Type "application/x-msdos-program", checked
// in memory against the maker's key, written into `DadesFTP` of the program
// folder (a temporary name, then renamed; for this user alone) and started
// from there. The update server sends a Windows program; on this system the
// address document names a Linux program on the same channel, and a program
// that cannot run here is not started. While it arrives a progress window
// shows what has come and lets the user stop it; a server that falls below
// the minimum pace is given up, and the user is told why whenever nothing
// is started: an answer that is no program (an error page) included.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "data/context.h"
#include "forms/progres_cancel.h"
#include "net/descarrega_web.h"
#include "platform/signed_files.h"

namespace orvalda {

namespace missatges_assistencia {
inline const QString Pregunta = QStringLiteral(
    "ATENCIO: Posi's en contacte amb Quimbra abans de realitzar la connexió.\r\n"
    "Ha rebut ja el vist-i-plau d'un tècnic d'Quimbra?");
inline const QString SenseConnexio = QStringLiteral("No hi ha connexio a Internet");
inline const QString SenseAdreca = QStringLiteral("No es pot obtenir l'adreça del programa de connexió remota");
// Ours: the program did not pass its check, or cannot run on this computer.
inline const QString NoVerificat =
    QStringLiteral("El programa de connexió remota rebut no és l'original de Quimbra: no s'executarà.");
inline const QString SenseClau = QStringLiteral(
    "No es pot comprovar el programa de connexió remota: aquest ordinador no té la clau pública de Quimbra.");
inline const QString NoExecutable =
    QStringLiteral("El programa de connexió remota rebut no es pot executar en aquest ordinador.");
inline const QString NoIniciat = QStringLiteral("No s'ha pogut iniciar el programa de connexió remota.");
// Ours: the progress window of the download, and the user's stop.
inline const QString Descarregant = QStringLiteral("Descarregant el programa de connexió remota...");
inline const QString Aturada =
    QStringLiteral("Descàrrega aturada: no s'ha desat ni iniciat el programa de connexió remota.");
// Ours: the server sent something other than the program (%1: its Content-Type, or "cap").
inline const QString TipusIncorrecte = QStringLiteral(
    "El servidor no ha enviat el programa de connexió remota (tipus de contingut: %1): no s'ha desat ni iniciat.");
}  // namespace missatges_assistencia

// The largest remote-support program taken (it is held in memory while its
// signature is checked): a server that sends more is stopped there.
inline constexpr qint64 kMidaMaximaProgramaRemot = qint64(16) << 20;
// The Content-Type the program must come with, exactly.
inline const QByteArray kTipusProgramaRemot = QByteArrayLiteral("application/x-msdos-program");
// The program's name in `DadesFTP`.
inline const QString kNomProgramaRemot = QStringLiteral("SC-Quimbra");

// What the user is told of an answer of another Content-Type (`tipus`, as sent).
QString TextTipusIncorrecte(const QByteArray& tipus);

// Whether bytes are a program this computer runs: an ELF file of this
// program's own class and machine, or a script that names its interpreter.
bool ProgramaExecutableAqui(const QByteArray& programa);

class clsAssistenciaRemota {
public:
    // `nomPrograma` names the program's settings.
    clsAssistenciaRemota(Context& context, QString nomPrograma);

    void ConnectarAmbQuimbra();

    // The address document's address: the machine-wide value "URLAssistencia"
    // of section "Registre", else the installation's default.
    QString AdrecaDocument() const;
    static QString AdrecaDocumentPerDefecte();

    // The system configuration folder that names the maker's public key.
    QString carpetaSistema = signed_files::kSystemConfigFolder;
    // The connection test.
    std::function<bool()> connectat;
    // How long the address document may take.
    int tempsMaximMs;
    // The slowest the program may arrive before it is given up.
    RitmeMinim ritmeMinim;
    // How long the download runs before its progress window shows.
    int msFinsAlProgres = ProgresCancel::kMsFinsAMostrar;

private:
    void descarregaIInicia(const QString& adreca);

    Context& context_;
    QString nomPrograma_;
};

}  // namespace orvalda
