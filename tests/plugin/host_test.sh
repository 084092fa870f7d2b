#!/usr/bin/env bash
# romaneio-host as a user runs it, in a home of its own: the first run makes
# private settings and the demo database, the headless run writes a PDF whose
# text is read back, and every refusal is one message with a non-zero exit.
# The same runs reach the database through the SQLite ODBC driver too.
# usage: host_test.sh HOST_BINARY WORK_DIR SQLITE_ODBC_DRIVER
set -u
host=$1
work=$2
odbc_driver=$3
. "$(dirname "${BASH_SOURCE[0]}")/host_home.sh"
settings=$XDG_CONFIG_HOME/romaneio/romaneio.conf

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
--lote 3|--lote goes with --pdf or --xlsx only
--lang 4|--lang needs 1
--pdf $work/r.pdf --layout data --from $weekago --to $today --modeless|--modeless does not go with --pdf
--xlsx $work/r.xlsx --pdf $work/r.pdf --layout data --from $weekago --to $today|--xlsx does not go with --pdf
--xlsx $work/r.xlsx --layout data --from $weekago|--xlsx needs --to
--no-such-option|no-such-option
EOT
[ ! -e "$settings" ] && ok || fail "a refused command line wrote settings"

# The screen without a display: said at once, before anything is set up.
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$host" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] && ok || fail "the screen without a display: exit $status"
grep -q "no display to show the packing list on.*--pdf" <<<"$err" && ok || fail "the screen without a display: $err"
[ ! -e "$settings" ] && ok || fail "the screen without a display wrote settings"

# A database folder the user names must exist, even on a first run: nothing
# is made up in a mistyped place, and no settings are written for it.
run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --db "$work/no-such-db" \
  && { grep -q "the database folder $work/no-such-db does not exist" <<<"$err" && ok || fail "missing --db: $err"; }
[ ! -e "$work/no-such-db" ] && ok || fail "a missing --db folder was created"
# The screen's start fails the same way where windows go to memory: stderr
# says it and no message box waits for an answer there.
QT_QPA_PLATFORM=offscreen DISPLAY=:0 run 1 --db "$work/no-such-db" \
  && { grep -q "the database folder $work/no-such-db does not exist" <<<"$err" && ok || fail "screen, missing --db: $err"; }
[ ! -e "$settings" ] && ok || fail "a refused --db wrote settings"

# A settings file named by ROMANEIO_CONFIG must exist: no passwords are made
# up for it, the credentials of the environment notwithstanding.
ROMANEIO_CONFIG=$work/named.conf ROMANEIO_PASSWORD=secret ROMANEIO_ROLE_PASSWORD=papel \
  run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" \
  && { grep -q "settings file $work/named.conf named by ROMANEIO_CONFIG does not exist" <<<"$err" && ok \
         || fail "missing ROMANEIO_CONFIG: $err"; }
[ ! -e "$work/named.conf" ] && ok || fail "a settings file was made up for ROMANEIO_CONFIG"
grep -q "first run" <<<"$err" && fail "a named settings file was taken for a first run" || ok

