// A backup of a 50 MB keyed data file mailed through the backup window's send
// step and the mail window, end to end (the question answered, the archive
// made, the settings row read, the message sent over STARTTLS with a login to
// aiosmtpd on loopback), against the parts alone in the same run: the archive
// class's CompressFile of the same file followed by the mail sender's own
// Send of that archive to the same server. "ratio_to_parts" is the window's
// time over the parts' (the window should add little).
//
//   build/bench/net/bench_mail_window [--benchmark_filter=...]
//
// The data file is made from the built Buida.mdb; TMPDIR sets where.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <chrono>
#include <sqlite3.h>
#include <string>

#include "aiosmtpd_peer.h"
#include "archive/crypto_api_and_compression.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/context.h"
#include "data/registre.h"
#include "data/rewrite_data_file.h"
#include "net/frm_backup.h"
#include "net/frm_enviar_correu.h"
#include "platform/computer_name.h"
#include "platform/password_storage.h"
#include "support/silent_dialogs.h"

namespace {

constexpr int kDataMb = 50;
const QString kPassword = QStringLiteral("Clau de la base");
const QString kUser = QStringLiteral("caixa");
const QString kSmtpPassword = QStringLiteral("secret pass");

// The answers a user gives: Yes to the question, OK to the rest; the mail
// window sends as it is shown.
class Answers : public orvalda::test::SilentDialogs {
public:
    int messageBox(const QString&, int style, const QString&) override {
        return orvalda::msg::buttonsOf(style) == orvalda::msg::YesNo ? orvalda::msg::Yes : orvalda::msg::OK;
    }
    int showModal(QWidget& window) override {
        if (auto* correu = qobject_cast<orvalda::frmEnviarCorreu*>(&window)) {
            correu->Form_Activate();
            return correu->result();
        }
        return 0;
    }
};


// A keyed data file from Buida.mdb with this computer's mail settings and
// about `mb` megabytes of rows.
bool makeDataFile(const QString& path, const orvalda::SettingsStore& settings, int mb) {
    if (!QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path)) return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    orvalda::RewriteDataFile(path, QString(), kPassword);
    orvalda::Connection c;
    c.open(orvalda::FormaCadenaConnexio(path, kPassword));
    c.execute(QStringLiteral("INSERT INTO CorreuConfiguracio (Ordinador, ServidorSMTP, AdrecaCorreu, NomMostrar, "
                             "AutentificarSMTP, UsuariSMTP, ContrasenyaSMTP) VALUES (?, '127.0.0.1', "
                             "'caixa@parquing.test', 'Caixa', True, ?, ?)"),
              {orvalda::NomOrdinador(), kUser, orvalda::CodificaContrasenya(settings, kSmtpPassword)});
    const std::string rows = "CREATE TABLE Blocs (Bloc BLOB); WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                             "FROM n WHERE x < " + std::to_string(mb) + ") INSERT INTO Blocs SELECT randomblob(1000000) FROM n;";
    return sqlite3_exec(c.handle(), rows.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MailedBackup_50MB_ThroughTheWindow(benchmark::State& state) {
    QTemporaryDir dir;
    const QString certificate = dir.filePath("cert.pem"), key = dir.filePath("key.pem");
    QProcess::execute("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-days", "1", "-subj", "/CN=localhost", "-addext",
                                  "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate});
    QDir().mkpath(dir.filePath("out"));
    AiosmtpdPeer peer(dir.filePath("out"), {"--auth", kUser + ":" + kSmtpPassword, "--tls", certificate + "," + key});
    if (peer.port() == 0) {
        state.SkipWithError("aiosmtpd did not start");
        return;
    }
    Answers dialogs;
    orvalda::SystemClock clock;
    orvalda::SettingsStore settings(dir.filePath("user"), dir.filePath("machine"));
    const QString data = dir.filePath("Orvalda.mdb");
    if (!makeDataFile(data, settings, kDataMb)) {
        state.SkipWithError("cannot make the data file");
        return;
    }
    orvalda::Context context(dialogs, clock, settings);
    context.CamiBaseDades = data;
    context.CadenaConnexio = orvalda::FormaCadenaConnexio(data, kPassword);
    orvalda::EscriureRegistre(settings, true, context.programTitle, "Registre",
                              orvalda::frmBackup::kValorAdrecaSuport, "suport@quimbra.test");
    orvalda::EntornCorreu entorn;
    entorn.xarxa.smtpPort = peer.port();
    entorn.xarxa.extraCaCertificates = QSslCertificate::fromPath(certificate);
    entorn.enLinia = [] { return true; };

    double window = 0, parts = 0;
    for (auto _ : state) {
        bool sent = false;
        const double w = secondsOf([&] {
            orvalda::frmBackup backup(context, false);
            backup.entornCorreu = entorn;
            backup.EnviarMail_Click();
            sent = context.CorreuEnviat;
        });
        bool alsoSent = false;
        const double p = secondsOf([&] {
            const QString archive = dir.filePath("OrvaldaBackup.vkz");
            QFile::remove(archive);
            orvalda::clsCryptoAPIandCompression arxiu(dialogs);
            if (arxiu.CompressFile(data, archive, 9) != 0) return;
            orvalda::clsEnviarCorreu sender(settings, clock, entorn.xarxa);
            QObject::connect(&sender, &orvalda::clsEnviarCorreu::SendSuccesful, [&] { alsoSent = true; });
            sender.setSMTPHostValidation(0);
            sender.setSMTPHost("127.0.0.1");
            sender.setFrom("caixa@parquing.test");
            sender.setRecipient("suport@quimbra.test");
            sender.setSubject("Orvalda - Còpia de seguretat");
            sender.setMessage("Còpia de seguretat");
            sender.setAsHTML(true);
            sender.setAttachment(archive);
            sender.setUseAuthentication(true);
            sender.setUserName(kUser);
            sender.setPassword(kSmtpPassword);
            sender.setRequireEncryption(true);
            sender.Send();
        });
        if (!sent || !alsoSent) {
            state.SkipWithError("a send failed");
            return;
        }
        state.SetIterationTime(w);
        window += w;
        parts += p;
    }
    state.SetBytesProcessed(state.iterations() * kDataMb * 1000000LL);
    state.counters["ratio_to_parts"] = parts > 0 ? window / parts : 0;
    state.counters["parts_s"] = parts / double(state.iterations());
}
BENCHMARK(MailedBackup_50MB_ThroughTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
