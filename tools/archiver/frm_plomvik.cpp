/*
 * Builds and runs a two-tab dialog that compresses a file into a .vkz archive or restores one. The
 * constructor lays out the controls, then sets their starting values; from there control passes
 * through button clicks. A browse button puts a chosen path in its box, and the two action buttons
 * read the boxes, check them one by one, stop at the first problem with a message, and hand the
 * resolved paths to the archive object. The outcome is kept in resultat_ and told through the
 * dialog port. Text boxes and browse buttons share their index, which ties a path's box, its
 * button and its handler together.
 */
#include "archiver/frm_plomvik.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>

#include "archive/archive_paths.h"
#include "archive/archive_result.h"
#include "archive/archive_window.h"
#include "archive/crypto_api_and_compression.h"
#include "forms/icona_programa.h"
#include "platform/clock.h"
#include "platform/cursor_espera.h"
#include "platform/dialog_port.h"
#include "platform/error.h"
#include "platform/file_facts.h"
#include "platform/user_paths.h"
#include "moc_frm_plomvik.cpp"

namespace orvalda::plomvik {
namespace {

// In a Qt filter string ";;" separates the entries, so this one offers two: .vkz files first, then
// all files.
const QString kVkzFilter = QStringLiteral("Arxius VKZ (*.vkz);;Tots els arxius (*)");
const QString kAllFilter = QStringLiteral("Tots els arxius (*)");

// An ordinary file: it exists, is no folder and is not hidden.
bool isOrdinaryFile(const QString& path) {
    const QFileInfo info(path);
    // isFile() is false for a missing path as well as for a folder, so one test covers both. On
    // Unix a name that starts with a dot counts as hidden: "/home/u/.nota" is refused.
    return info.isFile() && !info.isHidden();
}

// A path typed into a box is the user's: a relative one is taken from the
// home folder, never from wherever Plomvik was started.
QString typedPath(const QString& trimmed) { return user_paths::absolutePath(trimmed, user_paths::homeFolder()); }

// Where a restore writes. An existing folder, named with or without its
// closing "/" (or the Windows "\"), receives the name stored in the archive;
// any other destination is the file itself, which must exist. "" when the
// destination names neither.
QString restoreTarget(const QString& destination) {
    QString typed = destination;
    // One closing backslash is cut because on Linux it would be read as part of the name: "Dades\"
    // becomes "Dades" and can then be found as a folder. A closing "/" needs no such step.
    if (typed.endsWith(QLatin1Char('\\'))) typed.chop(1);
    const QString path = typedPath(typed);
    if (path.isEmpty()) return QString();
    // Tested before the file case, as QFileInfo::exists below is true for folders too.
    if (QFileInfo(path).isDir()) return user_paths::folderPath(path, QString());
    // The destination is tested as it was typed, since the copy has lost its backslash by now.
    // Text in folder form that matches no existing folder thus gives "", even where a file has
    // that name.
    if (!archive_paths::namesFolder(destination) && QFileInfo::exists(path)) return path;
    return QString();
}

}  // namespace

// The dialog port and the clock are held by reference, so both must outlive the window.
frmPlomvik::frmPlomvik(DialogPort& dialogs, const Clock& clock, int majorVersion, int minorVersion,
                       QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), clock_(clock), majorVersion_(majorVersion), minorVersion_(minorVersion) {
    archive_window::fixedDialog(*this, QStringLiteral("frmPlomvik"));
    setWindowIcon(IconaPrograma());
    // Must come before Form_Load, which writes to the labels, boxes and list created here.
    buildControls();
    Form_Load();
}

// Defined here, where the archive class is complete: the header only declares that class, and
// unique_ptr needs the full type to delete it.
frmPlomvik::~frmPlomvik() = default;

void frmPlomvik::buildControls() {
    SSTab1 = archive_window::twoTabs(this, QStringLiteral("Compressió"), QStringLiteral("Descompressió"));
    QWidget* tab0 = SSTab1->widget(0);
    QWidget* tab1 = SSTab1->widget(1);

    // Fills one slot of lblFields, so it has to run before the grid takes that slot. Slots 2, 3,
    // 6, 8 and 9 are not filled and stay null; a loop over the labels must allow for that.
    const auto label = [this](int index, const QString& text, QWidget* tab) {
        lblFields[index] = archive_window::label(tab, index, false);
        lblFields[index]->setText(text);
    };
    // Makes a path box and its browse button under one index: 0 is the file to compress, 1 the
    // archive to write, 2 the archive to restore, 3 where to restore it. The click handler
    // captures the index by value, as it runs long after this call has returned.
    const auto pathRow = [this](int index, QWidget* tab) {
        txtFields[index] = new QLineEdit(tab);
        txtFields[index]->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        txtFields[index]->setMinimumWidth(260);
        // Sends the box's events through eventFilter first, which is how the window learns that a
        // box got the focus.
        txtFields[index]->installEventFilter(this);
        cmdSeleccio[index] = archive_window::selectButton(tab, index);
        connect(cmdSeleccio[index], &QPushButton::clicked, this, [this, index] { cmdSeleccio_Click(index); });
    };

    auto* grid0 = new QGridLayout(tab0);
    label(4, QStringLiteral("Data"), tab0);
    // Created without text: Form_Load puts today's date here. Its counterpart on the second tab,
    // label 11, is filled when an archive is picked.
    lblFields[5] = archive_window::label(tab0, 5, true);
    label(13, QStringLiteral("Origen"), tab0);
    pathRow(0, tab0);
    label(1, QStringLiteral("Destí"), tab0);
    pathRow(1, tab0);
    label(12, QStringLiteral("Compressió"), tab0);
    Nivell = archive_window::levelList(tab0);
    label(14,
          QStringLiteral("Nivell de Compressió.  0 = cap, 1 = ràpid però poca compressió, 9 = lent pero màxima "
                         "compressió, -1 = nivell de compressió per defecte."),
          tab0);
    lblFields[14]->setWordWrap(true);
    grid0->addWidget(lblFields[4], 0, 0);
    grid0->addWidget(lblFields[5], 0, 1, Qt::AlignLeft);
    grid0->addWidget(lblFields[13], 1, 0);
    grid0->addWidget(txtFields[0], 1, 1);
    grid0->addWidget(cmdSeleccio[0], 1, 2);
    grid0->addWidget(lblFields[1], 2, 0);
    grid0->addWidget(txtFields[1], 2, 1);
    grid0->addWidget(cmdSeleccio[1], 2, 2);
    grid0->addWidget(lblFields[12], 3, 0);
    grid0->addWidget(Nivell, 3, 1, Qt::AlignLeft);
    grid0->addWidget(lblFields[14], 4, 0, 1, 3);

    auto* grid1 = new QGridLayout(tab1);
    label(7, QStringLiteral("Origen"), tab1);
    pathRow(2, tab1);
    label(10, QStringLiteral("Creació"), tab1);
    lblFields[11] = archive_window::label(tab1, 11, true);
    label(0, QStringLiteral("Destí"), tab1);
    pathRow(3, tab1);
    grid1->addWidget(lblFields[7], 0, 0);
    grid1->addWidget(txtFields[2], 0, 1);
    grid1->addWidget(cmdSeleccio[2], 0, 2);
    grid1->addWidget(lblFields[10], 1, 0);
    grid1->addWidget(lblFields[11], 1, 1, Qt::AlignLeft);
    grid1->addWidget(lblFields[0], 2, 0);
    grid1->addWidget(txtFields[3], 2, 1);
    grid1->addWidget(cmdSeleccio[3], 2, 2);
    // The empty row 3 takes the spare height, keeping this tab's three rows together at the top
    // beside the taller first tab.
    grid1->setRowStretch(3, 1);

    Gravar = archive_window::pictureButton(this, QStringLiteral("Gravar"), QStyle::SP_DialogSaveButton,
                                           QStringLiteral("Comprimir arxiu"));
    Recuperar = archive_window::pictureButton(this, QStringLiteral("Recuperar"), QStyle::SP_DialogOpenButton,
                                              QStringLiteral("Descomprimir arxiu"));
    Sortir = archive_window::pictureButton(this, QStringLiteral("Sortir"), QStyle::SP_DialogCloseButton,
                                           QStringLiteral("Tancar Plomvik"));
    // Sortir is the default button: Enter closes the window unless another
    // button has the focus, and Esc closes it as any dialog's cancel does.
    Sortir->setDefault(true);
    archive_window::layOut(*this, SSTab1, {Gravar, Recuperar}, Sortir);

    // Connected after the pages and both action buttons exist, because adding the first page
    // already changes the current tab and the slot uses those buttons.
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmPlomvik::SSTab1_Click);
    connect(Gravar, &QPushButton::clicked, this, &frmPlomvik::Gravar_Click);
    connect(Recuperar, &QPushButton::clicked, this, &frmPlomvik::Recuperar_Click);
    connect(Sortir, &QPushButton::clicked, this, &frmPlomvik::Sortir_Click);
}

