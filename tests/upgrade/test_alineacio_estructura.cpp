// Phase 2 of the upgrade on copies of the built Buida.mdb: the working file
// changed the ways real files drift from the model, aligned as the driver
// runs it (inside BEGIN EXCLUSIVE, committed afterwards), then read back with
// the sqlite3 shell and through the log's exact lines.
#include <QPlainTextEdit>
#include <QTimer>

#include "upgrade/actualitza_base_dades.h"
#include "upgrade/frm_buida.h"
#include "upgrade/log_actualitzacio.h"
#include "upgrade_fixture.h"

using namespace orvalda;

namespace {

// Position is what ties these to the steps: entry i is step i + 1. The tests cut runs out of the
// list with mid(), so a line moved or reworded here shifts what they expect of the log.
const QStringList kPassos = {": Inici fase 2 - Pas 1 - Eliminar Foreign Keys", ": Inici fase 2 - Pas 2 - Eliminar Index",
                             ": Inici fase 2 - Pas 3 - Copiar Taules",         ": Inici fase 2 - Pas 4 - Crear Primary Keys",
                             ": Inici fase 2 - Pas 5 - Crear Index Únics",     ": Inici fase 2 - Pas 6 - Crear Foreign Keys",
                             ": Inici fase 2 - Pas 7 - Crear Resta Index"};

// The step lines with the failure lines of each step, and the last line.
QStringList linies(const std::vector<QStringList>& errorsPerPas) {
    // errorsPerPas is indexed by step and may be shorter than the seven steps; a step without an
    // entry is expected to have failed at nothing. linies({}) gives eight lines, the steps and the
    // final one, while {{}, {}, {a}, {b}} puts a after the line of step 3 and b after that of step
    // 4.
    QStringList resultat;
    for (int i = 0; i < kPassos.size(); ++i) {
        resultat << kPassos[i];
        if (static_cast<size_t>(i) < errorsPerPas.size()) resultat << errorsPerPas[static_cast<size_t>(i)];
    }
    return resultat << ": Final fase 2";
}

// A new fixture is built for each test, so each starts from its own working file. Tests change
// that file with executa(), run alinea() and then check the lines it returns, notes, continua and
// what sql() reads from the file.
class Alineacio : public ::testing::Test {
protected:
    Alineacio() {
        treball = test::obreTreball(t);
        // The name has to be the one the driver gives the log of version 1.0: the test with a
        // broken model lets ActualitzaBaseDades write it and then reads it from this path.
        logPath = t.temp.file("ConversioA1.0.log");
    }

    // The statements go in order through the program's own connection, so when a transaction is
    // open they belong to it and are lost if it rolls back.
    void executa(const QStringList& sql) {
        for (const QString& s : sql) t.context.Connexio.execute(s);
    }

    // Phase 2 as the driver runs it, left through Salida; the log's lines.
    QStringList alinea(const QStringList& canvisModel = {}) {
        // canvisModel changes the model, not the working file; executa() is for the working file.
        // The model has to be in place before the exclusive transaction starts the work.
        const QString model = test::posaModel(t, canvisModel);
        AlineacioBuida fase("1.0");
        LogActualitzacio log(t.context.clock);
        log.Obre(logPath);
        // Alinea neither opens nor commits the transaction here; its caller does both. The commit
        // must come before any sql() call, since the shell reads the file from outside this
        // connection and an exclusive lock would keep it out.
        t.context.Connexio.execute("BEGIN EXCLUSIVE");
        fase.Alinea(t.context, model, log);
        t.context.Connexio.commit();
        frmBuida& finestra = *fase.finestra();
        EXPECT_EQ(finestra.windowTitle(), "Actualització a 1.0 Fase 2");
        // The label counts steps from 1 and the bar from 0, so after the last step they stand at
        // 7/7 and 6.
        EXPECT_EQ(finestra.lblNumPas->text(), "7/7");
        EXPECT_EQ(finestra.pbPas->value(), 6);
        notes = finestra.textCanvis();
        // The answer is queued before Finalitza shows the window and waits in it. Salida has to be
        // enabled by then, because clicking a disabled button does nothing.
        t.dialogs.answerModal([](QWidget& w) {
            auto& f = dynamic_cast<frmBuida&>(w);
            EXPECT_TRUE(f.Salida->isEnabled());
            f.Salida->click();
            return 0;
        });
        continua = fase.Finalitza(t.context, log);
        // The log is closed before it is read back, so that the lines compared are the whole of
        // it.
        log.Tanca();
        EXPECT_FALSE(QFile::exists(model + ".lock")) << "the model is the program's own file";
        return test::liniesLog(logPath);
    }

