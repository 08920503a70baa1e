#include "sqlscript/frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include "data/user_query_guard.h"
#include "forms/amplada_columnes.h"
#include "forms/aturada_consulta.h"
#include "forms/icona_programa.h"
#include "platform/dialog_port.h"
#include "platform/error.h"
#include "sqlscript/file_source.h"
#include "sqlscript/frm_odbc.h"
#include "sqlscript/odbc_source.h"
#include "sqlscript/password_prompt.h"
#include "sqlscript/query_model.h"
#include "sqlscript/script_file.h"
#include "sqlscript/script_splitter.h"
#include "moc_frm_main.cpp"

namespace orvalda::ferrundo {
namespace {

const QString kCannotOpen = QStringLiteral("No es pot obrir la base de dades.");
const QString kBadSql = QStringLiteral("Instrucció SQL incorrecte");
// The name box emptied while a file stays open: nothing runs until it names one.
const QString kNoName =
    QStringLiteral("Escrigui a \"Nom Dades\" la base de dades on s'ha d'executar la comanda SQL.");

// A transaction that a script or a command opened and did not close.
QString leftOpen(const QString& opener) {
    return QStringLiteral("La transacció oberta per (%1) no s'ha tancat: s'ha desfet.").arg(opener);
}

// The window's sizes were given in twips (1/1440 inch).
int twips(const QWidget& widget, int value) { return value * widget.logicalDpiX() / 1440; }

QToolButton* imageButton(QWidget* parent, const QString& name, QStyle::StandardPixmap pixmap, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(pixmap));
    button->setIconSize(QSize(32, 32));
    button->setToolTip(tip);
    return button;
}

}  // namespace

frmMain::frmMain(DialogPort& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kProgramTitle);
    setWindowIcon(IconaPrograma());

    Label1 = new QLabel(QStringLiteral("Nom Dades:"), this);
    txtNomMDB = new QLineEdit(this);
    txtNomMDB->setObjectName(QStringLiteral("txtNomMDB"));
    cmbNomMDB = new QToolButton(this);
    cmbNomMDB->setObjectName(QStringLiteral("cmbNomMDB"));
    cmbNomMDB->setText(QStringLiteral("..."));
    cmbNomMDB->setToolTip(QStringLiteral("Obrir un arxiu MDB"));
    cnbNomODBC = new QPushButton(QStringLiteral("ODBC"), this);
    cnbNomODBC->setObjectName(QStringLiteral("cnbNomODBC"));
    cnbNomODBC->setToolTip(QStringLiteral("Obrir un origen de dades ODBC"));
    Label2 = new QLabel(QStringLiteral("Taula:"), this);
    comboTaula = new QComboBox(this);
    comboTaula->setObjectName(QStringLiteral("comboTaula"));
    comboTaula->setEditable(false);
    Label3 = new QLabel(QStringLiteral("Comanda SQL:"), this);
    cmbObrirSQL = new QToolButton(this);
    cmbObrirSQL->setObjectName(QStringLiteral("cmbObrirSQL"));
    cmbObrirSQL->setText(QStringLiteral("..."));
    txtSQL = new QPlainTextEdit(this);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmbSortir = imageButton(this, QStringLiteral("cmbSortir"), QStyle::SP_DialogCloseButton,
                            QStringLiteral("Tancar el programa"));
    cmbGravar = imageButton(this, QStringLiteral("cmbGravar"), QStyle::SP_MediaPlay,
                            QStringLiteral("Executar la comanda SQL"));
    pbProgres = new QProgressBar(this);
    pbProgres->setObjectName(QStringLiteral("pbProgres"));
    pbProgres->setVisible(false);
    grdDades = new QTableView(this);
    grdDades->setObjectName(QStringLiteral("grdDades"));
    grdDades->setAlternatingRowColors(true);
    grdDades->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDades->verticalHeader()->setDefaultSectionSize(grdDades->fontMetrics().height() + 6);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(txtNomMDB, 1);
    nameRow->addWidget(cmbNomMDB);
    nameRow->addWidget(cnbNomODBC);
    layout->addLayout(nameRow, 0, 1);
    layout->addWidget(cmbSortir, 0, 2, Qt::AlignTop);
    layout->addWidget(Label2, 1, 0);
    layout->addWidget(comboTaula, 1, 1);
    auto* sqlLabel = new QHBoxLayout;
    sqlLabel->addWidget(Label3);
    sqlLabel->addWidget(cmbObrirSQL);
    layout->addLayout(sqlLabel, 2, 0, Qt::AlignTop);
    layout->addWidget(txtSQL, 2, 1);
    layout->addWidget(cmbGravar, 2, 2, Qt::AlignBottom);
    layout->addWidget(pbProgres, 3, 0, 1, 3);
    layout->addWidget(grdDades, 4, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(4, 1);
    txtSQL->setFixedHeight(twips(*this, 735) * 2);

    connect(cmbNomMDB, &QToolButton::clicked, this, &frmMain::cmbNomMDB_Click);
    connect(txtNomMDB, &QLineEdit::returnPressed, this, &frmMain::txtNomMDB_Validate);
    txtNomMDB->installEventFilter(this);
    connect(cnbNomODBC, &QPushButton::clicked, this, &frmMain::cnbNomODBC_Click);
    connect(comboTaula, &QComboBox::activated, this, &frmMain::comboTaula_Click);
    connect(cmbObrirSQL, &QToolButton::clicked, this, &frmMain::cmbObrirSQL_Click);
    connect(cmbGravar, &QToolButton::clicked, this, &frmMain::cmbGravar_Click);
    connect(cmbSortir, &QToolButton::clicked, this, &frmMain::cmbSortir_Click);

    // Never smaller than 8500 x 5500 twips; the grid takes what is left.
    setMinimumSize(twips(*this, 8500), twips(*this, 5500));
    setWindowState(Qt::WindowMaximized);
    scriptFolder_ = QDir::homePath();
    aturada_ = new AturadaConsulta(this);
}

