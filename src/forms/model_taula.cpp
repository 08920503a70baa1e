/*
 * Keeps a recordset's rows in memory as an editable grid and writes one row at a time back through
 * the recordset. `obre` fills `files_`; `setData` opens an edit and gathers typed cells in
 * `teclejat_`, which `data` shows over the stored values; `desa` converts them, fills the
 * recordset's pending row and hands the write to `escriu`, which wraps it in a transaction. Row r
 * of `files_` has to be row r of the recordset, since `posiciona` finds a row by counting from the
 * first. `files_` changes only after a write has committed or when the rows are read again.
 */
#include "forms/model_taula.h"

#include <QTime>

#include "data/connection.h"
#include "platform/error.h"
#include "moc_model_taula.cpp"

namespace orvalda {
namespace {

// The engine's refusals of a repeated key (primary key, unique index).
constexpr long kClauPrimariaRepetida = 1555;
constexpr long kValorUnicRepetit = 2067;

// In these messages %1 is the column's caption, or its field name when it has none, as `titolDe`
// gives it.
const QString kTextMassaLlarg = QStringLiteral("La columna '%1' admet com a màxim %2 caràcters");
const QString kNomesEnter = QStringLiteral("La columna '%1' només admet un nombre enter");
const QString kNomesNombre = QStringLiteral("La columna '%1' només admet un nombre");
const QString kNomesImport = QStringLiteral("La columna '%1' només admet un import");
const QString kNomesData = QStringLiteral("La columna '%1' només admet una data dd/mm/aaaa");
const QString kNomesHora = QStringLiteral("La columna '%1' només admet una hora hh:mm");
const QString kValorIncorrecte = QStringLiteral("El valor de la columna '%1' no és correcte");
const QString kClauBuida = QStringLiteral("La columna '%1' no pot quedar buida");
const QString kClauRepetida = QStringLiteral("Ja hi ha una fila amb aquest valor a la columna '%1'");

bool buit(const Value& value) { return value.isNull() || value.toString().trimmed().isEmpty(); }

// "hh:mm" as typed: one or two digits for the hour, two for the minutes.
std::optional<QTime> llegeixHora(const QString& text) {
    // "9:05" is taken and "9:5" is not. The digits are checked one by one because `toInt` would
    // accept a sign, as in "+9:30"; "24:00" passes that check and is refused by `isValid`.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[0].size() > 2 || parts[1].size() != 2) return std::nullopt;
    for (const QString& part : parts)
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const QTime time(parts[0].toInt(), parts[1].toInt());
    if (!time.isValid()) return std::nullopt;
    return time;
}

}  // namespace

// Stops at the shorter list: `abans` is empty for a new row and `despres` for a deletion, so any
// field then reads as Null, as does an unknown name.
Value CanviFila::valorDe(const std::vector<Value>& valors, const QString& camp) const {
    for (size_t i = 0; i < camps.size() && i < valors.size(); ++i)
        if (camps[i].compare(camp, Qt::CaseInsensitive) == 0) return valors[i];
    return {};
}

// The connection is held by reference and has to outlive the model. There is no recordset until
// `obre`, so until then the grid has no rows or columns.
ModelTaula::ModelTaula(Connection& connexio, QObject* parent) : ModelGraella(parent), connexio_(connexio) {}

ModelTaula::~ModelTaula() = default;

void ModelTaula::obre(const QString& sql, std::vector<Columna> columnes) {
    // Everything is read aside first, so a failing query leaves the grid as it was.
    auto registres = std::make_unique<Recordset>(connexio_, sql);
    std::vector<ColumnaInterna> internes;
    if (columnes.empty())
        for (int i = 0; i < registres->fieldCount(); ++i) internes.push_back({i, QString()});
    for (const Columna& columna : columnes) {
        const int camp = registres->fieldIndex(columna.camp);
        if (camp < 0)
            throw Error(error_numbers::kItemNotFound,
                        QStringLiteral("No se encontró el elemento '%1' en la colección.").arg(columna.camp));
        // The recordset's field index is kept, not the grid's column number: the two differ as
        // soon as columns are reordered or left out, and `campDe` goes from one to the other.
        internes.push_back({camp, columna.titol});
    }

    beginResetModel();
    registres_ = std::move(registres);
    // Locks and time marks start off again with the new columns, so `setBloquejada` and `setHora`
    // are called after each `obre`; before the first one they find no column and do nothing.
    columnes_ = std::move(internes);
    ajustaColumnes(columnes_.size());
    filaEdicio_ = -1;
    teclejat_.clear();
    originalEdicio_.clear();
    llegeixFiles();
    endResetModel();
    // Captions wait until here because `ajustaColumnes` clears them when the number of columns
    // changes, and their signals are sent once the reset is over.
    for (size_t c = 0; c < columnes_.size(); ++c)
        if (!columnes_[c].titol.isEmpty()) setTitol(static_cast<int>(c), columnes_[c].titol);
}

void ModelTaula::llegeixFiles() {
    files_.clear();
    // At both ends at once there are no rows, so there is no first one to move to.
    if (registres_->eof() && registres_->bof()) return;
    registres_->moveFirst();
    while (!registres_->eof()) {
        // Every field is copied, shown or not, so `files_` is indexed by field. The loop leaves
        // the recordset past its last row, which is why each write to a stored row calls
        // `posiciona` first.
        files_.push_back(valorsActuals());
        registres_->moveNext();
    }
}

std::vector<Value> ModelTaula::valorsActuals() const {
    std::vector<Value> valors;
    valors.reserve(static_cast<size_t>(registres_->fieldCount()));
    for (int i = 0; i < registres_->fieldCount(); ++i) valors.push_back(registres_->value(i));
    return valors;
}

void ModelTaula::posiciona(int row) {
    registres_->moveFirst();
    if (row > 0) registres_->move(row);
}

// Compares only the key fields when there are any: a row with key 7 is found again even if its
// other values have changed. When several rows match, the first one is taken.
int ModelTaula::trobaFila(const std::vector<Value>& original) const {
    std::vector<size_t> clau;
    for (size_t i = 0; i < original.size(); ++i)
        if (registres_->field(static_cast<int>(i)).primaryKey) clau.push_back(i);
    // A table without a key: the row is the one that still holds every value read.
    if (clau.empty())
        for (size_t i = 0; i < original.size(); ++i) clau.push_back(i);
    for (size_t r = 0; r < files_.size(); ++r) {
        bool igual = true;
        for (const size_t i : clau) igual = igual && files_[r][i] == original[i];
        if (igual) return static_cast<int>(r);
    }
    return -1;
}

void ModelTaula::requery() {
    if (!registres_) return;
    // Worked out before the rows are read again, because the count it compares with may change.
    const bool nova = enEdicio() && filaEdicio_ >= filesDesades();
    beginResetModel();
    try {
        registres_->requery();
    } catch (...) {
        // The rows read before stay in the recordset and in the grid.
        endResetModel();
        throw;
    }
    llegeixFiles();
    if (nova) {
        // The new row follows the add line: with 10 rows stored its edit is at 10, and at 12 if
        // two more have come in.
        filaEdicio_ = filesDesades();
    } else if (enEdicio()) {
        const int fila = trobaFila(originalEdicio_);
        if (fila < 0) {
            filaEdicio_ = -1;
            teclejat_.clear();
            originalEdicio_.clear();
        } else {
            // The next save compares with the row as it is stored now.
            filaEdicio_ = fila;
            originalEdicio_ = files_[static_cast<size_t>(fila)];
        }
    }
    endResetModel();
}

void ModelTaula::setPermisos(bool afegir, bool modificar, bool esborrar) {
    if (afegir != afegir_) {
        // The add line comes and goes with the right to add.
        beginResetModel();
        afegir_ = afegir;
        // Compares with the stored count because `esLiniaNova` already answers false once
        // `afegir_` is off. `originalEdicio_` needs no clearing, as it is empty for a new row.
        if (!afegir_ && enEdicio() && filaEdicio_ >= filesDesades()) {
            filaEdicio_ = -1;
            teclejat_.clear();
        }
        endResetModel();
    }
    modificar_ = modificar;
    esborrar_ = esborrar;
}

// A lock also frees a key column from the empty check in `desa`, since the user could not fill it
// in.
void ModelTaula::setBloquejada(int column, bool bloquejada) {
    if (column < 0 || column >= columnCount()) return;
    columnes_[static_cast<size_t>(column)].bloquejada = bloquejada;
}

void ModelTaula::setHora(int column) {
    if (column < 0 || column >= columnCount()) return;
    // The mark governs how typed text is read and what the editor opens with; the format below
    // governs the display alone.
    columnes_[static_cast<size_t>(column)].hora = true;
    setFormat(column, [](const Value& value) {
        return value.isNull() ? QString() : value.toDateTime().time().toString(QStringLiteral("HH:mm"));
    });
}

int ModelTaula::columnaDeCamp(const QString& camp) const {
    if (!registres_) return -1;
    // An unknown field gives a negative index, which no column holds because `obre` refuses such
    // columns, so the search ends in -1.
    const int index = registres_->fieldIndex(camp);
    for (size_t c = 0; c < columnes_.size(); ++c)
        if (columnes_[c].camp == index) return static_cast<int>(c);
    return -1;
}

int ModelTaula::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // With 3 rows stored and adding allowed there are 4 rows, and row 3 is the add line.
    return filesDesades() + (afegir_ && registres_ ? 1 : 0);
}

