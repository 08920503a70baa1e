// A long piece of work on the window's thread that the user may stop: once it
// has run a moment, a progress window with its bar and a "Cancel·lar" button
// shows over the program, which keeps painting while the work goes on. The
// progress window is modal to the whole program, so no other window takes a
// click or a key meanwhile; before it shows, nothing else runs at all.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <cstdint>

namespace orvalda {

class ProgresCancel {
public:
    static constexpr int kMsFinsAMostrar = 500;
    static inline const QString kTextBoto = QStringLiteral("Cancel·lar");

    // `finestra`: the window the work belongs to; `text` says what is being done.
    ProgresCancel(QWidget* finestra, QString text, int msFinsAMostrar = kMsFinsAMostrar);
    ~ProgresCancel();
    ProgresCancel(const ProgresCancel&) = delete;
    ProgresCancel& operator=(const ProgresCancel&) = delete;

    // The work is at `fet` of `total`. Returns false once the user has asked
    // to stop. Lets the program's events run while the window shows.
    bool avanca(int64_t fet, int64_t total);

    // The progress window: null until it has shown.
    QProgressDialog* dialeg() const { return dialeg_; }

private:
    void mostra();

    QWidget* finestra_;
    QString text_;
    int msFinsAMostrar_;
    QElapsedTimer rellotge_;
    QPointer<QProgressDialog> dialeg_;
};

}  // namespace orvalda
