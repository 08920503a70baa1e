#include "forms/model_consulta.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <iterator>

#include "data/connection.h"
#include "data/user_query_guard.h"
#include "platform/dialog_port.h"
#include "moc_model_consulta.cpp"

namespace orvalda {
namespace {

// The engine's own text of a prepared query, already checked, without a
// closing semicolon.
QString textMotor(const Statement& consulta) {
    QString text = consulta.sql().trimmed();
    while (text.endsWith(QLatin1Char(';'))) text = text.chopped(1).trimmed();
    return text;
}

QString ambPagines(const QString& motor) { return motor + QStringLiteral("\nLIMIT ? OFFSET ?"); }

// Statements of one list read by key kept at most: each pair of bounds
// (start, end, a Null among the order values) is a statement of its own.
constexpr size_t kSentenciesGuardades = 32;

// While a read of a list is known to fail, trying again waits on no busy
// file: the grid tries at every redraw, and the user, already told, would
// see it stand still for the whole wait each time. The connection's wait
// comes back as the try ends.
class SenseEsperaSi {
public:
    SenseEsperaSi(Connection& connexio, bool sense) : connexio_(connexio), espera_(connexio.busyWait()), sense_(sense) {
        if (sense_) connexio_.setBusyWait(0);
    }
    ~SenseEsperaSi() {
        if (sense_) connexio_.setBusyWait(espera_);
    }
    SenseEsperaSi(const SenseEsperaSi&) = delete;
    SenseEsperaSi& operator=(const SenseEsperaSi&) = delete;

private:
    Connection& connexio_;
    const int espera_;
    const bool sense_;
};

// A plain list whose next page could not be read asks for it again when its
// grid is drawn with its last row in sight: the grid itself asks for more
// rows only as it is scrolled or resized, and a user back at the end of the
// list, or bringing the window forward, expects the rows once the file is free.
class ReintentaPagina : public QObject {
public:
    explicit ReintentaPagina(QTableView& graella) : QObject(&graella), graella_(graella) {
        graella.viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* objecte, QEvent* event) override {
        if (event->type() == QEvent::Paint && !pendent_ && calLlegir()) {
            // After the drawing: rows inserted while drawn would be drawn wrong.
            pendent_ = true;
            QTimer::singleShot(0, this, [this] {
                pendent_ = false;
                if (calLlegir()) graella_.model()->fetchMore({});
            });
        }
        return QObject::eventFilter(objecte, event);
    }

private:
    bool calLlegir() const {
        auto* llista = qobject_cast<ModelConsulta*>(graella_.model());
        if (!llista || !llista->lecturaEnFallida() || !llista->canFetchMore()) return false;
        const int darrera = llista->rowCount() - 1;
        return darrera < 0 ||
               graella_.viewport()->rect().intersects(graella_.visualRect(llista->index(darrera, 0)));
    }

    QTableView& graella_;
    bool pendent_ = false;
};

}  // namespace

// The statements a list read by key runs, by their text in the system's
// dialect: the rows between two rows read, a page at a time, and their count.
class ModelConsulta::Lector {
public:
    Lector(Connection& connexio, const LlistaPerClau& llista) : connexio_(connexio), llista_(llista) {}

