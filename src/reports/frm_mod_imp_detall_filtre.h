// `frmModImpDetallFiltre` ("Filtre"): adds or edits one filter of a report or
// of a body (a row of `ImpressionsFiltres`): the question the print engine
// asks about one column of the level's source query, its title, its type and,
// for a drop-down, its contents (a two-column query or a value list). The
// general definition editor and the item editor set the five public
// variables, then call `Mostrar`; they also refuse a sixth filter and delete
// filters themselves. A user without the right to change reports sees the
// window locked.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <functional>

namespace orvalda {

struct Context;

class frmModImpDetallFiltre : public QDialog {
    Q_OBJECT
public:
    explicit frmModImpDetallFiltre(Context& context, QWidget* parent = nullptr);

    // Set by the opener before `Mostrar`.
    bool Afegint = false;  // True: a new filter; it stays True after a save
    QString Clau;
    int NumCos = 0;        // 0 the report itself, n body n
    QString NomCamp;       // the filter's column; "" when adding
    QString Descripcio;    // the stored type's text ("Sí/No", "Data", ...); "" when adding

    // Loads the window and shows it modally through the dialog port.
    int Mostrar();
    // A new editor on one filter, shown modally over `parent` and gone when it closes.
    static int Obre(Context& context, QWidget* parent, bool afegint, const QString& clau, int numCos,
                    const QString& nomCamp, const QString& descripcio);

    // The checks of a save, each showing its message; every check runs, so
    // one save may show two messages. True when the filter may be stored.
    bool ValidaFiltre();
    // The check of a drop-down's contents: a query must prepare with exactly
    // two columns; anything else must be a well-formed value list.
    bool ValidaContingut();

    QComboBox* comboCamps = nullptr;       // the level's columns, each numbered by its position
    QComboBox* comboCampsTipus = nullptr;  // never shown: each column's kind code, same numbers
    QComboBox* comboTipus = nullptr;       // the four question types
    QLineEdit* txtTitol = nullptr;         // `txtFields(0)`
    QPlainTextEdit* txtContingut = nullptr;  // `txtFields(1)`, inside `Frame1`
    QWidget* Frame1 = nullptr;
    QPushButton* Aceptar = nullptr;
    QPushButton* Cancelar = nullptr;
    QLabel* lblFields(int index) const { return lblFields_.at(static_cast<size_t>(index)); }

public slots:
    void Form_Load();
    void comboCamps_Click();
    void comboTipus_Click();
    void Aceptar_Click();
    void Cancelar_Click();

private:
    void construeix();
    void PosarTextos();
    void carregaFiltre();
    void carregaColumnes();
    void grava();
    void missatge(const QString& text, int icona);
    bool guarda(const std::function<void()>& work);

    Context& context_;
    std::array<QLabel*, 4> lblFields_{};
};

}  // namespace orvalda
