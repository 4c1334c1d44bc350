-- Settings database: one row of program settings. The table declares no key:
-- its row is addressed by the old values of all its columns.
CREATE TABLE TCONFIGURACAO (
  CODIGO INTEGER NOT NULL,
  LOCAL_BANCO_DADOS VARCHAR(500),
  LOCAL_BACKUP_BANCO VARCHAR(500),
  BACKUP_AUTOMATICO VARCHAR(3),
  INTERVALO_BACKUP INTEGER
);
COMMIT;
