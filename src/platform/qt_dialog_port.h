// The dialog port as the program shows it: real Qt message boxes and dialogs.
#pragma once

#include <QIcon>
#include <memory>

#include "platform/dialog_port.h"

class QMessageBox;

namespace orvalda {

class QtDialogPort : public DialogPort {
public:
    // `programIcon`: the icon of every box the port shows (none: the
    // application's).
    explicit QtDialogPort(QString programTitle, QIcon programIcon = QIcon())
        : programTitle_(std::move(programTitle)), programIcon_(std::move(programIcon)) {}

    int messageBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& initial) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder, const QString& filter) override;
    int showModal(QWidget& window) override;
    std::optional<QColor> colorDialog(const QColor& initial) override;
    std::optional<QFont> fontDialog(const QFont& initial) override;

    // The box messageBox shows, built and not shown. Its buttons are Qt's
    // standard ones, so their captions ("Sí", "Cancel·la") follow the
    // translations installed at start.
    std::unique_ptr<QMessageBox> makeMessageBox(const QString& text, int style, const QString& title) const;

private:
    QString titleOr(const QString& title) const { return title.isEmpty() ? programTitle_ : title; }
    QString programTitle_;
    QIcon programIcon_;
};

}  // namespace orvalda