# A first run that cannot write its settings (here: no file may grow) says
# so and leaves neither the file nor a piece of it behind.
err=$( (trap '' XFSZ; ulimit -f 0; "$host" --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today") 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] && ok || fail "settings on a full disk: exit $status"
grep -q "cannot write the settings file $settings" <<<"$err" && ok || fail "settings on a full disk: $err"
[ -z "$(ls -A "$(dirname "$settings")" 2>/dev/null)" ] && ok \
  || fail "a failed first run left $(ls -A "$(dirname "$settings")")"

# First run: private settings with generated passwords, the demo database,
# and the report.
if run 0 --pdf "$work/analitico.pdf" --layout analitico --from "$weekago" --to "$today"; then
  grep -q "new passwords were generated and stored in $settings" <<<"$err" && ok || fail "first run did not say where: $err"
  [ "$(stat -c %a "$settings")" = 600 ] && ok || fail "settings mode $(stat -c %a "$settings")"
  grep -q '^password=..........' "$settings" && ok || fail "no generated password in the settings"
  [ "$(ls -A "$(dirname "$settings")")" = "romaneio.conf" ] && ok \
    || fail "the settings folder holds more than the file: $(ls -A "$(dirname "$settings")")"
  [ "$(stat -c %a "$(dirname "$settings")")" = 700 ] && ok || fail "settings folder mode $(stat -c %a "$(dirname "$settings")")"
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

# The demo database through the SQLite ODBC driver: the same report, the text
# of every page the same (pdftotext ends each page with a form feed), accents
# of the statements' own text included (" à " in the period).
db=$XDG_DATA_HOME/romaneio/db
for layout in analitico data periodo; do
  if run 0 --pdf "$work/emb-$layout.pdf" --layout $layout --from "$weekago" --to "$today" --db "$db" \
     && run 0 --pdf "$work/odbc-$layout.pdf" --layout $layout --from "$weekago" --to "$today" --db "$db" \
          --odbc-driver "$odbc_driver"; then
    # The issue time of each run aside.
    pdftotext -layout "$work/emb-$layout.pdf" - | sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/HH:MM:SS/' >"$work/emb-$layout.txt"
    pdftotext -layout "$work/odbc-$layout.pdf" - | sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/HH:MM:SS/' >"$work/odbc-$layout.txt"
    pages=$(tr -cd '\f' <"$work/emb-$layout.txt" | wc -c)
    [ "$pages" -gt 1 ] || [ "$layout" = periodo ] && ok || fail "$layout: $pages pages only"
    if [ "$layout" = periodo ]; then
      grep -q "$weekago à $today" "$work/odbc-$layout.txt" && ok \
        || fail "the period through ODBC lost its accent: $(grep "$weekago" "$work/odbc-$layout.txt" | head -2)"
    fi
    cmp -s "$work/emb-$layout.txt" "$work/odbc-$layout.txt" && ok \
      || fail "$layout through ODBC differs: $(diff "$work/emb-$layout.txt" "$work/odbc-$layout.txt" | head -5)"
  fi
done
# The same folder as an ODBC connection string in the settings (driver=odbc).
cp "$settings" "$work/settings.keep"
# An INI value with ";" in it is quoted.
ext=$(dirname "$(dirname "$host")")/lib/libromaneio_server_ext.so
sed -i "s|^server_name=.*||; s|^\[connection\]|[connection]\ndriver=odbc\nserver_name=\"DRIVER=$odbc_driver;Database=$db/dual.db;LoadExt=$ext\"|" "$settings"
if run 0 --pdf "$work/settings-odbc.pdf" --layout data --from "$weekago" --to "$today"; then
  pdftotext -layout "$work/settings-odbc.pdf" - | sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/HH:MM:SS/' >"$work/settings-odbc.txt"
  cmp -s "$work/emb-data.txt" "$work/settings-odbc.txt" && ok || fail "driver=odbc in the settings gave another report"
fi
cp "$work/settings.keep" "$settings"
chmod 600 "$settings"

# Settings are read as written. A database folder whose name holds what an
# INI reader might split or cut at, quoted with its quotes and backslashes
# escaped, is found.
odd="$work/db ,;=\"x\" \\ y"
cp -r "$db" "$odd"
escaped=${odd//\\/\\\\}
escaped=${escaped//\"/\\\"}
line="server_name=\"$escaped\"" awk '/^server_name=/ {print ENVIRON["line"]; next} {print}' \
  "$work/settings.keep" >"$settings"
run 0 --pdf "$work/odd.pdf" --layout data --from "$weekago" --to "$today"
# A company that is no company code is refused, as --empresa is, naming the
# key and its line.
line=$(grep -n '^company=' "$work/settings.keep" | cut -d: -f1)
for company in abc 2x -5; do
  sed "s/^company=.*/company=$company/" "$work/settings.keep" >"$settings"
  run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" \
    && { grep -qF "$settings:$line: company in [host] needs a whole number of 0 or more, not \"$company\"" <<<"$err" \
           && ok || fail "company=$company: $err"; }
done
# Arguments are judged before the sign-in: a refused run writes no hand-off
# row, so the database's files are left as they were, to the byte.
cp "$work/settings.keep" "$settings"
chmod 600 "$settings"
db_before=$(cd "$db" && md5sum -- *)
while IFS='|' read -r what says; do
  read -r -a extra <<<"$what"
  run 2 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" "${extra[@]}" \
    && { grep -qF -- "$says" <<<"$err" && ok || fail "$what: $err"; }
done <<EOT
--lote abc|--lote needs a whole number
--familia -1|--familia needs a whole number
--produto 1.5|--produto needs a whole number
--to $(date -d '-30 days' +%d/%m/%Y)|comes before --from
EOT
[ "$(cd "$db" && md5sum -- *)" = "$db_before" ] && ok || fail "a refused run changed the database"
# A folder that is there but takes no new file is not called missing.
for out in /proc/romaneio.pdf /proc/romaneio.xlsx; do
  run 1 "--${out##*.}" "$out" --layout data --from "$weekago" --to "$today" \
    && { grep -q "a pasta não aceita arquivos novos" <<<"$err" && ! grep -q "a pasta não existe" <<<"$err" && ok \
           || fail "$out: $err"; }
done
# A code past 2^53 would be looked up as another one (...993 as ...992).
cp "$work/settings.keep" "$settings"
chmod 600 "$settings"
run 2 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --empresa 9007199254740993 \
  && { grep -qF -- "--empresa needs a whole number from 0 to 9007199254740991" <<<"$err" && ok || fail "--empresa 2^53+1: $err"; }
# A locale Qt does not know would print weights with the C locale's "."
# ("16.157", sixteen thousand to a Brazilian reader): refused by name.
for locale in xx_YY brasil; do
  sed "s/^locale=.*/locale=$locale/" "$work/settings.keep" >"$settings"
  run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" \
    && { grep -qF "unknown locale \"$locale\" in $settings" <<<"$err" && ok || fail "locale=$locale: $err"; }
done
# A key given twice, or unknown, is a warning naming the file and line; the
# run goes on with the last value.
# [connection] is the library's to read and to warn about, once a run.
{ sed '1a user_name=romaneio' "$work/settings.keep"; printf 'company=1\nempresa=2\n'; } >"$settings"
last=$(wc -l <"$settings")
user=$(grep -n '^user_name=' "$settings" | tail -1 | cut -d: -f1)
if run 0 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today"; then
  grep -qF "romaneio-host: warning: $settings:$((last - 1)): company in [host] given again (first on line $((line + 1)))" <<<"$err" \
    && ok || fail "a repeated key was not warned: $err"
  grep -qF "romaneio-host: warning: $settings:$last: unknown key empresa in [host]" <<<"$err" \
    && ok || fail "an unknown key was not warned: $err"
  [ "$(grep -cF "romaneio: warning: $settings:$user: user_name in [connection] given again (first on line 2)" <<<"$err")" -eq 1 ] \
    && ok || fail "a repeated [connection] key was not warned once: $err"
fi
rm -f "$work/x.pdf"
cp "$work/settings.keep" "$settings"
chmod 600 "$settings"
# Bad ODBC input: one message, non-zero exit, no report.
run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --odbc "DSN=romaneio_nao_existe" \
  && { grep -q "IM002" <<<"$err" && ok || fail "missing DSN: $err"; }
# The login never comes from the command line, however the driver would
# read it: any case, blanks around "=" and ";", a value in braces.
while IFS= read -r connection; do
  run 2 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --odbc "$connection" \
    && { grep -q "the login comes from the settings file" <<<"$err" && ok || fail "login in \"$connection\": $err"; }
done <<'EOT'
DSN=x;UID=a;PWD=b
DSN=x; Pwd = injected;uid =other
 uid=a ;DSN=x
DSN=x;PWD={a;b}}c}
romaneio_nao_existe;pWd={}
X={a}PWD=b
X= {a;PWD=b}
X={a}UID=b
EOT
# A data source named right after a value in braces is one the driver
# manager reaches, and so one the host sees.
run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --odbc "X={a}DSN=romaneio_nao_existe" \
  && { grep -q "IM002" <<<"$err" && ok || fail "a DSN after braces: $err"; }