    // The engine's form of the rows between `abans` and `despres`, read
    // `sentit`, with LIMIT and OFFSET after the list's values.
    Statement& pagina(SentitLectura sentit, const ClauOrdre* abans, const ClauOrdre* despres,
                      std::vector<Value>& parametres) {
        const TextLectura lectura = ConsultaEntre(llista_, sentit, abans, despres);
        parametres = lectura.parametres;
        return prepara(pagines_, lectura.sql, [](const QString& motor) { return ambPagines(motor); });
    }
    // The same with only the rows' order values.
    Statement& claus(SentitLectura sentit, const ClauOrdre* abans, const ClauOrdre* despres,
                     std::vector<Value>& parametres) {
        const TextLectura lectura = ConsultaClausEntre(llista_, sentit, abans, despres);
        parametres = lectura.parametres;
        return prepara(pagines_, lectura.sql, [](const QString& motor) { return ambPagines(motor); });
    }
    // How many rows lie between `abans` and `despres`.
    qint64 compta(const ClauOrdre* abans, const ClauOrdre* despres) {
        const TextLectura lectura = ConsultaEntre(llista_, SentitLectura::Endavant, abans, despres);
        Statement& compte = prepara(comptes_, lectura.sql, [](const QString& motor) {
            return QStringLiteral("SELECT count(*) FROM (") + motor + QStringLiteral(")");
        });
        compte.reset();
        compte.bindAll(lectura.parametres);
        qint64 files = 0;
        try {
            if (compte.step()) files = compte.column(0).toLong();
        } catch (...) {
            compte.reset();
            throw;
        }
        compte.reset();
        return files;
    }

private:
    template <typename Forma>
    Statement& prepara(std::map<QString, std::unique_ptr<Statement>>& fetes, const QString& sql, Forma&& forma) {
        auto trobada = fetes.find(sql);
        if (trobada != fetes.end() && trobada->second->current()) return *trobada->second;
        if (fetes.size() >= kSentenciesGuardades) fetes.clear();
        // The dialect's text is checked to read only, then run as the engine's own.
        const Statement consulta = connexio_.prepareQuery(sql);
        auto feta = std::make_unique<Statement>(
            connexio_.prepareQuery(forma(textMotor(consulta)), Connection::QueryText::Engine));
        Statement& resultat = *feta;
        fetes[sql] = std::move(feta);
        return resultat;
    }

    Connection& connexio_;
    const LlistaPerClau& llista_;
    std::map<QString, std::unique_ptr<Statement>> pagines_;
    std::map<QString, std::unique_ptr<Statement>> comptes_;
};

QTableView* GraellaConsulta(QWidget* parent, const QString& nom) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(nom);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    new ReintentaPagina(*grid);
    return grid;
}

void AvisaLecturaFallida(ModelConsulta& model, QObject& finestra, DialogPort& dialegs, const QString& quines,
                         const QString& nota) {
    QObject::connect(
        &model, &ModelConsulta::lecturaFallida, &finestra,
        [&dialegs, quines, nota](long number, const QString& description) {
            const Error error(number, description);
            dialegs.messageBox(UserQueryGuard::isStop(error)
                                   ? error.numberAndDescription()
                                   : kFilesNoLlegides.arg(quines, error.numberAndDescription(), nota),
                               msg::OKOnly | msg::Critical, QString());
        },
        Qt::QueuedConnection);
}

ModelConsulta::ModelConsulta(Connection& connexio, QObject* parent)
    : ModelGraella(parent), connexio_(connexio) {}

ModelConsulta::~ModelConsulta() = default;

template <typename Read>
void ModelConsulta::llegeix(Read&& read) const {
    struct Acaba {
        bool& llegint;
        ~Acaba() { llegint = false; }
    } acaba{llegint_};
    llegint_ = true;
    if (!usuari_) {
        read(nullptr);
        return;
    }
    UserQueryGuard guard(&connexio_, watch_);
    guard.run([&] { read(&guard); });
}

void ModelConsulta::obre(const QString& sql, const std::vector<Value>& parametres) {
    if (llegint_) throw Error(error_numbers::kUnspecified, QStringLiteral("La consulta anterior encara s'està llegint."));
    // Everything is made aside first, so a failing query leaves the grid as it was.
    std::vector<CampConsulta> camps;
    QString motor;
    std::unique_ptr<Statement> pagina;
    std::vector<Fila> rows;
    llegeix([&](UserQueryGuard* guard) {
        Statement consulta = connexio_.prepareQuery(sql);
        camps = CampsConsulta(consulta);
        motor = textMotor(consulta);
        pagina = std::make_unique<Statement>(connexio_.prepareQuery(ambPagines(motor), Connection::QueryText::Engine));
        rows = llegeixTram(*pagina, parametres, 0, kFilesPerPagina, guard);
    });

    beginResetModel();
    sql_ = sql;
    motor_ = motor;
    parametres_ = parametres;
    pagina_ = std::move(pagina);
    ajustaColumnes(camps.size());
    camps_ = std::move(camps);
    perClau_ = false;
    lector_.reset();
    trossos_.clear();
    inicis_.clear();
    fallida_ = false;
    atEnd_ = rows.size() < static_cast<size_t>(kFilesPerPagina);
    files_ = static_cast<qint64>(rows.size());
    pagines_.clear();
    if (!rows.empty()) pagines_[0] = std::move(rows);
    lastError_.clear();
    endResetModel();
}

