#include "upgrade/frm_sql.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "data/grouped_commands.h"
#include "forms/espera_dades.h"
#include "forms/guarda_finestra.h"
#include "forms/imatges_barra.h"
#include "platform/cursor_espera.h"
#include "upgrade/log_actualitzacio.h"
#include "upgrade/registre_script.h"
#include "upgrade/script_canvis.h"
#include "upgrade/script_interromput.h"
#include "moc_frm_sql.cpp"

namespace orvalda {
namespace {

// The counter and bar are repainted this often while a script runs: every
// line would spend more time painting than running.
constexpr qint64 kRepintatMs = 40;

// The log as the message names it: its name beside the script, its whole
// path elsewhere.
QString nomRegistre(const QString& log, const QString& script) {
    const QFileInfo info(log);
    return info.absolutePath() == QFileInfo(script).absolutePath() ? info.fileName() : info.absoluteFilePath();
}

// What the message says of the refused lines, and where they are.
QString textFallades(qint64 fallades, const EstatRegistre& registre, const QString& script) {
    const QString nom = nomRegistre(registre.cami, script);
    const bool una = fallades == 1;
    const QString quantes = una ? QStringLiteral("1 ordre no s'ha pogut executar")
                                : QStringLiteral("%1 ordres no s'han pogut executar").arg(fallades);
    if (registre.cami.isEmpty())
        return quantes + (una ? QStringLiteral(", i no s'ha pogut escriure al registre: %1")
                              : QStringLiteral(", i no s'han pogut escriure al registre: %1"))
                             .arg(registre.motiu);
    if (registre.falten > 0)
        return quantes + (registre.falten == 1
                              ? QStringLiteral(": vegi %1, on en falta 1 que no s'hi ha pogut escriure: %2")
                                    .arg(nom, registre.motiu)
                              : QStringLiteral(": vegi %1, on en falten %2 que no s'hi han pogut escriure: %3")
                                    .arg(nom, QString::number(registre.falten), registre.motiu));
    if (!registre.motiu.isEmpty())
        return quantes + QStringLiteral(": vegi %1; al costat de l'script no s'ha pogut escriure: %2").arg(nom, registre.motiu);
    return quantes + QStringLiteral(": vegi %1").arg(nom);
}

// Where the log of a run that stopped is, after what happened.
QString textAturat(const QString& queHaPassat, const EstatRegistre& registre, const QString& script) {
    if (registre.cami.isEmpty()) return queHaPassat + QStringLiteral(", i el registre no s'ha pogut escriure");
    const QString nom = nomRegistre(registre.cami, script);
    if (registre.falten > 0) return queHaPassat + QStringLiteral(": vegi %1, que no és complet").arg(nom);
    return queHaPassat + QStringLiteral(": vegi %1").arg(nom);
}

}  // namespace

frmSQL::frmSQL(Context& context, QString versioPrograma, QWidget* parent)
    : FinestraFase(parent), context_(context), versioPrograma_(std::move(versioPrograma)) {
    setObjectName(QStringLiteral("frmSQL"));
    // A fixed dialog: no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblMis = new QLabel(this);
    lblMis->setObjectName(QStringLiteral("lblMis"));
    lblMis->setWordWrap(true);
    lblMis->setMinimumHeight(2 * fontMetrics().lineSpacing() + 4);
    lblMis->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblNumSQL = new QLabel(this);
    lblNumSQL->setObjectName(QStringLiteral("lblNumSQL"));
    lblNumSQL->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000/000000")));
    pbSQL = new QProgressBar(this);
    pbSQL->setObjectName(QStringLiteral("pbSQL"));
    pbSQL->setTextVisible(false);
    Salida = new QToolButton(this);
    Salida->setObjectName(QStringLiteral("Salida"));
    Salida->setIcon(IconaBotoRegistre(QStringLiteral("Salida")));
    Salida->setIconSize(QSize(32, 32));
    Salida->setToolTip(missatges_sql::Sortir);
    connect(Salida, &QToolButton::clicked, this, [this] { GuardaFinestra(context_, [this] { Salida_Click(); }); });

    auto* comptador = new QHBoxLayout;
    comptador->addWidget(Label1);
    comptador->addWidget(lblNumSQL);
    comptador->addStretch();
    comptador->addWidget(Salida);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMis);
    layout->addLayout(comptador);
    layout->addWidget(pbSQL);
    // Wide enough for the failures' line with its log's name.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("M")) * 45);

    Form_Load();
}

void frmSQL::Form_Load() {
    setWindowTitle(missatges_sql::Titol);
    lblMis->setText(missatges_sql::Esperi);
    Label1->setText(missatges_sql::Numero);
    Salida->setEnabled(false);
}

