#include "access/decisio_pas.h"

#include "access/calcula_import.h"
#include "data/engine_error.h"
#include "data/money.h"
#include "platform/error.h"

namespace orvalda {

const QString DecisioPas::kTarjaInexistent = QStringLiteral("Tarja inexistent");
const QString DecisioPas::kTarjaIncorrecte = QStringLiteral("Tarja incorrecte");
const QString DecisioPas::kSociIncorrecte = QStringLiteral("N. de Soci incorrecte");
const QString DecisioPas::kSociInexistent = QStringLiteral("N. de Soci inexistent");
const QString DecisioPas::kTarjaAnullada = QStringLiteral("Tarja anul·lada");
const QString DecisioPas::kRebutsPendents = QStringLiteral("Rebuts pendents de pagament");
const QString DecisioPas::kSociDeBaixa = QStringLiteral("Soci de baixa");
const QString DecisioPas::kSentitIncorrecte = QStringLiteral("Sentit incorrecte");
const QString DecisioPas::kPassiPerRecepcio = QStringLiteral("Passi per recepcio");
const QString DecisioPas::kDiaHoraNoPermes = QStringLiteral("Dia/hora no permes");

namespace {

// The queries the console opens at load. "Today" is bound from the clock
// rather than taken from the engine, so the decision and its records agree on
// the day.
const QString kSqlSocis = QStringLiteral("SELECT * FROM  Socis INNER JOIN TipusSoci ON Socis.TipusSoci = TipusSoci.TipusSoci");
const QString kSqlRebuts = QStringLiteral("Select * From Rebuts Where Import<>0 And DataImpagament Is Not Null");
const QString kSqlRegistre =
    QStringLiteral("SELECT * From RegistreEntrades WHERE Correcte<>0 And DataRegistre=? Order By CodiSoci,HoraEntrada");

constexpr int kTornEntrada = 1;
constexpr int kTornSortida = 2;

const QString kTransaccioOberta =
    QStringLiteral("La connexió té una transacció oberta per una altra operació: el pas no s'ha registrat.");

// The value of a member number's two copy digits the way a numeric read of
// text takes it: blanks skipped, an optional sign, then digits up to the
// first other character ("02" is 2, "1A" is 1, "AB" is 0).
int numeroDeCopia(const QString& text) {
    int signe = 1;
    int valor = 0;
    bool inici = true;
    for (QChar c : text) {
        if (c.isSpace()) continue;
        if (inici && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            if (c == QLatin1Char('-')) signe = -1;
            inici = false;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        valor = valor * 10 + (c.unicode() - '0');
        inici = false;
    }
    return signe * valor;
}

// The excess tariff index of `CobrarExcesos`: "0" and an empty value charge
// nothing, "1" to "4" are tariffs 0 to 3. Anything else (the member window
// stores only those) charges nothing rather than pricing at a tariff that
// does not exist.
int tarifaExces(const Value& cobrarExcesos) {
    const QString text = cobrarExcesos.toString().trimmed();
    if (text.size() != 1 || text[0] < QLatin1Char('1') || text[0] > QLatin1Char('4')) return kSenseTarifa;
    return text[0].unicode() - '1';
}

// The time of day held in a time column; invalid when empty.
QTime horaDe(const Value& value) {
    if (value.isNull()) return {};
    const QDateTime when = value.toDateTime();
    return when.isValid() ? when.time() : QTime();
}

QString textDe(const Value& value) { return value.isNull() ? QString() : value.toString(); }

}  // namespace

struct DecisioPas::Decisio {
    QDate avui;
    QTime hora;  // to the second
    bool Correcte = true;
    bool SociTrobat = true;
    bool CanviarDins = true;
    QString Motiu;
    Money exces;
    QString codiSoci = QStringLiteral("0");
    QString nom;
    QString matricula;
    bool dins = false;
    // What reached the recordsets' copies before a failure, to be read again.
    bool escrivint = false;  // the decision's writes had begun
    bool registreAfegit = false;
    bool sociDesat = false;

