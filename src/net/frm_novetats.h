// `frmNovetats`: the news of the last update received, shown at start-up
// until the user ticks "No tornar a mostrar aquesta pantalla" and leaves with
// `cmbSortir`. The text is the one the update download stored in `Novetats`;
// the link opens the news page in the desktop's browser.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <functional>

#include "data/context.h"

namespace orvalda {

namespace missatges_novetats {
inline const QString Titol = QStringLiteral("Novetats");
inline const QString Link = QStringLiteral("Novetats (format HTML)");
inline const QString NoMostrar = QStringLiteral("No tornar a mostrar aquesta pantalla");
inline const QString Sortir = QStringLiteral("Sortir");
inline const QString Segur = QStringLiteral(
    "En aquesta pantalla pot veure i estudiar els canvis i novetats del programa des de la darrera "
    "actualització.\r\n\r\n¿Segur que NO vo tornar a veure aquesta informació?");
}  // namespace missatges_novetats

class frmNovetats : public QDialog {
    Q_OBJECT
public:
    // `nomPrograma` names the program's settings; `obreAdreca` hands a web
    // address to the desktop's browser.
    frmNovetats(Context& context, QString nomPrograma, std::function<bool(const QUrl&)> obreAdreca,
                QWidget* parent = nullptr);

    QPlainTextEdit* txtMissatge;
    QLabel* lblLink;
    QCheckBox* chkFields;
    QPushButton* cmbSortir;

    void chkFields_Click();
    void cmbSortir_Click();
    void lblLink_Click();

private:
    void Form_Load();

    Context& context_;
    QString nomPrograma_;
    std::function<bool(const QUrl&)> obreAdreca_;
};

}  // namespace orvalda
