// A keyed data file made from the built empty model database, with the fee
// types of every receipts-a-year count (one member type, GEN, at 30 a
// period), two payment forms (1 direct debit, 2 cash) and one billing bank
// without a cap. Members are added by each test. VAT is 21 %; the clock
// stands on 17/12/2026; the user may invoice.
#pragma once

#include <QFile>
#include <gtest/gtest.h>

#include "billing/facturacio.h"
#include "data/connection_string.h"
#include "data/rewrite_data_file.h"
#include "support/idle_statements.h"
#include "support/sqlite_cli.h"
#include "support/test_context.h"

namespace orvalda::test {

class BillingTest : public ::testing::Test {
protected:
    static constexpr const char* kContrasenya = "factures 'gener'";

    void SetUp() override {
        path = t.temp.file(QStringLiteral("Orvalda.mdb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BUIDA_MDB_PATH), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        RewriteDataFile(path, QString(), contrasenya());
        t.context.CadenaConnexio = FormaCadenaConnexio(path, contrasenya());
        t.context.Connexio.open(t.context.CadenaConnexio);
        for (const char* sql : {
                 "Insert Into TipusSoci (TipusSoci, Descripcio) Values ('GEN', 'General')",
                 "Insert Into TipusQuota Values ('Q1', 'Anual', 1)",
                 "Insert Into TipusQuota Values ('Q2', 'Semestral', 2)",
                 "Insert Into TipusQuota Values ('Q3', 'Quadrimestral', 3)",
                 "Insert Into TipusQuota Values ('Q4', 'Trimestral', 4)",
                 "Insert Into TipusQuota Values ('Q6', 'Bimestral', 6)",
                 "Insert Into TipusQuota Values ('Q12', 'Mensual', 12)",
                 "Insert Into DefImports Select 'GEN', TipusQuota, 30 From TipusQuota",
                 "Insert Into FormesPagament Values (1, 'Domiciliat', True)",
                 "Insert Into FormesPagament Values (2, 'Efectiu', False)",
                 "Insert Into BancsFact (CodiBancFact, Descripcio, Ordre) Values ('B1', 'Banc u', 1)",
             })
            db().execute(QString::fromUtf8(sql));
        t.context.Parametres.PercentIVA = 21;
        t.context.AccessosUsuari = QStringLiteral("EEEEEEEEEEE");
        t.context.UsuariActual = QStringLiteral("JOAN");
    }

    static QString contrasenya() { return QString::fromUtf8(kContrasenya); }
    Connection& db() { return t.context.Connexio; }

    // A member of type GEN paying a monthly fee by direct debit, charged its
    // excesses, unless told otherwise.
    void afegeix(const QString& codi, const QString& quota = QStringLiteral("Q12"), int forma = 1,
                 const Value& cobrarExcesos = QStringLiteral("1"), const Value& descompte = Value(),
                 const Value& baixa = Value(), const QString& tipus = QStringLiteral("GEN")) {
        db().execute(QStringLiteral("Insert Into Socis (CodiSoci, Nom, TipusSoci, TipusQuota, FormaPagament, "
                                    "CobrarExcesos, Descompte, DataBaixa) Values (?, 'Soci', ?, ?, ?, ?, ?, ?)"),
                     {codi, tipus, quota, forma, cobrarExcesos, descompte, baixa});
    }
    // An unbilled passage of the member with this excess charge.
    void exces(const QString& codi, const QString& import, bool facturat = false) {
        db().execute(QStringLiteral("Insert Into RegistreEntrades (CodiSoci, DataRegistre, HoraEntrada, Torn, "
                                    "Correcte, Exces, FacturatOBorrat) Values (?, #12/1/2026#, #09:00#, 1, True, ?, ?)"),
                     {codi, *Money::parse(import), facturat});
    }

    ResultatFacturacio factura(const QDate& data, bool facturar = true, bool borrar = false, int64_t acceptats = 0) {
        OpcionsFacturacio opcions;
        opcions.data = data;
        opcions.facturarExcesos = facturar;
        opcions.borrarExcesos = borrar;
        opcions.percentIVA = t.context.Parametres.PercentIVA;
        opcions.rebutsDeLaDataAcceptats = acceptats;
        ResultatFacturacio r = Factura(db(), opcions);
        EXPECT_TRUE(NoActiveStatement(db()));
        EXPECT_FALSE(db().inTransaction());
        return r;
    }

    // Rows of a query, fields joined by "|", Null as "Null".
    QStringList files(const QString& sql) {
        QStringList out;
        Statement s = db().prepare(sql);
        while (s.step()) {
            QStringList camps;
            for (int i = 0; i < s.columnCount(); ++i) {
                const Value v = s.column(i);
                camps << (v.isNull() ? QStringLiteral("Null") : v.toString());
            }
            out << camps.join(QLatin1Char('|'));
        }
        s.reset();
        return out;
    }
    QString valor(const QString& sql) {
        const Value v = db().scalar(sql);
        return v.isNull() ? QStringLiteral("Null") : v.toString();
    }
    // One value read back by the keyed engine's own shell, "" for Null.
    QString shell(const QString& query) {
        const auto line = consultaSqlcipher(path, contrasenya(), query);
        EXPECT_TRUE(line.has_value()) << query.toStdString();
        return line.value_or(QStringLiteral("<no s'obre>"));
    }
    // What a run may write, to show that one wrote nothing.
    QStringList estat() {
        return files(QStringLiteral("Select CodiSoci, Serie, NumFactura, Import, CodiBancFact From Rebuts "
                                    "Order By Serie, NumFactura")) +
               files(QStringLiteral("Select CodiSoci, Exces, FacturatOBorrat, Serie, NumFactura From RegistreEntrades "
                                    "Order By CodiSoci, Exces")) +
               files(QStringLiteral("Select Parametre, Valor From Configuracio Order By Parametre"));
    }

    TestContext t;
    QString path;
};

}  // namespace orvalda::test
