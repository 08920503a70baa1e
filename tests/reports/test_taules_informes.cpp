// The report tables as the built model databases hold them, read with the
// sqlite3 tool: the eight tables with their columns in order (definitions are
// copied by position) and the 17 item kinds.
#include <gtest/gtest.h>

#include "support/sqlite_cli.h"

using namespace orvalda;

namespace {

const struct {
    const char* table;
    const char* columns;
} kTaules[] = {
    {"ImpressionsDefinicioGeneral",
     "Clau,Descripcio,Impresora,InstruccioSQL,Proporcional,NumCaracters,Etiqueta,X1,Y1,DeltaX,DeltaY,NumX,NumY,"
     "ColorFons,Nivell,Categoria"},
    {"ImpressionsDefinicioCamps",
     "Clau,NumCos,NumLinia,TipusCamp,NomCamp,X1,Y1,X2,Y2,Gruix,Color,LongitudMaxima,MultiLinia,Interliniat,NomFont,"
     "Italica,Negreta,MidaFont,Alineacio,InstruccioSQL,FormatNumeric,Sumar,Absolut,ImprimirEnPlanes"},
    {"ImpressionsTipusCamps", "TipusCamp,Descripcio,PermesEnCos"},
    {"ImpressionsCategories", "CodiCategoria,Descripcio"},
    {"ImpressionsRelacions", "Clau,NumCos1,NumCos2,NumLinia,NomCamp1,NomCamp2,Separador"},
    {"ImpressionsFiltres", "Clau,NumCos,NomCamp,Titol,TipusDada,InstruccioSQL,TipusCamp"},
    {"ImpressionsPerOrdinador", "Clau,Ordinador,Impressora"},
    {"ImpressionsAssignacions",
     "Ordinador,TipusImpresora,Impresora,NomSafata,NumSafata,NomPaper,NumPaper,OrientacioVertical,AmplePaper,AltPaper"},
};

QString columnes(const QString& file, const char* table) {
    return test::consultaSqlite3(file, QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('%1')")
                                           .arg(QString::fromLatin1(table)))
        .value_or(QStringLiteral("(no s'obre)"));
}

}  // namespace

TEST(TaulesInformes, BothModelDatabasesHoldTheEightTablesInTheirColumnOrder) {
    for (const QString file : {QStringLiteral(BUIDA_MDB_PATH), QStringLiteral(MODEL_MDB_PATH)}) {
        for (const auto& t : kTaules) EXPECT_EQ(columnes(file, t.table), QString::fromLatin1(t.columns)) << t.table;
        // The filter's column kind is one character of text; the printer column of
        // the per-computer table is spelt with a double s.
        EXPECT_EQ(test::consultaSqlite3(file, "SELECT type FROM pragma_table_info('ImpressionsFiltres') "
                                              "WHERE name = 'TipusCamp'"),
                  QString("Text (1)"));
    }
}

TEST(TaulesInformes, TheModelBringsTheSeventeenItemKinds) {
    const auto kinds = test::consultaSqlite3(
        BUIDA_MDB_PATH, "SELECT group_concat(TipusCamp || '=' || Descripcio, ';') FROM "
                        "(SELECT * FROM ImpressionsTipusCamps ORDER BY TipusCamp)");
    EXPECT_EQ(kinds, QString("1=Linia;2=Caixa;3=Imatge;4=Imatge en camp;5=Texte;6=Camp;7=Cos;8=Data impressió;"
                             "9=Hora impressió;10=Número de pàgina;11=Texte suma;12=Valor suma;13=Número de registre;"
                             "14=Texte compost;15=Filtre;16=Camp CB39;17=Camp CB128C"));
    // The four documents the program prints come with it.
    EXPECT_EQ(test::consultaSqlite3(BUIDA_MDB_PATH, "SELECT group_concat(Clau, ' ') FROM (SELECT Clau FROM "
                                                    "ImpressionsDefinicioGeneral ORDER BY Clau)"),
              QString("DocRebut DocTancament DocTancamentEspecial DocTiquet"));
}
