// `AturadaConsulta`: how a user stops a query of their own (a list's query,
// a query typed in the SQL tool) while it runs on the window's thread.
// Escape stops it at once; after about a second a small window with a
// "Cancel·lar" button appears over the window. Until the query ends the
// program's windows repaint, and the user's other input is dropped rather
// than kept for later, so no click or key lands in a window whose rows are
// half read, and no close either.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include "data/user_query_guard.h"

class QPushButton;
class QWidget;

namespace orvalda {

class AturadaConsulta : public QObject, public QueryStopWatch {
    Q_OBJECT
public:
    static constexpr int kMsFinsAlBoto = 1000;
    static inline const QString kTextBoto = QStringLiteral("Cancel·lar");
    static inline const QString kTextAvis = QStringLiteral("S'està executant la consulta...");

    // `finestra`: the window the query belongs to; the Cancel window shows over it.
    explicit AturadaConsulta(QWidget* finestra);
    ~AturadaConsulta() override;

    void started() override;
    bool stopAsked() override;
    void finished() override;

    bool enMarxa() const { return enMarxa_; }
    // The small window with the Cancel button: null until a query has run a second.
    QWidget* finestraAturar() const { return quadre_; }
    QPushButton* cmdCancelar() const { return cmdCancelar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mostraQuadre();
    bool esDelQuadre(QObject* object) const;

    QWidget* finestra_;
    QPointer<QWidget> quadre_;
    QPushButton* cmdCancelar_ = nullptr;
    QElapsedTimer rellotge_;
    bool enMarxa_ = false;
    bool aturar_ = false;
    bool cursorPosat_ = false;
};

}  // namespace orvalda
