// Phase 2 of the upgrade on copies of the built Buida.mdb: the working file
// changed the ways real files drift from the model, aligned as the driver
// runs it (inside BEGIN EXCLUSIVE, committed afterwards), then read back with
// the sqlite3 shell and through the log's exact lines.
#include <QPlainTextEdit>

#include "upgrade/frm_buida.h"
#include "upgrade/log_actualitzacio.h"
#include "upgrade_fixture.h"

using namespace orvalda;

namespace {

const QStringList kPassos = {": Inici fase 2 - Pas 1 - Eliminar Foreign Keys", ": Inici fase 2 - Pas 2 - Eliminar Index",
                             ": Inici fase 2 - Pas 3 - Copiar Taules",         ": Inici fase 2 - Pas 4 - Crear Primary Keys",
                             ": Inici fase 2 - Pas 5 - Crear Index Únics",     ": Inici fase 2 - Pas 6 - Crear Foreign Keys",
                             ": Inici fase 2 - Pas 7 - Crear Resta Index"};

// The step lines with the failure lines of each step, and the last line.
QStringList linies(const std::vector<QStringList>& errorsPerPas) {
    QStringList resultat;
    for (int i = 0; i < kPassos.size(); ++i) {
        resultat << kPassos[i];
        if (static_cast<size_t>(i) < errorsPerPas.size()) resultat << errorsPerPas[static_cast<size_t>(i)];
    }
    return resultat << ": Final fase 2";
}

class Alineacio : public ::testing::Test {
protected:
    Alineacio() {
        treball = test::obreTreball(t);
        logPath = t.temp.file("ConversioA1.0.log");
    }

    void executa(const QStringList& sql) {
        for (const QString& s : sql) t.context.Connexio.execute(s);
    }

    // Phase 2 as the driver runs it, left through Salida; the log's lines.
    QStringList alinea(const QStringList& canvisModel = {}) {
        const QString model = test::posaModel(t, canvisModel);
        AlineacioBuida fase("1.0");
        LogActualitzacio log(t.context.clock);
        log.Obre(logPath);
        t.context.Connexio.execute("BEGIN EXCLUSIVE");
        fase.Alinea(t.context, model, log);
        t.context.Connexio.commit();
        frmBuida& finestra = *fase.finestra();
        EXPECT_EQ(finestra.windowTitle(), "Actualització a 1.0 Fase 2");
        EXPECT_EQ(finestra.lblNumPas->text(), "7/7");
        EXPECT_EQ(finestra.pbPas->value(), 6);
        notes = finestra.txtCanvis->toPlainText();
        t.dialogs.answerModal([](QWidget& w) {
            auto& f = dynamic_cast<frmBuida&>(w);
            EXPECT_TRUE(f.Salida->isEnabled());
            f.Salida->click();
            return 0;
        });
        continua = fase.Finalitza(t.context, log);
        log.Tanca();
        return test::liniesLog(logPath);
    }

    QString sql(const QString& query) { return test::consulta(treball, query); }
    QString rootpage(const QString& taula) {
        return sql(QStringLiteral("select rootpage from sqlite_master where type='table' and name='%1'").arg(taula));
    }

    test::TestContext t;
    QString treball, logPath, notes;
    bool continua = false;
};

}  // namespace

TEST_F(Alineacio, AMatchingFileKeepsItsTablesAndGetsItsKeysBack) {
    const QString socis = rootpage("Socis");
    const QString indexs = sql("select group_concat(name, ',') from pragma_index_list('Socis')");
    EXPECT_EQ(alinea(), linies({}));
    EXPECT_EQ(notes, "CAP");
    EXPECT_TRUE(continua);
    EXPECT_EQ(rootpage("Socis"), socis) << "no table is rebuilt";
    EXPECT_EQ(sql("select group_concat(name, ',') from pragma_index_list('Socis')"), indexs);
}