    QString sql(const QString& query) { return test::consulta(treball, query); }
    // The root page tells whether a table was rebuilt: a copy made beside the old table must begin
    // on another page, while a table left in place keeps its number. The name goes into the quoted
    // literal as given, so it may not hold an apostrophe.
    QString rootpage(const QString& taula) {
        return sql(QStringLiteral("select rootpage from sqlite_master where type='table' and name='%1'").arg(taula));
    }

    test::TestContext t;
    // notes is the window's text after the work: "CAP" when there is nothing for the user to do by
    // hand, otherwise one block for each change that could not be made.
    QString treball, logPath, notes;
    // What Finalitza returned: true when the upgrade may go on, false when there are notes to
    // attend to.
    bool continua = false;
};

}  // namespace

TEST_F(Alineacio, AMatchingFileKeepsItsTablesAndGetsItsKeysBack) {
    const QString socis = rootpage("Socis");
    // The names are joined into one string, so the comparison at the end covers their order as
    // well as which indexes there are.
    const QString indexs = sql("select group_concat(name, ',') from pragma_index_list('Socis')");
    EXPECT_EQ(alinea(), linies({}));
    EXPECT_EQ(notes, "CAP");
    EXPECT_TRUE(continua);
    EXPECT_EQ(rootpage("Socis"), socis) << "no table is rebuilt";
    EXPECT_EQ(sql("select group_concat(name, ',') from pragma_index_list('Socis')"), indexs);
}

TEST_F(Alineacio, MissingTablesAndColumnsComeFromTheModelAndExtraTablesKeepTheirKeys) {
    // Each statement makes one kind of drift. Tarja's index is dropped before its column, and the
    // column comes back in lower case to stand for a file whose names differ from the model's only
    // in case. The row goes in last, into the drifted table, to show that its values survive the
    // changes.
    executa({"Drop Table FormesPagament",
             "Alter Table Socis Drop Column Matricula",         // missing
             "Alter Table Socis Alter Column Nom Text (30)",    // shorter
             "Drop Index Tarja On Socis",
             "Alter Table Socis Drop Column Tarja",             // re-cased
             "Alter Table Socis Add Column tarja Text (20)",
             "Alter Table Configuracio Alter Column Valor Text (255) Not Null",  // re-nulled
             "Create Table Extra (Id Long Not Null Constraint PK_Extra Primary Key, Nom Text (20))",
             "Create Index IxNom On Extra (Nom)",
             "Insert Into Socis (CodiSoci, Nom, tarja) Values ('00001', 'Anna', 'T1')"});
    // FormesPagament is missing from the working file, so it has to arrive with the model's rows
    // and not just its columns.
    const QStringList model = {"Insert Into FormesPagament (CodiFormaPagament, Descripcio, RebutDomiciliat) "
                               "Values (1, 'Efectiu', False)",
                               "Insert Into FormesPagament (CodiFormaPagament, Descripcio, RebutDomiciliat) "
                               "Values (2, 'Rebut', True)"};
    EXPECT_EQ(alinea(model), linies({}));
    EXPECT_EQ(notes, "CAP");
    EXPECT_TRUE(continua);

    EXPECT_EQ(sql("select group_concat(CodiFormaPagament || ':' || Descripcio, ',') from FormesPagament"),
              "1:Efectiu,2:Rebut");
    // pk is a column's place in the primary key, counted from 1, and 0 outside it.
    // "CodiFormaPagament 1" alone therefore means a key of that single column.
    EXPECT_EQ(sql("select group_concat(name || ' ' || pk, ',') from pragma_table_info('FormesPagament') where pk"),
              "CodiFormaPagament 1");
    EXPECT_EQ(sql("select type || ' ' || \"notnull\" from pragma_table_info('Socis') where name = 'Matricula'"),
              "Text (10) 0");
    EXPECT_EQ(sql("select type from pragma_table_info('Socis') where name = 'Nom'"), "Text (50)");
    // lower() would find either spelling. The one name that comes back is the file's own, so the
    // column was recognised and not renamed to the model's Tarja.
    EXPECT_EQ(sql("select group_concat(name, ',') from pragma_table_info('Socis') where lower(name) = 'tarja'"), "tarja")
        << "matched in any case, not added twice";
    // The file had made the column Not Null; 0 shows that the model's nullability was put back.
    EXPECT_EQ(sql("select \"notnull\" from pragma_table_info('Configuracio') where name = 'Valor'"), "0");
    EXPECT_EQ(sql("select Nom || ' ' || tarja from Socis"), "Anna T1");
    EXPECT_EQ(sql("select group_concat(name, ',') from pragma_table_info('Extra') where pk"), "Id");
    // Origin 'c' means made by a Create Index; the indexes SQLite makes itself for a primary key
    // or a unique constraint have another origin and are not counted.
    EXPECT_EQ(sql("select count(*) from pragma_index_list('Extra') where origin = 'c'"), "1") << "its index stays";
    EXPECT_EQ(sql("select count(*) from pragma_index_list('Socis') where origin = 'c'"), "3");
    EXPECT_EQ(sql("pragma integrity_check"), "ok");
}

