#include "forms/model_consulta.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <climits>

#include "data/connection.h"
#include "data/user_query_guard.h"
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

}  // namespace

QTableView* GraellaConsulta(QWidget* parent, const QString& nom) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(nom);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    return grid;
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
    sqlInvers_.clear();
    motorInvers_.clear();
    parametres_ = parametres;
    pagina_ = std::move(pagina);
    inversa_.reset();
    ajustaColumnes(camps.size());
    camps_ = std::move(camps);
    llargadaSabuda_ = false;
    atEnd_ = rows.size() < static_cast<size_t>(kFilesPerPagina);
    files_ = static_cast<qint64>(rows.size());
    pagines_.clear();
    if (!rows.empty()) pagines_[0] = std::move(rows);
    lastError_.clear();
    endResetModel();
}

void ModelConsulta::obre(const QString& sql, const std::vector<Value>& parametres, const Inversa& inversa) {
    if (llegint_) throw Error(error_numbers::kUnspecified, QStringLiteral("La consulta anterior encara s'està llegint."));
    std::vector<CampConsulta> camps;
    QString motor;
    QString motorInvers;
    std::unique_ptr<Statement> pagina, enrere;
    std::vector<Fila> rows;
    const qint64 total = std::max<qint64>(inversa.files, 0);
    llegeix([&](UserQueryGuard* guard) {
        Statement consulta = connexio_.prepareQuery(sql);
        camps = CampsConsulta(consulta);
        Statement invers = connexio_.prepareQuery(inversa.sql);
        if (invers.columnCount() != consulta.columnCount())
            throw Error(error_numbers::kUnspecified,
                        QStringLiteral("La consulta inversa no dona les mateixes columnes que la de la graella."));
        motor = textMotor(consulta);
        pagina = std::make_unique<Statement>(connexio_.prepareQuery(ambPagines(motor), Connection::QueryText::Engine));
        motorInvers = textMotor(invers);
        enrere = std::make_unique<Statement>(connexio_.prepareQuery(ambPagines(motorInvers), Connection::QueryText::Engine));
        rows = llegeixTram(*pagina, parametres, 0, std::min<qint64>(kFilesPerPagina, total), guard);
    });

    beginResetModel();
    sql_ = sql;
    motor_ = motor;
    sqlInvers_ = inversa.sql;
    motorInvers_ = motorInvers;
    parametres_ = parametres;
    pagina_ = std::move(pagina);
    inversa_ = std::move(enrere);
    ajustaColumnes(camps.size());
    camps_ = std::move(camps);
    llargadaSabuda_ = true;
    atEnd_ = true;
    files_ = total;
    pagines_.clear();
    if (total > 0) {
        // A list that shrank since it was counted shows its missing rows empty.
        rows.resize(static_cast<size_t>(std::min<qint64>(kFilesPerPagina, total)));
        pagines_[0] = std::move(rows);
    }
    lastError_.clear();
    endResetModel();
}

void ModelConsulta::requery() {
    if (!llargadaSabuda_) {
        obre(sql_, parametres_);
        return;
    }
    Statement compta = connexio_.prepareQuery(QStringLiteral("SELECT count(*) FROM (") + motor_ + QStringLiteral(")"),
                                              Connection::QueryText::Engine);
    compta.bindAll(parametres_);
    qint64 files = 0;
    try {
        if (compta.step()) files = compta.column(0).toLong();
    } catch (...) {
        compta.reset();
        throw;
    }
    compta.reset();
    obre(sql_, parametres_, {sqlInvers_, files});
}

Statement& ModelConsulta::vigent(std::unique_ptr<Statement>& consulta, const QString& motor) const {
    if (!consulta->current())
        consulta = std::make_unique<Statement>(connexio_.prepareQuery(ambPagines(motor), Connection::QueryText::Engine));
    return *consulta;
}