void frmPlomvik::Form_Load() {
    arxiu_ = std::make_unique<clsCryptoAPIandCompression>(dialogs_);
    lblFields[5]->setText(clock_.today().toString(QStringLiteral("dd/MM/yyyy")));
    for (QLineEdit* box : txtFields) box->clear();
    // In a list that can't be edited, setCurrentText selects the entry with this text and changes
    // nothing if there is none, so "9" has to stay among the levels.
    Nivell->setCurrentText(QStringLiteral("9"));
    setWindowTitle(QStringLiteral("Plomvik v%1.%2").arg(majorVersion_).arg(minorVersion_));
    // No tab change is signalled at the start, so the slot is called directly to show the right
    // action button.
    SSTab1_Click(SSTab1->currentIndex());
}

void frmPlomvik::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        // The frame's rectangle is used because move() places the window with its frame. On an
        // available area of 1920x1040 at 0,0, a 600x400 frame goes to 660,320.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Only watches: a focus event on one of the four boxes queues the selection for that index, and
// the event then goes on to the box as usual.
bool frmPlomvik::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < int(txtFields.size()); ++i) {
            // After the line edit's own focus handling, which selects all on Tab.
            if (watched == txtFields[i])
                QMetaObject::invokeMethod(this, [this, i] { txtFields_GotFocus(i); }, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Shows the action that belongs to the tab: 0 gives Gravar, 1 gives Recuperar, and another value,
// such as Qt's -1 for no tab, hides both.
void frmPlomvik::SSTab1_Click(int tab) {
    Gravar->setVisible(tab == 0);
    Recuperar->setVisible(tab == 1);
}

void frmPlomvik::txtFields_GotFocus(int index) {
    QLineEdit* box = txtFields[index];
    // The trimmed length leaves closing blanks out of the selection: "abc  " gets 3 of its 5
    // characters selected.
    box->setSelection(0, int(box->text().trimmed().size()));
}

void frmPlomvik::cmdSeleccio_Click(int index) {
    const bool archiveSide = index == 1 || index == 2;  // the archive to write or to restore
    // Only boxes 0 and 3 offer their current text as the dialog's starting name; the archive boxes
    // start without one.
    const QString name = archiveSide ? QString() : typedPath(txtFields[index]->text().trimmed());
    const QString filter = archiveSide ? kVkzFilter : kAllFilter;
    // Files to be read (0 and 2) use the open dialog, files to be written (1 and 3) the save
    // dialog.
    const QString chosen = index == 0 || index == 2 ? dialogs_.openFileName(QString(), name, filter)
                                                    : dialogs_.saveFileName(QString(), name, filter);
    // An empty answer means no choice was made; the box and the creation label keep what they had.
    if (chosen.isEmpty()) return;
    txtFields[index]->setText(QDir::toNativeSeparators(chosen));
    if (index == 2) lblFields[11]->setText(file_facts::creationText(chosen));
}

void frmPlomvik::Gravar_Click() {
    const QString source = txtFields[0]->text().trimmed();
    if (source.isEmpty()) {
        message(QStringLiteral("Per comprimir, ha de seleccionar primer un arxiu existent."), msg::Critical);
        return;
    }
    // The check uses the resolved path, while the message shows the text as the user typed it.
    if (!isOrdinaryFile(typedPath(source))) {
        message(QStringLiteral("El fitxer %1 no és vàlid").arg(source), msg::Critical);
        return;
    }
    const QString archive = txtFields[1]->text().trimmed();
    if (archive.isEmpty()) {
        message(QStringLiteral("Ha de seleccionar un nom d'arxiu de destinació vàlid"), msg::Critical);
        return;
    }
    // Both sides are resolved first, so "nota" and the full path of that file in the home folder
    // count as one. Without this check the archive would take the place of the file it was made
    // from.
    if (file_facts::sameFile(typedPath(source), typedPath(archive))) {
        message(QStringLiteral("El fitxer de destí no pot ser el mateix que el d'origen"), msg::Critical);
        return;
    }
    // An existing archive is replaced by the class only once the new one is
    // whole; it is never deleted first.
    try {
        // Lives inside the try block so that it is destroyed before the messages below appear,
        // also when an Error is thrown.
        CursorEspera espera;
        // Text that is no number becomes 0, the level without compression. If the call throws, the
        // assignment is not reached and resultat_ keeps the value of the previous operation.
        resultat_ = arxiu_->CompressFile(typedPath(source), typedPath(archive),
                                         static_cast<qint16>(Nivell->currentText().toInt()));
    } catch (const Error& error) {
        message(error.numberAndDescription(), msg::Critical);
        return;
    }
    if (resultat_ == archive_result::Ok)
        message(QStringLiteral("Compressió realitzada amb èxit"), msg::Information);
    else
        reportFailure(QStringLiteral("comprimir"), resultat_);
}

void frmPlomvik::Recuperar_Click() {
    const QString archive = txtFields[2]->text().trimmed();
    if (archive.isEmpty()) {
        message(QStringLiteral("Ha de seleccionar un nom d'arxiu existent"), msg::Critical);
        return;
    }
    if (!isOrdinaryFile(typedPath(archive))) {
        message(QStringLiteral("El fitxer %1 no és vàlid").arg(archive), msg::Critical);
        return;
    }
    const QString destination = txtFields[3]->text().trimmed();
    if (destination.isEmpty()) {
        message(QStringLiteral("Ha de seleccionar un nom d'arxiu o ruta de destinació"), msg::Critical);
        return;
    }
    // Resolved before the archive is opened, so a destination that can't be used is reported
    // without starting the restore.
    QString target = restoreTarget(destination);  // the class hands back the path it wrote
    if (target.isEmpty()) {
        message(QStringLiteral("Ha de seleccionar un directori vàlid"), msg::Critical);
        return;
    }
    try {
        CursorEspera espera;
        resultat_ = arxiu_->DecompressFile(typedPath(archive), target);
    } catch (const Error& error) {
        message(error.numberAndDescription(), msg::Critical);
        return;
    }
    // Failure comes in two forms: a thrown Error, handled above, and a result code other than Ok,
    // handled here. Both leave the boxes filled, ready for another try.
    if (resultat_ != archive_result::Ok) {
        reportFailure(QStringLiteral("descomprimir"), resultat_);
        return;
    }
    message(QStringLiteral("Descompressió realitzada amb èxit"), msg::Information);
    // Reached only after success.
    txtFields[2]->clear();
    txtFields[3]->clear();
    lblFields[11]->clear();
}

// Closing the dialog ends the exec() that main waits in, and so the program.
void frmPlomvik::Sortir_Click() { close(); }

int frmPlomvik::message(const QString& text, int style) { return dialogs_.messageBox(text, msg::OKOnly | style, QString()); }

// Takes the verb for the failed action and a result other than Ok. Staying silent here does not
// alter resultat_, which still holds the code.
void frmPlomvik::reportFailure(const QString& action, int result) {
    // A 0-byte file has had the class's own warning; nothing was written.
    if (result == archive_result::EmptyFile) return;
    message(archive_result::MissatgeFallada(action, result), msg::Critical);
}

}  // namespace orvalda::plomvik