TEST_F(Alineacio, AFileFromBeforeAnIndexOfTheModelGetsIt) {
    // A file made before the receipts' number index was added to the model,
    // and before the member's receipts index held their series and number.
    executa({"Drop Index NumFactura On Rebuts", "Drop Index CodiSoci On Rebuts",
             "Create Index CodiSoci On Rebuts (CodiSoci, Data)"});
    // Index names are shared by a whole SQLite database, so they are stored with their table's
    // name in front. This check makes sure the index is really gone, or finding it after the
    // alignment would prove nothing.
    ASSERT_EQ(sql("select count(*) from pragma_index_list('Rebuts') where name = 'Rebuts.NumFactura'"), "0");
    EXPECT_EQ(alinea(), linies({}));
    EXPECT_TRUE(continua);
    EXPECT_EQ(sql("select group_concat(name, ',') from pragma_index_info('Rebuts.NumFactura')"), "NumFactura,Serie");
    // An index of the same name existed with just CodiSoci and Data. Having the name is not
    // enough: the columns must be the model's too.
    EXPECT_EQ(sql("select group_concat(name, ',') from pragma_index_info('Rebuts.CodiSoci')"),
              "CodiSoci,Data,Serie,NumFactura");
}

TEST_F(Alineacio, RefusedCommandsAreLoggedAsTheyWereWrittenAndTheWorkGoesOn) {
    // The key of Perfils goes first so that the same code can be inserted twice, which makes step
    // 4 unable to put it back. Member 00001 has a type that TipusSoci lacks, which makes step 6
    // refuse the first relation of the model.
    executa({"Alter Table Perfils Drop Constraint PrimaryKey",
             "Insert Into Perfils (CodiPerfil) Values ('CAIXA')",
             "Insert Into Perfils (CodiPerfil) Values ('CAIXA')",
             "Insert Into TipusSoci (TipusSoci) Values ('Normal')",
             "Insert Into Socis (CodiSoci, TipusSoci) Values ('00001', 'Orfe')",
             "Insert Into Socis (CodiSoci, TipusSoci) Values ('00002', 'Normal')"});
    // One relation that the rows break and one that they respect: the second must still be made
    // after the first has been refused.
    const QStringList model = {
        "Alter Table Socis Add Constraint SocisTipus Foreign Key (TipusSoci) References TipusSoci (TipusSoci)",
        "Alter Table Rebuts Add Constraint RebutsSoci Foreign Key (CodiSoci) References Socis (CodiSoci) "
        "On Delete Cascade"};
    const QStringList log = alinea(model);
    // Seven steps, the final line and two refusals make ten. It is an ASSERT because the lines
    // below index into the list.
    ASSERT_EQ(log.size(), 10) << log.join("\n").toStdString();
    EXPECT_EQ(log.mid(0, 4), kPassos.mid(0, 4));
    // The start and the end of the line are checked, not the engine's own message between them.
    EXPECT_TRUE(log[4].startsWith(":         Error: -2147467259 ")) << log[4].toStdString();
    EXPECT_TRUE(log[4].endsWith(" Comanda: Alter Table [Perfils]Add Constraint [PrimaryKey] Primary Key ([CodiPerfil])"))
        << log[4].toStdString();
    EXPECT_EQ(log[5], kPassos[4]);
    EXPECT_EQ(log[6], kPassos[5]);
    // The model's relation names no actions, yet the logged command spells both out as NO ACTION.
    EXPECT_TRUE(log[7].endsWith(" Comanda: Alter Table [Socis] Add Constraint [SocisTipus] Foreign Key ([TipusSoci]) "
                                "References [TipusSoci] ([TipusSoci]) On Update NO ACTION On Delete NO ACTION"))
        << log[7].toStdString();
    EXPECT_EQ(log.mid(8), QStringList({kPassos[6], ": Final fase 2"}));
    EXPECT_EQ(notes, "CAP") << "a refused key is for the log, not for the user";

    EXPECT_EQ(sql("select count(*) from pragma_foreign_key_list('Socis')"), "0");
    EXPECT_EQ(sql("select \"table\" || ' ' || on_delete from pragma_foreign_key_list('Rebuts')"), "Socis CASCADE");
    EXPECT_EQ(sql("select count(*) from Perfils where CodiPerfil = 'CAIXA'"), "2") << "no row is lost";
    // The check looks at declared relations. Member 00001 still has no matching type, but the
    // relation that would complain of it was refused, so nothing is reported.
    EXPECT_EQ(sql("select count(*) from pragma_foreign_key_check"), "0");
}

