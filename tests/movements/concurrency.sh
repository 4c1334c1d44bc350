#!/usr/bin/env bash
# Two workstations post 500 entries and 500 exits each on one product at the same time,
# through a Firebird server: the stock must end exact and every movement must be there.
# concurrency.sh POSTER TEMPLATE [PORT]
set -euo pipefail
poster=$1 template=$2 port=${3:-3062}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/firebird-server.sh"
if [ "$(id -u)" -ne 0 ]; then echo "skipped: needs root to run the server as user firebird"; exit 0; fi
root=$(mktemp -d /tmp/tarvelo-concurrency.XXXXXX)
password=conc$$pw
trap 'fb_server_stop; rm -rf "$root"' EXIT
cp "$template" "$root/TARVELO.GDB"
echo "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'PRODUTO', 1000); COMMIT;" |
  isql-fb -q -user SYSDBA "$root/TARVELO.GDB"
# What is tested is who waits for whom, not the disk: commits need not wait for it.
gfix -write async -user SYSDBA "$root/TARVELO.GDB"
fb_server_start "$root" "$port" "$password"
db="127.0.0.1/$port:$root/TARVELO.GDB"
export ISC_PASSWORD=$password
"$poster" "$db" 500 11 1 & a=$!
"$poster" "$db" 500 22 1 & b=$!
status=0
wait $a || status=1
wait $b || status=1
[ $status -eq 0 ] || { echo "a poster failed"; exit 1; }
result=$(isql-fb -q -user SYSDBA -password "$password" "$db" <<'SQL'
SET HEADING OFF;
SELECT (SELECT COUNT(*) FROM TMOVIMENTACAO WHERE QUANTIDADE IS NOT NULL) || ' ' ||
       (SELECT ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO = 1) || ' ' ||
       (SELECT 1000 + COALESCE(SUM(CASE TIPO WHEN 'ENTRADA' THEN QUANTIDADE ELSE -QUANTIDADE END), 0)
          FROM TMOVIMENTACAO) FROM RDB$DATABASE;
SQL
)
read -r rows stock expected <<<"$(echo $result)"
echo "movements: $rows, stock: $stock, initial + entries - exits: $expected"
[ "$rows" = 2000 ] || { echo "FAIL: expected 2000 movements"; exit 1; }
awk -v a="$stock" -v b="$expected" 'BEGIN { exit (a + 0 == b + 0) ? 0 : 1 }' || { echo "FAIL: stock differs"; exit 1; }
echo PASS