void frmSQL::Treballa() {
    Avis avis;
    const bool fet = GuardaFinestra(context_, [&] {
        CursorEspera espera;
        pbSQL->setMinimum(0);
        pbSQL->setValue(0);
        ComandesFetes = 0;
        TotalComandes = 0;
        if (CanviVersions) {
            fase();
        } else {
            avis = scriptFile();
        }
    });
    Salida->setEnabled(true);
    // Return leaves the window, as on every focused button.
    Salida->setFocus();
    if (lblMis->text() == missatges_sql::Esperi || !fet) lblMis->setText(missatges_sql::Finalitzat);
    // The window grows to the end's message, which may take more lines
    // than it was opened with (where its log went, and why).
    lblMis->setMinimumHeight(std::max(lblMis->minimumHeight(), lblMis->heightForWidth(lblMis->width())));
    layout()->activate();
    if (!avis.text.isEmpty()) context_.dialogs.messageBox(avis.text, msg::OKOnly | avis.icona, QString());
    if (TotalComandes == 0) accept();
}

void frmSQL::fase() {
    const QString numero = PreBuida ? QStringLiteral("1") : QStringLiteral("3");
    setWindowTitle(QStringLiteral("Actualizació a ") + versioPrograma_ + QStringLiteral(" Fase ") + numero);
    if (log) {
        log->Escriu(QStringLiteral(": Inici fase ") + numero);
        log->Escriu(QStringLiteral(": Final fase ") + numero);
    }
}

