// The pictures of the program's buttons, drawn here so that they need no
// files: the main window's button bar, the record toolbar's buttons as the
// help window shows them, and the login window's picture.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace orvalda {

// A picture by the name of the button that carries it: "Abonats",
// "Cobraments", "Facturacio", "Torns", "Copia", "Informes", "Sortir";
// "Primero", "Previo", "Siguiente", "Ultimo", "Borrar", "Cercar", "Llista",
// "Impressions", "Altas", "Modificaciones", "Aceptar", "Salida"; "PC".
// An unknown name gives an empty picture.
QPixmap Imatge(const QString& nom, int mida = 40);
QIcon Icona(const QString& nom);

}  // namespace orvalda
