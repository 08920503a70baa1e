// The pictures of the record toolbar's buttons, drawn in code so that they
// need no image files. The help window that explains the toolbar shows the
// same pictures.
#pragma once

#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QString>

namespace orvalda {

// The picture of a standard button by its name ("Primero", "Previo",
// "Siguiente", "Ultimo", "Llista", "Cercar", "Salida", "Borrar", "Altas",
// "Modificaciones", "Aceptar", "Cancelar" for the list windows, "Grafic",
// "Ampliar" and "Reduir" for the report layout view, and "Duplicar",
// "Importar", "Exportar", "Marcar" and "Desmarcar" for the report catalogue
// and its transfer window). An
// unknown name gives a null picture.
QPixmap ImatgeBotoRegistre(const QString& nom, int mida = 32);
QIcon IconaBotoRegistre(const QString& nom);

// A picture button of the record windows: named `nom`, showing picture
// `imatge`, and never the dialog's default button (Enter moves between fields).
QPushButton* BotoImatgeRegistre(QWidget* parent, const QString& nom, const QString& imatge);

// The foot of an editor window: its "Aceptar" (a tick) and "Cancelar" (the
// exit door) picture buttons at the right end of a row.
QHBoxLayout* PeuAceptarCancelar(QWidget* parent, QPushButton*& aceptar, QPushButton*& cancelar);

}  // namespace orvalda
