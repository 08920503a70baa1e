// A remittance on the billing fixture's data file: billing bank B1 with a
// whole account, and three members with their bank details, one a first
// debit, one a company without BIC, mandate or first surname, one with a name
// past forty characters and letters outside Windows-1252. Receipts 1 to 4
// (series A): 121,00 (first debit), 0,50, 1.234,505 (no bank) and 12,30.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>

#include "billing/rebut.h"
#include "billing/remesa.h"
#include "billing_fixture.h"

namespace orvalda::test {

class RemesaTest : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        db().execute(QStringLiteral(
            "Update BancsFact Set Titular='Pàrquing Central, SL', NIF='A00000000', Sufixe='000', "
            "IBAN='ES9121000418450200051332', BIC='CAIXESBBXXX', CodiBanc='2100', CodiOficina='0418', DC='45', "
            "CodiCompte='0200051332' Where CodiBancFact='B1'"));
        soci("00001", {"Núria", "Puig", "Sàez", true, true, "12345678Z", "ES7620770024003102575766", "CAHMESMMXXX",
                       "2077", "0024", "00", "3102575766", "M1", QDate(2020, 5, 1)});
        soci("00002", {"Jordi", Value(), "Vila", Value(), Value(), "B58378431", "ES1000490075403102575766", Value(),
                       "0049", "0075", "40", "3102575766", Value(), Value()});
        soci("00003", {"Garatge Łoś", "Vallès", "i Fills Societat Limitada Unipersonal", false, false, "B12345678",
                       "ES1801821234861234567890", "BBVAESMM", "0182", "1234", "86", "1234567890",
                       "MANDAT-0003-ABCDEFGHIJKLMNOPQRSTUVW", QDate(2019, 1, 31)});
        rebut(1, "00001", "121", QStringLiteral("B1"));
        rebut(2, "00002", "0,5", QStringLiteral("B1"));
        rebut(3, "00003", "1.234,505", {});
        rebut(4, "00002", "12,3", QStringLiteral("B1"));
    }

    struct DadesSoci {
        Value Nom, Cognom1, Cognom2, PrimerRebut, PersonaFisica, NIF, IBAN, BIC, CodiBanc, CodiAgencia, DC, Compte,
            RefMandat, DataSignaturaMandat;
    };
    void soci(const QString& codi, const DadesSoci& d) {
        afegeix(codi);
        db().execute(QStringLiteral("Update Socis Set Nom=?, Cognom1=?, Cognom2=?, PrimerRebut=?, PersonaFisica=?, "
                                    "NIF=?, IBAN=?, BIC=?, CodiBanc=?, CodiAgencia=?, DC=?, Compte=?, RefMandat=?, "
                                    "DataSignaturaMandat=? Where CodiSoci=?"),
                     {d.Nom, d.Cognom1, d.Cognom2, d.PrimerRebut, d.PersonaFisica, d.NIF, d.IBAN, d.BIC, d.CodiBanc,
                      d.CodiAgencia, d.DC, d.Compte, d.RefMandat, d.DataSignaturaMandat, codi});
    }
    void rebut(int numero, const QString& soci, const char* import, std::optional<QString> banc) {
        Rebut r;
        r.CodiSoci = soci;
        r.Serie = QStringLiteral("A");
        r.NumFactura = NumFacturaText(numero);
        r.Data = QDate(2026, 12, 1);
        r.Import = *Money::parse(QString::fromUtf8(import));
        r.FormaPagament = 1;
        r.CodiBancFact = std::move(banc);
        AfegeixRebut(db(), r);
    }
    static std::vector<ClauRebut> claus(const std::vector<int>& numeros) {
        std::vector<ClauRebut> out;
        for (int n : numeros) out.push_back({QStringLiteral("A"), NumFacturaText(n)});
        return out;
    }
    RebutsRemesa llegeix(const std::vector<int>& numeros) { return LlegeixRebutsRemesa(db(), claus(numeros)); }
    BancRemesa banc() { return *LlegeixBancRemesa(db(), QStringLiteral("B1")); }

    // Number, paid and returned dates and printed flag of each receipt.
    QStringList marques() {
        return files(QStringLiteral("Select CAST(NumFactura AS INTEGER), DataCobrament, DataImpagament, Impres From "
                                    "Rebuts Order By NumFactura"));
    }

    static QByteArray llegeixFitxer(const QString& cami) {
        QFile f(cami);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no es pot llegir>");
    }
    static QString fixture(const char* nom) { return QStringLiteral(BILLING_FIXTURES "/") + QString::fromUtf8(nom); }

    // xmllint's verdict on the file against the pain.008.001.02 schema: "" when valid.
    static QString errorsEsquema(const QString& cami) {
        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"),
                      {QStringLiteral("--noout"), QStringLiteral("--schema"), fixture("pain.008.001.02.xsd"), cami});
        if (!xmllint.waitForFinished(30000)) return QStringLiteral("xmllint no acaba");
        if (xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0) return QString();
        return QString::fromUtf8(xmllint.readAllStandardError());
    }
    // The string value of an XPath expression over the file, by xmllint.
    static QString xpath(const QString& cami, const QString& expressio) {
        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expressio, cami});
        if (!xmllint.waitForFinished(30000)) return QStringLiteral("<xmllint no acaba>");
        return QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed();
    }
};

// The next line a station's process writes ("" when it ends or stays silent a minute).
inline QByteArray LiniaEstacio(QProcess& proces) {
    while (!proces.canReadLine())
        if (!proces.waitForReadyRead(60000)) return proces.canReadLine() ? proces.readLine().trimmed() : QByteArray();
    return proces.readLine().trimmed();
}

// An XPath expression with its element names matched by local name, whatever
// the namespace: "//GrpHdr/CtrlSum" becomes
// "//*[local-name()='GrpHdr']/*[local-name()='CtrlSum']". Names are the words
// that begin with a capital outside quotes; functions stay as written.
inline QString nomsLocals(const QString& expressio) {
    QString resultat;
    QChar cometa;
    for (qsizetype i = 0; i < expressio.size();) {
        const QChar c = expressio[i];
        if (!cometa.isNull() || c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (cometa.isNull()) cometa = c;
            else if (c == cometa) cometa = QChar();
            resultat += c;
            ++i;
            continue;
        }
        if (c.isUpper() && (i == 0 || !expressio[i - 1].isLetterOrNumber())) {
            qsizetype fi = i;
            while (fi < expressio.size() && expressio[fi].isLetterOrNumber()) ++fi;
            resultat += QStringLiteral("*[local-name()='%1']").arg(expressio.mid(i, fi - i));
            i = fi;
            continue;
        }
        resultat += c;
        ++i;
    }
    return resultat;
}

}  // namespace orvalda::test
