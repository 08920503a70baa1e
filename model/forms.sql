-- The tables of the record-form framework and lists: the users' list
-- definitions and the display names of fields. Jet DDL and rows, run through
-- the dialect bridge. The upgrade refreshes NomCamps and copies the lists a
-- working file lacks from here.

-- One row per list: its name and its source query.
Create Table [SeleccioLlistes] (
  [Llista] Text (50) Not Null Primary Key,
  [SQL] Memo
);

-- One row per column of a list, numbered from 1.
Create Table [Llistes] (
  [Llista] Text (50) Not Null,
  [NumCamp] SmallInt Not Null,
  [NomCamp] Text (255),
  [Titol] Text (50),
  [Tamany] Long Default 1000,
  [OrdreInicial] Logical Default 0,
  Constraint [PrimaryKey] Primary Key ([Llista], [NumCamp])
);

-- The list names a new definition may take.
Create Table [LlistesPossibles] (
  [Llista] Text (50) Not Null Primary Key
);

-- Display names of fields.
Create Table [NomCamps] (
  [NomCamp] Text (64) Not Null Primary Key,
  [Traduccio0] Text (100)
);

-- The members' list, which the member window opens by name; its titles are
-- field names, shown through NomCamps.
Insert Into [LlistesPossibles] ([Llista]) Values ('Abonats');
Insert Into [SeleccioLlistes] ([Llista], [SQL]) Values ('Abonats', 'Select * From Socis');
Insert Into [Llistes] ([Llista], [NumCamp], [NomCamp], [Titol], [Tamany], [OrdreInicial]) Values ('Abonats', 1, '[CodiSoci]', 'CodiSoci', 1000, True);
Insert Into [Llistes] ([Llista], [NumCamp], [NomCamp], [Titol], [Tamany], [OrdreInicial]) Values ('Abonats', 2, '[Nom]', 'Nom', 1500, False);
Insert Into [Llistes] ([Llista], [NumCamp], [NomCamp], [Titol], [Tamany], [OrdreInicial]) Values ('Abonats', 3, '[Cognom1]', 'Cognom1', 1800, False);
Insert Into [Llistes] ([Llista], [NumCamp], [NomCamp], [Titol], [Tamany], [OrdreInicial]) Values ('Abonats', 4, '[Cognom2]', 'Cognom2', 1800, False);
Insert Into [Llistes] ([Llista], [NumCamp], [NomCamp], [Titol], [Tamany], [OrdreInicial]) Values ('Abonats', 5, '[NIF]', 'NIF', 1200, False);
Insert Into [Llistes] ([Llista], [NumCamp], [NomCamp], [Titol], [Tamany], [OrdreInicial]) Values ('Abonats', 6, '[Matricula]', 'Matricula', 1200, False);
Insert Into [Llistes] ([Llista], [NumCamp], [NomCamp], [Titol], [Tamany], [OrdreInicial]) Values ('Abonats', 7, '[Telefon]', 'Telefon', 1200, False);
Insert Into [Llistes] ([Llista], [NumCamp], [NomCamp], [Titol], [Tamany], [OrdreInicial]) Values ('Abonats', 8, '[Tarja]', 'Tarja', 1500, False);

-- The members' fields as the member window labels them.
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('CodiSoci', 'Codi Soci');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('NumeroCarnet', 'Número carnet');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Nom', 'Nom');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Cognom1', 'Primer cognom');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Cognom2', 'Segon cognom');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('NIF', 'N.I.F.');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Matricula', 'Matricula');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Model', 'Model');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Adreca', 'Adreça');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Poblacio', 'Població');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('CP', 'Codi Postal');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Telefon', 'Telèfon');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('DataAlta', 'Data d''alta');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('DataBaixa', 'Baixa');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('TipusSoci', 'Tipus de Soci');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('TipusQuota', 'Tipus de quota');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Descompte', 'Descompte');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Diposit', 'Diposit');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('IBAN', 'IBAN');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('BIC', 'BIC');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('RefMandat', 'Ref. Mandat');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('DataSignaturaMandat', 'Data sig. mandat');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('PersonaFisica', 'Persona física');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('PrimerRebut', 'Primer rebut');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('FormaPagament', 'Forma pagament');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('CobrarExcesos', 'Tarifa excesos');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('PassarPerRecepcio', 'Passar per recepció');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Dins', 'Ara és dins');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Tarja', 'Tarja assignada');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('OffLine', 'Off Line');
Insert Into [NomCamps] ([NomCamp], [Traduccio0]) Values ('Observacions', 'Observacions');