int ModelTaula::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columnes_.size());
}

QString ModelTaula::nomColumna(int column) const { return infoDe(column).name; }
int ModelTaula::tipusAdo(int column) const { return infoDe(column).adoType(); }

QString ModelTaula::titolDe(int column) const { return headerData(column, Qt::Horizontal).toString(); }

// Gives the stored value even while the cell has typed text; the add line has none and reads as
// Null.
Value ModelTaula::valor(int row, int column) const {
    if (row < 0 || column < 0 || row >= filesDesades() || column >= columnCount()) return {};
    return files_[static_cast<size_t>(row)][campDe(column)];
}

bool ModelTaula::editable(int column) const {
    return column >= 0 && column < columnCount() && !columnes_[static_cast<size_t>(column)].bloquejada;
}

Qt::ItemFlags ModelTaula::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool permes = esLiniaNova(index.row()) ? afegir_ : modificar_;
    // A Yes/No cell is ticked in place and gets no text editor. `setData` relies on these flags to
    // enforce permissions and locks.
    if (permes && editable(index.column()))
        flags |= esBoolea(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

QVariant ModelTaula::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    // Outside the row in edit this is the end iterator, so `typed` is read only where `teclejat`
    // is true.
    const auto typed = row == filaEdicio_ ? teclejat_.find(column) : teclejat_.end();
    const bool teclejat = typed != teclejat_.end();
    if (role == Qt::CheckStateRole) {
        if (!esBoolea(column)) return {};
        const bool marcat = teclejat ? typed->second.toBool() : valor(row, column).toBool();
        return marcat ? Qt::Checked : Qt::Unchecked;
    }
    // Typed text is shown as it stands, without the column's format, because it may not be a value
    // of the column yet.
    if (role == Qt::DisplayRole && teclejat)
        return esBoolea(column) ? textFormatat(column, Value(typed->second.toBool())) : typed->second.toString();
    if (role == Qt::EditRole) {
        if (teclejat) return typed->second;
        if (esBoolea(column)) return valor(row, column).toBool();
        // The editor opens with "HH:mm", which `llegeixHora` can read back, or with the default
        // display less the blank that closes an amount. A format given by `setFormat` to other
        // columns is not used here.
        return columnes_[static_cast<size_t>(column)].hora ? text(row, column)
                                                           : textValor(valor(row, column)).trimmed();
    }
    return dadaComuna(index, role);
}

