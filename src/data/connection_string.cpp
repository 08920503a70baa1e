#include "data/connection_string.h"

#include <vector>

namespace orvalda {
namespace {

// Attributes split at ";"; a value in double quotes may hold ";" and writes
// a quote inside as two.
std::vector<std::pair<QString, QString>> attributes(const QString& text) {
    std::vector<std::pair<QString, QString>> result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {  // an attribute without "="
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        while (j < n && text[j] == QLatin1Char(' ')) ++j;
        QString value;
        if (j < n && text[j] == QLatin1Char('"')) {
            ++j;
            while (j < n) {
                if (text[j] == QLatin1Char('"')) {
                    if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            const qsizetype next = text.indexOf(QLatin1Char(';'), j);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = text.indexOf(QLatin1Char(';'), eq + 1);
            value = text.mid(eq + 1, (next < 0 ? n : next) - eq - 1);
            i = next < 0 ? n : next + 1;
        }
        result.emplace_back(key, value);
    }
    return result;
}

// A password holding ";" or a leading quote is written quoted, so it cannot
// add attributes of its own to the string.
QString passwordValue(const QString& password) {
    if (!password.contains(QLatin1Char(';')) && !password.trimmed().startsWith(QLatin1Char('"'))) return password;
    QString quoted = password;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

ConnectionString ConnectionString::parse(const QString& text) {
    ConnectionString result;
    for (const auto& [key, value] : attributes(text)) {
        if (key == QLatin1String("provider")) result.provider = value.trimmed();
        else if (key == QLatin1String("data source")) result.dataSource = value.trimmed();
        // The password is kept as given: blanks inside it are part of it.
        else if (key == QLatin1String("jet oledb:database password")) result.password = value;
    }
    return result;
}

QString FormaCadenaConnexio(const QString& camiDades, const QString& contrasenya) {
    QString text = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + camiDades;
    if (!contrasenya.trimmed().isEmpty())
        text += QStringLiteral(";Persist Security Info=False;JET OLEDB:DATABASE PASSWORD=") + passwordValue(contrasenya);
    return text;
}

}  // namespace orvalda