TEST_F(Alineacio, AColumnThatCannotChangeIsANoteAndSalidaEndsTheProgram) {
    // '1234-ABC' cannot be turned into a number, so the change to Long asked for by the model has
    // to be refused.
    executa({"Insert Into Socis (CodiSoci, Matricula) Values ('00001', '1234-ABC')"});
    const QStringList log = alinea({"Alter Table Socis Alter Column Matricula Long",
                                    "Alter Table Socis Add Column Comentari Memo"});
    // Seven steps, the final line and one refusal. The refusal is at index 3, right after the line
    // of step 3.
    ASSERT_EQ(log.size(), 9) << log.join("\n").toStdString();
    EXPECT_TRUE(log[3].startsWith(":         Error: -2147467259 ")) << log[3].toStdString();
    EXPECT_TRUE(log[3].endsWith(" Comanda: Alter Table [Socis] Alter Column [Matricula] Long NULL "))
        << log[3].toStdString();
    // A column's block gives its definition in the file, then "a", then the model's, then the
    // table. textCanvis() ends lines with \r\n, whereas the text box read in a later test gives
    // \n.
    EXPECT_EQ(notes, "CAMP\r\n[Matricula] Text (10)\r\na\r\n[Matricula] Long\r\nen la taula Socis\r\n\r\n");
    EXPECT_FALSE(continua) << "the driver closes the log and ends the program";
    EXPECT_EQ(sql("select type from pragma_table_info('Socis') where name = 'Comentari'"), "LongText")
        << "the rest of the table is still aligned";
    EXPECT_EQ(sql("select Matricula from Socis"), "1234-ABC");
}

TEST_F(Alineacio, AViewCarryingAModelTablesNameIsNotAltered) {
    executa({"Drop Table FormesPagament"});
    const QString vista = "CREATE VIEW FormesPagament AS SELECT NumeroCarnet AS CodiFormaPagament, Nom AS Descripcio "
                          "FROM Socis";
    // The shell creates the view and, in the same call, counts its name in the schema; 1 confirms
    // that the view is there before the alignment runs.
    EXPECT_EQ(sql(vista + "; select count(*) from sqlite_master where name = 'FormesPagament'"), "1");
    const QString creacio = "Create Table [FormesPagament] ([CodiFormaPagament] Long NOT NULL ,"
                            "[Descripcio] Text (50) NULL ,[RebutDomiciliat] Logical NULL )";
    // The view causes two refusals: step 3 cannot create a table under a name in use, and step 4
    // then finds no table to give a key to. Steps 5 to 7 add no line.
    EXPECT_EQ(alinea(), linies({{}, {}, {":         Error: 1 La taula [FormesPagament] ja existeix Comanda: " + creacio},
                               {":         Error: -2147467259 No existe la tabla 'FormesPagament'. Comanda: Alter Table "
                                "[FormesPagament]Add Constraint [PrimaryKey] Primary Key ([CodiFormaPagament])"}}));
    EXPECT_EQ(notes, "TAULA\r\n[FormesPagament]\r\namb els camps\r\n[CodiFormaPagament] Long NOT NULL \r\n"
                     "[Descripcio] Text (50) NULL \r\n[RebutDomiciliat] Logical NULL \r\n\r\n");
    EXPECT_FALSE(continua) << "the user has to make room for the table";
    // sqlite_master keeps a view's statement as it was written, so equal text shows the view was
    // neither replaced nor altered.
    EXPECT_EQ(sql("select type || ': ' || sql from sqlite_master where name = 'FormesPagament'"), "view: " + vista);
    EXPECT_EQ(sql("pragma integrity_check"), "ok");
}

