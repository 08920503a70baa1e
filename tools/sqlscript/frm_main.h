// `frmMain`: Ferrundo's main window. The user opens a data file of the system
// or an ODBC data source, sees its tables, writes SQL or loads it from a
// script file, and executes it: a text that begins with "SELECT" shows its
// rows in the grid, any other runs as one command or, when it holds a
// separating ";", as a script of commands.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace orvalda {
class AturadaConsulta;
class DialogPort;
class Error;
}  // namespace orvalda

namespace orvalda::ferrundo {

class QueryModel;
class SqlSource;
struct SplitScript;

class frmMain : public QWidget {
    Q_OBJECT
public:
    static inline const QString kProgramTitle = QStringLiteral("Ferrundo");

    explicit frmMain(DialogPort& dialogs, QWidget* parent = nullptr);
    ~frmMain() override;

    QLabel* Label1;
    QLineEdit* txtNomMDB;
    QToolButton* cmbNomMDB;
    QPushButton* cnbNomODBC;
    QLabel* Label2;
    QComboBox* comboTaula;
    QLabel* Label3;
    QToolButton* cmbObrirSQL;
    QPlainTextEdit* txtSQL;
    QToolButton* cmbSortir;
    QToolButton* cmbGravar;
    QTableView* grdDades;
    QProgressBar* pbProgres;  // the run of a script's commands

    // The name chosen in the ODBC data source chooser, "" when none was.
    QString OrigenODBC;

    // The open file or data source; null before one opens or after a failed open.
    SqlSource* source() const { return source_.get(); }
    // The rows the grid shows, null before a query.
    QueryModel* dcDadesRS() const { return dcDadesRS_; }
    // How the user stops a query of the grid while it runs.
    AturadaConsulta& aturada() const { return *aturada_; }

public slots:
    void cmbNomMDB_Click();
    // A name typed into `txtNomMDB` and confirmed with Enter or Tab: a data
    // file's path (relative ones from the home folder) or "DSN=" and a data
    // source, opened as the "..." and ODBC buttons open theirs; the same name
    // as the one open does nothing.
    void txtNomMDB_Validate();
    void cnbNomODBC_Click();
    void comboTaula_Click();
    void cmbObrirSQL_Click();
    void cmbGravar_Click();
    void cmbSortir_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CarregaTaules();
    // Opens a data file, asking for its password when it has one; a failure
    // is said and leaves nothing open.
    bool openFile(const QString& path);
    void openOdbc(const QString& name);
    void releaseSource();
    void showQuery(const QString& sql);
    void runScript(const SplitScript& script);
    void runCommand(const QString& sql);
    int message(const QString& text, int style);
    void queryFailed(const Error& error);
    void setRunning(bool running);

    DialogPort& dialogs_;
    std::unique_ptr<SqlSource> source_;
    QueryModel* dcDadesRS_ = nullptr;
    AturadaConsulta* aturada_ = nullptr;
    QString scriptFolder_;
    QString openedName_;  // the name box's text when what it names was opened
    bool running_ = false;
};

}  // namespace orvalda::ferrundo
