// A bank remittance as its writers see it: the billing bank that collects and
// the receipts it debits, each with its member's bank details, read by key
// from the data file. The collections window reads them here, checks them
// (billing/remesa_xml.h, billing/remesa_n19.h), has the file built in memory
// and then writes it and marks the receipts (billing/grava_remesa.h).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "billing/accions_cobraments.h"
#include "data/connection.h"
#include "data/money.h"

namespace orvalda {

// The row of `BancsFact` that collects the remittance (Null texts read as "").
struct BancRemesa {
    QString CodiBancFact;
    QString Titular;
    QString NIF;
    QString Sufixe;
    QString IBAN;
    QString BIC;
    QString CodiBanc;
    QString CodiOficina;
    QString DC;
    QString CodiCompte;
};

// One receipt with what the files need of its member (Null texts read as "").
struct RebutRemesa {
    QString Serie;
    QString NumFactura;
    QString CodiSoci;                     // `Rebuts.CodiSoci`
    Money Import;                         // as stored, four decimals
    std::optional<QString> CodiBancFact;  // none for a receipt without a bank
    bool PrimerRebut = false;             // Null reads as False
    std::optional<QString> RefMandat;
    std::optional<QDate> DataSignaturaMandat;
    QString BIC;
    QString Nom;
    QString Cognom1;
    QString Cognom2;
    bool PersonaFisica = false;
    QString NIF;
    QString IBAN;
    QString CodiBanc;
    QString CodiAgencia;
    QString DC;
    QString Compte;
    // The receipt's charge as read: a remittance refuses a receipt charged,
    // paid or returned at another station since (billing/grava_remesa.h).
    Value DataCobrament;
    Value DataImpagament;
    // Its charge as the collections list showed it when it was chosen (none
    // where no list showed it): a remittance refuses a receipt charged since.
    std::optional<EstatMostrat> mostrat;

    // "A/0000000123", how the files and the messages name it.
    QString referencia() const { return Serie + QLatin1Char('/') + NumFactura; }
    // "A/0000000123 (soci 00012 Jordi Vila Puig)": a fault names the receipt
    // and whose record to mend.
    QString descripcio() const;
};

// The one billing bank of a selection: receipts without a bank go with the
// others; two different banks, or none at all, make no remittance.
enum class BancsSeleccio { Un, Cap, Diferents };

struct RebutsRemesa {
    std::vector<RebutRemesa> rebuts;  // in selection order; receipts deleted meanwhile are left out
    BancsSeleccio bancs = BancsSeleccio::Cap;
    QString CodiBancFact;  // the bank, when there is one
    bool HiHaPrimers = false;
    bool HiHaRecurrents = false;
};

// Reads the selected receipts with their members. Throws the engine's Error.
RebutsRemesa LlegeixRebutsRemesa(Connection& connexio, const std::vector<ClauRebut>& claus);
// The billing bank's row; none when no bank has the code.
std::optional<BancRemesa> LlegeixBancRemesa(Connection& connexio, const QString& CodiBancFact);

// The amount a bank file carries: `Import` rounded to cents, a half upward.
Money ImportRemesa(const RebutRemesa& rebut);
// A whole IBAN: two letters, two check digits, up to 30 letters and digits,
// the check digits right (ISO 7064 MOD 97-10); a Spanish one holds a domestic
// account whose own control digits are right.
bool IBANValid(const QString& iban);
// A BIC of the ISO 9362 form the SEPA schema takes (8 or 11 characters).
bool BICValid(const QString& bic);
// Exactly `digits` decimal digits.
bool SonXifres(const QString& text, int digits);

// The heading of the list of faults that keeps a remittance from being written.
inline const QString kFaltesRemesa = QStringLiteral("No s'ha generat el disquet:");
// The list as one message: the heading, then a line per fault; past
// `kMaxLiniesFaltes` the rest are counted, so the box still fits on the screen.
inline constexpr int kMaxLiniesFaltes = 30;
QString MissatgeFaltes(const QStringList& faltes);

}  // namespace orvalda
