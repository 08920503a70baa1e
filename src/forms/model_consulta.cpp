#include "forms/model_consulta.h"

#include <QHeaderView>
#include <QTableView>

#include "data/connection.h"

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

void ModelConsulta::obre(const QString& sql, const std::vector<Value>& parametres) {
    // Everything is made aside first, so a failing query leaves the grid as it was.
    Statement consulta = connexio_.prepareQuery(sql);
    std::vector<CampConsulta> camps = CampsConsulta(consulta);
    // Paging is added to the engine's own text of the query, already checked.
    QString text = consulta.sql().trimmed();
    while (text.endsWith(QLatin1Char(';'))) text = text.chopped(1).trimmed();
    auto pagina = std::make_unique<Statement>(
        connexio_.prepareQuery(text + QStringLiteral("\nLIMIT ? OFFSET ?"), Connection::QueryText::Engine));
    bool final = false;
    std::vector<std::vector<Value>> rows = llegeixPagina(*pagina, parametres, 0, final);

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
                                                            qsizetype offset, bool& final) const {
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
            for (int i = 0; i < columns; ++i) row.push_back(pagina.column(i));
            rows.push_back(std::move(row));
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

bool ModelConsulta::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !atEnd_; }

void ModelConsulta::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || atEnd_ || !pagina_) return;
    bool final = false;
    std::vector<std::vector<Value>> rows;
    try {
        rows = llegeixPagina(*pagina_, parametres_, static_cast<qsizetype>(rows_.size()), final);
    } catch (const Error& error) {
        // The grid cannot be told of it: stop reading and keep the reason.
        lastError_ = error.description();
        atEnd_ = true;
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
