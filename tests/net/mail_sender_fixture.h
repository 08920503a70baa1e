// A mail sender built on a settings folder and a clock of the test's own,
// with every event it raises written down in order.
#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <memory>

#include "net/cls_enviar_correu.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "support/temp_folder.h"

namespace orvalda::test {

struct SenderEvents {
    QStringList log;  // "Status: ...", "SendFailed: ...", "SendSuccesful"
    QStringList failures;
    QList<int> progress;

    void attach(clsEnviarCorreu& sender) {
        QObject::connect(&sender, &clsEnviarCorreu::Status, [this](const QString& s) { log << "Status: " + s; });
        QObject::connect(&sender, &clsEnviarCorreu::SendFailed, [this](const QString& s) {
            log << "SendFailed: " + s;
            failures << s;
        });
        QObject::connect(&sender, &clsEnviarCorreu::SendSuccesful, [this] { log << "SendSuccesful"; });
        QObject::connect(&sender, &clsEnviarCorreu::Progress, [this](int p) { progress << p; });
    }
    QStringList statuses() const {
        QStringList only;
        for (const QString& line : log)
            if (line.startsWith("Status: ")) only << line.mid(8);
        return only;
    }
    bool succeeded() const { return log.contains("SendSuccesful"); }
};

class MailSenderTest : public ::testing::Test {
protected:
    TempFolder folder;
    SettingsStore settings{folder.file("user"), folder.file("machine")};
    SettableClock clock{QDateTime(QDate(2005, 3, 1), QTime(9, 5, 7), Qt::OffsetFromUTC, 3600)};
    SenderEvents events;

    std::unique_ptr<clsEnviarCorreu> makeSender(MailNetwork network = {}) {
        auto sender = std::make_unique<clsEnviarCorreu>(settings, clock, std::move(network));
        events.attach(*sender);
        return sender;
    }
    QString storedSetting(const QString& name) const {
        return settings.userValue("Correvan", "Settings", name, "<missing>");
    }
};

}  // namespace orvalda::test