bool ModelTaula::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    const int row = index.row();
    const int column = index.column();
    // One row in edit at a time: the view writes it before another is typed in.
    if (enEdicio() && filaEdicio_ != row) return false;
    QVariant typed;
    if (esBoolea(column)) {
        // Kept as a bool, or as text below, the same types `data` gives for editing, so that the
        // comparison further down is between like values.
        if (role == Qt::CheckStateRole) typed = value.toInt() == Qt::Checked;
        else if (role == Qt::EditRole) typed = value.toBool();
        else return false;
    } else {
        if (role != Qt::EditRole) return false;
        typed = value.toString();
    }
    // An editor closed on the stored value changes nothing.
    const QModelIndex cell = this->index(row, column);
    // Holds only for a cell not typed in yet. With "10" stored, typing "12" and then "10" has to
    // replace the "12"; `desa` then finds the row unchanged and writes nothing.
    const bool igualAlDesat = !teclejat_.count(column) && typed == data(cell, Qt::EditRole);
    if (igualAlDesat) return true;
    if (!enEdicio()) {
        filaEdicio_ = row;
        // The values as read let `requery` find this row again; a new row has none.
        originalEdicio_ = esLiniaNova(row) ? std::vector<Value>() : files_[static_cast<size_t>(row)];
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    teclejat_[column] = typed;
    emit dataChanged(cell, cell);
    return true;
}

