// `frmODBC`: the modal chooser of an ODBC data source. It lists the sources
// the driver manager knows and sets `OrigenODBC` to the chosen name, or
// leaves it "" when the user goes without choosing.
#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace orvalda {
class DialogPort;
}

namespace orvalda::ferrundo {

class frmODBC : public QDialog {
    Q_OBJECT
public:
    // `OrigenODBC` is the program-wide name that the main window reads after
    // this window closes; loading the window clears it.
    frmODBC(DialogPort& dialogs, QString& OrigenODBC, QWidget* parent = nullptr);

    QListWidget* lstODBC;
    QToolButton* cmbGravar;
    QToolButton* cmbSortir;

public slots:
    void cmbGravar_Click();
    void cmbSortir_Click();
    void lstODBC_DblClick();

private:
    void LlistaOrigensODBC();

    DialogPort& dialogs_;
    QString& OrigenODBC_;
};

}  // namespace orvalda::ferrundo
