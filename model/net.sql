-- The tables of the archives, mail and web services: the mail settings of
-- each computer. Jet DDL, run through the dialect bridge.

-- One row per computer that mails, found by its computer name. The program
-- only reads it: the site's administrator writes the row (see the README for
-- how, and for the protected form of the password).
Create Table [CorreuConfiguracio] (
  [Ordinador] Text (50) Not Null Primary Key,
  [ServidorSMTP] Text (255),
  [AdrecaCorreu] Text (255),
  [NomMostrar] Text (255),
  [AutentificarSMTP] Logical,
  [UsuariSMTP] Text (255),
  [ContrasenyaSMTP] Memo
);