void ModelConsulta::obre(const LlistaPerClau& llista) {
    if (llegint_) throw Error(error_numbers::kUnspecified, QStringLiteral("La consulta anterior encara s'està llegint."));
    auto nova = std::make_unique<LlistaPerClau>(llista);
    std::vector<CampConsulta> camps;
    std::unique_ptr<Lector> lector;
    Lectura primera;
    QElapsedTimer rellotge;
    rellotge.start();
    llegeix([&](UserQueryGuard* guard) {
        const TextLectura tota = ConsultaEntre(*nova, SentitLectura::Endavant, nullptr, nullptr);
        Statement consulta = connexio_.prepareQuery(tota.sql);
        camps = CampsConsulta(consulta);
        if (nova->ordre.empty())
            throw Error(error_numbers::kUnspecified, QStringLiteral("La llista no té cap columna d'ordre."));
        for (const LlistaPerClau::Terme& terme : nova->ordre)
            if (terme.columna < 0 || terme.columna >= consulta.columnCount())
                throw Error(error_numbers::kUnspecified,
                            QStringLiteral("L'ordre de la llista es refereix a una columna que no hi és."));
        lector = std::make_unique<Lector>(connexio_, *nova);
        std::vector<Value> parametres;
        Statement& pagina = lector->pagina(SentitLectura::Endavant, nullptr, nullptr, parametres);
        std::vector<int> termes;
        for (const LlistaPerClau::Terme& terme : nova->ordre) termes.push_back(terme.columna);
        // One row more than a page tells whether the list goes on.
        primera.files = llegeixTram(pagina, parametres, 0, kFilesPerPagina + 1, guard, &termes, &primera.claus);
    });

    beginResetModel();
    sql_ = ConsultaEntre(*nova, SentitLectura::Endavant, nullptr, nullptr).sql;
    motor_.clear();
    parametres_ = nova->parametres;
    pagina_.reset();
    pagines_.clear();
    ajustaColumnes(camps.size());
    camps_ = std::move(camps);
    perClau_ = true;
    // The reader refers to the list it reads: both are replaced together.
    lector_.reset();
    llista_ = std::move(*nova);
    lector_ = std::make_unique<Lector>(connexio_, llista_);
    fallida_ = false;
    msDarreraLectura_ = rellotge.elapsed();
    atEnd_ = true;
    trossos_.clear();
    const qint64 llegides = static_cast<qint64>(primera.files.size());
    if (llegides > kFilesPerPagina) {
        primera.files.resize(kFilesPerPagina);
        primera.claus.resize(kFilesPerPagina);
        trossos_.push_back({kFilesPerPagina, std::move(primera.files), std::move(primera.claus)});
        // The count says how many more; at least one more is there.
        trossos_.push_back({std::max<qint64>(llista_.files - kFilesPerPagina, 1), {}, {}});
    } else if (llegides > 0) {
        // The whole list, whatever the count said.
        trossos_.push_back({llegides, std::move(primera.files), std::move(primera.claus)});
    }
    recompta();
    lastError_.clear();
    endResetModel();
}

void ModelConsulta::requery() {
    if (!perClau_) {
        obre(sql_, parametres_);
        return;
    }
    LlistaPerClau llista = llista_;
    llista.files = lector_->compta(nullptr, nullptr);
    obre(llista);
}

Statement& ModelConsulta::vigent(std::unique_ptr<Statement>& consulta, const QString& motor) const {
    if (!consulta->current())
        consulta = std::make_unique<Statement>(connexio_.prepareQuery(ambPagines(motor), Connection::QueryText::Engine));
    return *consulta;
}