# A data source alone, or "UID=" inside a value in braces, is no login: the
# driver manager is reached, and says the source does not exist.
for connection in "romaneio_nao_existe" "DSN=romaneio_nao_existe;APP={UID=a;PWD=b}"; do
  run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --odbc "$connection" \
    && { grep -q "IM002" <<<"$err" && ok || fail "\"$connection\": $err"; }
done
run 2 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --odbc "DSN=x" --db "$db" \
  && { grep -q -- "--odbc does not go with --db" <<<"$err" && ok || fail "--odbc with --db: $err"; }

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

# A date the screen's date field cannot hold is refused with its value, not
# moved to the field's limit; nothing is written.
while read -r from to bad; do
  for out in "$work/range.pdf" "$work/range.xlsx"; do
    run 1 "--${out##*.}" "$out" --layout data --from "$from" --to "$to" \
      && { grep -q "$bad está fora do intervalo" <<<"$err" && ok || fail "--from $from --to $to: $err"; }
    [ ! -e "$out" ] && ok || fail "--from $from --to $to wrote $out"
  done
done <<EOT
01/01/0001 $today 01/01/0001
$weekago 01/01/1700 01/01/1700
EOT

# Without XDG_RUNTIME_DIR (a scheduled job's environment) a good run says one
# line of its own on stderr and nothing of Qt's; Qt's notes go to the log.
for out in "$work/job.pdf" "$work/job.xlsx"; do
  err=$(env -u XDG_RUNTIME_DIR ROMANEIO_QT_LOG="$work/qt.log" "$host" "--${out##*.}" "$out" --layout data \
          --from "$weekago" --to "$today" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 0 ] && ok || fail "job run $out: exit $status: $err"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] && grep -q "^romaneio-host: .* written to $out" <<<"$err" && ok \
    || fail "job run $out printed on stderr: $err"
