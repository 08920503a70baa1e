-- The tables of the report definitions: each layout's general definition, its
-- items, the relations of its bodies, its filters, the per-computer printer
-- choice and printer-kind mapping, and the two catalogues that come with the
-- model (item kinds, categories). Jet DDL and rows, run through the dialect
-- bridge. Columns keep their order: definitions are copied between files by
-- position.

-- One row per report layout. `Impresora` names the printer it is meant for;
-- `ColorFons` is a colour with red in the low byte.
Create Table [ImpressionsDefinicioGeneral] (
  [Clau] Text (50) Not Null Primary Key,
  [Descripcio] Text (50),
  [Impresora] Text (255),
  [InstruccioSQL] Memo,
  [Proporcional] Logical Default 0,
  [NumCaracters] Long,
  [Etiqueta] Logical Default 0,
  [X1] Double,
  [Y1] Double,
  [DeltaX] Double,
  [DeltaY] Double,
  [NumX] Long,
  [NumY] Long,
  [ColorFons] Long,
  [Nivell] SmallInt,
  [Categoria] Text (20)
);

-- One row per item of a layout: `NumCos` 0 on the page, n inside body n.
-- Coordinates in millimetres of the page.
Create Table [ImpressionsDefinicioCamps] (
  [Clau] Text (50) Not Null,
  [NumCos] SmallInt Not Null,
  [NumLinia] SmallInt Not Null,
  [TipusCamp] SmallInt,
  [NomCamp] Text (255),
  [X1] Double,
  [Y1] Double,
  [X2] Double,
  [Y2] Double,
  [Gruix] SmallInt,
  [Color] Long,
  [LongitudMaxima] SmallInt,
  [MultiLinia] Logical Default 0,
  [Interliniat] Double,
  [NomFont] Text (50),
  [Italica] Logical Default 0,
  [Negreta] Logical Default 0,
  [MidaFont] Double,
  [Alineacio] SmallInt,
  [InstruccioSQL] Memo,
  [FormatNumeric] Text (50),
  [Sumar] Logical Default 0,
  [Absolut] Logical Default 0,
  [ImprimirEnPlanes] SmallInt,
  Constraint [PrimaryKey] Primary Key ([Clau], [NumCos], [NumLinia])
);

-- The item kinds, 1 to 17; no window writes them.
Create Table [ImpressionsTipusCamps] (
  [TipusCamp] SmallInt Not Null Primary Key,
  [Descripcio] Text (50),
  [PermesEnCos] Logical Default 0
);

-- Report categories; no window writes them.
Create Table [ImpressionsCategories] (
  [CodiCategoria] Text (20) Not Null Primary Key,
  [Descripcio] Text (50)
);

-- Joins between a body's query (`NumCos2`) and its parent's (`NumCos1`, 0 the
-- page), numbered from 1 within the pair.
Create Table [ImpressionsRelacions] (
  [Clau] Text (50) Not Null,
  [NumCos1] SmallInt Not Null,
  [NumCos2] SmallInt Not Null,
  [NumLinia] SmallInt Not Null,
  [NomCamp1] Text (255),
  [NomCamp2] Text (255),
  [Separador] Text (50),
  Constraint [PrimaryKey] Primary Key ([Clau], [NumCos1], [NumCos2], [NumLinia])
);

-- Questions asked when a report or body prints. `TipusCamp` is the column's
-- kind as one digit: "0" text, "1" number, "2" date, "3" yes/no.
Create Table [ImpressionsFiltres] (
  [Clau] Text (50) Not Null,
  [NumCos] SmallInt Not Null,
  [NomCamp] Text (255) Not Null,
  [Titol] Text (100),
  [TipusDada] SmallInt,
  [InstruccioSQL] Memo,
  [TipusCamp] Text (1),
  Constraint [PrimaryKey] Primary Key ([Clau], [NumCos], [NomCamp])
);

-- The printer a computer uses for one report ("*": every report).
Create Table [ImpressionsPerOrdinador] (
  [Clau] Text (50) Not Null,
  [Ordinador] Text (50) Not Null,
  [Impressora] Text (255),
  Constraint [PrimaryKey] Primary Key ([Clau], [Ordinador])
);

-- The installed printer, tray, paper and orientation a computer ("*": every
-- computer) uses for a printer kind. Paper sizes in tenths of a millimetre,
-- portrait.
Create Table [ImpressionsAssignacions] (
  [Ordinador] Text (50) Not Null,
  [TipusImpresora] Text (255) Not Null,
  [Impresora] Text (255),
  [NomSafata] Text (24),
  [NumSafata] SmallInt,
  [NomPaper] Text (64),
  [NumPaper] SmallInt,
  [OrientacioVertical] Logical,
  [AmplePaper] Long,
  [AltPaper] Long,
  Constraint [PrimaryKey] Primary Key ([Ordinador], [TipusImpresora])
);

-- The kinds by the names the item editor lists; `PermesEnCos` marks those a
-- body on the page may hold.
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (1, 'Linia', True);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (2, 'Caixa', True);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (3, 'Imatge', False);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (4, 'Imatge en camp', False);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (5, 'Texte', True);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (6, 'Camp', True);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (7, 'Cos', True);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (8, 'Data impressió', False);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (9, 'Hora impressió', False);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (10, 'Número de pàgina', False);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (11, 'Texte suma', False);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (12, 'Valor suma', False);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (13, 'Número de registre', True);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (14, 'Texte compost', True);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (15, 'Filtre', False);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (16, 'Camp CB39', True);
Insert Into [ImpressionsTipusCamps] ([TipusCamp], [Descripcio], [PermesEnCos]) Values (17, 'Camp CB128C', True);
