// An editable grid model over a recordset: the table's rows with an add line
// at the end, one row in edit
// at a time, written when the user leaves it (the view calls `desa`), deleted
// on request. What the user types is kept as typed until the row is written,
// so a value that does not fit its column is refused with a message naming
// the column and the row stays in edit with the typed text; nothing is
// written then. Each write runs in one transaction with the window's own
// statements for it (`setEnTransaccio`), so a change the database refuses
// leaves every table as it was.
#pragma once

#include <QVariant>
#include <stdexcept>
#include <map>
#include <memory>
#include <vector>

#include "data/recordset.h"
#include "forms/model_graella.h"
#include "platform/error.h"

namespace orvalda {

class Connection;

// A row the model did not write, and why, in a message for the user (a value
// that does not fit its column, a key left empty or repeated, a refusal of
// the window's own rules). Thrown before anything is written, or after the
// write was rolled back.
class RefusFila : public std::runtime_error {
public:
    explicit RefusFila(const QString& missatge) : std::runtime_error(missatge.toStdString()), missatge_(missatge) {}
    const QString& missatge() const { return missatge_; }

private:
    QString missatge_;
};

// One write of a row, as the window's statements see it: the row's fields as
// read before (none for a new row) and as they are written (none for a
// deletion), in the recordset's field order.
struct CanviFila {
    enum Tipus { Afegida, Canviada, Esborrada };
    Tipus tipus = Canviada;
    std::vector<QString> camps;
    std::vector<Value> abans;
    std::vector<Value> despres;

    Value valorAbans(const QString& camp) const { return valorDe(abans, camp); }
    Value valorDespres(const QString& camp) const { return valorDe(despres, camp); }

private:
    Value valorDe(const std::vector<Value>& valors, const QString& camp) const;
};

class ModelTaula : public ModelGraella {
    Q_OBJECT
public:
    // A column of the grid: the recordset's field it shows and its caption
    // ("" shows the field's name).
    struct Columna {
        QString camp;
        QString titol;
    };
    using EnTransaccio = std::function<void(const CanviFila&)>;

    explicit ModelTaula(Connection& connexio, QObject* parent = nullptr);
    ~ModelTaula() override;

    // Reads the rows of `sql`; the grid shows `columnes` in that order, or
    // every field when none are given. Throws the engine's Error.
    void obre(const QString& sql, std::vector<Columna> columnes = {});
    // Reads the rows again. A row in edit stays in edit with what was typed,
    // found again by its key (by all its values when the table has none);
    // when it is no longer there its edit is dropped.
    void requery();

    // What the user may do; all three are off until set.
    void setPermisos(bool afegir, bool modificar, bool esborrar);
    bool potAfegir() const { return afegir_; }
    bool potModificar() const { return modificar_; }
    bool potEsborrar() const { return esborrar_; }
    // A locked column is shown but never edited.
    void setBloquejada(int column, bool bloquejada = true);
    // A time column shows and takes "hh:mm".
    void setHora(int column);
    // Statements that go with every write of this grid, run inside its
    // transaction before the row itself is written. They throw RefusFila to
    // refuse the write, or the engine's Error.
    void setEnTransaccio(EnTransaccio enTransaccio) { enTransaccio_ = std::move(enTransaccio); }

    // The stored rows; the add line, when adding is allowed, comes after them.
    int filesDesades() const { return static_cast<int>(files_.size()); }
    bool esLiniaNova(int row) const { return afegir_ && row == filesDesades(); }
    int columnaDeCamp(const QString& camp) const;  // -1 when the grid does not show it
    Value valor(int row, int column) const override;

    // The row in edit: -1 when none; the add line's number for a new row.
    int filaEnEdicio() const { return filaEdicio_; }
    bool enEdicio() const { return filaEdicio_ >= 0; }
    // Writes the row in edit: inserted when new, else its typed changes.
    // Throws RefusFila or the engine's Error (a row changed elsewhere is
    // read again first); then nothing is written and the row stays in edit.
    void desa();
    // Drops the edit: the row shows its stored values again.
    void cancellaEdicio();
    // Deletes a stored row (on the add line, drops the new row's edit).
    // Throws as `desa` does; a refused deletion leaves the row in place.
    void esborra(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A row was written or deleted, and its transaction committed.
    void canviDesat();

protected:
    QString nomColumna(int column) const override;
    int tipusAdo(int column) const override;

private:
    size_t campDe(int column) const { return static_cast<size_t>(columnes_[static_cast<size_t>(column)].camp); }
    const FieldInfo& infoDe(int column) const { return registres_->field(static_cast<int>(campDe(column))); }
    bool esBoolea(int column) const { return infoDe(column).type.valueType == Value::Type::Bool; }
    bool editable(int column) const;
    QString titolDe(int column) const;
    // The value a typed cell stands for, as its field takes it.
    Value valorTeclejat(int column, const QVariant& typed) const;
    // The message for a typed value its column refused.
    QString missatgeRefus(int column, const Error& error) const;
    void posiciona(int row);
    std::vector<Value> valorsActuals() const;
    void llegeixFiles();
    int trobaFila(const std::vector<Value>& original) const;
    // Runs a write and its statements in one transaction. On failure the
    // rows are read again when the recordset had gone ahead of the file.
    void escriu(const CanviFila& canvi, const std::function<void()>& escriuFila);
    void emetFila(int row);

    struct ColumnaInterna {
        int camp;  // index in the recordset
        QString titol;
        bool bloquejada = false;
        bool hora = false;
    };

    Connection& connexio_;
    std::unique_ptr<Recordset> registres_;
    std::vector<ColumnaInterna> columnes_;
    std::vector<std::vector<Value>> files_;  // the stored rows as read or written
    bool afegir_ = false, modificar_ = false, esborrar_ = false;
    EnTransaccio enTransaccio_;

    int filaEdicio_ = -1;
    std::vector<Value> originalEdicio_;  // the row in edit as it was read
    std::map<int, QVariant> teclejat_;   // by column: text typed, or a tick
};

}  // namespace orvalda
