// A backup of the data file and its restore, as the main window's backup
// command makes them around the console: the shared connection closed, the
// file copied away or put back from the copy, the connection opened again.
// The restore puts the copy in place the way the backup window does, through
// a file beside the data file that is checked and renamed over it.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "data/rewrite_data_file.h"
#include "support/test_context.h"

namespace orvalda::test {

inline void fesCopia(TestContext& t, const QString& dades, const QString& copia) {
    t.context.Connexio.close();
    EXPECT_TRUE(QFile::copy(dades, copia));
    t.context.Connexio.open(t.context.CadenaConnexio);
}

inline void recuperaCopia(TestContext& t, const QString& dades, const QString& copia) {
    t.context.Connexio.close();
    const QString nou = QFileInfo(dades).absolutePath() + QStringLiteral("/.recuperant");
    EXPECT_TRUE(QFile::copy(copia, nou));
    ReplaceDataFile(dades, nou, QString(), FileCheck::Quick, QStringLiteral("Configuracio"));
    t.context.Connexio.open(t.context.CadenaConnexio);
}

}  // namespace orvalda::test
