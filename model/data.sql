-- The tables of the application shell and data layer: the parameter store,
-- users and profiles, and the core tables of members, receipts, passages,
-- tickets and their auxiliary tables. Jet DDL, run through the dialect bridge.
-- Every number is computed by the code that adds a row: no counter columns.

-- Shared settings, one row per named parameter; values of every kind as text.
Create Table [Configuracio] (
  [Parametre] Text (50) Not Null Primary Key,
  [Valor] Text (255)
);
-- The report keys of the four printed documents name the model's own definitions.
Insert Into [Configuracio] ([Parametre], [Valor]) Values ('DocRebut', 'DocRebut');
Insert Into [Configuracio] ([Parametre], [Valor]) Values ('DocTiquet', 'DocTiquet');
Insert Into [Configuracio] ([Parametre], [Valor]) Values ('DocTancament', 'DocTancament');
Insert Into [Configuracio] ([Parametre], [Valor]) Values ('DocTancamentEspecial', 'DocTancamentEspecial');

-- Access profiles: a rights string of one letter per area (D, L, E).
Create Table [Perfils] (
  [CodiPerfil] Text (20) Not Null Primary Key,
  [DescripcioPerfil] Text (50),
  [Accessos] Text (20)
);

-- User accounts; the password is stored as a salted hash ("" is no password).
Create Table [Usuaris] (
  [CodiUsuari] Text (20) Not Null Primary Key,
  [NomUsuari] Text (50),
  [Perfil] Text (20),
  [PasswordUsuari] Text (80)
);
Create Index [Perfil] On [Usuaris] ([Perfil]);

-- Members.
Create Table [Socis] (
  [CodiSoci] Text (5) Not Null Primary Key,
  [Nom] Text (50),
  [Cognom1] Text (50),
  [Cognom2] Text (50),
  [Matricula] Text (10),
  [NumeroCarnet] SmallInt,
  [Tarja] Text (20),
  [TipusSoci] Text (20),
  [TipusQuota] Text (20),
  [FormaPagament] Long,
  [CobrarExcesos] Text (1),
  [Descompte] Double,
  [DataAlta] DateTime,
  [DataBaixa] DateTime,
  [DataSignaturaMandat] DateTime,
  [Dins] Logical Default 0,
  [PassarPerRecepcio] Logical Default 0,
  [OffLine] Logical Default 0,
  [PrimerRebut] Logical Default 0,
  [PersonaFisica] Logical Default 0,
  [CodiBanc] Text (4),
  [CodiAgencia] Text (4),
  [DC] Text (2),
  [Compte] Text (10),
  [IBAN] Text (34),
  [BIC] Text (11),
  [RefMandat] Text (35),
  [NIF] Text (10),
  [Adreca] Text (50),
  [Poblacio] Text (50),
  [CP] Text (5),
  [Telefon] Text (9),
  [Model] Text (50),
  [Diposit] Text (8),
  [Observacions] Memo
);
-- Turnstiles look members up by card.
Create Index [Tarja] On [Socis] ([Tarja]);
Create Index [TipusSoci] On [Socis] ([TipusSoci]);
Create Index [Cognoms] On [Socis] ([Cognom1], [Cognom2], [Nom]);

-- Receipts, identified by series and number.
Create Table [Rebuts] (
  [CodiSoci] Text (5),
  [Serie] Text (10) Not Null,
  [NumFactura] Text (10) Not Null,
  [Data] DateTime,
  [Import] Currency,
  [FormaPagament] Long,
  [CodiBancFact] Text (10),
  [Impres] Logical Default 0,
  [Marca] Text (20),
  [DataCobrament] DateTime,
  [DataImpagament] DateTime,
  Constraint [PrimaryKey] Primary Key ([Serie], [NumFactura])
);
-- A member's receipts, latest first, then highest series (a Norma 19 return walks them so).
Create Index [CodiSoci] On [Rebuts] ([CodiSoci], [Data], [Serie], [NumFactura]);
Create Index [Data] On [Rebuts] ([Data]);
-- The collections list reads the receipts in number order, a page at a time.
Create Index [NumFactura] On [Rebuts] ([NumFactura], [Serie]);

