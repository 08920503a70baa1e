// A keyed data file made from the built empty model database, with the small
// car park of the data tests (members 00001-00004, their receipts and
// passages) and one member, 00007, with no history at all. The clock stands
// on 17/12/2026 10:00; the user may write members.
#pragma once

#include <QFile>
#include <gtest/gtest.h>

#include "data/car_park_fixture.h"
#include "data/rewrite_data_file.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

namespace orvalda::test {

class MembersTest : public ::testing::Test {
protected:
    static constexpr const char* kContrasenya = "pàrquing 'nord'";

    void SetUp() override {
        path = t.temp.file(QStringLiteral("Orvalda.mdb"));
        ASSERT_TRUE(QFile::copy(builtModelPath(), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        RewriteDataFile(path, QString(), QString::fromUtf8(kContrasenya));
        t.context.CadenaConnexio = FormaCadenaConnexio(path, QString::fromUtf8(kContrasenya));
        t.context.Connexio.open(t.context.CadenaConnexio);
        fillCarPark(t.context.Connexio);
        t.context.Connexio.execute(
            "Insert Into Socis (CodiSoci, Nom, Cognom1, TipusSoci, TipusQuota, FormaPagament, DataAlta, Descompte) "
            "Values ('00007', 'Laia', 'Serra', 'NIT', 'TRI', 2, #5/2/2026#, 12.5)");
        t.context.Connexio.execute("Update Socis Set CobrarExcesos = '1'");
        t.context.AccessosUsuari = QStringLiteral("EEEEEEEEEEE");
        t.context.UsuariActual = QStringLiteral("JOAN");
    }

    // One value read back by the keyed engine's own shell, "" for Null.
    QString shell(const QString& query) {
        const auto line = consultaSqlcipher(path, QString::fromUtf8(kContrasenya), query);
        EXPECT_TRUE(line.has_value()) << query.toStdString();
        return line.value_or(QStringLiteral("<no s'obre>"));
    }

    QString valor(const QString& sql, const std::vector<Value>& params = {}) {
        const Value v = t.context.Connexio.scalar(sql, params);
        return v.isNull() ? QStringLiteral("Null") : v.toString();
    }

    TestContext t;
    QString path;
};

}  // namespace orvalda::test