std::vector<ModelConsulta::Fila> ModelConsulta::llegeixTram(Statement& consulta, const std::vector<Value>& parametres,
                                                           qint64 offset, qint64 limit, UserQueryGuard* guard,
                                                           const std::vector<int>* termes,
                                                           std::vector<ClauOrdre>* claus) const {
    std::vector<Fila> rows;
    if (limit <= 0) return rows;
    consulta.reset();
    // The query's own placeholders first, then the page's limit and offset.
    consulta.bindAll(parametres);
    const int primerLimit = static_cast<int>(parametres.size()) + 1;
    consulta.bind(primerLimit, Value(static_cast<int64_t>(limit)));
    consulta.bind(primerLimit + 1, Value(static_cast<int64_t>(offset)));
    const int columns = consulta.columnCount();
    try {
        while (consulta.step()) {
            if (termes && claus) {
                // The order values as the engine holds them, read before any
                // conversion: bound again they compare equal to the stored
                // values (a Yes/No stored as 1, an amount stored whole).
                ClauOrdre clau;
                clau.reserve(termes->size());
                for (int columna : *termes) clau.push_back(convertStored(DeclaredType{}, consulta.handle(), columna));
                claus->push_back(std::move(clau));
            }
            Fila row;
            row.reserve(static_cast<size_t>(columns));
            std::int64_t bytes = 0;
            for (int i = 0; i < columns; ++i) {
                row.push_back(consulta.column(i));
                if (guard) bytes += UserQueryGuard::bytesOf(row.back());
            }
            rows.push_back(std::move(row));
            if (guard) guard->keep(bytes);
        }
    } catch (...) {
        consulta.reset();
        throw;
    }
    // Resetting ends the read, so no lock stays on the data file between pages.
    consulta.reset();
    return rows;
}

// ---------------------------------------------------------------------------
// A list read by key.

size_t ModelConsulta::trosDe(qint64 row) const {
    const auto despres = std::upper_bound(inicis_.begin(), inicis_.end(), row);
    return despres == inicis_.begin() ? 0 : static_cast<size_t>(despres - inicis_.begin()) - 1;
}

void ModelConsulta::recompta() {
    inicis_.resize(trossos_.size());
    qint64 inici = 0;
    for (size_t i = 0; i < trossos_.size(); ++i) {
        inicis_[i] = inici;
        inici += trossos_[i].files;
    }
    files_ = inici;
}

void ModelConsulta::normalitza() {
    std::vector<Tros> junts;
    junts.reserve(trossos_.size());
    for (Tros& tros : trossos_) {
        // A gap is left empty only when a read found nothing there.
        if (tros.files <= 0) continue;
        if (!junts.empty() && junts.back().llegit() == tros.llegit()) {
            Tros& anterior = junts.back();
            anterior.files += tros.files;
            // Two runs of rows meet only where a read bounded by both found
            // no row between them.
            std::move(tros.llegides.begin(), tros.llegides.end(), std::back_inserter(anterior.llegides));
            std::move(tros.claus.begin(), tros.claus.end(), std::back_inserter(anterior.claus));
            continue;
        }
        junts.push_back(std::move(tros));
    }
    trossos_ = std::move(junts);
    recompta();
}

const ClauOrdre* ModelConsulta::clauAbans(size_t i) const {
    return i > 0 && trossos_[i - 1].llegit() ? &trossos_[i - 1].claus.back() : nullptr;
}

const ClauOrdre* ModelConsulta::clauDespres(size_t i) const {
    return i + 1 < trossos_.size() && trossos_[i + 1].llegit() ? &trossos_[i + 1].claus.front() : nullptr;
}

void ModelConsulta::canviaMida(size_t i, qint64 delta, bool alFinal) {
    if (delta == 0) return;
    const qint64 inici = inicis_[i];
    const qint64 final = inici + trossos_[i].files;  // one past the gap
    if (delta > 0) {
        const int desDe = static_cast<int>(alFinal ? final : inici);
        beginInsertRows({}, desDe, desDe + static_cast<int>(delta) - 1);
        trossos_[i].files += delta;
        recompta();
        endInsertRows();
    } else {
        const int desDe = static_cast<int>(alFinal ? final + delta : inici);
        beginRemoveRows({}, desDe, desDe - static_cast<int>(delta) - 1);
        trossos_[i].files += delta;
        recompta();
        endRemoveRows();
    }
}