frmMain::~frmMain() {
    // The grid's rows may still hold a query on the source: it goes first.
    if (dcDadesRS_) dcDadesRS_->detach();
}

int frmMain::message(const QString& text, int style) {
    // Nothing waits for the user while a transaction holds the file: the other
    // stations would wait with it.
    Q_ASSERT(!source_ || !source_->inTransaction());
    // A message during a run shows the normal pointer.
    const bool busy = running_;
    if (busy) QApplication::restoreOverrideCursor();
    const int answer = dialogs_.messageBox(text, style, QString());
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    return answer;
}

void frmMain::releaseSource() {
    // The grid keeps what it shows but reads no more from the old source,
    // which is closed before another opens: two copies of the engine never
    // hold the same file at once.
    if (dcDadesRS_) dcDadesRS_->detach();
    source_.reset();
}

void frmMain::CarregaTaules() {
    comboTaula->clear();
    if (!source_) return;
    try {
        for (const QString& name : source_->tables()) comboTaula->addItem(name);
    } catch (const Error& error) {
        message(error.numberAndDescription(), msg::OKOnly | msg::Critical);
    }
}

void frmMain::cmbNomMDB_Click() {
    const QFileInfo current(txtNomMDB->text());
    const QString folder = !txtNomMDB->text().isEmpty() && current.dir().exists() ? current.absolutePath()
                                                                                   : QDir::homePath();
    const QString path = dialogs_.openFileName(QString(), folder,
                                               QStringLiteral("Arxius Access (*.mdb);;Tots els arxius (*)"));
    if (path.isEmpty()) return;
    txtNomMDB->setText(path);
    if (!openFile(path)) txtNomMDB->clear();
}