done
grep -q "XDG_RUNTIME_DIR" "$work/qt.log" && ok || fail "Qt's note on XDG_RUNTIME_DIR is not in the log"

# Refusals after start-up: exit 1, the reason in one line.
run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --grupo 1 \
  && { grep -q "É necessário informar a família!" <<<"$err" && ok || fail "grupo without família: $err"; }
run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --linha-producao 9999 \
  && { grep -q "9999" <<<"$err" && ok || fail "unknown line: $err"; }
# A company outside the user's (the demo's last one is hidden from the demo
# user) or that does not exist: refused with its code, in both outputs.
while IFS='|' read -r company expected; do
  for out in "$work/x.pdf" "$work/x.xlsx"; do
    run 1 "--${out##*.}" "$out" --layout data --from "$weekago" --to "$today" --empresa "$company" \
      && { grep -q "^romaneio-host: $expected$" <<<"$err" && ok || fail "--empresa $company: $err"; }
    [ ! -e "$out" ] && ok || fail "--empresa $company wrote $out"
  done
done <<EOT
3|A empresa 3 não está entre as empresas permitidas ao usuário.
999|A empresa 999 não existe.
EOT
ROMANEIO_PASSWORD=wrong run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" \
  && { [ -n "$err" ] && ok || fail "wrong password gave no message"; }
[ ! -e "$work/x.pdf" ] && ok || fail "a refused run wrote its PDF"

# A named folder that is empty or not a database is refused, left as it was.
mkdir -p "$work/empty-db" "$work/foreign-db"
echo "notas" >"$work/foreign-db/notas.txt"
for dir in "$work/empty-db" "$work/foreign-db"; do
  before=$(ls -A "$dir")
  run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" --db "$dir" \
    && { grep -q "não é um banco do Romaneio" <<<"$err" && ok || fail "foreign --db $dir: $err"; }
  [ "$(ls -A "$dir")" = "$before" ] && ok || fail "--db $dir was changed: $(ls -A "$dir")"
done

# Settings that others can read or change, or that lie in a folder others can
# change, are refused before anything else happens.
while read -r file_mode folder_mode expected; do
  chmod "$file_mode" "$settings"
  chmod "$folder_mode" "$(dirname "$settings")"
  run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" \
    && { grep -q -- "$expected" <<<"$err" && ok || fail "settings $file_mode in $folder_mode: $err"; }
done <<EOT
644 700 readable by others; make it private with: chmod 600
620 700 can be changed by other users; make it private with: chmod 600
602 700 can be changed by other users
600 770 chmod go-w $(dirname "$settings")
600 703 chmod go-w
EOT
chmod 600 "$settings"
chmod 700 "$(dirname "$settings")"
[ ! -e "$work/x.pdf" ] && ok || fail "a refused run wrote its PDF"

# Whatever the path's spelling: a link in a private folder to a private file
# in a folder others can change is refused, and so is a file of another
# user's, even to root (where the test may give the file away).
mkdir -p -m 0777 "$work/shared"
chmod 0777 "$work/shared"
cp "$settings" "$work/shared/romaneio.conf"
chmod 600 "$work/shared/romaneio.conf"
ln -sf "$work/shared/romaneio.conf" "$(dirname "$settings")/link.conf"
ROMANEIO_CONFIG="$(dirname "$settings")/link.conf" run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" \
  && { grep -q -- "chmod go-w $work/shared" <<<"$err" && ok || fail "settings through a link: $err"; }
chmod 0700 "$work/shared"
if chown 65534 "$work/shared/romaneio.conf" 2>/dev/null; then
  ROMANEIO_CONFIG="$work/shared/romaneio.conf" run 1 --pdf "$work/x.pdf" --layout data --from "$weekago" --to "$today" \
    && { grep -q "belongs to another user" <<<"$err" && ok || fail "another user's settings: $err"; }
fi
[ ! -e "$work/x.pdf" ] && ok || fail "a refused run wrote its PDF"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