QVariant ModelTaula::headerData(int section, Qt::Orientation orientation, int role) const {
    // The record selector: the add line and the row in edit are marked.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
        // Tested first, so a new row being typed shows the pencil in place of the asterisk.
        if (section == filaEdicio_) return QStringLiteral("✎");
        if (esLiniaNova(section)) return QStringLiteral("*");
    }
    return ModelGraella::headerData(section, orientation, role);
}

// Blank text becomes Null, and a time is put on the zero date, which marks it as having no day.
// Other text goes on as typed: the recordset's `setValue` converts it or throws, and `desa` turns
// that error into a message.
Value ModelTaula::valorTeclejat(int column, const QVariant& typed) const {
    if (esBoolea(column)) return typed.toBool();
    const QString text = typed.toString();
    if (text.trimmed().isEmpty()) return {};
    if (columnes_[static_cast<size_t>(column)].hora) {
        const auto hora = llegeixHora(text);
        if (!hora) throw RefusFila(kNomesHora.arg(titolDe(column)));
        return QDateTime(Value::zeroDate(), *hora);
    }
    return text;
}

QString ModelTaula::missatgeRefus(int column, const Error& error) const {
    const QString titol = titolDe(column);
    const FieldInfo& info = infoDe(column);
    // Length is tested before the type, since it has its own message: a field of 30 captioned Nom
    // gives "La columna 'Nom' admet com a màxim 30 caràcters".
    if (error.number() == error_numbers::kValueTooLong) return kTextMassaLlarg.arg(titol).arg(info.definedSize());
    switch (info.type.valueType) {
    case Value::Type::Long: return kNomesEnter.arg(titol);
    case Value::Type::Double: return kNomesNombre.arg(titol);
    case Value::Type::Money: return kNomesImport.arg(titol);
    case Value::Type::Date: return kNomesData.arg(titol);
    default: return kValorIncorrecte.arg(titol);
    }
}

void ModelTaula::desa() {
    if (!enEdicio()) return;
    const int row = filaEdicio_;
    const bool nova = row >= filesDesades();

    // What was typed goes into the recordset's pending row, converted as its
    // fields take it; a value that does not fit leaves nothing pending.
    std::vector<std::pair<int, Value>> valors;
    // All cells are converted before the recordset is touched, so a bad time throws with no
    // pending row to cancel.
    for (const auto& [column, typed] : teclejat_) valors.emplace_back(column, valorTeclejat(column, typed));
    if (nova) registres_->addNew();
    else posiciona(row);
    for (const auto& [column, valor] : valors) {
        try {
            registres_->setValue(static_cast<int>(campDe(column)), valor);
        } catch (const Error& error) {
            // `teclejat_` is left alone, so the row stays in edit with its text.
            registres_->cancelUpdate();
            throw RefusFila(missatgeRefus(column, error));
        }
    }

    CanviFila canvi;
    canvi.tipus = nova ? CanviFila::Afegida : CanviFila::Canviada;
    for (int i = 0; i < registres_->fieldCount(); ++i) canvi.camps.push_back(registres_->field(i).name);
    if (!nova) canvi.abans = files_[static_cast<size_t>(row)];
    // Read from the pending row, so these are values already converted by their fields and can be
    // compared with the stored ones; fields the grid does not show are included.
    canvi.despres = valorsActuals();
    if (!nova && canvi.despres == canvi.abans) {
        // Typed back to what it was: nothing to write.
        registres_->cancelUpdate();
        cancellaEdicio();
        return;
    }
    for (int column = 0; column < columnCount(); ++column) {
        // Skips what is in order: columns outside the key, locked ones and those with a value. A
        // key field the grid does not show is not checked here.
        if (!infoDe(column).primaryKey || !editable(column) || !buit(canvi.despres[campDe(column)])) continue;
        registres_->cancelUpdate();
        throw RefusFila(kClauBuida.arg(titolDe(column)));
    }

    // Throws on failure, so what follows runs only once the transaction has committed. A failure
    // can also reset the model through `requery`, which must not happen between the begin and end
    // of an insertion.
    escriu(canvi, [this] { registres_->update(); });
    if (nova) {
        // The new row takes the add line's place; a new add line follows it.
        beginInsertRows({}, row, row);
        // Read again after the update, so the grid holds what the recordset now has. With 3 rows
        // stored, the new one becomes row 3 and the add line moves to 4.
        files_.push_back(valorsActuals());
        filaEdicio_ = -1;
        teclejat_.clear();
        originalEdicio_.clear();
        endInsertRows();
    } else {
        files_[static_cast<size_t>(row)] = valorsActuals();
        filaEdicio_ = -1;
        teclejat_.clear();
        originalEdicio_.clear();
        emetFila(row);
    }
    // Sent last, so whoever listens finds the edit closed and the rows up to date.
    emit canviDesat();
}

