#include "sqlscript/script_file.h"

#include <QFile>

#include "platform/error.h"

namespace orvalda::ferrundo {

QString readScriptFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(error_numbers::kUnspecified, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw Error(error_numbers::kUnspecified, file.errorString());
    QString text = decodeScript(bytes);
    // Every line, the last one too, ends with a line break in the box.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    return text;
}

}  // namespace orvalda::ferrundo
