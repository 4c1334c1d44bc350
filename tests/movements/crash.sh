#!/usr/bin/env bash
# A process posting movements is killed with SIGKILL at random moments, again and again;
# afterwards every product's stock must equal its initial stock plus entries minus exits,
# and the database file must validate.  crash.sh POSTER TEMPLATE [KILLS]
set -euo pipefail
poster=$1 template=$2 kills=${3:-30}
dir=$(mktemp -d /tmp/tarvelo-crash.XXXXXX)
trap 'rm -rf "$dir"' EXIT
db="$dir/TARVELO.GDB"
cp "$template" "$db"
chmod u+w "$db"
isql-fb -q -user SYSDBA "$db" <<'SQL'
INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'A', 100);
INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (2, 'B', 200);
INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (3, 'C', 300);
COMMIT;
SQL
for i in $(seq "$kills"); do
  # Each killed poster keeps its engine's lock files to itself: a kill that lands while
  # it holds a shared lock must not hang every other Firebird program on the machine.
  lock="$dir/lock$i"
  mkdir "$lock"
  FIREBIRD_LOCK="$lock" "$poster" "$db" 100000 "$i" 3 2>/dev/null & pid=$!
  # Between 0.8 and 2.8 s: past the start of the engine, somewhere in the postings.
  sleep "$((RANDOM % 2)).$((RANDOM % 10))$((RANDOM % 10))"
  sleep 0.8
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
wrong=$(isql-fb -q -user SYSDBA "$db" <<'SQL'
SET HEADING OFF;
SELECT COUNT(*) FROM TPRODUTO p
 WHERE p.ESTOQUEATUAL <> p.CODIGO * 100 + COALESCE((SELECT SUM(CASE m.TIPO WHEN 'ENTRADA' THEN m.QUANTIDADE
                                                                         ELSE -m.QUANTIDADE END)
                                                     FROM TMOVIMENTACAO m WHERE m.PRODUTO = p.CODIGO), 0);
SELECT 'movements ' || COUNT(*) FROM TMOVIMENTACAO;
SQL
)
echo "$wrong" | grep movements
[ "$(echo $wrong | awk '{print $1}')" = 0 ] || { echo "FAIL: a product's stock differs from its movements"; exit 1; }
gfix -v -full -n -user SYSDBA "$db" || { echo "FAIL: the database does not validate"; exit 1; }
echo PASS
