#include "forms/aturada_consulta.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include "moc_aturada_consulta.cpp"

namespace orvalda {
namespace {

bool esEntradaUsuari(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick: return true;
    default: return false;
    }
}

}  // namespace

AturadaConsulta::AturadaConsulta(QWidget* finestra) : QObject(finestra), finestra_(finestra) {}

AturadaConsulta::~AturadaConsulta() {
    if (enMarxa_) finished();
    delete quadre_;
}

void AturadaConsulta::started() {
    if (enMarxa_) return;
    enMarxa_ = true;
    aturar_ = false;
    rellotge_.start();
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorPosat_ = true;
}

bool AturadaConsulta::stopAsked() {
    if (!enMarxa_) return false;
    if (!aturar_ && rellotge_.elapsed() >= kMsFinsAlBoto && (!quadre_ || !quadre_->isVisible())) mostraQuadre();
    // Repaints, timers and the Cancel button; other input is dropped by the filter.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return aturar_;
}

void AturadaConsulta::finished() {
    if (!enMarxa_) return;
    enMarxa_ = false;
    qApp->removeEventFilter(this);
    if (cursorPosat_) QApplication::restoreOverrideCursor();
    cursorPosat_ = false;
    if (quadre_) quadre_->hide();
}

void AturadaConsulta::mostraQuadre() {
    if (!quadre_) {
        quadre_ = new QWidget(finestra_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        quadre_->setObjectName(QStringLiteral("frmAturarConsulta"));
        quadre_->setWindowTitle(finestra_ ? finestra_->window()->windowTitle() : QString());
        quadre_->setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(quadre_);
        layout->addWidget(new QLabel(kTextAvis, quadre_));
        cmdCancelar_ = new QPushButton(kTextBoto, quadre_);
        cmdCancelar_->setObjectName(QStringLiteral("cmdCancelar"));
        layout->addWidget(cmdCancelar_, 0, Qt::AlignHCenter);
        connect(cmdCancelar_, &QPushButton::clicked, this, [this] { aturar_ = true; });
    }
    // The pointer is the normal one over the button that stops the query.
    if (cursorPosat_) QApplication::restoreOverrideCursor();
    cursorPosat_ = false;
    quadre_->adjustSize();
    // Over the window of the query; a window still being built (a list whose
    // first query runs before it shows) has no place yet: over the one in front.
    QWidget* sobre = finestra_ && finestra_->isVisible() ? finestra_->window() : QApplication::activeWindow();
    const QRect zona = sobre && sobre != quadre_ ? sobre->geometry()
                                                 : QGuiApplication::primaryScreen()->availableGeometry();
    quadre_->move(zona.center() - QPoint(quadre_->width() / 2, quadre_->height() / 2));
    quadre_->show();
    quadre_->raise();
    cmdCancelar_->setFocus();
}

bool AturadaConsulta::esDelQuadre(QObject* object) const {
    if (!quadre_) return false;
    if (auto* window = qobject_cast<QWindow*>(object)) return window == quadre_->windowHandle();
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && (widget == quadre_ || quadre_->isAncestorOf(widget));
}

bool AturadaConsulta::eventFilter(QObject* watched, QEvent* event) {
    if (!enMarxa_) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        aturar_ = true;
        return true;
    }
    if (esEntradaUsuari(type)) return !esDelQuadre(watched);
    // Closing a window from its frame waits too; the program's own closes pass.
    if (type == QEvent::Close && event->spontaneous()) {
        event->ignore();
        return true;
    }
    return false;
}

}  // namespace orvalda