    void refusa(const QString& motiu, bool trobat, bool canviarDins) {
        Motiu = motiu;
        Correcte = false;
        SociTrobat = trobat;
        CanviarDins = canviarDins;
    }
};

DecisioPas::DecisioPas(Context& context, MostradorPassos& llista) : context_(context), llista_(llista) {}

void DecisioPas::Carrega() {
    const QDateTime ara = context_.clock.now();
    darreraData_ = ara.date();
    darreraHora_ = QTime(ara.time().hour(), ara.time().minute(), ara.time().second());
    darrerResultat_ = false;
    darrerTorn_ = 0;
    darrerSoci_ = QStringLiteral("0");

    Connection& db = context_.Connexio;
    auto socis = std::make_unique<Recordset>(db, kSqlSocis);
    auto rebuts = std::make_unique<Recordset>(db, kSqlRebuts);
    auto registre = std::make_unique<Recordset>(db, kSqlRegistre, std::vector<Value>{Value(ara.date())});
    hiHaRebutsPendents_ = !rebuts->eof();
    rsSocis_ = std::move(socis);
    rsRebuts_ = std::move(rebuts);
    rsRegistre_ = std::move(registre);
}

void DecisioPas::Refresca() {
    if (!carregat()) return;
    rsSocis_->requery();
    rsRebuts_->requery();
}

void DecisioPas::Tanca() {
    rsSocis_.reset();
    rsRebuts_.reset();
    rsRegistre_.reset();
}

bool DecisioPas::ValidaCodiSoci(const QString& codi) {
    if (codi.size() != 5 || codi.trimmed().isEmpty()) return false;
    for (QChar c : codi) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool lletra = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        if (!digit && !lletra) return false;
    }
    return true;
}

bool DecisioPas::ValidaPas(const QString& Lectura, int IndexTorn, bool PerTarja) {
    const QDateTime ara = context_.clock.now();
    const auto nova = [&ara] {
        Decisio d;
        d.avui = ara.date();
        d.hora = QTime(ara.time().hour(), ara.time().minute(), ara.time().second());
        return d;
    };
    Decisio d = nova();

    QString error;
    bool ocupat = false;
    bool repetida = false;
    for (;;) {
        try {
            if (repetida) {
                // The member was changed or removed at another station since
                // the members were read: the same presentation, at the same
                // moment, is decided once more on the rows as stored now.
                rellegeixSoci(d);
                d = nova();
            }
            return decideix(d, Lectura, IndexTorn, PerTarja);
        } catch (const Error& e) {
            if (!repetida && e.number() == error_numbers::kRowChangedElsewhere) {
                repetida = true;
                continue;
            }
            error = QStringLiteral("Error de base de dades %1: %2").arg(e.number()).arg(e.description());
            ocupat = esFitxerOcupat(e);
        } catch (const std::exception& e) {
            error = QStringLiteral("Error de base de dades: %1").arg(QString::fromLocal8Bit(e.what()));
        }
        break;
    }
    // Fail safe: the turnstile stays closed, nothing of this decision is kept
    // (the repeat filter included, so the next presentation is decided in
    // full), and the cashier sees why on the list.
    try {
        desfesIntent(d);
        // A write refused for what is stored (a member changed again while
        // she was decided once more) would be refused again at every card: the
        // members are read again, as the refresh does. A file busy elsewhere
        // changed nothing in them, and reading would only keep the turnstile
        // waiting.
        if (d.sociDesat || (d.escrivint && !ocupat)) Refresca();
    } catch (const std::exception&) {
        // The database is still failing; the copies are read again after the
        // next failed write, at the next refresh or at the next load.
    }
    llista_.MostraPas(d.nom, d.matricula, Lectura, d.codiSoci, IndexTorn, error, false);
    return false;
}

void DecisioPas::rellegeixSoci(Decisio& fallida) {
    // Nothing of the refused attempt stays (see desfesIntent). The receipts
    // are not written by a decision, so they cannot be what was refused:
    // they stay as read.
    desfesIntent(fallida);

    // Her row alone is read again while it is still there with the same
    // member type; the members are all read again when it was removed, or
    // when it moved to another type (whose window the row does not hold).
    Recordset& socis = *rsSocis_;
    socis.moveFirst();
    if (socis.find({QStringLiteral("CodiSoci"), Criterion::Op::Equal, fallida.codiSoci})) {
        try {
            socis.resync();
            if (textDe(socis.value(QStringLiteral("Socis.TipusSoci")))
                    .compare(textDe(socis.value(QStringLiteral("TipusSoci.TipusSoci"))), Qt::CaseInsensitive) == 0)
                return;
        } catch (const Error& e) {
            if (e.number() != error_numbers::kRowChangedElsewhere) throw;
        }
    }
    socis.requery();
}

void DecisioPas::desfesIntent(Decisio& d) {
    // The decision's writes were rolled back with its transaction as it
    // failed, and the repeat filter only takes a committed decision: the
    // copies drop the edits and the passage row that never reached the file,
    // once.
    for (Recordset* rs : {rsSocis_.get(), rsRebuts_.get(), rsRegistre_.get()})
        if (rs && rs->editMode() != Recordset::EditMode::None) rs->cancelUpdate();
    if (d.registreAfegit) rsRegistre_->forgetCurrent();
    d.registreAfegit = false;
}

bool DecisioPas::decideix(Decisio& d, const QString& Lectura, int IndexTorn, bool PerTarja) {
    if (!carregat())
        throw Error(error_numbers::kUnspecified, QStringLiteral("La taula de socis no està carregada."));
    const int tipusTorn =
        IndexTorn >= 0 && IndexTorn < kNumTorns ? context_.Parametres.TornsTipus[static_cast<size_t>(IndexTorn)] : 0;
    const bool entrada = tipusTorn == kTornEntrada;
    const bool sortida = tipusTorn == kTornSortida;
    Recordset& socis = *rsSocis_;

    identifica(d, Lectura, PerTarja);

    if (d.Correcte) {
        const QString matricula = textDe(socis.value(QStringLiteral("Matricula")));
        d.matricula = matricula.isEmpty() ? QStringLiteral(" ") : matricula;
        d.nom = textDe(socis.value(QStringLiteral("Nom"))).trimmed() + QLatin1Char(' ') +
                textDe(socis.value(QStringLiteral("Cognom1"))).trimmed() + QLatin1Char(' ') +
                textDe(socis.value(QStringLiteral("Cognom2"))).trimmed();
        d.dins = socis.value(QStringLiteral("Dins")).toBool();
    }

    // The repeat filter: a card held against the reader is read again and
    // again; the turnstile that just opened for it opens again, silently.
    if (d.Correcte && darrerSoci_ == d.codiSoci) {
        if (darrerResultat_ && darrerTorn_ == IndexTorn) return true;
        if (darreraData_ == d.avui && darreraHora_ == d.hora) return darrerResultat_;
    }

    if (d.Correcte && sortida && hiHaRebutsPendents_) {
        Recordset& rebuts = *rsRebuts_;
        rebuts.moveFirst();
        if (rebuts.find({QStringLiteral("CodiSoci"), Criterion::Op::Equal, d.codiSoci}))
            d.refusa(kRebutsPendents, true, true);
    }

    if (d.Correcte) {
        const Value baixa = socis.value(QStringLiteral("DataBaixa"));
        if (!baixa.isNull() && baixa.toDateTime() < QDateTime(d.avui, QTime(0, 0))) d.refusa(kSociDeBaixa, true, false);
    }

    if (d.Correcte && ((entrada && d.dins) || (sortida && !d.dins))) d.refusa(kSentitIncorrecte, true, false);

    if (d.Correcte && sortida && socis.value(QStringLiteral("PassarPerRecepcio")).toBool())
        d.refusa(kPassiPerRecepcio, true, true);

    if (d.Correcte) aplicaDiaIHora(d, tipusTorn);

    if (d.SociTrobat) registra(d, IndexTorn, tipusTorn);

    llista_.MostraPas(d.nom, d.matricula, Lectura, d.codiSoci, IndexTorn, d.Motiu, d.Correcte);
    return d.Correcte;
}

void DecisioPas::identifica(Decisio& d, const QString& Lectura, bool PerTarja) {
    Recordset& socis = *rsSocis_;
    if (PerTarja) {
        socis.moveFirst();
        if (!socis.find({QStringLiteral("Tarja"), Criterion::Op::Equal, Lectura})) {
            d.refusa(kTarjaInexistent, false, false);
            return;
        }
        d.codiSoci = textDe(socis.value(QStringLiteral("CodiSoci")));
        return;
    }

    const qsizetype llargada = Lectura.size();
    if (llargada < 10 || llargada > 12) {
        d.refusa(kTarjaIncorrecte, false, false);
        return;
    }
    const QString codi = Lectura.mid(5, 5);
    if (!ValidaCodiSoci(codi)) {
        d.refusa(kSociIncorrecte, false, false);
        return;
    }
    socis.moveFirst();
    if (!socis.find({QStringLiteral("CodiSoci"), Criterion::Op::Equal, codi})) {
        d.refusa(kSociInexistent, false, false);
        return;
    }
    d.codiSoci = textDe(socis.value(QStringLiteral("CodiSoci")));

    // The copy number: the last two characters of a 12-character number; an
    // 11th character alone is ignored. An empty `NumeroCarnet` is copy 0.
    const int copia = llargada == 12 ? numeroDeCopia(Lectura.right(2)) : 0;
    const Value carnet = socis.value(QStringLiteral("NumeroCarnet"));
    if ((!carnet.isNull() && carnet.toLong() != copia) || (carnet.isNull() && copia != 0))
        d.refusa(kTarjaAnullada, true, false);
}

void DecisioPas::aplicaDiaIHora(Decisio& d, int tipusTorn) {
    Recordset& socis = *rsSocis_;
    static const char kLletres[] = "LMXJVSD";  // Monday first, as dayOfWeek counts
    const QChar lletra = QLatin1Char(kLletres[d.avui.dayOfWeek() - 1]);
    const Value dies = socis.value(QStringLiteral("DiesAcces"));
    if (dies.isNull() || !dies.toString().contains(lletra, Qt::CaseInsensitive)) {
        d.Correcte = false;
        d.CanviarDins = false;
    }

    const QTime minima = horaDe(socis.value(QStringLiteral("HoraEntradaMinima")));
    const QTime maxima = horaDe(socis.value(QStringLiteral("HoraEntradaMaxima")));
    if (!minima.isValid() || !maxima.isValid()) {
        d.Correcte = false;
        d.CanviarDins = false;
    } else {
        // Time outside the window is charged, never refused; also computed when
        // the day was just refused. Signs make one same-day stay add up to its
        // time outside the window.
        const int tarifa = tarifaExces(socis.value(QStringLiteral("CobrarExcesos")));
        const DadesParametres& p = context_.Parametres;
        auto preu = [&](const QTime& de, const QTime& fins) { return CalculaImport(p, d.avui, de, d.avui, fins, tarifa); };
        const QTime& t = d.hora;
        if (tipusTorn == kTornEntrada) {
            if (t < minima) d.exces = preu(t, minima);
            if (maxima < t) d.exces = -preu(maxima, t);
        } else if (tipusTorn == kTornSortida) {
            if (t < minima) d.exces = -preu(t, minima);
            if (maxima < t) d.exces = preu(maxima, t);
        }
    }
    if (!d.Correcte) d.Motiu = kDiaHoraNoPermes;
}

void DecisioPas::registra(Decisio& d, int IndexTorn, int tipusTorn) {
    // The passage row and the inside flag go together or not at all, in a
    // transaction of the decision's own. One that another caller left open
    // on the shared connection is never joined: its rollback would take the
    // passage with it after the turnstile had opened.
    Connection& db = context_.Connexio;
    if (db.inTransaction()) throw Error(error_numbers::kUnspecified, kTransaccioOberta);
    d.escrivint = true;
    Transaction transaccio(db);

    Recordset& registre = *rsRegistre_;
    registre.addNew();
    registre.setValue(QStringLiteral("CodiSoci"), d.codiSoci);
    registre.setValue(QStringLiteral("DataRegistre"), Value(d.avui));
    registre.setValue(QStringLiteral("HoraEntrada"), Value(QDateTime(Value::zeroDate(), d.hora)));
    registre.setValue(QStringLiteral("Torn"), IndexTorn + 1);
    registre.setValue(QStringLiteral("Correcte"), d.Correcte);
    registre.setValue(QStringLiteral("Perque"), d.Correcte ? Value() : Value(d.Motiu));
    registre.setValue(QStringLiteral("Exces"), Value(d.exces));
    registre.setValue(QStringLiteral("FacturatOBorrat"), false);
    registre.update();
    d.registreAfegit = true;

    // The member row is saved in any case: with the flag flipped, or else
    // with the flag as it was read. Either save finds the row by the flag
    // the decision read, so a member whose flag was set or who was removed
    // at another station meanwhile is refused here, never recorded on what
    // the console had read.
    Recordset& socis = *rsSocis_;
    const bool gira = (tipusTorn == kTornEntrada || tipusTorn == kTornSortida) && d.CanviarDins;
    socis.setValue(QStringLiteral("Dins"), gira ? Value(!d.dins) : socis.value(QStringLiteral("Dins")));
    socis.update();
    d.sociDesat = gira;

    transaccio.commit();

    // Only a decision that reached the database counts for the repeat filter.
    darreraData_ = d.avui;
    darreraHora_ = d.hora;
    darrerResultat_ = d.Correcte;
    darrerTorn_ = IndexTorn;
    darrerSoci_ = d.codiSoci;
}

}  // namespace orvalda
