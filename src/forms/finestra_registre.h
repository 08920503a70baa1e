// The record window: one row of a table at a time through bound controls,
// the standard toolbar, and the browse / add / modify / accept / cancel cycle
// that the users, profiles and members windows share. A window of this kind
// declares its controls and bindings, then gives its own accept checks,
// delete refusals and unbound controls through the hooks below.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "data/context.h"
#include "data/recordset.h"
#include "forms/barra_registre.h"
#include "forms/estat_edicio.h"
#include "forms/record_binder.h"

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace orvalda {

class ComprovacionsEnSortir;

class FinestraRegistre : public QDialog {
    Q_OBJECT
public:
    // What `Llista` and `Cercar` open: the list viewer, which positions the
    // window's recordset on the chosen record, and the find dialog, which
    // searches it in one field. The window shows the current row afterwards.
    using ObreLlista = std::function<void(FinestraRegistre& quinForm, Recordset& taulaDades)>;
    using ObreCercar = std::function<void(FinestraRegistre& quinForm, Recordset& dcCercar, const QString& nomCamp)>;

    ~FinestraRegistre() override;

    Context& context() const { return context_; }
    Recordset& registres() const { return *registres_; }
    RecordBinder& binder() const { return *binder_; }

    // The edit state, and the user's access letter for the window's area.
    short Estat = estat::Navegant;
    QString Acces() const { return LletraAcces(context_.AccessosUsuari, posicioAcces_); }

    void setObreLlista(ObreLlista obre) { obreLlista_ = std::move(obre); }
    void setObreCercar(ObreCercar obre) { obreCercar_ = std::move(obre); }

    // Shows the current row in every control, bound or the window's own.
    void MostraRegistre();

    BarraRegistre* AnuncTB = nullptr;

public slots:
    void AnuncTB_ButtonClick(const QString& clau);
    void Primero_Click();
    void Previo_Click();
    void Siguiente_Click();
    void Ultimo_Click();
    void Llista_Click();
    void Cercar_Click();
    void Salida_Click();
    void Borrar_Click();
    void Altas_Click();
    void Modificaciones_Click();
    void Aceptar_Click();

protected:
    // `posicioAcces`: the position of the window's area in the rights string.
    FinestraRegistre(Context& context, int posicioAcces, const QStringList& botons, QWidget* parent = nullptr);

    // Opens the window's recordset and starts browsing on its first row. Called
    // by the window once its controls and bindings exist.
    void ObreRegistres(const QString& sql);

    // Estat := estat, then the controls and the toolbar follow it.
    void CanviaEstat(short estat);

    // A list of the window read from the data file: the combo shows the
    // `mostrat` column of the rows of `sql` and carries their `lligat`. It is
    // read now, and again as each add or modification begins and whenever
    // the window becomes active, so that rows added since in another window
    // (a new fee type in the auxiliary tables) or at another station are
    // offered; what the user chose stays chosen. Throws Error.
    void LlistaDeTaula(QComboBox* combo, const QString& sql, const QString& mostrat, const QString& lligat);
    // Reads the window's lists again; a list whose rows are the same is left
    // untouched. A value the box shows whose row is gone from the table is
    // kept in the list, chosen, until another row is shown: the save stores
    // what the box shows. Throws Error.
    void RellegeixLlistes();
    // Whether the list's box shows one of the rows of its table as last read,
    // not a value kept after its row was gone, nor nothing.
    bool TriatDeLaLlista(const QComboBox* combo) const;

    // A check of the window to run as the user leaves `capsa` (a tax
    // number's letter, an account's control digits), which may ask and
    // correct the box. It waits while the keyboard is only on the menu bar,
    // a menu or another window; and `Aceptar` runs it first when the box
    // holds the keyboard, so what is saved is what the check left, and
    // leaving the box afterwards with the same text asks nothing again.
    void ComprovaEnSortir(QLineEdit* capsa, std::function<void()> comprovacio);

    // The window's accept checks; each failing check shows its message.
    virtual bool ComprovaRegistre() = 0;
    // Writes into the pending row what the bindings do not (after them).
    virtual void EscriuCampsPropis() {}
    // The window's own delete refusals, each with its message.
    virtual bool PotEsborrar() { return true; }
    // What stored elsewhere keeps the current row from being deleted, as the
    // user is told it ("" when nothing does). Asked before the question, and
    // again inside the delete's write-locked transaction once it is answered,
    // since another station may store it meanwhile; it must not wait for the user.
    virtual QString MotiuNoEsborrar() { return {}; }
    // Refills the controls that are not bound, whenever the current row changes.
    virtual void OmpleControlsPropis() {}
    // After every change of state, once the controls and the toolbar follow
    // it: the window's own exceptions to the locking rules.
    virtual void EstatCanviat() {}
    // Whether `Cercar` may search the field of this bound control (every
    // bound control by default).
    virtual bool EsCampDeCerca(const QWidget&) const { return true; }
    // After a save refused because another station changed the row: the row
    // has been read again under the user's edits (each bound control the
    // user changed keeps what was typed). The window's own controls keep what
    // the user typed unless the window says otherwise here.
    virtual void RellegitAmbEdicions() {}

    // The window's layout: the toolbar on top, the window's controls below.
    QVBoxLayout* disposicio() const { return disposicio_; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    // Where the current row is, to come back to it after the rows are read
    // again: its key, or its position when the recordset has no key.
    struct FilaActual {
        std::vector<std::pair<int, Value>> clau;
        int posicio = 0;
    };

    // Runs a button's work through the windows' slot guard; after a failure
    // the window is back browsing, on the row read again.
    void protegeix(void (FinestraRegistre::*accio)());
    void tornaANavegar();
    FilaActual filaActual() const;
    bool tornaALaFila(const FilaActual& fila);
    bool rellegeixAmbEdicions();

    void primero();
    void previo();
    void siguiente();
    void ultimo();
    void llista();
    void cercar();
    void salida();
    void borrar();
    void altas();
    void modificaciones();
    void aceptar();

    bool teRegistreActual() const;
    void vigilaControls();
    void primerControl();
    void rellegeixLlistesEnActivar();
    void treuValorsRetinguts();

    struct LlistaTaula {
        QPointer<QComboBox> combo;
        QString sql;
        QString mostrat;
        QString lligat;
    };

    Context& context_;
    int posicioAcces_;
    std::unique_ptr<Recordset> registres_;
    std::unique_ptr<RecordBinder> binder_;
    ComprovacionsEnSortir* comprovacionsEnSortir_ = nullptr;
    QVBoxLayout* disposicio_ = nullptr;
    ObreLlista obreLlista_;
    ObreCercar obreCercar_;
    QPointer<QWidget> darrerControl_;  // the bound control that last had the focus
    std::vector<LlistaTaula> llistes_;
    bool seguintSubfinestra_ = false;  // activations of the frame's child window are followed
};

}  // namespace orvalda
