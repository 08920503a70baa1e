/*
 * Programs a turnstile over a serial line as a strict sequence of questions and answers.
 * Aceptar_Click runs programa, which checks the fields, converts the cards with llegeixTarges,
 * opens the port, probes the hub and then the turnstile, configures it, clears its list and writes
 * the cards one by one. A step starts only when the one before it succeeded, and the first failure
 * ends the run with its own message. The line object commTorns outlives a run and is closed by
 * closeEvent or the destructor.
 */
#include "access/frm_offline.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "access/targes_offline.h"
#include "data/recordset.h"
#include "forms/centrar_form.h"
#include "forms/entry_behaviour.h"
#include "forms/guarda_finestra.h"
#include "platform/cursor_espera.h"
#include "platform/error.h"
#include "platform/serial_ports.h"
#include "moc_frm_offline.cpp"

namespace orvalda {
namespace {

// Two pairs of command and expected answer: the answer is the command with its first digit changed
// from 1 to 9.
const QString kEsborraLlista = QStringLiteral("1000");
const QString kLlistaEsborrada = QStringLiteral("9000");
const QString kDesaTarja = QStringLiteral("1106");
const QString kTarjaDesada = QStringLiteral("9106");

// The turnstile number typed: 1 to 20, nothing for anything else.
std::optional<int> numeroTorn(const QString& text) {
    bool ok = false;
    const int numero = text.trimmed().toInt(&ok);
    // toInt gives 0 for text that is not a number, so ok is tested as well. " 4 " gives 4, while
    // an empty box, "2a" and "0" give nothing.
    if (!ok || numero < 1 || numero > kNumTorns) return std::nullopt;
    return numero;
}

}  // namespace

frmOffline::frmOffline(Context& context, QWidget* parent) : QDialog(parent), commTorns(this), context_(context) {
    setObjectName(QStringLiteral("frmOffline"));
    setWindowTitle(QStringLiteral("Programar torn off-line"));

    comboFields[0] = new QComboBox(this);
    comboFields[0]->setObjectName(QStringLiteral("comboFields_0"));
    txtFields[0] = new QLineEdit(this);
    txtFields[0]->setObjectName(QStringLiteral("txtFields_0"));
    const QStringList lectors = {QStringLiteral("Lector de proximitat:"), QStringLiteral("Lecctor de targes:")};
    for (size_t i = 0; i < chkFields.size(); ++i) {
        chkFields[i] = new QCheckBox(this);
        chkFields[i]->setObjectName(QStringLiteral("chkFields_%1").arg(i));
        chkFields[i]->setAccessibleName(lectors[static_cast<int>(i)]);
    }
    Aceptar = new QPushButton(QStringLiteral("Programar el torn"), this);
    Aceptar->setObjectName(QStringLiteral("Aceptar"));
    Salida = new QPushButton(QStringLiteral("Sortir"), this);
    Salida->setObjectName(QStringLiteral("Salida"));
    // Enter in the number box must not start programming the turnstile.
    for (QPushButton* button : {Aceptar, Salida}) button->setAutoDefault(false);
    connect(Aceptar, &QPushButton::clicked, this, &frmOffline::Aceptar_Click);
    connect(Salida, &QPushButton::clicked, this, &frmOffline::Salida_Click);
    selectAllOnFocus(*txtFields[0]);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Canal de comunicacions:"), comboFields[0]);
    fields->addRow(QStringLiteral("Nº de torn:"), txtFields[0]);
    fields->addRow(lectors[0], chkFields[0]);
    fields->addRow(lectors[1], chkFields[1]);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Aceptar);
    buttons->addWidget(Salida);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    Form_Load();
}

// A dialog can be destroyed without ever receiving a close event, so the line is closed here too.
frmOffline::~frmOffline() { commTorns.Tanca(); }

void frmOffline::Form_Load() {
    adjustSize();
    CentrarForm(*this);
    comboFields[0]->clear();
    // "CAP" takes position 0 so that COM1 falls on position 1; programa passes the position on as
    // the port number without converting it.
    comboFields[0]->addItem(QStringLiteral("CAP"));
    for (int port = 1; port <= kSerialPortCount; ++port) comboFields[0]->addItem(QStringLiteral("COM%1").arg(port));
    const int port = context_.Parametres.PortComunicacions;
    // A configured port outside the list falls back to "CAP", and programa then asks for a
    // channel.
    comboFields[0]->setCurrentIndex(port >= 0 && port <= kSerialPortCount ? port : 0);
    txtFields[0]->setText(QStringLiteral("1"));
    chkFields[0]->setChecked(true);
}

void frmOffline::Salida_Click() { close(); }

void frmOffline::closeEvent(QCloseEvent* event) {
    // If the window is closed while programa still waits for an answer, falla finds the line
    // closed through obert() and stays silent.
    commTorns.Tanca();
    QDialog::closeEvent(event);
}

