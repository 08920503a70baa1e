// A data file made from the built empty model database, opened as the
// context's shared connection: the tables as the program has them.
#pragma once

#include <QFile>
#include <gtest/gtest.h>

#include "data/connection_string.h"
#include "support/test_context.h"

namespace orvalda::test {

inline QString obreBuida(TestContext& t, const QString& nom = QStringLiteral("Orvalda.mdb")) {
    const QString cami = t.temp.file(nom);
    EXPECT_TRUE(QFile::copy(QStringLiteral(BUIDA_MDB_PATH), cami));
    QFile(cami).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    t.context.CadenaConnexio = FormaCadenaConnexio(cami, QString());
    t.context.Connexio.open(t.context.CadenaConnexio);
    return cami;
}

}  // namespace orvalda::test
