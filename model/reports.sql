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

-- The four documents the program prints, plainly laid out so that a fresh
-- data file prints them; users redesign them in the report windows. A ticket
-- on an 80 mm roll, the shift closing and the day's series A list on A4 with
-- their rows in a body and the total on the last page, a receipt on A4.
Insert Into [ImpressionsDefinicioGeneral] ([Clau], [Descripcio], [Impresora], [InstruccioSQL], [Proporcional], [NumCaracters], [Etiqueta], [X1], [Y1], [DeltaX], [DeltaY], [NumX], [NumY], [ColorFons], [Nivell], [Categoria])
  Values ('DocTiquet', 'Tiquet de caixa', '', 'Select * From Tiquets Order By NumTiquet', False, 0, False, 0, 0, 0, 0, 0, 0, 16777215, 5, '');
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 1, 5, 'TIQUET DE PÀRQUING', 40, 5, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 12, 2, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 2, 5, 'Número:', 5, 15, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 3, 6, 'NumTiquet', 75, 15, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 4, 5, 'Entrada:', 5, 21, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 5, 6, 'DataEntrada', 50, 21, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, 'dd/mm/yyyy', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 6, 6, 'HoraEntrada', 75, 21, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, 'hh:nn', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 7, 5, 'Sortida:', 5, 27, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 8, 6, 'DataSortida', 50, 27, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, 'dd/mm/yyyy', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 9, 6, 'HoraSortida', 75, 27, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, 'hh:nn', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 10, 1, Null, 5, 34, 75, 34, 1, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 11, 5, 'Import:', 5, 37, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 12, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 12, 6, 'Import', 75, 37, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 12, 1, Null, '#,##0.00 €', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 13, 17, 'NumTiquet', 40, 46, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 8, 2, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 14, 8, Null, 5, 66, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 8, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTiquet', 0, 15, 9, Null, 75, 66, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 8, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioGeneral] ([Clau], [Descripcio], [Impresora], [InstruccioSQL], [Proporcional], [NumCaracters], [Etiqueta], [X1], [Y1], [DeltaX], [DeltaY], [NumX], [NumY], [ColorFons], [Nivell], [Categoria])
  Values ('DocTancament', 'Tancament de caixa', '', Null, False, 0, False, 0, 0, 0, 0, 0, 0, 16777215, 5, '');
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 1, 5, 'TANCAMENT DE CAIXA', 10, 10, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 14, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 2, 8, Null, 150, 10, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 3, 9, Null, 200, 10, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 4, 5, 'Pàgina', 180, 280, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 8, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 5, 10, Null, 190, 280, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 8, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 6, 5, 'Tiquet', 30, 25, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 7, 5, 'Entrada', 40, 25, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 8, 5, 'Sortida', 100, 25, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 9, 5, 'Import', 190, 25, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 10, 1, Null, 10, 31, 200, 31, 1, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 11, 7, '1', 0, 33, 0, 270, Null, 0, 0, False, 5, 'Arial', False, False, 10, 0, 'Select NumTiquet, DataEntrada, HoraEntrada, DataSortida, HoraSortida, Import From Tiquets Where Tancat Is Null Or Trim(Tancat) = '''' Order By NumTiquet', '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 1, 1, 6, 'NumTiquet', 30, 0, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 1, 2, 6, 'DataEntrada', 40, 0, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, 'dd/mm/yyyy', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 1, 3, 6, 'HoraEntrada', 65, 0, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, 'hh:nn', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 1, 4, 6, 'DataSortida', 100, 0, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, 'dd/mm/yyyy', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 1, 5, 6, 'HoraSortida', 125, 0, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, 'hh:nn', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 1, 6, 6, 'Import', 190, 0, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, '#,##0.00 €', True, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 12, 11, 'Total:', 150, 36, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 1, 'Import', '', False, False, 3);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancament', 0, 13, 12, 'Import', 190, 36, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 1, Null, '#,##0.00 €', False, False, 3);
Insert Into [ImpressionsDefinicioGeneral] ([Clau], [Descripcio], [Impresora], [InstruccioSQL], [Proporcional], [NumCaracters], [Etiqueta], [X1], [Y1], [DeltaX], [DeltaY], [NumX], [NumY], [ColorFons], [Nivell], [Categoria])
  Values ('DocTancamentEspecial', 'Tiquets del dia de la sèrie A', '', Null, False, 0, False, 0, 0, 0, 0, 0, 0, 16777215, 5, '');
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 1, 5, 'TIQUETS DE LA SÈRIE A', 10, 10, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 14, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 2, 8, Null, 200, 10, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 3, 5, 'Pàgina', 180, 280, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 8, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 4, 10, Null, 190, 280, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 8, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 5, 5, 'Número', 30, 25, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 6, 5, 'Tiquet', 60, 25, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 7, 5, 'Sortida', 80, 25, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 8, 5, 'Import', 190, 25, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 9, 1, Null, 10, 31, 200, 31, 1, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 10, 7, '1', 0, 33, 0, 270, Null, 0, 0, False, 5, 'Arial', False, False, 10, 0, 'Select Numero, NumTiquet, DataSortida, HoraSortida, Import From Tiquets Order By Numero, NumTiquet', '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 1, 1, 6, 'Numero', 30, 0, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 1, 2, 6, 'NumTiquet', 60, 0, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 1, 3, 6, 'DataSortida', 80, 0, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, 'dd/mm/yyyy', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 1, 4, 6, 'HoraSortida', 105, 0, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, 'hh:nn', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 1, 5, 6, 'Import', 190, 0, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 1, Null, '#,##0.00 €', True, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 11, 11, 'Total sèrie A:', 150, 36, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 1, 'Import', '', False, False, 3);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocTancamentEspecial', 0, 12, 12, 'Import', 190, 36, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 10, 1, Null, '#,##0.00 €', False, False, 3);
Insert Into [ImpressionsDefinicioGeneral] ([Clau], [Descripcio], [Impresora], [InstruccioSQL], [Proporcional], [NumCaracters], [Etiqueta], [X1], [Y1], [DeltaX], [DeltaY], [NumX], [NumY], [ColorFons], [Nivell], [Categoria])
  Values ('DocRebut', 'Rebut de soci', '', 'Select Rebuts.Serie, Rebuts.NumFactura, Rebuts.Data, Rebuts.Import, Rebuts.CodiSoci, Socis.Nom, Socis.Cognom1, Socis.Cognom2, Socis.NIF, Socis.Adreca, Socis.Poblacio From Rebuts Left Join Socis On Rebuts.CodiSoci = Socis.CodiSoci Order By Rebuts.Serie, Rebuts.NumFactura', False, 0, False, 0, 0, 0, 0, 0, 0, 16777215, 5, '');
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 1, 5, 'REBUT', 10, 10, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 16, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 2, 5, 'Número:', 120, 12, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 3, 14, Null, 145, 12, 200, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, '{Serie}-{NumFactura}', '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 4, 5, 'Data:', 120, 18, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 5, 6, 'Data', 145, 18, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, 'dd/mm/yyyy', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 6, 2, Null, 10, 30, 200, 62, 1, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 7, 5, 'Soci:', 15, 34, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 8, 14, Null, 40, 34, 195, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, '{CodiSoci}  {Nom} {Cognom1} {Cognom2}', '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 9, 5, 'NIF:', 15, 41, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 10, 6, 'NIF', 40, 41, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 11, 5, 'Adreça:', 15, 48, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 12, 6, 'Adreca', 40, 48, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 13, 6, 'Poblacio', 40, 55, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 14, 5, 'Import:', 120, 70, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 12, 0, Null, '', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 15, 6, 'Import', 200, 70, 0, 0, Null, 0, 0, False, 0, 'Arial', False, True, 12, 1, Null, '#,##0.00 €', False, False, 0);
Insert Into [ImpressionsDefinicioCamps] ([Clau], [NumCos], [NumLinia], [TipusCamp], [NomCamp], [X1], [Y1], [X2], [Y2], [Gruix], [Color], [LongitudMaxima], [MultiLinia], [Interliniat], [NomFont], [Italica], [Negreta], [MidaFont], [Alineacio], [InstruccioSQL], [FormatNumeric], [Sumar], [Absolut], [ImprimirEnPlanes])
  Values ('DocRebut', 0, 16, 16, 'NumFactura', 10, 70, 0, 0, Null, 0, 0, False, 0, 'Arial', False, False, 10, 0, Null, '', False, False, 0);
