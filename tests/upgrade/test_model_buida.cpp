// The model build (orvalda_model) run as the build runs it: a column type the
// upgrade cannot write back is refused with its table and column named, and
// the model already in place stays as it was.
#include <QProcess>

#include "support/temp_folder.h"
#include "upgrade_fixture.h"

using namespace orvalda;

namespace {

struct Build {
    int exitCode = -1;
    QString errors;
};

// Writes the SQL to model.sql in the case's folder, runs the builder on it as version 1.0 and
// hands back its exit code and standard error. The checks are EXPECT because ASSERT needs a
// function returning void.
Build construeix(const test::TempFolder& temp, const QString& sql, const QString& sortida) {
    const QString font = temp.file("model.sql");
    QFile file(font);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sql.toUtf8());
    // Closing flushes Qt's write buffer, so the child process reads the whole SQL.
    file.close();
    QProcess build;
    build.start(QStringLiteral(ORVALDA_MODEL_PATH), {"--output", sortida, "--version", "1.0", font});
    EXPECT_TRUE(build.waitForFinished(60000));
    return {build.exitCode(), QString::fromUtf8(build.readAllStandardError())};
}

}  // namespace

TEST(ModelBuild, DecimalColumnsAreRefusedAndTheModelInPlaceIsKept) {
    struct Case {
        const char* sql;
        // Table.Column names in the order the builder reports them, joined by a comma and a space.
        const char* columns;  // empty: built
    } cases[] = {
        {"Create Table Preus (Codi Long Not Null Primary Key, Import Decimal (12,2));", "Preus.Import"},
        {"Create Table Preus (Codi Long, Import Numeric (10,4), Quota Decimal (8,2));", "Preus.Import, Preus.Quota"},
        {"Create Table Preus (Codi Long Not Null Primary Key, Import Currency, Factor Double);", ""},
    };
    for (const Case& c : cases) {
        test::TempFolder temp;
        const QString sortida = temp.file("Buida.mdb");
        // An earlier model must already be at the output path, or a refusal would have nothing to
        // preserve.
        QFile::copy(test::builtModelPath(), sortida);
        const QByteArray abans = test::bytesDe(sortida);
        const Build b = construeix(temp, c.sql, sortida);
        if (QString(c.columns).isEmpty()) {
            EXPECT_EQ(b.exitCode, 0) << c.sql << " " << b.errors.toStdString();
            EXPECT_EQ(test::consulta(sortida, "select type from pragma_table_info('Preus') where name = 'Import'"),
                      "Currency");
            continue;
        }
        EXPECT_EQ(b.exitCode, 1) << c.sql;
        // The match is exact, so the second case proves that Numeric counts as Decimal and that
        // both columns are named, not just the first.
        EXPECT_EQ(b.errors.trimmed(), sortida + ": Decimal columns are not allowed in a model database (" + c.columns +
                                          "): the upgrade would alter them at every start; use Currency or Double")
            << c.sql;
        EXPECT_EQ(test::bytesDe(sortida), abans) << "the earlier model stays";
        // A refused build must leave no .building file beside the model either.
        EXPECT_FALSE(QFile::exists(sortida + ".building")) << c.sql;
    }
}
