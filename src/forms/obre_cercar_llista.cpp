#include "forms/obre_cercar_llista.h"

#include "forms/frm_cercar.h"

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

}  // namespace orvalda
