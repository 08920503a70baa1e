// `frmImportarInformes`: whole report definitions moved between the program's
// data file and another data file. Importing, the user picks a file, marks
// reports of it and copies them in; exporting, the user picks a file (made
// from the program folder's `Model.mdb` when it does not exist yet, with any
// missing report table created in it), marks reports of the program's file
// and copies them out. The catalogue sets `EsImportacio`, then calls
// `Mostrar`.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <array>
#include <memory>

#include "data/connection.h"

namespace orvalda {

struct Context;
class ModelConsulta;

inline const QString kBaseDadesTreball = QStringLiteral("No pot seleccionar la base de dades de treball");
inline const QString kErrorObrintBaseDades = QStringLiteral("Error obrint la base de dades especificada");
inline const QString kNoExisteixModel = QStringLiteral("Atenció: No existeix la base de dades model");
// A new export file whose folder is missing, or cannot be written in ('%1': the folder).
inline const QString kNoExisteixCarpeta = QStringLiteral("No existeix la carpeta '%1'");
inline const QString kNoEsPotEscriureCarpeta = QStringLiteral("No es pot escriure a la carpeta '%1'");
inline const QString kBaseDadesIncorrecta = QStringLiteral("La base de dades especificada no és correcta");
inline const QString kNoHiHaInformesImportar = QStringLiteral("No hi ha informes per importar");
inline const QString kCapInformeSeleccionat = QStringLiteral("No s'ha seleccionat cap informe");
inline const QString kCapInformePerSeleccionar = QStringLiteral("No hi ha cap informe per seleccionar");
inline const QString kCapBaseDadesOberta = QStringLiteral("No s'ha obert cap base de dades");

class frmImportarInformes : public QDialog {
    Q_OBJECT
public:
    explicit frmImportarInformes(Context& context, QWidget* parent = nullptr);
    ~frmImportarInformes() override;

    // Set by the opener before `Mostrar`: True imports, False exports.
    bool EsImportacio = false;

    // Loads the window and shows it modally through the dialog port.
    int Mostrar();

    QLineEdit* txtRuta = nullptr;   // the chosen file's folder, as chosen
    QLineEdit* txtArxiu = nullptr;  // its name, as chosen
    QLineEdit* txtData = nullptr;   // when it was made
    QLabel* lblFields(int index) const { return lblFields_.at(static_cast<size_t>(index)); }
    QPushButton* cmdSeleccio = nullptr;
    QTableView* grdInformes = nullptr;  // rows are marked by selecting them
    QWidget* frameInformes = nullptr;   // the list and its buttons; hidden while an import has no file
    QPushButton* Marcar = nullptr;
    QPushButton* Desmarcar = nullptr;
    QPushButton* Gravar = nullptr;
    QPushButton* Sortir = nullptr;
    QProgressBar* pbInformes = nullptr;

    // The reports listed; none while an import has no file.
    ModelConsulta* datInformes() const { return datInformes_.get(); }
    // The other file, open once one was chosen.
    Connection& ConnexioAltraBD() { return altra_; }

public slots:
    void Form_Load();
    void cmdSeleccio_Click();
    void Gravar_Click();
    void Marcar_Click();
    void Desmarcar_Click();
    void Sortir_Click();

private:
    void construeix();
    void selecciona();
    void preparaExportacio();
    void preparaImportacio();
    void copiaMarcats();
    // The list over a connection, its key hidden and its description shown.
    void mostraLlista(Connection& connexio);
    void treuLlista();
    void tancaAltra();
    // A refused file: no file is chosen any more, and none is shown.
    void descartaTria();
    void missatge(const QString& text, int icona = 16);

    Context& context_;
    Connection dades_;  // the program's file, for the export's list
    Connection altra_;
    std::unique_ptr<ModelConsulta> datInformes_;
    std::array<QLabel*, 3> lblFields_{};
};

}  // namespace orvalda
