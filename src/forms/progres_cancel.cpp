#include "forms/progres_cancel.h"

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>

namespace orvalda {
namespace {

constexpr int kPassos = 1000;  // the bar's range, whatever the work counts in

}  // namespace

ProgresCancel::ProgresCancel(QWidget* finestra, QString text, int msFinsAMostrar)
    : finestra_(finestra), text_(std::move(text)), msFinsAMostrar_(msFinsAMostrar) {
    rellotge_.start();
}

ProgresCancel::~ProgresCancel() {
    if (!dialeg_) return;
    delete dialeg_;
    QApplication::restoreOverrideCursor();
}

void ProgresCancel::mostra() {
    QWidget* sobre = finestra_ ? finestra_->window() : QApplication::activeWindow();
    dialeg_ = new QProgressDialog(text_, kTextBoto, 0, kPassos, sobre);
    dialeg_->setObjectName(QStringLiteral("dlgProgres"));
    dialeg_->setWindowTitle(sobre ? sobre->windowTitle() : QString());
    dialeg_->setWindowModality(Qt::ApplicationModal);
    dialeg_->setAutoReset(false);
    dialeg_->setAutoClose(false);
    dialeg_->setMinimumDuration(0);
    // The normal pointer over the button that stops the work, until it ends.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    dialeg_->show();
    dialeg_->raise();
}

bool ProgresCancel::avanca(int64_t fet, int64_t total) {
    if (!dialeg_) {
        if (rellotge_.elapsed() < msFinsAMostrar_) return true;
        mostra();
    }
    const int pas = total > 0 ? static_cast<int>(std::clamp<int64_t>(fet, 0, total) * kPassos / total) : kPassos;
    dialeg_->setValue(pas);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !dialeg_->wasCanceled();
}

}  // namespace orvalda
