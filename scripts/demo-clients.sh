#!/usr/bin/env bash
# Fills the demo database with many clients, for trying and measuring the lists and their print-outs
# at the size of a large shop:  scripts/demo-clients.sh <program folder> [count, default 300000]
# The clients get codes after the highest one there; run it again to add more. The database is opened
# directly (embedded), so no program of the folder may have it open meanwhile.
set -euo pipefail
DIST=${1:?uso: scripts/demo-clients.sh <pasta do programa> [quantidade]}
COUNT=${2:-300000}
[[ "$COUNT" =~ ^[0-9]+$ ]] || { echo "quantidade inválida: $COUNT" >&2; exit 2; }
DB="$DIST/DATABASE.FDB"
[ -f "$DB" ] || { echo "banco de demonstração não encontrado: $DB (crie-o com pkdbtool demo)" >&2; exit 1; }
command -v isql-fb >/dev/null || { echo "isql-fb não encontrado (pacote firebird3.0-utils)" >&2; exit 1; }
DB=$(cd "$(dirname "$DB")" && pwd)/$(basename "$DB")

isql-fb -q -user SYSDBA <<SQL
CONNECT '$DB';
SET TERM ^;
EXECUTE BLOCK AS
  DECLARE first INTEGER;
  DECLARE i INTEGER = 0;
  DECLARE n INTEGER;
  DECLARE surnames VARCHAR(200) = 'SILVA    SANTOS   OLIVEIRA SOUZA    PEREIRA  LIMA     CARVALHO FERREIRA ALMEIDA  COSTA    ';
BEGIN
  SELECT COALESCE(MAX(CD_CLI), 0) + 1 FROM CLIENTES INTO :first;
  WHILE (i < $COUNT) DO
  BEGIN
    n = first + i;
    INSERT INTO CLIENTES (CD_CLI, NM_CLI, NM_FNT, NR_CPF, CD_PAI, NR_CEP, NM_EST, CD_CID, NM_BAI, NM_RUA, NR_CSA,
                          NR_TEL, TX_EML, DT_CAD, NR_CRD, TF_DEL)
    VALUES (:n, 'CLIENTE ' || LPAD(:n, 6, '0') || ' ' || TRIM(SUBSTRING(:surnames FROM MOD(:n, 10) * 9 + 1 FOR 9)),
            'LOJA ' || :n, LPAD(MOD(:n * 7919, 99999999999), 11, '0'), 1058, '80010000', 'PR', 4106902, 'CENTRO',
            'RUA DAS FLORES', MOD(:n, 2000) + 1, '4199' || LPAD(MOD(:n, 10000000), 7, '0'),
            'cliente' || :n || '@example.com', DATEADD(MOD(:n, 1500) DAY TO DATE '2020-01-01'), MOD(:n, 1000) * 10,
            'N');
    i = i + 1;
  END
END^
SET TERM ;^
COMMIT;
SELECT COUNT(*) AS CLIENTES FROM CLIENTES;
SQL
