-- The tables that the database upgrade keeps in step with this model and
-- nothing else reads: the screen definitions of the auxiliary tables, the
-- export definitions and the history of the tables. Jet DDL and rows, run
-- through the dialect bridge. The upgrade's metadata refresh copies their rows
-- from here by key: screens by `CodiPantalla`, exports by `Clau`, the history
-- by `NomTaula`.

-- One row per screen of an auxiliary table.
Create Table [TaulesAuxiliarsDefinicioPantalles] (
  [CodiPantalla] Text (50) Not Null Primary Key,
  [Descripcio] Text (100),
  [NomTaula] Text (64),
  [InstruccioSQL] Memo
);

-- The fields of a screen, numbered from 1.
Create Table [TaulesAuxiliarsDefinicioCamps] (
  [CodiPantalla] Text (50) Not Null,
  [NumCamp] SmallInt Not Null,
  [NomCamp] Text (64),
  [Titol] Text (50),
  [Amplada] Long,
  [Obligatori] Logical Default 0,
  Constraint [PrimaryKey] Primary Key ([CodiPantalla], [NumCamp])
);

-- The tables a screen looks values up in.
Create Table [TaulesAuxiliarsRelacionsExternes] (
  [CodiPantalla] Text (50) Not Null,
  [NumRelacio] SmallInt Not Null,
  [NomCamp] Text (64),
  [TaulaExterna] Text (64),
  [CampExtern] Text (64),
  Constraint [PrimaryKey] Primary Key ([CodiPantalla], [NumRelacio])
);

-- One row per export definition.
Create Table [ExportacionsDefinicioGeneral] (
  [Clau] Text (50) Not Null Primary Key,
  [Descripcio] Text (100),
  [InstruccioSQL] Memo,
  [NomFitxer] Text (255)
);

-- The fields an export writes, in order.
Create Table [ExportacionsDefinicioCamps] (
  [Clau] Text (50) Not Null,
  [NumCamp] SmallInt Not Null,
  [NomCamp] Text (64),
  [TipusCamp] SmallInt,
  [Longitud] SmallInt,
  [Format] Text (50),
  Constraint [PrimaryKey] Primary Key ([Clau], [NumCamp])
);

-- Joins between the queries of an export.
Create Table [ExportacionsRelacions] (
  [Clau] Text (50) Not Null,
  [NumLinia] SmallInt Not Null,
  [NomCamp1] Text (64),
  [NomCamp2] Text (64),
  Constraint [PrimaryKey] Primary Key ([Clau], [NumLinia])
);

-- The kinds of an export field.
Create Table [ExportacionsTipusCamps] (
  [TipusCamp] SmallInt Not Null Primary Key,
  [Descripcio] Text (50)
);

-- One row per table the program has known, with the version that brought it.
Create Table [HistoricTaules] (
  [NomTaula] Text (64) Not Null Primary Key,
  [Versio] Text (10),
  [Descripcio] Text (100)
);

Insert Into [ExportacionsTipusCamps] ([TipusCamp], [Descripcio]) Values (1, 'Text');
Insert Into [ExportacionsTipusCamps] ([TipusCamp], [Descripcio]) Values (2, 'Número');
Insert Into [ExportacionsTipusCamps] ([TipusCamp], [Descripcio]) Values (3, 'Data');
Insert Into [ExportacionsTipusCamps] ([TipusCamp], [Descripcio]) Values (4, 'Import');

Insert Into [HistoricTaules] ([NomTaula], [Versio], [Descripcio]) Values ('Socis', '1.0', 'Abonats');
Insert Into [HistoricTaules] ([NomTaula], [Versio], [Descripcio]) Values ('Rebuts', '1.0', 'Rebuts');
Insert Into [HistoricTaules] ([NomTaula], [Versio], [Descripcio]) Values ('RegistreEntrades', '1.0', 'Registre de passos');
Insert Into [HistoricTaules] ([NomTaula], [Versio], [Descripcio]) Values ('Tiquets', '1.0', 'Tiquets');