void ModelConsulta::llegeixBuit(size_t i, qint64 p, qint64 q) {
    const qint64 inici = inicis_[i];
    const qint64 mida = trossos_[i].files;
    const qint64 final = inici + mida - 1;
    p = std::max(p, inici);
    q = std::min(q, final);
    const ClauOrdre* abans = clauAbans(i);
    const ClauOrdre* despres = clauDespres(i);
    // From the nearer side: next to it a read skips nothing.
    const bool endavant = p - inici <= final - q;
    const SentitLectura sentit = endavant ? SentitLectura::Endavant : SentitLectura::Enrere;
    const qint64 salt = endavant ? p - inici : final - q;
    const qint64 resta = mida - salt;  // the gap's rows from where the read starts to its far side
    const qint64 vol = std::min<qint64>(std::max<qint64>(q - p + 1, kFilesPerPagina), resta);
    // Near the far side the read goes on to it, and a page further, to learn
    // how many rows are really there.
    const bool finsAlFinal = resta <= vol + kFilesPerPagina;
    const qint64 limit = finsAlFinal ? resta + kFilesPerPagina : vol;

    Lectura lectura;
    qint64 cua = 0;     // rows beyond those read, up to the far side
    qint64 compte = 0;  // the gap's rows, when the read found none where it looked
    QElapsedTimer rellotge;
    rellotge.start();
    llegeix([&](UserQueryGuard* guard) {
        std::vector<Value> parametres;
        std::vector<int> termes;
        for (const LlistaPerClau::Terme& terme : llista_.ordre) termes.push_back(terme.columna);
        // A jump skips its rows reading their order values alone, then reads
        // its page from the last row skipped: the same rows as skipping whole
        // rows, at a fraction of the cost where the list is sorted.
        const ClauOrdre* desDe = endavant ? abans : despres;
        ClauOrdre saltada;
        bool buit = false;
        if (salt > 0) {
            Statement& claus = lector_->claus(sentit, abans, despres, parametres);
            std::vector<int> totes(llista_.ordre.size());
            for (size_t t = 0; t < totes.size(); ++t) totes[t] = static_cast<int>(t);
            std::vector<ClauOrdre> trobades;
            llegeixTram(claus, parametres, salt - 1, 1, guard, &totes, &trobades);
            buit = trobades.empty();
            if (!buit) {
                saltada = std::move(trobades.front());
                desDe = &saltada;
            }
        }
        if (!buit) {
            Statement& pagina = endavant ? lector_->pagina(sentit, desDe, despres, parametres)
                                         : lector_->pagina(sentit, abans, desDe, parametres);
            lectura.files = llegeixTram(pagina, parametres, 0, limit, guard, &termes, &lectura.claus);
        }
        const qint64 n = static_cast<qint64>(lectura.files.size());
        if (n == 0) {
            // Nothing past the skipped rows: fewer rows than the grid holds are there.
            compte = salt == 0 ? 0 : lector_->compta(abans, despres);
        } else if (n == limit && finsAlFinal) {
            // More rows than the grid holds: how many more.
            const ClauOrdre& darrera = lectura.claus.back();
            cua = endavant ? lector_->compta(&darrera, despres) : lector_->compta(abans, &darrera);
        } else if (n == limit) {
            cua = resta - n;  // what the grid holds: nothing says otherwise
        }
    });
    msDarreraLectura_ = rellotge.elapsed();

    const qint64 n = static_cast<qint64>(lectura.files.size());
    if (n == 0) {
        canviaMida(i, compte - mida, endavant);
        normalitza();
        return;
    }
    // The rows were read, the rows skipped before them are there, and the
    // far side's rows are `cua`: the gap grows or shrinks at its far side,
    // away from where the user is reading.
    canviaMida(i, n + cua - resta, endavant);
    if (!endavant) {
        std::reverse(lectura.files.begin(), lectura.files.end());
        std::reverse(lectura.claus.begin(), lectura.claus.end());
    }
    Tros llegit{n, std::move(lectura.files), std::move(lectura.claus)};
    const Tros prop{salt, {}, {}};
    const Tros lluny{cua, {}, {}};
    std::vector<Tros> parts;
    if (endavant) parts = {prop, std::move(llegit), lluny};
    else parts = {lluny, std::move(llegit), prop};
    trossos_.erase(trossos_.begin() + static_cast<std::ptrdiff_t>(i));
    trossos_.insert(trossos_.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(parts.begin()),
                    std::make_move_iterator(parts.end()));
    normalitza();
    const qint64 primera = endavant ? inici + salt : inici + cua;
    retalla(primera, primera + n - 1);
    // Reading rows changes no row of the list: it only brings their values in.
    emit filesLlegides(static_cast<int>(primera), static_cast<int>(primera + n - 1));
}