TEST_F(Alineacio, StepsOneAndTwoRunOnceAndAKeyAnotherTableRestsOnStays) {
    // A table only this file has keeps its relation, so the key it rests on
    // cannot go; a second run of the drops would only be refused again.
    executa({"Create Table Extra (Id Long Not Null Primary Key, CodiSoci Text (5), "
             "Constraint ExtraSoci Foreign Key (CodiSoci) References Socis (CodiSoci))",
             "Insert Into Socis (CodiSoci, Nom) Values ('00001', 'Anna')",
             "Insert Into Extra (Id, CodiSoci) Values (1, '00001')"});
    // Ten lines are the eight fixed ones and two refusals: step 2 cannot drop the key of Socis,
    // and step 4 cannot add a key that is still there. A second run of the drops would add lines
    // and break this count.
    const QStringList log = alinea();
    ASSERT_EQ(log.size(), 10) << log.join("\n").toStdString();
    EXPECT_EQ(log.mid(0, 2), kPassos.mid(0, 2));
    EXPECT_TRUE(log[2].startsWith(":         Error: -2147467259 ")) << log[2].toStdString();
    EXPECT_TRUE(log[2].endsWith(" Comanda: Alter Table [Socis] Drop Constraint [PrimaryKey] PrimaryKey"))
        << log[2].toStdString();
    EXPECT_EQ(log.mid(3, 2), kPassos.mid(2, 2));
    EXPECT_TRUE(log[5].endsWith(" Comanda: Alter Table [Socis]Add Constraint [PrimaryKey] Primary Key ([CodiSoci])"))
        << log[5].toStdString();
    EXPECT_EQ(log.mid(6), QStringList({kPassos[4], kPassos[5], kPassos[6], ": Final fase 2"}));
    EXPECT_EQ(notes, "CAP");
    EXPECT_EQ(sql("select \"table\" || '.' || \"to\" from pragma_foreign_key_list('Extra')"), "Socis.CodiSoci");
    // Both refusals leave the key as it was, so the table ends with the primary key the model
    // wants and the user gets no note.
    EXPECT_EQ(sql("select group_concat(name, ',') from pragma_table_info('Socis') where pk"), "CodiSoci");
    EXPECT_EQ(sql("select count(*) from pragma_foreign_key_check"), "0");
}

