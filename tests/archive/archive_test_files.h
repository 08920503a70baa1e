// Small file helpers for the archive tests: whole-file reads and writes, the
// names a folder holds (hidden ones included, so a stray temporary file shows),
// and repeatable test data that compresses like real files do.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>

namespace orvalda::test {

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Text-like records with some noise: neither trivially compressible nor random.
inline QByteArray sampleData(qint64 size, uint32_t seed = 1) {
    static const char* words[] = {"Soci ", "rebut ", "torn ", "tiquet ", "2024-05-17 ", "12,50 ", "\r\n", "Quota "};
    QByteArray out;
    out.reserve(size + 16);
    uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if ((x & 7) == 7)
            out.append(static_cast<char>(x >> 8));
        else
            out.append(words[(x >> 4) & 7]);
    }
    out.truncate(size);
    return out;
}

}  // namespace orvalda::test