void frmMain::txtNomMDB_Validate() {
    const QString typed = txtNomMDB->text().trimmed();
    if (typed.isEmpty() || typed == openedName_) return;
    // "DSN=" and a name, as the ODBC button writes it, opens that data source.
    if (typed.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive)) {
        openOdbc(typed.mid(4).trimmed());
        return;
    }
    // A relative name is taken from the home folder, never from where the
    // program was started.
    // A name that opens nothing is said, and stays typed for the user to mend.
    openFile(QDir::home().absoluteFilePath(QDir::fromNativeSeparators(typed)));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // Tab out of the name box opens what was typed, as Enter does; a click
    // elsewhere (the "..." or ODBC button) does not.
    if (watched == txtNomMDB && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) txtNomMDB_Validate();
    }
    return QWidget::eventFilter(watched, event);
}

bool frmMain::openFile(const QString& path) {
    comboTaula->clear();
    releaseSource();
    openedName_.clear();
    try {
        try {
            source_ = std::make_unique<FileSource>(path, QString());
        } catch (const Error& error) {
            if (error.number() != error_numbers::kAccessRefused) throw;
            PasswordPrompt prompt(QStringLiteral("Introdueix la contrassenya d'accés a la base de dades"),
                                  kProgramTitle, this);
            QString password;
            if (dialogs_.showModal(prompt) == QDialog::Accepted) password = prompt.textValue();
            prompt.setTextValue(QString());
            // A blank answer opens again without a password, which fails as before.
            source_ = std::make_unique<FileSource>(path, password);
        }
    } catch (const Error& error) {
        message(error.numberAndDescription() + QStringLiteral("\r\n") +
                    kCannotOpen,
                msg::OKOnly | msg::Critical);
        return false;
    }
    openedName_ = txtNomMDB->text().trimmed();
    CarregaTaules();
    return true;
}

void frmMain::cnbNomODBC_Click() {
    frmODBC chooser(dialogs_, OrigenODBC, this);
    dialogs_.showModal(chooser);
    if (OrigenODBC.isEmpty()) return;
    openOdbc(OrigenODBC);
}

void frmMain::openOdbc(const QString& name) {
    txtNomMDB->setText(QStringLiteral("DSN=") + name);
    comboTaula->clear();
    releaseSource();
    openedName_.clear();
    try {
        source_ = std::make_unique<OdbcSource>(name);
    } catch (const Error& error) {
        // The driver's own diagnostic says why; an empty table list alone
        // left the user guessing.
        message(error.description() + QStringLiteral("\r\n") + kCannotOpen, msg::OKOnly | msg::Critical);
        txtNomMDB->clear();
        return;
    }
    openedName_ = txtNomMDB->text().trimmed();
    CarregaTaules();
}

void frmMain::comboTaula_Click() {
    if (comboTaula->currentIndex() < 0) return;
    txtSQL->setPlainText(QStringLiteral("Select * From [") + comboTaula->currentText() + QLatin1Char(']'));
}

void frmMain::cmbObrirSQL_Click() {
    const QString path =
        dialogs_.openFileName(QString(), scriptFolder_, QStringLiteral("Arxius SQL (*.sql);;Tots els arxius (*)"));
    if (path.isEmpty()) return;
    try {
        const QString text = readScriptFile(path);
        txtSQL->setPlainText(text);
        scriptFolder_ = QFileInfo(path).absolutePath();
    } catch (const Error& error) {
        message(QStringLiteral("No es pot llegir l'arxiu %1\r\n%2").arg(path, error.description()),
                msg::OKOnly | msg::Critical);
    }
}

void frmMain::cmbGravar_Click() {
    if (running_) return;
    // The SQL runs on what the name box shows. A name typed there and not yet
    // opened (no Enter, no Tab) is opened first, as leaving the box does, so
    // the text never runs on the file opened before; when it does not open
    // (told by the open), or the box was emptied, nothing runs.
    if (txtNomMDB->text().trimmed() != openedName_) {
        txtNomMDB_Validate();
        if (txtNomMDB->text().trimmed() != openedName_) {
            if (txtNomMDB->text().trimmed().isEmpty() && source_)
                message(kNoName, msg::OKOnly | msg::Exclamation);
            return;
        }
    }
    if (!source_) return;
    const QString text = txtSQL->toPlainText();
    if (text.left(6).toUpper() == QLatin1String("SELECT")) {
        showQuery(text);
        return;
    }
    // The grid's own open read would keep a command from committing.
    if (dcDadesRS_) dcDadesRS_->releaseCursor();
    const SplitScript script = splitScript(text);
    if (script.separated) runScript(script);
    else runCommand(text);
}

