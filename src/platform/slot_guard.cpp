#include "platform/slot_guard.h"

#include <optional>

#include "platform/dialog_port.h"
#include "platform/error.h"

namespace orvalda {
namespace {

// What a step threw, as the system's error; nothing when it ran to its end.
std::optional<Error> attempt(const std::function<void()>& step) {
    if (!step) return std::nullopt;
    try {
        step();
        return std::nullopt;
    } catch (const Error& error) {
        return error;
    } catch (const std::exception& error) {
        return Error(error_numbers::kUnspecified, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return Error(error_numbers::kUnspecified, QStringLiteral("Error no especificado."));
    }
}

void show(DialogPort& dialogs, const Error& error) {
    try {
        showError(dialogs, error);
    } catch (...) {
        // A dialog that cannot be shown has nothing left to tell the user with.
    }
}

}  // namespace

void showError(DialogPort& dialogs, const Error& error) {
    dialogs.messageBox(error.numberAndDescription(), msg::OKOnly | msg::Critical, QString());
}

bool runGuarded(DialogPort& dialogs, const std::function<void()>& work, const std::function<void()>& restore,
                const std::function<void()>& settle) {
    const std::optional<Error> failure = attempt(work);
    if (!failure) return true;
    const QString shown = failure->numberAndDescription();
    const std::optional<Error> settleFailure = attempt(settle);
    show(dialogs, *failure);
    if (settleFailure && settleFailure->numberAndDescription() != shown) show(dialogs, *settleFailure);
    const std::optional<Error> restoreFailure = attempt(restore);
    if (restoreFailure && restoreFailure->numberAndDescription() != shown) show(dialogs, *restoreFailure);
    return false;
}

}  // namespace orvalda
