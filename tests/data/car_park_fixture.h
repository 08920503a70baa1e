// A small car park for the bridge tests: a copy of the built Buida.mdb with a
// few members, receipts, passages and tickets, written in Jet SQL through the
// bridge. The clock of the test context stands on 17/12/2026 10:00.
#pragma once

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include "data/recordset.h"
#include "support/test_context.h"

namespace orvalda::test {

// The path is a string literal defined by the build, since QStringLiteral takes nothing else;
// tests copy this file and leave the built one alone.
inline QString builtModelPath() { return QStringLiteral(BUIDA_MDB_PATH); }

// Opens the context's connection on a fresh copy of the built Buida.mdb.
inline QString openModelCopy(TestContext& t, const QString& name = QStringLiteral("Orvalda.mdb")) {
    // A second copy in the same context needs its own name: QFile::copy does not overwrite an
    // existing file and returns false.
    const QString path = t.temp.file(name);
    // A failed copy is recorded without ending the test, so the open below still runs on a path
    // with no model behind it.
    EXPECT_TRUE(QFile::copy(builtModelPath(), path)) << "Buida.mdb is built with the tests";
    // The string is kept in the context before opening, so a test can open a second connection to
    // the same copy, or reopen this one, from CadenaConnexio.
    t.context.CadenaConnexio = FormaCadenaConnexio(path, QString());
    t.context.Connexio.open(t.context.CadenaConnexio);
    return path;
}

// Inserts the rows in list order: member types, quotas, payment forms and banks come before the
// members that name them, and the members before their receipts and passages. No transaction is
// opened here, so a statement that throws leaves the earlier rows in place.
inline void fillCarPark(Connection& db) {
    // Date literals are month first: #1/10/2026# is 10 January, #12/17/2026# is the day of the
    // context's clock. The passages at 12:00 and 18:30 on that day therefore lie after its 10:00.
    // Most rows name no columns and follow the column order of the model, so a column added there
    // must be added here too. Some rows point nowhere: member 00003 has bank '9999' and receipt
    // 0000000003 has 'B9', neither of them inserted here. That member's type is 'dia' in lower
    // case, against 'DIA' in TipusSoci.
    const QStringList rows = {
        "Insert Into TipusSoci Values ('DIA', 'Diürn', #08:00#, #20:00#, 'LMXJV')",
        "Insert Into TipusSoci Values ('NIT', 'Nocturn', #20:00#, #23:59#, 'LMXJVSD')",
        "Insert Into TipusSoci Values ('TOT', 'Tot el dia', #00:00#, #23:59#, 'LMXJVSD')",
        "Insert Into TipusQuota Values ('MEN', 'Mensual', 12)",
        "Insert Into TipusQuota Values ('TRI', 'Trimestral', 4)",
        "Insert Into TipusQuota Values ('ANY', 'Anual', 1)",
        "Insert Into TipusQuota Values ('SET', 'Set cops', 7)",
        "Insert Into DefImports Values ('DIA', 'MEN', 45.1)",
        "Insert Into DefImports Values ('NIT', 'MEN', 30)",
        "Insert Into DefImports Values ('DIA', 'ANY', 450)",
        "Insert Into FormesPagament Values (1, 'Domiciliat', True)",
        "Insert Into FormesPagament Values (2, 'Efectiu', False)",
        "Insert Into LlistaBancs Values ('CAIXESBBXXX', 'CaixaBank', '2100')",
        "Insert Into LlistaBancs Values ('BSCHESMMXXX', 'Santander', '0049')",
        "Insert Into BancsFact (CodiBancFact, Descripcio, CodiBanc, Ordre) Values ('B1', 'Banc u', '2100', 1)",
        "Insert Into BancsFact (CodiBancFact, Descripcio, CodiBanc, BIC, IBAN, Ordre) "
        "Values ('B2', 'Banc dos', '0049', 'BSCHESMMXXX', '', 2)",
        "Insert Into Socis (CodiSoci, Nom, Cognom1, Cognom2, Tarja, TipusSoci, TipusQuota, FormaPagament, Dins, "
        "OffLine, CodiBanc, CP, DataAlta) "
        "Values ('00001', 'Joan', 'Garcia', 'Puig', 'T1', 'DIA', 'MEN', 1, True, True, '2100', '08001', #1/10/2026#)",
        "Insert Into Socis (CodiSoci, Nom, Cognom1, Cognom2, TipusSoci, TipusQuota, FormaPagament, OffLine, CodiBanc, "
        "BIC, CP, DataAlta) "
        "Values ('00002', 'ÀNGEL', 'Martí', 'Vidal', 'NIT', 'MEN', 1, True, '0049', 'BSCHESMMXXX', '08500', #2/1/2026#)",
        "Insert Into Socis (CodiSoci, Nom, Cognom1, Tarja, TipusSoci, TipusQuota, FormaPagament, OffLine, CodiBanc, "
        "BIC, IBAN, CP, DataAlta, DataBaixa) "
        "Values ('00003', 'Anna', 'Ferrer', 'T3', 'dia', 'ANY', 2, True, '9999', '', '', '17001', #3/1/2026#, "
        "#6/30/2026#)",
        "Insert Into Socis (CodiSoci, Nom, Cognom1, Cognom2, Tarja, TipusSoci, TipusQuota, FormaPagament, OffLine, "
        "CodiBanc, BIC, IBAN, CP, DataAlta) "
        "Values ('00004', 'Pere', 'Soler', 'Roca', 'T4', 'TOT', 'MEN', 1, False, '2100', 'CAIXESBBXXX', "
        "'ES7921000813610123456789', '25001', #4/1/2026#)",
        "Insert Into Rebuts Values ('00001', 'A', '0000000001', #11/1/2026#, 45.1, 1, 'B1', True, Null, #11/5/2026#, Null)",
        "Insert Into Rebuts Values ('00001', 'A', '0000000002', #12/1/2026#, 45.1, 1, 'B1', True, Null, #12/5/2026#, "
        "#12/10/2026#)",
        "Insert Into Rebuts Values ('00002', 'A', '0000000003', #12/1/2026#, 0, 2, 'B9', False, Null, Null, #12/10/2026#)",
        "Insert Into Rebuts Values ('00003', 'A', '0000000004', #12/1/2026#, 30.2, 1, 'B2', False, Null, Null, Null)",
        "Insert Into RegistreEntrades Values ('00001', #12/17/2026#, #08:05:00#, 1, True, Null, 0, False, Null, Null)",
        "Insert Into RegistreEntrades Values ('00001', #12/17/2026#, #18:30:00#, 2, True, Null, 0, False, Null, Null)",
        "Insert Into RegistreEntrades Values ('00002', #12/17/2026#, #07:00:00#, 1, False, 'Dia/hora no permes', 0, "
        "False, Null, Null)",
        "Insert Into RegistreEntrades Values ('00004', #12/16/2026#, #09:00:00#, 1, True, Null, 1.5, False, Null, Null)",
        "Insert Into RegistreEntrades Values ('00003', #12/17/2026#, #12:00:00#, 1, True, Null, 0, False, Null, Null)",
        "Insert Into Tiquets Values (1, #12/16/2026#, #09:15#, #12/16/2026#, #11:00#, 3.5, '0001111', 1, 1, 'CAIXA', "
        "'A', 1)",
        "Insert Into Tiquets Values (2, #12/17/2026#, #09:15#, #12/17/2026#, #10:40#, 2.25, '0001234', 1, 0, Null, "
        "Null, Null)",
        "Insert Into Tiquets Values (3, #12/17/2026#, #08:00#, #12/17/2026#, #09:30#, 4.1, '', 2, 0, Null, Null, Null)",
        "Insert Into Tiquets Values (4, #12/16/2026#, #10:00#, #12/16/2026#, #12:00#, 0.1, '0002222', 1, 1, 'CAIXA', "
        "'A', 2)",
        "Insert Into Tiquets Values (5, #12/16/2026#, #10:30#, #12/16/2026#, #12:30#, 0.2, '0003333', 1, 1, 'CAIXA', "
        "'N', 0)",
        "Insert Into Configuracio Values ('IVA', '21')",
        "Insert Into Perfils Values ('CAIXA', 'Caixa', 'LLDDDDDDDDD')",
        "Insert Into Usuaris Values ('CAIXA', 'Caixer', 'CAIXA', '')",
        "Insert Into Usuaris Values ('JOAN', 'Joan', 'ADMIN', '')",
        "Insert Into SeleccioLlistes Values ('O''Brien', 'Select * From Socis')",
        "Insert Into Llistes Values ('O''Brien', 1, '[CodiSoci]', 'CodiSoci', 1000, True)",
        "Insert Into Llistes Values ('O''Brien', 2, '[Nom]', 'Nom', 1000, False)",
        "Insert Into Llistes Values ('O''Brien', 3, '[Cognom1]', 'Cognom1', 1000, False)",
    };
    // One call for each row, because execute refuses a text holding two statements.
    for (const QString& sql : rows) db.execute(sql);
}

// The rows of a recordset, one text per row: the named fields' values joined
// by "|", Null written as "Null".
inline QStringList rowsOf(Recordset& rs, const QStringList& fields) {
    QStringList out;
    // An empty recordset gives an empty list without reaching moveFirst. So does one that already
    // stands past its last row, which is where this function leaves it: a second call on the same
    // recordset needs a move back first.
    if (rs.eof()) return out;
    // The rows are read from the first one, whatever row the caller had reached.
    rs.moveFirst();
    while (!rs.eof()) {
        QStringList values;
        for (const QString& f : fields) {
            const Value v = rs.value(f);
            // Null gets a word of its own to tell it from an empty text: the values 7, Null and
            // 'x' give "7|Null|x", while an empty text in the middle gives "7||x".
            values << (v.isNull() ? QStringLiteral("Null") : v.toString());
        }
        out << values.join(QLatin1Char('|'));
        rs.moveNext();
    }
    return out;
}

}  // namespace orvalda::test