-- One row per passage decision at a turnstile.
Create Table [RegistreEntrades] (
  [CodiSoci] Text (5),
  [DataRegistre] DateTime,
  [HoraEntrada] DateTime,
  [Torn] SmallInt,
  [Correcte] Logical Default 0,
  [Perque] Text (50),
  [Exces] Currency Default 0,
  [FacturatOBorrat] Logical Default 0,
  [Serie] Text (10),
  [NumFactura] Text (10)
);
Create Index [CodiSoci] On [RegistreEntrades] ([CodiSoci], [DataRegistre]);
Create Index [DataRegistre] On [RegistreEntrades] ([DataRegistre]);
-- The invoicing run sums and marks each member's unbilled excess charges.
Create Index [Facturacio] On [RegistreEntrades] ([CodiSoci], [FacturatOBorrat]);

-- Visitor tickets collected at the pay desk.
Create Table [Tiquets] (
  [NumTiquet] Long Not Null Primary Key,
  [DataEntrada] DateTime,
  [HoraEntrada] DateTime,
  [DataSortida] DateTime,
  [HoraSortida] DateTime,
  [Import] Currency,
  [NumIntern] Text (7),
  [Tarifa] Byte,
  [ValidacioSortida] SmallInt Default 0,
  [Tancat] Text (20),
  [Serie] Text (1),
  [Numero] Long
);
Create Index [DataSortida] On [Tiquets] ([DataSortida], [HoraSortida]);
Create Index [NumIntern] On [Tiquets] ([NumIntern]);
Create Index [Tancat] On [Tiquets] ([Tancat]);
-- The numbering of the ticket series continues from the highest number.
Create Index [Numero] On [Tiquets] ([Numero]);

-- Member types and their daily access window.
Create Table [TipusSoci] (
  [TipusSoci] Text (20) Not Null Primary Key,
  [Descripcio] Text (50),
  [HoraEntradaMinima] DateTime,
  [HoraEntradaMaxima] DateTime,
  [DiesAcces] Text (10)
);

-- Fee types.
Create Table [TipusQuota] (
  [TipusQuota] Text (20) Not Null Primary Key,
  [Descripcio] Text (50),
  [NumRebuts] SmallInt
);

-- The fee of each pair of member type and fee type.
Create Table [DefImports] (
  [TipusSoci] Text (20) Not Null,
  [TipusQuota] Text (20) Not Null,
  [Import] Currency Default 0,
  Constraint [PrimaryKey] Primary Key ([TipusSoci], [TipusQuota])
);
Create Index [TipusQuota] On [DefImports] ([TipusQuota]);

-- Payment forms.
Create Table [FormesPagament] (
  [CodiFormaPagament] Long Not Null Primary Key,
  [Descripcio] Text (50),
  [RebutDomiciliat] Logical Default 0
);

-- The company's own collecting banks.
Create Table [BancsFact] (
  [CodiBancFact] Text (10) Not Null Primary Key,
  [Descripcio] Text (50),
  [CodiBanc] Text (4),
  [CodiOficina] Text (4),
  [DC] Text (2),
  [CodiCompte] Text (10),
  [IBAN] Text (34),
  [BIC] Text (11),
  [Titular] Text (70),
  [NIF] Text (20),
  [Sufixe] Text (3),
  [Adreca] Text (50),
  [Poblacio] Text (50),
  [CP] Text (5),
  [Telefon] Text (15),
  [Fax] Text (15),
  [Contacte] Text (50),
  [Ordre] SmallInt,
  [FinsAImport] Currency
);

-- Directory of banks.
Create Table [LlistaBancs] (
  [CodiBIC] Text (11),
  [NomBanc] Text (100),
  [CodiBanc] Text (4)
);
Create Index [CodiBanc] On [LlistaBancs] ([CodiBanc]);
Create Index [CodiBIC] On [LlistaBancs] ([CodiBIC]);

-- A new database has the administrators' profile, with write access to all
-- eleven areas, and the user ADMIN in it with no password.
Insert Into [Perfils] ([CodiPerfil], [DescripcioPerfil], [Accessos]) Values ('ADMIN', 'Administradors', 'EEEEEEEEEEE');
Insert Into [Usuaris] ([CodiUsuari], [NomUsuari], [Perfil], [PasswordUsuari]) Values ('ADMIN', 'Administrador', 'ADMIN', '');
