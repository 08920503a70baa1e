#include "forms/model_consulta.h"

#include <QHeaderView>
#include <QTableView>

#include "data/connection.h"
#include "data/user_query_guard.h"
#include "moc_model_consulta.cpp"

namespace orvalda {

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
void ModelConsulta::llegeix(Read&& read) {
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
    std::unique_ptr<Statement> pagina;
    std::vector<std::vector<Value>> rows;
    bool final = false;
    llegeix([&](UserQueryGuard* guard) {
        Statement consulta = connexio_.prepareQuery(sql);
        camps = CampsConsulta(consulta);
        // Paging is added to the engine's own text of the query, already checked.
        QString text = consulta.sql().trimmed();
        while (text.endsWith(QLatin1Char(';'))) text = text.chopped(1).trimmed();
        pagina = std::make_unique<Statement>(
            connexio_.prepareQuery(text + QStringLiteral("\nLIMIT ? OFFSET ?"), Connection::QueryText::Engine));
        rows = llegeixPagina(*pagina, parametres, 0, final, guard);
    });

    beginResetModel();
    sql_ = sql;
    parametres_ = parametres;
    pagina_ = std::move(pagina);
    ajustaColumnes(camps.size());
    camps_ = std::move(camps);
    rows_ = std::move(rows);
    atEnd_ = final;
    lastError_.clear();
    endResetModel();
}

std::vector<std::vector<Value>> ModelConsulta::llegeixPagina(Statement& pagina, const std::vector<Value>& parametres,
                                                            qsizetype offset, bool& final, UserQueryGuard* guard) const {
    std::vector<std::vector<Value>> rows;
    pagina.reset();
    // The query's own placeholders first, then the page's limit and offset.
    pagina.bindAll(parametres);
    const int primerLimit = static_cast<int>(parametres.size()) + 1;
    pagina.bind(primerLimit, Value(static_cast<int64_t>(kFilesPerPagina)));
    pagina.bind(primerLimit + 1, Value(static_cast<int64_t>(offset)));
    const int columns = pagina.columnCount();
    try {
        while (pagina.step()) {
            std::vector<Value> row;
            row.reserve(static_cast<size_t>(columns));
            std::int64_t bytes = 0;
            for (int i = 0; i < columns; ++i) {
                row.push_back(pagina.column(i));
                if (guard) bytes += UserQueryGuard::bytesOf(row.back());
            }
            rows.push_back(std::move(row));
            if (guard) guard->keep(bytes);
        }
    } catch (...) {
        pagina.reset();
        throw;
    }
    // Resetting ends the read, so no lock stays on the data file between pages.
    pagina.reset();
    final = rows.size() < static_cast<size_t>(kFilesPerPagina);
    return rows;
}

int ModelConsulta::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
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
    bool final = false;
    std::vector<std::vector<Value>> rows;
    try {
        llegeix([&](UserQueryGuard* guard) {
            rows = llegeixPagina(*pagina_, parametres_, static_cast<qsizetype>(rows_.size()), final, guard);
        });
    } catch (const Error& error) {
        // Stop reading and keep the reason; the window is told after the
        // grid's own work is done.
        lastError_ = error.description();
        atEnd_ = true;
        emit lecturaFallida(error.number(), error.description());
        return;
    }
    atEnd_ = final;
    if (rows.empty()) return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (auto& row : rows) rows_.push_back(std::move(row));
    endInsertRows();
}

Qt::ItemFlags ModelConsulta::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

Value ModelConsulta::valor(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

QVariant ModelConsulta::data(const QModelIndex& index, int role) const { return dadaComuna(index, role); }

}  // namespace orvalda