std::vector<ModelConsulta::Fila> ModelConsulta::llegeixTram(Statement& consulta, const std::vector<Value>& parametres,
                                                           qint64 offset, qint64 limit, UserQueryGuard* guard) const {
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

std::vector<ModelConsulta::Fila> ModelConsulta::llegeixDeLlargadaSabuda(qint64 primera, qint64 quantes) const {
    std::vector<Fila> rows;
    const qint64 despres = files_ - (primera + quantes);  // rows after the span
    llegeix([&](UserQueryGuard* guard) {
        if (primera <= despres) {
            rows = llegeixTram(vigent(pagina_, motor_), parametres_, primera, quantes, guard);
            rows.resize(static_cast<size_t>(quantes));
        } else {
            // From the end: the span's last row is the reversed query's row
            // `despres`, so its rows come last to first.
            rows = llegeixTram(vigent(inversa_, motorInvers_), parametres_, despres, quantes, guard);
            std::reverse(rows.begin(), rows.end());
            rows.insert(rows.begin(), static_cast<size_t>(quantes) - std::min(rows.size(), static_cast<size_t>(quantes)),
                        Fila());
        }
    });
    return rows;
}

void ModelConsulta::llegeixPagina(qsizetype pagina) const {
    const qint64 primera = static_cast<qint64>(pagina) * kFilesPerPagina;
    const qint64 quantes = std::min<qint64>(kFilesPerPagina, files_ - primera);
    if (quantes <= 0 || llegint_) return;
    std::vector<Fila> rows;
    try {
        rows = llegeixDeLlargadaSabuda(primera, quantes);
    } catch (const Error& error) {
        // The page shows empty rather than being asked for again at every
        // repaint; the window is told.
        rows.assign(static_cast<size_t>(quantes), Fila());
        lastError_ = error.description();
        pagines_[pagina] = std::move(rows);
        emit const_cast<ModelConsulta*>(this)->lecturaFallida(error.number(), error.description());
        return;
    }
    pagines_[pagina] = std::move(rows);
    // The pages farthest from this one go, so a list scrolled through keeps
    // a bounded number of rows.
    while (pagines_.size() > static_cast<size_t>(kPaginesGuardades)) {
        const auto primer = pagines_.begin();
        const auto darrer = std::prev(pagines_.end());
        pagines_.erase(pagina - primer->first >= darrer->first - pagina ? primer : darrer);
    }
    // Reading a page changes no row of the list: it only brings its values in.
    const int desDe = static_cast<int>(primera);
    emit const_cast<ModelConsulta*>(this)->filesLlegides(desDe, desDe + static_cast<int>(quantes) - 1);
}

void ModelConsulta::llegeixFiles(int primera, int darrera) const {
    if (!llargadaSabuda_) return;
    primera = std::max(primera, 0);
    darrera = std::min(darrera, rowCount() - 1);
    for (qsizetype pagina = primera / kFilesPerPagina; primera <= darrera && pagina <= darrera / kFilesPerPagina;
         ++pagina)
        if (!pagines_.count(pagina)) llegeixPagina(pagina);
}

const ModelConsulta::Fila* ModelConsulta::fila(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    const qsizetype pagina = row / kFilesPerPagina;
    auto trobada = pagines_.find(pagina);
    if (trobada == pagines_.end() && llargadaSabuda_) {
        llegeixPagina(pagina);
        trobada = pagines_.find(pagina);
    }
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
        llegeix([&](UserQueryGuard* guard) {
            rows = llegeixTram(vigent(pagina_, motor_), parametres_, files_, kFilesPerPagina, guard);
        });
    } catch (const Error& error) {
        // Stop reading and keep the reason; the window is told after the
        // grid's own work is done.
        lastError_ = error.description();
        atEnd_ = true;
        emit lecturaFallida(error.number(), error.description());
        return;
    }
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
    if (!llargadaSabuda_) return ModelGraella::match(start, role, value, hits, flags);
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
    if (!valors || static_cast<size_t>(column) >= valors->size()) return {};
    return (*valors)[static_cast<size_t>(column)];
}

std::vector<std::pair<int, int>> ModelConsulta::tramsLlegits(int primera, int darrera) const {
    if (!llargadaSabuda_) return ModelGraella::tramsLlegits(primera, darrera);
    primera = std::max(primera, 0);
    darrera = std::min(darrera, rowCount() - 1);
    std::vector<std::pair<int, int>> trams;
    if (primera > darrera) return trams;
    for (auto pagina = pagines_.lower_bound(primera / kFilesPerPagina);
         pagina != pagines_.end() && pagina->first <= darrera / kFilesPerPagina; ++pagina) {
        const int desDe = std::max(primera, static_cast<int>(pagina->first * kFilesPerPagina));
        const int finsA = std::min(darrera, static_cast<int>(pagina->first * kFilesPerPagina) +
                                                static_cast<int>(pagina->second.size()) - 1);
        if (desDe > finsA) continue;
        if (!trams.empty() && trams.back().second + 1 == desDe) trams.back().second = finsA;
        else trams.emplace_back(desDe, finsA);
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
    const auto trams = tramsLlegits(primera, darrera);
    const bool aMa = trams.size() == 1 && trams.front() == std::make_pair(primera, darrera);
    resultat.reserve(static_cast<size_t>(darrera - primera + 1));
    if (aMa) {
        for (int row = primera; row <= darrera; ++row) {
            const Fila* valors = fila(row);
            resultat.push_back(valors ? tria(*valors) : tria(Fila()));
        }
        return resultat;
    }
    for (const Fila& llegida : llegeixDeLlargadaSabuda(primera, darrera - primera + 1)) resultat.push_back(tria(llegida));
    return resultat;
}

QVariant ModelConsulta::data(const QModelIndex& index, int role) const { return dadaComuna(index, role); }

}  // namespace orvalda
