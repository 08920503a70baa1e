// `frmModifDefLlistes`: the editor of one list definition (a row of
// `SeleccioLlistes`: the list's name and its source query). The query is
// checked by preparing it, never by running it: it must be one statement that
// only reads.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

class QAbstractItemView;

namespace orvalda {

struct Context;

class frmModifDefLlistes : public QDialog {
    Q_OBJECT
public:
    // A new definition of a list that has one already ("%1" the list); a
    // save with no list chosen, or with none left to choose.
    static inline const QString kLlistaJaDefinida = QStringLiteral("La llista '%1' ja té una definició");
    static inline const QString kTriiLlista = QStringLiteral("Triï la llista que vol definir");
    static inline const QString kTotesDefinides = QStringLiteral("Totes les llistes ja tenen una definició");

    // `grdDefs`: the definitions grid whose current row is modified.
    frmModifDefLlistes(Context& context, QAbstractItemView* grdDefs, QWidget* parent = nullptr);

    // True: the next save adds a definition; False: it modifies the one shown.
    bool Afegint = true;

    int Mostrar();

    QLabel* Label1 = nullptr;
    QComboBox* comboTaules = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* txtSQL = nullptr;
    QPushButton* Aceptar = nullptr;
    QPushButton* Cancelar = nullptr;

public slots:
    void Form_Load();
    void Form_Activate();
    void Aceptar_Click();
    void Cancelar_Click();

private:
    Context& context_;
    QAbstractItemView* grdDefs_;
};

}  // namespace orvalda