void ModelConsulta::retalla(qint64 primera, qint64 darrera) {
    const qint64 maxim = static_cast<qint64>(kPaginesGuardades) * kFilesPerPagina;
    qint64 llegides = 0;
    for (const Tros& tros : trossos_)
        if (tros.llegit()) llegides += tros.files;
    bool canviat = false;
    while (llegides > maxim) {
        // The end of a run farthest from the rows just read goes first.
        size_t triat = trossos_.size();
        bool perDalt = false;
        qint64 distancia = -1;
        for (size_t i = 0; i < trossos_.size(); ++i) {
            if (!trossos_[i].llegit()) continue;
            const qint64 inici = inicis_[i];
            const qint64 final = inici + trossos_[i].files - 1;
            // The rows of a run before, and after, the rows just read.
            const qint64 dalt = std::min(final, primera - 1) - inici + 1;
            const qint64 baix = final - std::max(inici, darrera + 1) + 1;
            if (dalt > 0 && primera - inici > distancia) {
                distancia = primera - inici;
                triat = i;
                perDalt = true;
            }
            if (baix > 0 && final - darrera > distancia) {
                distancia = final - darrera;
                triat = i;
                perDalt = false;
            }
        }
        if (triat == trossos_.size()) break;
        Tros& tros = trossos_[triat];
        const qint64 inici = inicis_[triat];
        const qint64 final = inici + tros.files - 1;
        const qint64 fora = perDalt ? std::min(final, primera - 1) - inici + 1 : final - std::max(inici, darrera + 1) + 1;
        const qint64 treu = std::min({fora, llegides - maxim, tros.files});
        const auto n = static_cast<std::ptrdiff_t>(treu);
        Tros buit{treu, {}, {}};
        if (perDalt) {
            tros.llegides.erase(tros.llegides.begin(), tros.llegides.begin() + n);
            tros.claus.erase(tros.claus.begin(), tros.claus.begin() + n);
        } else {
            tros.llegides.erase(tros.llegides.end() - n, tros.llegides.end());
            tros.claus.erase(tros.claus.end() - n, tros.claus.end());
        }
        tros.files -= treu;
        // The rows let go become a gap of their number; an emptied run goes.
        const auto on = trossos_.begin() + static_cast<std::ptrdiff_t>(perDalt ? triat : triat + 1);
        trossos_.insert(on, std::move(buit));
        normalitza();
        llegides -= treu;
        canviat = true;
    }
    if (canviat) recompta();
}

void ModelConsulta::fallida(const Error& error) const {
    lastError_ = error.description();
    if (fallida_) return;
    fallida_ = true;
    emit const_cast<ModelConsulta*>(this)->lecturaFallida(error.number(), error.description());
}

void ModelConsulta::llegeixFiles(int primera, int darrera) {
    // Nothing is read while the runs are being changed: a view told of rows
    // inserted or removed may ask for rows meanwhile.
    if (!perClau_ || llegint_ || ocupat_) return;
    struct Acaba {
        bool& ocupat;
        ~Acaba() { ocupat = false; }
    } acaba{ocupat_};
    ocupat_ = true;
    // A read that changes the list's length moves the rows after it: the
    // span is looked at again after each read, a bounded number of times.
    for (int volta = 0; volta < 16; ++volta) {
        const qint64 desDe = std::max(primera, 0);
        const qint64 finsA = std::min<qint64>(darrera, files_ - 1);
        if (desDe > finsA) return;
        size_t buit = trossos_.size();
        for (size_t i = trosDe(desDe); i < trossos_.size() && inicis_[i] <= finsA; ++i) {
            if (!trossos_[i].llegit()) {
                buit = i;
                break;
            }
        }
        if (buit == trossos_.size()) return;
        try {
            const SenseEsperaSi espera(connexio_, fallida_);
            llegeixBuit(buit, desDe, finsA);
        } catch (const Error& error) {
            // The rows not read stay so, to be read when next asked for.
            fallida(error);
            return;
        }
        fallida_ = false;
        lastError_.clear();
    }
}

