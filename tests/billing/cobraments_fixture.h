// Receipts for the collections tests on the billing fixture's data file: a
// second billing bank, a few members with names, plates and first-debit
// marks, and receipts in every state.
#pragma once

#include "billing/accions_cobraments.h"
#include "billing/rebut.h"
#include "billing_fixture.h"

#include <ostream>

namespace orvalda {

// Readable failures.
inline void PrintTo(const ClauRebut& clau, std::ostream* os) { *os << (clau.Serie + u'|' + clau.NumFactura).toStdString(); }
inline void PrintTo(const EstatMostrat& estat, std::ostream* os) {
    *os << (estat.DataCobrament.toString(Qt::ISODate) + u'|' + estat.DataImpagament.toString(Qt::ISODate))
               .toStdString();
}
inline void PrintTo(CamiRebuts cami, std::ostream* os) { *os << (cami == CamiRebuts::PerData ? "PerData" : "PerOrdre"); }

}  // namespace orvalda

namespace orvalda::test {

class CobramentsTest : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        db().execute(QStringLiteral("Insert Into BancsFact (CodiBancFact, Descripcio, Ordre) Values ('B2', 'Banc dos', 2)"));
        soci("00001", "Puig", "1111AAA", true);
        soci("00002", "Abril", "2222BBB", false);
        soci("00003", "Zamora", "3333CCC", true);
        rebutsInicials();
    }

    // The receipts as the tests start from them, in place of any others.
    void rebutsInicials() {
        db().execute(QStringLiteral("Delete From Rebuts"));
        // number, member, date, amount, form, bank, printed, paid, returned
        rebut(1, "00001", QDate(2026, 1, 1), "10,50", 1, "B1", false, {}, {});                                  // pending
        rebut(2, "00002", QDate(2026, 2, 1), "20", 1, "B2", true, QDate(2026, 2, 5), {});                      // paid
        rebut(3, "00003", QDate(2026, 3, 1), "30", 2, {}, false, QDate(2026, 3, 5), QDate(2026, 3, 9));       // returned
        rebut(4, "00001", QDate(2026, 4, 1), "1.234,5678", 1, "B1", true, {}, QDate(2026, 4, 9));             // pending, return date
        rebut(5, "00009", QDate(2026, 5, 1), "99", 2, {}, false, {}, {});                                      // member gone
    }

    void soci(const QString& codi, const QString& cognom, const QString& matricula, bool primer) {
        afegeix(codi);
        db().execute(QStringLiteral("Update Socis Set Cognom1=?, Matricula=?, PrimerRebut=? Where CodiSoci=?"),
                     {cognom, matricula, primer, codi});
    }
    void rebut(int numero, const QString& soci, const QDate& data, const char* import, int forma,
               std::optional<QString> banc, bool impres, std::optional<QDate> cobrat, std::optional<QDate> retornat) {
        Rebut r;
        r.CodiSoci = soci;
        r.Serie = QStringLiteral("A");
        r.NumFactura = NumFacturaText(numero);
        r.Data = data;
        r.Import = *Money::parse(QString::fromUtf8(import));
        r.FormaPagament = forma;
        r.CodiBancFact = std::move(banc);
        r.Impres = impres;
        r.DataCobrament = cobrat;
        r.DataImpagament = retornat;
        AfegeixRebut(db(), r);
    }
    static ClauRebut clau(int numero) { return {QStringLiteral("A"), NumFacturaText(numero)}; }
    static SeleccioRebuts seleccio(std::initializer_list<int> numeros) {
        SeleccioRebuts s;
        for (int n : numeros) s.afegeix(clau(n));
        return s;
    }
    // Number, paid and returned dates, bank, printed flag and mark of each receipt.
    QStringList rebuts() {
        return files(QStringLiteral("Select CAST(NumFactura AS INTEGER), DataCobrament, DataImpagament, CodiBancFact, "
                                    "Impres, Marca From Rebuts Order By NumFactura"));
    }
};

}  // namespace orvalda::test
