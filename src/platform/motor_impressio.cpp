/*
 * Provides a print engine that records jobs instead of printing them. Each engine made by NouMotor
 * shares one state with its maker: the dialogs, the log file's name and the list of jobs. Imprimir
 * writes the job to the log, when one is named, then adds it to the list, and turns exceptions
 * into a message and a false result.
 */
#include "platform/motor_impressio.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/dialog_port.h"
#include "platform/error.h"

namespace orvalda {
namespace {

QByteArray liniaRegistre(const TreballImpressio& t) {
    const QJsonObject linia{
        {QStringLiteral("Quan"), QDateTime::currentDateTime().toString(Qt::ISODate)},
        {QStringLiteral("ClauInforme"), t.ClauInforme},
        {QStringLiteral("Filtre1"), t.Filtre1},
        {QStringLiteral("Filtre2"), t.Filtre2},
        {QStringLiteral("Parametre2"), t.Parametre2},
        {QStringLiteral("Opcio1"), t.Opcio1},
        {QStringLiteral("Opcio2"), t.Opcio2},
        {QStringLiteral("Opcio3"), t.Opcio3},
        {QStringLiteral("Opcio4"), t.Opcio4},
        {QStringLiteral("Opcio5"), t.Opcio5},
    };
    // Compact JSON escapes line breaks inside values, so each job takes exactly one line of the
    // log.
    return QJsonDocument(linia).toJson(QJsonDocument::Compact) + '\n';
}

// Appends one line, whole or with an error: a short write is a failure.
void anota(const QString& fitxer, const QByteArray& linia) {
    QFile registre(fitxer);
    const auto falla = [&] {
        throw Error(TreballsEnregistrats::kErrorRegistre,
                    QStringLiteral("No s'ha pogut anotar la impressió a %1: %2").arg(fitxer, registre.errorString()));
    };
    if (!registre.open(QIODevice::WriteOnly | QIODevice::Append)) falla();
    // QFile buffers what it is given, so a full disk may show only at the flush; close is checked
    // afterwards for the same reason.
    if (registre.write(linia) != linia.size() || !registre.flush()) falla();
    registre.close();
    if (registre.error() != QFileDevice::NoError) falla();
}

class MotorEnregistrat : public MotorImpressio {
public:
    explicit MotorEnregistrat(std::shared_ptr<TreballsEnregistrats::Estat> estat) : estat_(std::move(estat)) {}

    bool Imprimir() override {
        try {
            const TreballImpressio t = treball();
            // The log comes first: if it fails, the exception skips push_back and the job is not
            // listed as done. An empty file name keeps jobs in memory only.
            if (!estat_->fitxer.isEmpty()) anota(estat_->fitxer, liniaRegistre(t));
            estat_->treballs.push_back(t);
            return true;
        } catch (const Error& error) {
            mostra(error.numberAndDescription());
        } catch (const std::exception& error) {
            mostra(QString::fromLocal8Bit(error.what()));
        }
        return false;
    }

private:
    // Called from the catch handlers of Imprimir, so an exception leaving here would escape to its
    // caller; noexcept would then end the program.
    void mostra(const QString& text) noexcept {
        try {
            estat_->dialogs.messageBox(text, msg::OKOnly | msg::Critical, QString());
        } catch (...) {
            // Nothing is left to tell the user with; the caller goes on.
        }
    }

    // Shared ownership lets an engine outlive the object that made it; the dialogs are held by
    // reference and must outlive both.
    std::shared_ptr<TreballsEnregistrats::Estat> estat_;
};

}  // namespace

TreballsEnregistrats::TreballsEnregistrats(DialogPort& dialogs, QString fitxerRegistre)
    : estat_(std::make_shared<Estat>(Estat{dialogs, std::move(fitxerRegistre), {}})) {}

std::unique_ptr<MotorImpressio> TreballsEnregistrats::NouMotor() { return std::make_unique<MotorEnregistrat>(estat_); }

}  // namespace orvalda
