#include "access/llista_passos.h"

namespace orvalda {

void LlistaPassosRotativa::Buida() {
    posicioPas_ = 0;
    for (int r = 0; r < kFiles; ++r) {
        files_[static_cast<size_t>(r)] = FilaPas();
        canviada(r);
    }
}

void LlistaPassosRotativa::MostraPas(const QString& Nom, const QString& Matricula, const QString& Tarja,
                                     const QString& Codi, int IndexTorn, const QString& Motiu, bool Correcte) {
    const int r = posicioPas_;
    FilaPas& fila = files_[static_cast<size_t>(r)];
    fila.lblNom = Nom;
    fila.lblMatricula = Matricula;
    fila.lblTarja = Tarja;
    fila.lblCodi = Codi;
    fila.lblTorn = QString::number(IndexTorn + 1);
    fila.lblMotiu = Motiu;
    fila.picOK = Correcte;
    fila.picStop = !Correcte;
    canviada(r);

    // The row after the newest is emptied: it parts the newest passage from
    // the oldest one still shown.
    posicioPas_ = (r + 1) % kFiles;
    files_[static_cast<size_t>(posicioPas_)] = FilaPas();
    canviada(posicioPas_);
}

}  // namespace orvalda