void frmMain::showQuery(const QString& sql) {
    if (dcDadesRS_) dcDadesRS_->releaseCursor();
    QueryModel* model = nullptr;
    try {
        model = new QueryModel(*source_, sql, aturada_, this);
    } catch (const Error& error) {
        // The grid keeps what it showed.
        queryFailed(error);
        return;
    }
    // Told once the grid's own work is done, not from inside it.
    connect(
        model, &QueryModel::fetchFailed, this,
        [this](long number, const QString& description) { queryFailed(Error(number, description)); },
        Qt::QueuedConnection);
    QueryModel* old = dcDadesRS_;
    dcDadesRS_ = model;
    grdDades->setModel(model);
    // Widths from the rows read so far, never from the whole result; a long
    // text does not push the other columns out of sight.
    AmpladaColumnes::de(*grdDades);
    if (old) {
        old->detach();
        old->deleteLater();
    }
}

void frmMain::queryFailed(const Error& error) {
    // A stopped query is no fault of its SQL: the stop is told as it is.
    if (UserQueryGuard::isStop(error)) message(error.numberAndDescription(), msg::OKOnly | msg::Critical);
    else message(kBadSql, msg::OKOnly | msg::Critical);
}

void frmMain::setRunning(bool running) {
    running_ = running;
    for (QWidget* control : {static_cast<QWidget*>(cmbNomMDB), static_cast<QWidget*>(cnbNomODBC),
                             static_cast<QWidget*>(comboTaula), static_cast<QWidget*>(cmbObrirSQL),
                             static_cast<QWidget*>(cmbGravar), static_cast<QWidget*>(cmbSortir),
                             static_cast<QWidget*>(txtSQL)})
        control->setEnabled(!running);
    pbProgres->setVisible(running);
    if (running) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void frmMain::runScript(const SplitScript& script) {
    setRunning(true);
    ScriptObserver observer;
    observer.progress = [this](int done, int total) {
        pbProgres->setMaximum(qMax(total, 1));
        pbProgres->setValue(done);
        // Repaint the bar; the user's clicks wait until the run is over.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    observer.failed = [this](const QString& command, const Error&) {
        message(kBadSql + QStringLiteral(" (") + command + QLatin1Char(')'), msg::OKOnly | msg::Critical);
    };
    observer.leftOpen = [this](const QString& opener) { message(leftOpen(opener), msg::OKOnly | msg::Critical); };
    const int failures = source_->runCommands(script.commands, observer);
    setRunning(false);
    message(failures > 0 ? QStringLiteral("Procés finalitzat amb errors") : QStringLiteral("Comandes executades correctament"),
            msg::OKOnly | msg::Information);
}

void frmMain::runCommand(const QString& sql) {
    try {
        source_->execute(sql);
    } catch (const Error&) {
        message(kBadSql, msg::OKOnly | msg::Critical);
        return;
    }
    // A command that opens a transaction alone would keep the file from every
    // other station while the window stays open: it is undone and said so.
    if (source_->inTransaction()) {
        try {
            source_->rollback();
        } catch (const Error&) {
            // Told below all the same; the engine undoes it when the file closes.
        }
        message(leftOpen(sql), msg::OKOnly | msg::Critical);
        return;
    }
    message(QStringLiteral("Comanda executada correctament"), msg::OKOnly | msg::Information);
}

void frmMain::cmbSortir_Click() { close(); }

void frmMain::closeEvent(QCloseEvent* event) {
    // A script stops only between commands it has finished; while one runs the
    // window stays.
    if (running_) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace orvalda::ferrundo
