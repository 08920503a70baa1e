// The news text box and the link to the news page, as both the news window
// and the update download window show them: the same place, the same size,
// and the same rule for opening the page.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QRect>
#include <QString>
#include <QUrl>
#include <functional>

namespace orvalda {

// A rectangle given in twips, as these windows' measures were set; 15 make a
// pixel on the usual screen.
QRect EnTwips(int left, int top, int width, int height);

struct ControlsNovetats {
    QPlainTextEdit* txtMissatge;
    QLabel* lblLink;
};

// Makes both controls in `parent`; a click on the link runs `clic`.
ControlsNovetats CreaControlsNovetats(QWidget* parent, std::function<void()> clic);

// Shows the link "Novetats (format HTML)" when there is a news page address,
// hides it otherwise.
void MostraLinkNovetats(QLabel& lblLink, const QString& urlNovetats);

// Opens the news page: the address may come from the update server, so only
// a web page is handed to the desktop, and a failure to open it is ignored.
void ObreNovetats(const std::function<bool(const QUrl&)>& obreAdreca, const QString& urlNovetats);

}  // namespace orvalda