TEST_F(Alineacio, TheWindowShowsItsRowsAndCannotBeLeftWhileItWorks) {
    // The first round has nothing to note and the second does. Each has its own model file, and
    // what Salida and the close button answer must differ between them.
    for (const bool ambNota : {false, true}) {
        const QString model = ambNota ? test::posaModel(t, {"Alter Table Socis Alter Column Nom Long"}, "Buida2.mdb")
                                      : test::posaModel(t);
        // Without a row there would be no value that fails to become a Long; 'Anna' is what turns
        // the model's change into a note.
        if (ambNota) executa({"Insert Into Socis (CodiSoci, Nom) Values ('00009', 'Anna')"});
        AlineacioBuida fase("2.3");
        LogActualitzacio log(t.context.clock);
        log.Obre(logPath);
        t.context.Connexio.execute("BEGIN EXCLUSIVE");
        // Queued before the work starts, so it arrives while the window
        // repaints between two steps.
        bool salidaDurantFeina = true, obertaDurantFeina = false;
        QString pasDurantFeina;
        // The window is looked up when the timer fires, not now, because Alinea has not been
        // called yet. The lambda holds references to locals of this round, so it has to run before
        // the round ends.
        QTimer::singleShot(0, [&] {
            frmBuida& f = *fase.finestra();
            salidaDurantFeina = f.Salida->isEnabled();
            pasDurantFeina = f.lblNumPas->text();
            f.close();
            f.Salida->click();
            obertaDurantFeina = f.isVisible();
        });
        fase.Alinea(t.context, model, log);
        t.context.Connexio.commit();
        log.Tanca();
        frmBuida& f = *fase.finestra();
        EXPECT_FALSE(salidaDurantFeina);
        EXPECT_TRUE(obertaDurantFeina) << "neither the title bar nor Salida leaves it while it works";
        EXPECT_FALSE(pasDurantFeina.isEmpty());

        EXPECT_EQ(f.windowTitle(), "Actualització a 2.3 Fase 2");
        EXPECT_EQ(f.Label7->text(), "Pas");
        EXPECT_EQ(f.Label1->text(), "Taula");
        EXPECT_EQ(f.Label2->text(), "Camp");
        EXPECT_EQ(f.Label4->text(), "Dades");
        EXPECT_EQ(f.Label5->text(), "Canvis a realitzar");
        EXPECT_EQ(f.lblNumPas->text(), "7/7");
        EXPECT_EQ(f.pbPas->maximum(), 6);
        EXPECT_EQ(f.pbPas->value(), 6);
        EXPECT_EQ(f.pbTaula->value(), f.pbTaula->maximum());
        // The number of tables is read from the bar's maximum, so the check holds whatever tables
        // the model has: with a maximum of 12 the label must read 12/12.
        EXPECT_EQ(f.lblNumTaula->text(), QString("%1/%1").arg(f.pbTaula->maximum()));
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.Salida->isEnabled());
        EXPECT_TRUE(f.isSizeGripEnabled());
        if (ambNota) {
            EXPECT_EQ(f.txtCanvis->toPlainText(), "CAMP\n[Nom] Text (50)\na\n[Nom] Long\nen la taula Socis\n\n");
            EXPECT_TRUE(f.CalRevisioManual());
        } else {
            EXPECT_EQ(f.txtCanvis->toPlainText(), "CAP");
            EXPECT_FALSE(f.CalRevisioManual());
        }
        // Afterwards the title bar's close acts as Salida.
        t.dialogs.answerModal([&](QWidget& w) {
            // The window is shown first so that close() acts on a visible window, as the title bar
            // would.
            w.show();
            w.close();
            EXPECT_EQ(dynamic_cast<frmBuida&>(w).continua(), !ambNota);
            return 0;
        });
        EXPECT_EQ(fase.Finalitza(t.context, log), !ambNota);
        // Takes out the member inserted for the note, so that no row is left in Socis when a round
        // ends.
        executa({"Delete From Socis"});
    }
}

TEST_F(Alineacio, AModelThatIsNotADatabaseRollsBackAndKeepsTheVersion) {
    // Two ways for a model to be unusable: bytes that are no database at all, and the first 1024
    // bytes of a real one, whose header is right but whose pages are missing. They fail with
    // different messages, and the driver must end the same way for both.
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"not a database", QByteArray(2048, 'x'),
         "-2147217843 No es una contraseña válida o '" + t.temp.file("Buida.mdb") + "' no es una base de datos."},
        {"a copy cut short", test::bytesDe(test::builtModelPath()).left(1024), "11 El fitxer de dades està malmès"},
    };
    for (const Case& c : cases) {
        // The calls are counted below, so those of the previous round must not remain.
        t.dialogs.clear();
        {
            // The inner block closes the file, and so writes it out, before the driver opens it as
            // the model.
            QFile model(t.temp.file("Buida.mdb"));
            ASSERT_TRUE(model.open(QIODevice::WriteOnly));
            model.write(c.bytes);
        }
        AlineacioBuida fase("1.0");
        OpcionsActualitzacio opcions;
        opcions.versioPrograma = "1.0";
        // Phase 2 runs through this object; the start-up tests leave it unset, and their log goes
        // straight from phase 1 to phase 3.
        opcions.alineacio = &fase;
        t.dialogs.answerMessage(msg::Yes);
        EXPECT_EQ(ActualitzaBaseDades(t.context, opcions), ResultatActualitzacio::Acabar) << c.what;
        ASSERT_EQ(t.dialogs.calls().size(), 2u) << c.what << ": the question and the error, no window waits";
        EXPECT_EQ(t.dialogs.calls()[1].icon(), msg::Critical);
        EXPECT_EQ(t.dialogs.messages().back(), c.message) << c.what;
        EXPECT_EQ(fase.finestra(), nullptr);
        EXPECT_FALSE(t.context.Connexio.inTransaction());
        // No line of phase 2 appears, since the model fails before step 1 is logged. Both rounds
        // expect the same three lines, so a new run does not add to the log of the last one.
        EXPECT_EQ(test::liniesLog(logPath), QStringList({": Inici actualitzacio", ": Inici fase 1", ": Final fase 1"}))
            << c.what;
        EXPECT_EQ(sql("select Valor from Configuracio where Parametre = 'VersioOrvalda'"), "0.9");
    }
}

