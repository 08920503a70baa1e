// The family a report's font name draws in, against this machine's
// fontconfig (fonts-liberation and fonts-dejavu-core installed).
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/familia_font.h"

using namespace orvalda;

namespace {

bool Installada(const char* familia) {
    QProcess fcList;
    fcList.start(QStringLiteral("fc-list"), {QString::fromUtf8(familia) + QLatin1Char(':'), QStringLiteral("family")});
    return fcList.waitForFinished(30000) && !fcList.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

TEST(FamiliaFont, WindowsNamesTakeTheirMetricTwinsAndUnknownNamesArialsFamily) {
    for (const char* familia : {"Liberation Serif", "Liberation Sans", "Liberation Mono", "DejaVu Serif"})
        if (!Installada(familia)) GTEST_SKIP() << familia << " is not installed here";
    const struct {
        const char* nom;
        const char* familia;
    } casos[] = {
        {"Times New Roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
        {"  Times New Roman ", "Liberation Serif"},  // blanks typed around the name
        {"DejaVu Serif", "DejaVu Serif"},            // installed under its own name
        {"dejavu serif", "DejaVu Serif"},            // in any case
        {"Liberation Mono", "Liberation Mono"},
        {"Una Font Que No Hi És", "Liberation Sans"},  // nothing known: Arial's
        {"Times New Roman:bold", "Liberation Sans"},   // a name, never a pattern
        {"", "Liberation Sans"},
    };
    for (const auto& c : casos) EXPECT_EQ(FamiliaFont(QString::fromUtf8(c.nom)), QString::fromUtf8(c.familia)) << c.nom;
}
