// A report to edit the items of: a copy of the built Buida.mdb with one
// report, `R1`, whose source query reads the members. The user may
// write report definitions unless a test says otherwise. What the windows
// wrote is read back with the sqlite3 tool.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "data/car_park_fixture.h"
#include "forms/model_consulta.h"
#include "net/qstring_printer.h"
#include "reports/frm_mod_imp_detall.h"
#include "reports/model_items.h"
#include "support/sqlite_cli.h"

namespace orvalda::test {

inline const QString kConsultaInforme = QStringLiteral("Select CodiSoci, Nom, Cognom1 From Socis");

// The texts of a list's entries, in order.
inline QStringList Entrades(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// A grid's rows as the grid shows them, the chosen columns joined by "|".
inline QStringList FilesGraella(const ModelConsulta& model, std::initializer_list<int> columnes) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList valors;
        for (int c : columnes) valors << model.text(r, c);
        out << valors.join(QLatin1Char('|'));
    }
    return out;
}

class ReportItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fitxer = openModelCopy(t);
        // The model's own documents are left out: these tests count the catalogue's rows.
        db().execute("Delete From ImpressionsDefinicioCamps");
        db().execute("Delete From ImpressionsDefinicioGeneral");
        t.context.AccessosUsuari = QStringLiteral("EEEEEEEEE");
        db().execute("Insert Into ImpressionsDefinicioGeneral (Clau, Descripcio, InstruccioSQL) Values (?, ?, ?)",
                     {QStringLiteral("R1"), QStringLiteral("Rebut"), kConsultaInforme});
    }

    Connection& db() { return t.context.Connexio; }

    // A new window, loaded as its opener would show it.
    std::unique_ptr<frmModImpDetall> obre(int nivell, bool afegint, int numCos = 0, int numLinia = 0) {
        auto f = std::make_unique<frmModImpDetall>(t.context);
        f->NivellCos = nivell;
        f->Afegint = afegint;
        f->Clau = QStringLiteral("R1");
        f->NumCos = numCos;
        f->NumLinia = numLinia;
        f->Form_Load();
        f->Form_Activate();
        return f;
    }

    static void tria(frmModImpDetall& f, int tipus) { f.comboTipus->setCurrentText(NomTipusItem(tipus)); }

    // The last line the sqlite3 tool prints for the query on the data file.
    QString llegeix(const QString& query) { return consultaSqlite3(fitxer, query).value_or(QStringLiteral("(error)")); }
    QString item(const QString& columnes, int numCos, int numLinia) {
        return llegeix(QStringLiteral("SELECT %1 FROM ImpressionsDefinicioCamps WHERE Clau = 'R1' AND NumCos = %2 "
                                      "AND NumLinia = %3")
                           .arg(columnes)
                           .arg(numCos)
                           .arg(numLinia));
    }
    int64_t compta(const QString& taula) { return db().scalar("Select Count(*) From " + taula).toLong(); }

    TestContext t;
    QString fitxer;
};

}  // namespace orvalda::test
