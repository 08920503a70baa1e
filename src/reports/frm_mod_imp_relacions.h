// `frmModImpRelacions` ("Modificar relacions de impressió"): adds or edits one
// relation of a body (a row of `ImpressionsRelacions`), which ties a column of
// the parent level's source query to a column of the body's own query. The
// item editor sets the five public variables, then calls `Mostrar`. After the
// first save of a new relation the window edits that row; it never deletes.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <functional>

namespace orvalda {

struct Context;

class frmModImpRelacions : public QDialog {
    Q_OBJECT
public:
    explicit frmModImpRelacions(Context& context, QWidget* parent = nullptr);

    // Set by the opener before `Mostrar`.
    bool Afegint = false;  // True: a new relation, which the window numbers
    QString Clau;
    int NumCos1 = 0;       // the parent: 0 the report's page, n body n
    int NumCos2 = 0;       // the body the relation belongs to
    int NumLinia = 0;      // the relation's number; 0 when adding

    // Loads the window and shows it modally through the dialog port.
    int Mostrar();

    // 0: the parent's columns by name; 1: the body's, as [Table].[Column].
    QComboBox* comboCamps(int index) const { return comboCamps_.at(static_cast<size_t>(index)); }
    QLabel* lblFields(int index) const { return lblFields_.at(static_cast<size_t>(index)); }
    QLineEdit* txtFields(int index) const { return index == 0 ? txtSeparador_ : nullptr; }

    QPushButton* Aceptar = nullptr;
    QPushButton* Cancelar = nullptr;

public slots:
    void Form_Load();
    // Fills the two column lists again and, when editing, shows the row.
    void Form_Activate();
    void Aceptar_Click();
    void Cancelar_Click();

private:
    void construeix();
    void grava();
    bool guarda(const std::function<void()>& work);

    Context& context_;
    std::array<QComboBox*, 2> comboCamps_{};
    std::array<QLabel*, 3> lblFields_{};
    QLineEdit* txtSeparador_ = nullptr;
};

}  // namespace orvalda
