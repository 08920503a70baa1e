// The pictures of the main window's button bar, of the report-definition
// windows and of the login window, drawn here so that they need no files.
// The record toolbar's pictures are the record toolbar's own.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace orvalda {

// A picture by the name of the button that carries it: "Abonats",
// "Cobraments", "Facturacio", "Torns", "Copia", "Informes", "Sortir";
// "Impressions" (the report definitions); "PC" (the login window).
// An unknown name gives an empty picture.
QPixmap Imatge(const QString& nom, int mida = 40);
QIcon Icona(const QString& nom);

}  // namespace orvalda
