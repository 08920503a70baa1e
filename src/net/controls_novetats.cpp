#include "net/controls_novetats.h"

#include "platform/adreca_web.h"

namespace orvalda {

QRect EnTwips(int left, int top, int width, int height) { return QRect(left / 15, top / 15, width / 15, height / 15); }

ControlsNovetats CreaControlsNovetats(QWidget* parent, std::function<void()> clic) {
    auto* txtMissatge = new QPlainTextEdit(parent);
    txtMissatge->setObjectName(QStringLiteral("txtMissatge"));
    txtMissatge->setReadOnly(true);
    txtMissatge->setGeometry(EnTwips(120, 60, 6375, 4035));

    auto* lblLink = new QLabel(parent);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    lblLink->setGeometry(EnTwips(120, 4200, 6375, 195 + 60));
    lblLink->setTextFormat(Qt::RichText);
    lblLink->setCursor(Qt::PointingHandCursor);
    // The address is opened by the click, never by the label itself.
    lblLink->setOpenExternalLinks(false);
    QObject::connect(lblLink, &QLabel::linkActivated, parent, [clic = std::move(clic)] { clic(); });
    return {txtMissatge, lblLink};
}

void MostraLinkNovetats(QLabel& lblLink, const QString& urlNovetats) {
    if (urlNovetats.trimmed().isEmpty()) {
        lblLink.hide();
        return;
    }
    lblLink.setText(
        QStringLiteral("<a href=\"#\">%1</a>").arg(QStringLiteral("Novetats (format HTML)").toHtmlEscaped()));
    lblLink.show();
}

void ObreNovetats(const std::function<bool(const QUrl&)>& obreAdreca, const QString& urlNovetats) {
    if (!obreAdreca) return;
    if (const auto url = AdrecaWeb(urlNovetats)) obreAdreca(*url);
}

}  // namespace orvalda