void ModelTaula::esborra(int row) {
    if (row < 0 || row >= rowCount()) return;
    // Dropping a new row needs no right to delete, as nothing has been stored.
    if (esLiniaNova(row)) {
        if (filaEdicio_ == row) cancellaEdicio();
        return;
    }
    if (!esborrar_) return;
    // Another row's edit is written first, and if that throws nothing is deleted. A new row saved
    // here goes after the stored ones, so `row` still names the same row.
    if (enEdicio() && filaEdicio_ != row) desa();
    if (filaEdicio_ == row) cancellaEdicio();

    CanviFila canvi;
    canvi.tipus = CanviFila::Esborrada;
    for (int i = 0; i < registres_->fieldCount(); ++i) canvi.camps.push_back(registres_->field(i).name);
    canvi.abans = files_[static_cast<size_t>(row)];
    // `desa` may have moved the recordset, so the position is set just before the deletion.
    posiciona(row);
    escriu(canvi, [this] { registres_->deleteCurrent(); });
    beginRemoveRows({}, row, row);
    files_.erase(files_.begin() + row);
    endRemoveRows();
    emit canviDesat();
}

void ModelTaula::escriu(const CanviFila& canvi, const std::function<void()>& escriuFila) {
    bool escrit = false;
    try {
        Transaction transaccio(connexio_, true);
        // The window's statements run first, so a refusal from them comes before the row is
        // written.
        if (enTransaccio_) enTransaccio_(canvi);
        escriuFila();
        // Set between the write and the commit: if an error arrives with it true, the commit
        // failed and the recordset holds a change that was undone.
        escrit = true;
        transaccio.commit();
    } catch (const Error& error) {
        // The transaction is rolled back by now.
        if (registres_->editMode() != Recordset::EditMode::None) registres_->cancelUpdate();
        // The recordset had taken a write the file no longer holds, or another
        // station changed the row: the rows are read again, the edit kept.
        if (escrit || error.number() == error_numbers::kRowChangedElsewhere) {
            try {
                requery();
            } catch (const Error&) {
                // The failure of the write is the one the user must see; the
                // grid keeps the rows it had.
            }
        }
        // The message names the first key column the user can edit. When the grid has none, the
        // engine's own error goes on.
        if (error.number() == kClauPrimariaRepetida || error.number() == kValorUnicRepetit) {
            for (int column = 0; column < columnCount(); ++column)
                if (infoDe(column).primaryKey && editable(column)) throw RefusFila(kClauRepetida.arg(titolDe(column)));
        }
        // Rethrows the error of the write, even when the reading above failed too.
        throw;
    } catch (const RefusFila&) {
        // A refusal by the window's statements comes before `escriuFila`, so the pending row is
        // dropped and there is no need to read the rows again.
        if (registres_->editMode() != Recordset::EditMode::None) registres_->cancelUpdate();
        throw;
    }
}

void ModelTaula::cancellaEdicio() {
    if (!enEdicio()) return;
    const int row = filaEdicio_;
    // The edit is cleared before the signals, so that a view answering them reads the stored
    // values and the plain row mark.
    filaEdicio_ = -1;
    teclejat_.clear();
    originalEdicio_.clear();
    if (row < rowCount()) emetFila(row);
}

void ModelTaula::emetFila(int row) {
    if (columnCount() > 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    // The row's mark belongs to the header, which `dataChanged` does not cover.
    emit headerDataChanged(Qt::Vertical, row, row);
}

}  // namespace orvalda
