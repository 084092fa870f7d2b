#!/usr/bin/env bash
# romaneio-host as a user runs it, in a home of its own: the first run makes
# private settings and the demo database, the headless run writes a PDF whose
# text is read back, and every refusal is one message with a non-zero exit.
# usage: host_test.sh HOST_BINARY WORK_DIR
set -u
host=$1
work=$2
passed=0
failed=0

ok() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*" >&2; }

rm -rf "$work"
mkdir -p "$work"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
unset ROMANEIO_CONFIG ROMANEIO_SERVER_NAME ROMANEIO_USER_NAME ROMANEIO_PASSWORD ROMANEIO_ROLE_PASSWORD
settings=$XDG_CONFIG_HOME/romaneio/romaneio.conf
today=$(date +%d/%m/%Y)
weekago=$(date -d '-7 days' +%d/%m/%Y)

# run EXPECTED_STATUS ARGS...: runs the host, keeps stderr in $err.
run() {
  local expected=$1
  shift
  err=$("$host" "$@" 2>&1 >/dev/null)
  status=$?
  if [ "$status" -ne "$expected" ]; then
    fail "romaneio-host $* exited $status, expected $expected: $err"
    return 1
  fi
  ok
}

# Wrong command lines: exit 2, one message naming the option, nothing created.
while IFS='|' read -r args expected; do
  # shellcheck disable=SC2086
  if run 2 $args; then
    grep -q -- "$expected" <<<"$err" && ok || fail "\"$args\": message \"$err\" lacks \"$expected\""
  fi
done <<EOT
--pdf $work/r.pdf --layout nenhum --from $weekago --to $today|--layout needs analitico, data or periodo
--pdf $work/r.pdf --layout data --from 31/02/2026 --to $today|--from needs a date
--pdf $work/r.pdf --layout data --from $weekago|--pdf needs --to
--lote 3|--lote goes with --pdf only
--lang 4|--lang needs 1
--pdf $work/r.pdf --layout data --from $weekago --to $today --modeless|--modeless does not go with --pdf
--xlsx $work/r.xlsx --pdf $work/r.pdf --layout data --from $weekago --to $today|--xlsx does not go with --pdf
--xlsx $work/r.xlsx --layout data --from $weekago|--xlsx needs --to
--no-such-option|no-such-option
EOT
[ ! -e "$settings" ] && ok || fail "a refused command line wrote settings"

# First run: private settings with generated passwords, the demo database,
# and the report.
if run 0 --pdf "$work/analitico.pdf" --layout analitico --from "$weekago" --to "$today"; then
  grep -q "new passwords were generated and stored in $settings" <<<"$err" && ok || fail "first run did not say where: $err"
  [ "$(stat -c %a "$settings")" = 600 ] && ok || fail "settings mode $(stat -c %a "$settings")"
  grep -q '^password=..........' "$settings" && ok || fail "no generated password in the settings"
  [ -f "$XDG_DATA_HOME/romaneio/db/velor.db" ] && ok || fail "no demo database"
  text=$(pdftotext -layout "$work/analitico.pdf" - 2>/dev/null)
  grep -q "Romaneio de Produção - Analítico" <<<"$text" && ok || fail "PDF lacks its title"
  grep -q "Período: *$weekago *à *$today" <<<"$text" && ok || fail "PDF lacks the period $weekago à $today"
fi

# Later runs reuse the settings: the same passwords, no new message.
before=$(md5sum <"$settings")
if run 0 --pdf "$work/periodo.pdf" --layout periodo --from "$weekago" --to "$today" --familia 1; then
  [ "$(md5sum <"$settings")" = "$before" ] && ok || fail "settings rewritten"
  grep -q "first run" <<<"$err" && fail "second run claims to be the first" || ok
  text=$(pdftotext -layout "$work/periodo.pdf" - 2>/dev/null)
  grep -q "Romaneio de Produção - Sintético por Período" <<<"$text" && ok || fail "periodo PDF lacks its title"
fi

# The same run as a workbook: the rows of the report's statement, with
# numbers as numbers and dates as dates (read back by openpyxl).
python=${PYTHON3:-/usr/bin/python3}
if run 0 --xlsx "$work/analitico.xlsx" --layout analitico --from "$weekago" --to "$today"; then
  grep -q "workbook written to $work/analitico.xlsx" <<<"$err" && ok || fail "xlsx run did not say where: $err"
  read -r -d '' check <<'PY'
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = list(ws.iter_rows(values_only=True))
head = rows[0]
print(ws.title, len(rows) > 1,
      all(type(r[head.index("DATA_PRODUCAO")]).__name__ == "datetime" for r in rows[1:]),
      all(isinstance(r[head.index("PESO_POR_PRODUTO")], (int, float)) for r in rows[1:]))
PY
  seen=$("$python" -c "$check" "$work/analitico.xlsx" 2>&1)
  [ "$seen" = "Relatório True True True" ] && ok || fail "workbook: $seen"
fi

# Refusals after start-up: exit 1, the reason in one line.
run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --grupo 1 \
  && { grep -q "É necessário informar a família!" <<<"$err" && ok || fail "grupo without família: $err"; }
run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --linha-producao 9999 \
  && { grep -q "9999" <<<"$err" && ok || fail "unknown line: $err"; }
ROMANEIO_PASSWORD=wrong run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" \
  && { [ -n "$err" ] && ok || fail "wrong password gave no message"; }
[ ! -e "$work/x.pdf" ] && ok || fail "a refused run wrote its PDF"

# Settings that others can read are refused before anything else happens.
chmod 644 "$settings"
run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" \
  && { grep -q "chmod 600" <<<"$err" && ok || fail "open settings: $err"; }
chmod 600 "$settings"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
