-- The tables of members' billing that are not the members' or receipts' own:
-- the remittance files on their way into place. Jet DDL, run through the
-- dialect bridge.

-- A remittance file between the marks and its rename: the file is written
-- under a temporary name beside its final one, then this row, the rows below
-- and the receipts' marks commit together, then the file is renamed and the
-- rows removed. Rows that a run which died leaves behind are finished (the
-- temporary file is whole: it is renamed) or undone (the receipts get back
-- the values below) at the next start of the installation that wrote them.
-- One undone while its folder could not be seen keeps this row, with a Null
-- DataCobrament and no rows below, until its file, found whole, is set aside.
Create Table [RemesesPendents] (
  [IdRemesa] Text (36) Not Null Primary Key,
  [Ordinador] Text (31),
  -- The installation and the run that write it (installation/boot/process/start):
  -- only that installation settles it, once that run has ended.
  [Execucio] Text (80),
  [DataHora] DateTime,
  [Cami] LongText,
  [CamiTemporal] LongText,
  [Mida] Double,
  -- SHA-256 of the whole file, in hexadecimal.
  [Resum] Text (64),
  -- The payment date the marks carry.
  [DataCobrament] DateTime,
  [NumRebuts] Long
);

-- Each receipt of such a remittance with the values its marks replaced. No
-- key: the rows live only while their file is on its way, and an index would
-- slow down every remittance for reads that only a start after a crash makes.
Create Table [RemesesPendentsRebuts] (
  [IdRemesa] Text (36) Not Null,
  [Serie] Text (10) Not Null,
  [NumFactura] Text (10) Not Null,
  [DataCobrament] DateTime,
  [DataImpagament] DateTime,
  [Impres] Logical
);
