// `frmCercar`: the find dialog. It searches the caller's recordset for the
// rows whose value in one field matches a typed text (the field's start, any
// part of it, or all of it) and leaves the recordset on the match, refreshing
// the caller so that its controls show the row found.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <optional>

#include "data/criteria.h"
#include "data/recordset.h"

namespace orvalda {

struct Context;

class frmCercar : public QDialog {
    Q_OBJECT
public:
    // Match modes, in the order of `comboCoincidir`.
    enum Coincidir { Comencament = 0, QualsevolPart = 1, TotElCamp = 2 };

    explicit frmCercar(Context& context, QWidget* parent = nullptr);

    // Set by the caller before showing the dialog.
    QString NomCamp;                    // the field searched
    Recordset* dcCercar = nullptr;      // the caller's rows; the dialog moves its current row
    bool Buscar1Sol = false;            // close after any search
    std::function<void()> QuinForm;     // refreshes the caller after every search

    // Opens the dialog modally through the dialog port.
    int Mostrar();

    // Whether a field of this ADO type counts as numeric (dates and Yes/No too).
    static bool TipusNumeric(int adoType);

    QLabel* Label1 = nullptr;
    QLineEdit* txtCerca = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* comboCoincidir = nullptr;
    QPushButton* cmdPrimer = nullptr;
    QPushButton* cmdAnterior = nullptr;
    QPushButton* cmdSeguent = nullptr;
    QPushButton* cmdDarrer = nullptr;
    QPushButton* cmdClose = nullptr;

public slots:
    void Form_Load();
    void Form_Activate();
    void cmdPrimer_Click();
    void cmdAnterior_Click();
    void cmdSeguent_Click();
    void cmdDarrer_Click();
    void cmdClose_Click();
    void txtCerca_Change();
    void comboCoincidir_Click();

private:
    enum class Boto { Primer, Anterior, Seguent, Darrer };
    bool PreparaCriteri();
    bool CampNumeric() const;
    void Cerca(Boto boto);

    Context& context_;
    // The criterion of the next search: rebuilt before every search, dropped
    // whenever the text or the mode changes.
    std::optional<Criterion> Criteri;
    bool criteriValid_ = false;  // false when the text cannot be a value of the field
};

}  // namespace orvalda
