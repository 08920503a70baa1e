// A document sent to the print engine as every caller sends it, and the
// engine that records the jobs until documents are drawn: in memory, in the
// job log, and a failure shown by the engine itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "data/imprimeix_informe.h"
#include "support/test_context.h"

using namespace orvalda;
using orvalda::test::TestContext;

namespace {

const QString kCadena = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/dades/Orvalda.mdb;"
                                       "Jet OLEDB:Database Password=secret-de-la-base");

}  // namespace

TEST(ImprimeixInforme, EachJobCarriesTheKeySelectionsAndOptionsButNeverTheConnectionString) {
    TestContext t;
    t.context.CadenaConnexio = kCadena;
    const QString registre = t.temp.file("Impressions.log");
    auto motors = std::make_shared<TreballsEnregistrats>(t.dialogs, registre);
    t.context.motorsImpressio = motors;

    EXPECT_TRUE(ImprimeixInforme(t.context, "TIQUET", "Tiquets.NumTiquet=12", "Tiquets.NumTiquet=12"));
    EXPECT_TRUE(ImprimeixInforme(t.context, "TANCA", "", "DataSortida=CDate('17/12/2026') And Serie='A'"));
    ASSERT_EQ(motors->treballs().size(), 2u);
    const TreballImpressio& j = motors->treballs()[0];
    EXPECT_EQ(j.ClauInforme, "TIQUET");
    EXPECT_EQ(j.Filtre1, "Tiquets.NumTiquet=12");
    EXPECT_EQ(j.Filtre2, "Tiquets.NumTiquet=12");
    EXPECT_EQ(j.Parametre2, "");
    EXPECT_EQ(j.Opcio1, 1);
    EXPECT_TRUE(j.Opcio2);
    EXPECT_EQ(j.Opcio3, "");
    EXPECT_EQ(j.Opcio4, 1);
    EXPECT_EQ(j.Opcio5, 0);
    EXPECT_TRUE(t.dialogs.calls().empty());

    // The log holds one line a job, each a whole JSON object; no trace of the password.
    QFile fitxer(registre);
    ASSERT_TRUE(fitxer.open(QIODevice::ReadOnly));
    const QByteArray text = fitxer.readAll();
    EXPECT_FALSE(text.contains("secret-de-la-base"));
    EXPECT_FALSE(text.contains("Data Source"));
    const QList<QByteArray> linies = text.trimmed().split('\n');
    ASSERT_EQ(linies.size(), 2);
    const QJsonObject segon = QJsonDocument::fromJson(linies[1]).object();
    EXPECT_EQ(segon.value("ClauInforme").toString(), "TANCA");
    EXPECT_EQ(segon.value("Filtre1").toString(), "");
    EXPECT_EQ(segon.value("Filtre2").toString(), "DataSortida=CDate('17/12/2026') And Serie='A'");
    EXPECT_EQ(segon.value("Opcio2").toBool(), true);
}

TEST(ImprimeixInforme, AFailedJobIsShownByTheEngineOnceAndTheCallerGoesOn) {
    TestContext t;
    t.context.CadenaConnexio = kCadena;
    // The log's folder is not there.
    auto motors = std::make_shared<TreballsEnregistrats>(t.dialogs, t.temp.file("no-hi-es/Impressions.log"));
    t.context.motorsImpressio = motors;
    EXPECT_FALSE(ImprimeixInforme(t.context, "TIQUET", "Tiquets.NumTiquet=1", "Tiquets.NumTiquet=1"));
    EXPECT_TRUE(motors->treballs().empty());
    ASSERT_EQ(t.dialogs.calls().size(), 1u);
    EXPECT_TRUE(t.dialogs.calls()[0].text.startsWith("75 No s'ha pogut anotar la impressió a ")) << t.dialogs.calls()[0].text.toStdString();
    EXPECT_EQ(t.dialogs.calls()[0].style, msg::OKOnly | msg::Critical);
    EXPECT_FALSE(t.dialogs.calls()[0].text.contains("secret"));

    // By default a context records the jobs in memory.
    TestContext u;
    EXPECT_TRUE(ImprimeixInforme(u.context, "DOC", "", ""));
    auto* enMemoria = dynamic_cast<TreballsEnregistrats*>(u.context.motorsImpressio.get());
    ASSERT_NE(enMemoria, nullptr);
    EXPECT_EQ(enMemoria->treballs().size(), 1u);
}
