// The console's rolling list of passages: six rows, the newest written over
// the oldest, with one empty row between them. `MostraPas` is how the passage
// decision and the hub loop put a passage on it; the console shows the rows.
#pragma once

#include <QString>
#include <array>
#include <functional>

namespace orvalda {

// What a passage is shown through. The console implements it (through
// `LlistaPassosRotativa` below); tests may record the calls.
class MostradorPassos {
public:
    virtual ~MostradorPassos() = default;
    virtual void MostraPas(const QString& Nom, const QString& Matricula, const QString& Tarja, const QString& Codi,
                           int IndexTorn, const QString& Motiu, bool Correcte) = 0;
};

// One row of the list, as its labels and pictures show it.
struct FilaPas {
    QString lblNom, lblMatricula, lblTarja, lblCodi, lblTorn, lblMotiu;
    bool picOK = false;
    bool picStop = false;
    bool buida() const { return !picOK && !picStop && lblNom.isEmpty() && lblCodi.isEmpty() && lblTorn.isEmpty(); }
};

class LlistaPassosRotativa : public MostradorPassos {
public:
    static constexpr int kFiles = 6;

    LlistaPassosRotativa() { Buida(); }

    // Every row emptied and the next passage at row 0, as the console loads.
    void Buida();
    void MostraPas(const QString& Nom, const QString& Matricula, const QString& Tarja, const QString& Codi,
                   int IndexTorn, const QString& Motiu, bool Correcte) override;

    int PosicioPas() const { return posicioPas_; }
    // The row holding the newest passage: the one before `PosicioPas`, cyclically.
    int filaDarrera() const { return (posicioPas_ + kFiles - 1) % kFiles; }
    const FilaPas& fila(int index) const { return files_.at(static_cast<size_t>(index)); }

    // Called after every change with the rows that changed, so a window can
    // repaint them.
    std::function<void(int fila)> filaCanviada;

private:
    void canviada(int index) {
        if (filaCanviada) filaCanviada(index);
    }

    std::array<FilaPas, kFiles> files_{};
    int posicioPas_ = 0;
};

}  // namespace orvalda