bool ModelConsulta::lecturaLlarga(int primera, int darrera) const {
    if (!perClau_ || files_ == 0) return false;
    const qint64 desDe = std::max(primera, 0);
    const qint64 finsA = std::min<qint64>(darrera, files_ - 1);
    for (size_t i = trosDe(desDe); i < trossos_.size() && inicis_[i] <= finsA; ++i) {
        if (trossos_[i].llegit()) continue;
        const qint64 inici = inicis_[i];
        const qint64 final = inici + trossos_[i].files - 1;
        if (std::min(std::max(desDe, inici) - inici, final - std::min(finsA, final)) > kSaltLlarg) return true;
    }
    return false;
}

const ModelConsulta::Fila* ModelConsulta::fila(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    if (perClau_) {
        const size_t i = trosDe(row);
        if (i >= trossos_.size() || !trossos_[i].llegit()) return nullptr;
        return &trossos_[i].llegides[static_cast<size_t>(row - inicis_[i])];
    }
    const auto trobada = pagines_.find(row / kFilesPerPagina);
    if (trobada == pagines_.end()) return nullptr;
    const size_t posicio = static_cast<size_t>(row % kFilesPerPagina);
    return posicio < trobada->second.size() ? &trobada->second[posicio] : nullptr;
}

int ModelConsulta::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::min<qint64>(files_, INT_MAX));
}

int ModelConsulta::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(camps_.size());
}

bool ModelConsulta::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_ && !llegint_;
}

void ModelConsulta::fetchMore(const QModelIndex& parent) {
    // A page asked for while one is read (the grid repainting meanwhile) waits.
    if (parent.isValid() || atEnd_ || !pagina_ || llegint_) return;
    std::vector<Fila> rows;
    try {
        const SenseEsperaSi espera(connexio_, fallida_);
        llegeix([&](UserQueryGuard* guard) {
            rows = llegeixTram(vigent(pagina_, motor_), parametres_, files_, kFilesPerPagina, guard);
        });
    } catch (const Error& error) {
        if (UserQueryGuard::isStop(error)) {
            // The user stopped the query, or it outgrew its bounds: reading
            // it again would only do the same. No more pages are read.
            lastError_ = error.description();
            atEnd_ = true;
            emit lecturaFallida(error.number(), error.description());
            return;
        }
        // The page stays unread, to be read when the grid next needs it.
        fallida(error);
        return;
    }
    fallida_ = false;
    lastError_.clear();
    atEnd_ = rows.size() < static_cast<size_t>(kFilesPerPagina);
    if (rows.empty()) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    files_ += static_cast<qint64>(rows.size());
    pagines_[first / kFilesPerPagina] = std::move(rows);
    endInsertRows();
}

Qt::ItemFlags ModelConsulta::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QModelIndexList ModelConsulta::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                     Qt::MatchFlags flags) const {
    if (!perClau_) return ModelGraella::match(start, role, value, hits, flags);
    // The rows at hand from `start` on, then (wrapping) those before it.
    const QString buscat = value.toString();
    const Qt::CaseSensitivity cas = flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const Qt::MatchFlags tipus = flags & Qt::MatchTypeMask;
    QModelIndexList trobats;
    const auto mira = [&](int desDe, int finsA) {
        for (const auto& [primera, darrera] : tramsLlegits(desDe, finsA)) {
            for (int row = primera; row <= darrera && (hits < 0 || trobats.size() < hits); ++row) {
                const QModelIndex cella = index(row, start.column());
                const QString text = data(cella, role).toString();
                const bool coincideix = tipus == Qt::MatchExactly      ? text.compare(buscat, cas) == 0
                                        : tipus == Qt::MatchContains   ? text.contains(buscat, cas)
                                        : tipus == Qt::MatchEndsWith   ? text.endsWith(buscat, cas)
                                                                       : text.startsWith(buscat, cas);
                if (coincideix) trobats << cella;
            }
        }
    };
    mira(start.row(), rowCount() - 1);
    if (flags & Qt::MatchWrap) mira(0, start.row() - 1);
    return trobats;
}