TEST_F(Alineacio, TheWorkRunsBehindTheWindowGuardWhenTheWindowShowsItself) {
    // Shown as any window is, the work starts from the event loop: a failure
    // there may not leave it. It rolls back the transaction the work ran in
    // (and what was written in it), is shown once, and the window says so.
    {
        QFile model(t.temp.file("Buida.mdb"));
        ASSERT_TRUE(model.open(QIODevice::WriteOnly));
        model.write(QByteArray(2048, 'x'));
    }
    LogActualitzacio log(t.context.clock);
    log.Obre(logPath);
    t.context.Connexio.execute("BEGIN EXCLUSIVE");
    // Written inside the transaction before the window exists, so its absence at the end shows
    // that the rollback covers the whole transaction and not just the window's work.
    executa({"Insert Into HistoricTaules (NomTaula) Values ('AbansDeLaFase')"});
    frmBuida finestra(t.context, t.temp.file("Buida.mdb"), "1.0", log);
    finestra.show();
    // Events are pumped until the window has done its start, at most 100 times, so that a window
    // that never activates fails the next line and does not hang the test.
    for (int i = 0; i < 100 && !finestra.activada(); ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(finestra.activada());
    EXPECT_TRUE(finestra.fallada());
    EXPECT_FALSE(finestra.treballant());
    ASSERT_EQ(t.dialogs.messages().size(), 1u);
    EXPECT_EQ(t.dialogs.messages()[0],
              "-2147217843 No es una contraseña válida o '" + t.temp.file("Buida.mdb") + "' no es una base de datos.");
    EXPECT_EQ(t.dialogs.calls()[0].icon(), msg::Critical);
    // Checked before reading the file from outside: while the exclusive transaction was open, the
    // shell could not read the table.
    EXPECT_FALSE(t.context.Connexio.inTransaction());
    EXPECT_EQ(sql("select count(*) from HistoricTaules where NomTaula = 'AbansDeLaFase'"), "0");
}

TEST_F(Alineacio, ATableNameWithAnApostropheIsAlignedLikeAnyOther) {
    // Only the working file's index is missing; its rows stay.
    executa({"Create Table [Llista d'espera] (Id Long Not Null Primary Key, Nom Text (20), Matricula Text (10))",
             "Insert Into [Llista d'espera] (Id, Nom) Values (1, 'Anna')"});
    // The model's table differs in the length of Nom and has an index whose own name also holds an
    // apostrophe, so both the column change and the index creation must quote such names.
    const QStringList model = {
        "Create Table [Llista d'espera] (Id Long Not Null Primary Key, Nom Text (30), Matricula Text (10))",
        "Create Index [Nom d'espera] On [Llista d'espera] (Nom)"};
    EXPECT_EQ(alinea(model), linies({}));
    EXPECT_EQ(notes, "CAP");
    // The name is a string literal here, so its apostrophe is doubled; within brackets, as in the
    // last query, it is written once.
    EXPECT_EQ(sql("select type from pragma_table_info('Llista d''espera') where name = 'Nom'"), "Text (30)");
    EXPECT_EQ(sql("select group_concat(name, ',') from pragma_table_info('Llista d''espera') where pk"), "Id");
    EXPECT_EQ(sql("select count(*) from pragma_index_list('Llista d''espera') where origin = 'c'"), "1");
    EXPECT_EQ(sql("select Id || ' ' || Nom from [Llista d'espera]"), "1 Anna");
}
