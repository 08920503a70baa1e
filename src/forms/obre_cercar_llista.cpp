#include "forms/obre_cercar_llista.h"

#include "forms/frm_cercar.h"
#include "forms/frm_llista.h"

namespace orvalda {

FinestraRegistre::ObreCercar ObreFrmCercar() {
    return [](FinestraRegistre& quinForm, Recordset& dcCercar, const QString& nomCamp) {
        frmCercar frm(quinForm.context(), &quinForm);
        frm.NomCamp = nomCamp;
        frm.dcCercar = &dcCercar;
        frm.QuinForm = [&quinForm] { quinForm.MostraRegistre(); };
        frm.Buscar1Sol = false;
        frm.Mostrar();
    };
}

FinestraRegistre::ObreLlista ObreFrmLlista(const QString& NomLlista, const QString& NomCamp1Clau,
                                           const QString& NomCamp2Clau, const QString& NomCamp3Clau,
                                           const QString& Filtre) {
    return [=](FinestraRegistre& quinForm, Recordset& taulaDades) {
        frmLlista frm(quinForm.context(), &quinForm);
        frm.NomLlista = NomLlista;
        frm.Filtre = Filtre;
        frm.NomCamp1Clau = NomCamp1Clau;
        frm.NomCamp2Clau = NomCamp2Clau;
        frm.NomCamp3Clau = NomCamp3Clau;
        frm.TaulaDades = &taulaDades;
        frm.QuinForm = [&quinForm] { quinForm.MostraRegistre(); };
        frm.Mostrar();
    };
}

}  // namespace orvalda
