-- Numbered changes to the schema of a database that already exists.
-- schema.sql and seed.sql always build the newest database (seed.sql writes the last number below
-- into SYS_PARAMS.CD_VRS). This file takes an older database forward: `pkdbtool upgrade` (and
-- `pkdbtool demo` for the demo database) runs, in order, every step whose number is above the
-- database's SYS_PARAMS.CD_VRS; each step runs in one transaction with the new number.
-- The last number here is also the version written into dbchg.vrs beside the programs.
-- Every step must be safe on a database that already holds its change (a database built by a
-- newer schema.sql whose number was not moved on), so objects are created only when missing.
-- A step begins with the line "-- step <number>: <what it does>" (shown to the user, in Portuguese).

-- step 10000001: primeira versão do banco de dados

-- step 10000002: índice decrescente do número da ordem de serviço (listas de ordens e pesquisa global)
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_ORDENS_SERVICO_NUMERO')) THEN
    EXECUTE STATEMENT 'CREATE DESCENDING INDEX IX_ORDENS_SERVICO_NUMERO ON ORDENS_SERVICO (CD_VND)';
END^
SET TERM ; ^

-- step 10000004: senha do certificado digital gravada embaralhada; nota marcada ao ser enviada, até o retorno ser gravado
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
              WHERE RF.RDB$RELATION_NAME = 'CERTIFICADO_DIGITAL' AND RF.RDB$FIELD_NAME = 'NM_SNH_ARQ_CRT_PFX'
                AND F.RDB$CHARACTER_LENGTH < 600)) THEN
    EXECUTE STATEMENT 'ALTER TABLE CERTIFICADO_DIGITAL ALTER NM_SNH_ARQ_CRT_PFX TYPE VARCHAR(600)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'NOTAS_FISCAIS_SERVICO' AND RDB$FIELD_NAME = 'DH_ENV_NOT')) THEN
    EXECUTE STATEMENT 'ALTER TABLE NOTAS_FISCAIS_SERVICO ADD DH_ENV_NOT TIMESTAMP';
END^
SET TERM ; ^