Value ModelConsulta::valor(int row, int column) const {
    if (column < 0 || column >= columnCount()) return {};
    const Fila* valors = fila(row);
    if (!valors && perClau_) {
        // Asked for by name, a row not at hand is read (a grid draws only
        // rows it read first).
        const_cast<ModelConsulta*>(this)->llegeixFiles(row, row);
        valors = fila(row);
    }
    if (!valors || static_cast<size_t>(column) >= valors->size()) return {};
    return (*valors)[static_cast<size_t>(column)];
}

std::vector<std::pair<int, int>> ModelConsulta::tramsLlegits(int primera, int darrera) const {
    if (!perClau_) return ModelGraella::tramsLlegits(primera, darrera);
    primera = std::max(primera, 0);
    darrera = std::min(darrera, rowCount() - 1);
    std::vector<std::pair<int, int>> trams;
    if (primera > darrera) return trams;
    for (size_t i = trosDe(primera); i < trossos_.size() && inicis_[i] <= darrera; ++i) {
        if (!trossos_[i].llegit()) continue;
        const int desDe = std::max(primera, static_cast<int>(inicis_[i]));
        const int finsA = std::min(darrera, static_cast<int>(inicis_[i] + trossos_[i].files - 1));
        if (desDe <= finsA) trams.emplace_back(desDe, finsA);
    }
    return trams;
}

std::vector<std::vector<Value>> ModelConsulta::valors(int primera, int darrera,
                                                       const std::vector<int>& columnes) const {
    primera = std::max(primera, 0);
    darrera = std::min(darrera, rowCount() - 1);
    std::vector<std::vector<Value>> resultat;
    if (primera > darrera) return resultat;
    const auto tria = [&](const Fila& fila) {
        std::vector<Value> triats;
        triats.reserve(columnes.size());
        for (int c : columnes)
            triats.push_back(c >= 0 && static_cast<size_t>(c) < fila.size() ? fila[static_cast<size_t>(c)] : Value());
        return triats;
    };
    if (!perClau_) {
        for (int row = primera; row <= darrera; ++row) {
            const Fila* valors = fila(row);
            resultat.push_back(valors ? tria(*valors) : tria(Fila()));
        }
        return resultat;
    }
    resultat.reserve(static_cast<size_t>(darrera - primera + 1));
    for (size_t i = trosDe(primera); i < trossos_.size() && inicis_[i] <= darrera; ++i) {
        const Tros& tros = trossos_[i];
        const qint64 inici = inicis_[i];
        const qint64 final = inici + tros.files - 1;
        const qint64 desDe = std::max<qint64>(primera, inici);
        const qint64 finsA = std::min<qint64>(darrera, final);
        if (tros.llegit()) {
            for (qint64 row = desDe; row <= finsA; ++row) resultat.push_back(tria(tros.llegides[static_cast<size_t>(row - inici)]));
            continue;
        }
        // The rows there now, between the rows at hand on either side, from
        // the nearer side; none is kept.
        const bool endavant = desDe - inici <= final - finsA;
        std::vector<Fila> llegides;
        try {
            const SenseEsperaSi espera(connexio_, fallida_);
            llegeix([&](UserQueryGuard* guard) {
                std::vector<Value> parametres;
                Statement& pagina = lector_->pagina(endavant ? SentitLectura::Endavant : SentitLectura::Enrere,
                                                    clauAbans(i), clauDespres(i), parametres);
                llegides =
                    llegeixTram(pagina, parametres, endavant ? desDe - inici : final - finsA, finsA - desDe + 1, guard);
            });
        } catch (const Error& error) {
            fallida(error);
            throw;
        }
        fallida_ = false;
        lastError_.clear();
        if (!endavant) std::reverse(llegides.begin(), llegides.end());
        for (const Fila& llegida : llegides) resultat.push_back(tria(llegida));
    }
    return resultat;
}

QVariant ModelConsulta::data(const QModelIndex& index, int role) const {
    // Drawing never reads: the grid read the rows it draws before drawing.
    if (perClau_ && role == Qt::DisplayRole && index.isValid() && !fila(index.row())) return QString();
    return dadaComuna(index, role);
}

}  // namespace orvalda