void frmOffline::Aceptar_Click() {
    GuardaFinestra(context_, [this] { programa(); });
}

void frmOffline::missatge(const QString& text, int icona) {
    context_.dialogs.messageBox(text, msg::OKOnly | icona, QString());
}

// The position is shown as counted in the list, from 0, so the first card is reported as 0. The
// record's first two characters are left out of the message.
QString frmOffline::ErrorEscriptura(int posicio, const QString& registre) {
    return QStringLiteral("No puc escriure la tarja %1 (%2) en el torn.").arg(posicio).arg(registre.mid(2));
}

QString frmOffline::TarjaNoValida(const QString& Tarja) {
    return QStringLiteral("La tarja \"%1\" no es pot enregistrar al torn: cal un número enter inferior a %2.\r\n"
                          "No s'ha programat el torn i conserva la seva llista de targes.")
        .arg(Tarja)
        .arg(kLimitNumeroTarja);
}

std::optional<frmOffline::Targes> frmOffline::llegeixTarges() {
    Targes targes;
    Recordset rs(context_.Connexio, kConsultaTarges);
    for (; !rs.eof(); rs.moveNext()) {
        // The limit is tested before the row is read, so the row after the last that fits only
        // sets sobren and its code is not checked. Exactly kMaximTargesOffline rows end at eof
        // with sobren still false.
        if (targes.registres.size() == kMaximTargesOffline) {
            targes.sobren = true;
            break;
        }
        const QString Tarja = rs.value(QStringLiteral("Tarja")).toString();
        const std::optional<std::uint64_t> numero = NumeroTarjaOffline(Tarja);
        if (!numero) {
            rs.close();
            missatge(TarjaNoValida(Tarja), msg::Critical);
            return std::nullopt;
        }
        // The size before appending is the card's position, the same one programa counts when it
        // sends the records.
        targes.registres << RegistreTarja(static_cast<int>(targes.registres.size()), *numero);
    }
    rs.close();
    return targes;
}

void frmOffline::programa() {
    if (comboFields[0]->currentIndex() <= 0) return missatge(kCanal, msg::Critical);
    const std::optional<int> numero = numeroTorn(txtFields[0]->text());
    if (!numero) return missatge(kNumeroTorn, msg::Critical);
    if (!chkFields[0]->isChecked() && !chkFields[1]->isChecked()) return missatge(kLector, msg::Critical);

    // Every card is checked before anything is sent, so a code the turnstile
    // cannot hold leaves its list as it was.
    const std::optional<Targes> targes = llegeixTarges();
    if (!targes) return;

    CursorEspera cursor;
    // Reports a failed step without undoing the earlier ones: a failure at position 5 comes after
    // the list was cleared and positions 0 to 4 were confirmed.
    const auto falla = [&](const QString& text) {
        cursor.restaura();
        // A window closed meanwhile has nobody left to tell.
        if (commTorns.obert()) missatge(text, msg::Critical);
    };
    try {
        commTorns.ObrePort(serialDevicePath(context_.settings, comboFields[0]->currentIndex()));
    } catch (const Error& error) {
        // This does not go through falla, which says nothing while the line is not open.
        cursor.restaura();
        return missatge(QStringLiteral("%1: %2").arg(error.number()).arg(error.description()), msg::Critical);
    }

    // The hub is probed before the turnstile, so that silence from the hub is not reported as a
    // missing turnstile.
    if (commTorns.Pregunta(LiniaConcentrador::kIndexConcentrador, LiniaConcentrador::kSonda,
                           LiniaConcentrador::kRespostaSonda).isEmpty()) return falla(kConcentrador);
    const int IndexTorn = *numero - 1;
    if (commTorns.Pregunta(IndexTorn, LiniaConcentrador::kSonda, LiniaConcentrador::kRespostaSonda).isEmpty())
        return falla(kTorn);
    const QString configuracio = ConfiguracioOffline(chkFields[0]->isChecked(), chkFields[1]->isChecked());
    // A turnstile that never takes the configuration is given up after a few
    // writes, not written again without end.
    if (commTorns.ConfiguraTorn(IndexTorn, configuracio) != LiniaConcentrador::ResultatConfiguracio::Configurat)
        return falla(kConfigurar);
    if (commTorns.Pregunta(IndexTorn, kEsborraLlista, kLlistaEsborrada).isEmpty()) return falla(kEsborrar);
    for (int posicio = 0; posicio < targes->registres.size(); ++posicio) {
        const QString& registre = targes->registres[posicio];
        // The expected answer contains the record just sent, so a confirmation for another card
        // does not match.
        if (commTorns.Pregunta(IndexTorn, kDesaTarja + registre, kTarjaDesada + registre).isEmpty())
            return falla(ErrorEscriptura(posicio, registre));
    }
    cursor.restaura();
    if (targes->sobren) missatge(kMesDe100, msg::Information);
    missatge(kCorrecte, msg::Information);
}

}  // namespace orvalda