frmSQL::Avis frmSQL::scriptFile() {
    const QDateTime inici = context_.clock.now();
    // Another station holding the data file is waited for here, saying so,
    // before anything is made or moved: the record of the run below would
    // otherwise wait with the window not yet painted.
    try {
        Connection& connexio = context_.Connexio;
        EsperaDades(
            connexio,
            [&] {
                connexio.begin(true);
                connexio.rollback();
            },
            lblMis);
    } catch (const Error& error) {
        return noExecutat(error);
    }
    // Taken away first: a script that cannot be moved would run again at
    // every start, so it does not run at all. The record of the run is made
    // before it moves, so a run cut off at any moment is told at the next
    // start (upgrade/script_interromput.h).
    const QString cami = DestiScriptApartat(NomSQL, inici);
    std::optional<ProgresScript> progres;
    std::vector<QString> linies;
    try {
        progres.emplace(context_.Connexio, FitxerDelScript(cami, kExtensioProgres), cami, inici);
        ApartaScript(NomSQL, cami);
    } catch (const ProgresJaFet&) {
        // Another station starting in the same second took the script first.
        return {missatges_sql::PresPerUnaAltra.arg(NomSQL), msg::Information};
    } catch (const Error& error) {
        if (progres) progres->Acaba();
        return noExecutat(error);
    }
    try {
        linies = LlegeixScript(cami);
        progres->Linies(static_cast<qint64>(linies.size()));
    } catch (const Error& error) {
        // Nothing has run; the moved script stays for the user.
        progres->Acaba();
        return {error.numberAndDescription() + missatges_sql::NoExecutatApartat.arg(cami, QFileInfo(NomSQL).fileName()),
                msg::Critical};
    }

    TotalComandes = static_cast<qint64>(linies.size());
    if (TotalComandes > 0) pbSQL->setMaximum(static_cast<int>(std::min<qint64>(TotalComandes, INT_MAX)));
    mostraComptador();
    repinta(true);

    // The refused lines: beside the script, or beside the data file where
    // the program folder's disk will not take them.
    const QString nomLog = FitxerDelScript(cami, QStringLiteral("log"));
    RegistreScript fallades(context_.clock, nomLog, RegistreAlternatiu(nomLog, context_.Connexio.dataFile()),
                            RegistreScript::Obertura::AlPrimerEscrit);
    CommandObserver observer;
    observer.progress = [this](qsizetype fetes, qsizetype) {
        ComandesFetes = fetes;
        if (TotalComandes < ComandesFetes) TotalComandes = ComandesFetes;
        repinta(false);
    };
    observer.failed = [&](const QString& comanda, const Error& error) {
        ++fallades_;
        fallades.EscriuError(error, comanda);
    };
    observer.committing = [&](qsizetype fetes) { progres->Executades(fetes); };
    // The run ended with lines the data file did not keep: the script stays
    // for the user to finish by hand, and the log and the message name the
    // lines to put back, from the count the data file holds.
    const auto aturat = [&](const QString& queHaPassat, const std::function<QString(const QString&)>& liniaLog,
                            const std::function<QString(const QString&, const QString&)>& missatge) -> Avis {
        std::optional<qint64> fetes;
        try {
            fetes = progres->LlegeixExecutades();
        } catch (const Error&) {
            // Unknown now: the progress file stays and the next start tells it.
        }
        const QString pendents =
            fetes ? missatges_script::LiniesPendents(*fetes + 1, TotalComandes) : QStringLiteral("no se sap fins a quina línia");
        fallades.Escriu(liniaLog(pendents));
        fallades.Tanca();
        if (fetes) progres->Acaba();
        ComandesFetes = fetes.value_or(0);
        repinta(true);
        const EstatRegistre registre = fallades.estat();
        lblMis->setText(missatges_sql::Finalitzat + QLatin1Char('\n') + textAturat(queHaPassat, registre, cami));
        logFallades_ = registre.cami;
        return {missatge(pendents, missatges_registre::Frase(registre)), msg::Critical};
    };
    try {
        runGroupedCommands(context_.Connexio, linies, observer);
    } catch (const CommandRunStopped& aturada) {
        // The lines of the transaction that could not keep its count, or of
        // the script's own transaction that the data file undid, are undone.
        const QString motiu = aturada.numberAndDescription();
        const QString linia = QString::number(aturada.command());
        const QString queHaPassat = QStringLiteral("L'script s'ha aturat");
        if (aturada.why() == CommandRunStopped::Why::ScriptTransactionUndone)
            return aturat(
                queHaPassat,
                [&](const QString& pendents) { return missatges_script::LiniaLogDesfet.arg(linia, motiu, pendents); },
                [&](const QString& pendents, const QString& registre) {
                    return missatges_script::Desfet.arg(cami, linia, motiu, pendents, registre);
                });
        return aturat(
            queHaPassat, [&](const QString& pendents) { return missatges_script::LiniaLogAturat.arg(motiu, pendents); },
            [&](const QString& pendents, const QString& registre) {
                return missatges_script::Aturat.arg(cami, motiu, pendents, registre);
            });
    }
    // A transaction the script began and never ended is undone, as closing
    // the connection would: start-up goes on to the login, which may not wait
    // while this station holds the data file. Its lines, counted inside it,
    // are undone with their count: the script stays, and the lines named
    // begin with the line that opened it.
    if (context_.Connexio.inTransaction()) {
        context_.Connexio.rollback();
        ++fallades_;
        return aturat(QStringLiteral("L'script ha deixat una transacció sense acabar"),
                      [](const QString& pendents) { return missatges_sql::TransaccioOberta.arg(pendents); },
                      [&](const QString& pendents, const QString& registre) {
                          return missatges_script::Oberta.arg(cami, pendents, registre);
                      });
    }
    repinta(true);
    fallades.Tanca();
    const EstatRegistre registre = fallades.estat();
    logFallades_ = registre.cami;

    // Gone whatever its commands did; its new name never runs again even if
    // it cannot be deleted. The record goes last: until then a crash is told.
    QFile::remove(cami);
    progres->Acaba();

    lblMis->setText(fallades_ > 0 ? missatges_sql::Finalitzat + QLatin1Char('\n') + textFallades(fallades_, registre, cami)
                                  : missatges_sql::Finalitzat);
    return {};
}

frmSQL::Avis frmSQL::noExecutat(const Error& error) const {
    // Two stations starting together on one program folder: the one that
    // came second finds the script taken, and it will not run here.
    if (ScriptPresPerUnaAltraExecucio(NomSQL)) return {missatges_sql::PresPerUnaAltra.arg(NomSQL), msg::Information};
    return {error.numberAndDescription() + missatges_sql::NoExecutat.arg(NomSQL), msg::Exclamation};
}

void frmSQL::mostraComptador() { lblNumSQL->setText(QStringLiteral("%1/%2").arg(ComandesFetes).arg(TotalComandes)); }

void frmSQL::repinta(bool ara) {
    if (!rellotge_.isValid()) rellotge_.start();
    if (!ara && darrerRepintat_ >= 0 && rellotge_.elapsed() - darrerRepintat_ < kRepintatMs) return;
    darrerRepintat_ = rellotge_.elapsed();
    mostraComptador();
    pbSQL->setMaximum(static_cast<int>(std::min<qint64>(std::max<qint64>(TotalComandes, 1), INT_MAX)));
    pbSQL->setValue(static_cast<int>(std::min<qint64>(ComandesFetes, INT_MAX)));
    QApplication::processEvents();
}

void frmSQL::Salida_Click() {
    if (treballant()) return;
    accept();
}

}  // namespace orvalda
