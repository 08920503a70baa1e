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

// Member 00001, Anna Puig, card 777, outside, of the type GEN that may pass
// at any time of any day and pays no excess.
inline void afegeixAnna(Connection& connexio) {
    for (const char* sql : {
             "INSERT INTO TipusSoci (TipusSoci, HoraEntradaMinima, HoraEntradaMaxima, DiesAcces) "
             "VALUES ('GEN', '1899-12-30 00:00:00', '1899-12-30 23:59:59', 'LMXJVSD')",
             "INSERT INTO Socis (CodiSoci, Nom, Cognom1, Tarja, TipusSoci, CobrarExcesos, Dins) "
             "VALUES ('00001', 'Anna', 'Puig', '0777', 'GEN', '0', 0)",
         })
        connexio.execute(QString::fromLatin1(sql));
}

}  // namespace orvalda::test
