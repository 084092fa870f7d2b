#!/usr/bin/env bash
# romaneio-host --check on the plug-in tests' database and on copies of it
# with one fault each, through the embedded backend and through the SQLite
# ODBC driver: every line and the exit status, and the database left as it was.
# usage: host_check_test.sh HOST_BINARY WORK_DIR FIXTURE_DIR SQLITE_ODBC_DRIVER
set -u
host=$1
work=$2
fixture=$3
odbc_driver=$4
. "$(dirname "${BASH_SOURCE[0]}")/host_home.sh"

{ read -r user; read -r password; read -r role_password; } <"$fixture.login"
mkdir -p -m 0700 "$XDG_CONFIG_HOME/romaneio"
printf '[connection]\nuser_name=%s\npassword=%s\nrole_password=%s\n' "$user" "$password" "$role_password" \
  >"$XDG_CONFIG_HOME/romaneio/romaneio.conf"
chmod 600 "$XDG_CONFIG_HOME/romaneio/romaneio.conf"

# A copy of the fixture with one fault made by hand, as a plant's DBA might.
copy() {
  rm -rf "$work/$1"
  cp -r "$fixture" "$work/$1"
}
copy clean
copy no-box-table && sqlite3 "$work/no-box-table/velor_pcp.db" "DROP TABLE LOTE_ENTRADA"
copy no-pkg-velor && sqlite3 "$work/no-pkg-velor/velor.db" "DELETE FROM PACOTE_SERVIDOR WHERE NOME = 'PKG_VELOR'"
# A folder written before the server listed its packages has all of them.
copy no-package-table && sqlite3 "$work/no-package-table/velor.db" "DROP TABLE PACOTE_SERVIDOR"
# 16 KiB of garbage in the middle of the box schema's file: its header and
# its first pages are sound, so it opens as ever.
copy damaged-file
damaged=$work/damaged-file/velor_pcp.db
half=$(( $(stat -c %s "$damaged") / 2 / 4096 * 4096 ))
head -c 16384 /dev/urandom | dd of="$damaged" bs=1 seek="$half" conv=notrunc status=none

# check EXPECTED_STATUS FOLDER BACKEND [ENV...]: runs the check, keeps stdout
# in $out and the lines that are no "ok" in $faults.
check() {
  local expected=$1 folder=$2 backend=$3
  shift 3
  local args=(--check --db "$work/$folder")
  [ "$backend" = odbc ] && args+=(--odbc-driver "$odbc_driver")
  out=$(env "$@" "$host" "${args[@]}" 2>"$work/stderr")
  status=$?
  faults=$(grep -v '^ok   ' <<<"$out" | grep -v '^[0-9]* checked, [0-9]* failed$')
  [ "$status" -eq "$expected" ] && ok || fail "$folder on $backend: exit $status, expected $expected: $(head -3 <<<"$out") $(cat "$work/stderr")"
}

# Every line either "ok   what" or "FAIL what: text", the summary counting them.
well_formed() {
  local lines total bad
  lines=$(grep -vc '^[0-9]* checked' <<<"$out")
  total=$(sed -nE 's/^([0-9]+) checked, ([0-9]+) failed$/\1/p' <<<"$out")
  bad=$(sed -nE 's/^([0-9]+) checked, ([0-9]+) failed$/\2/p' <<<"$out")
  [ "$(tail -1 <<<"$out")" = "$total checked, $bad failed" ] && [ "$lines" = "$total" ] \
    && [ "$bad" = "$(grep -c '^FAIL ' <<<"$out")" ] && ! grep -qvE '^(ok   |FAIL |[0-9]+ checked)' <<<"$out" \
    && ok || fail "$1: malformed output: $out"
}

for backend in embedded odbc; do
  # A sound database: every statement and object ok.
  before=$(cd "$work/clean" && md5sum -- *)
  check 0 clean $backend
  well_formed "clean on $backend"
  [ -z "$faults" ] && ok || fail "clean on $backend: $faults"
  for line in "ok   report rel_data.sql, every section on" "ok   report rel_periodo.sql, every section off" \
              "ok   hand-off delete" "ok   object VELOR_PCP.LOTE_ENTRADA (table)" \
              "ok   object VELOR.EMPRESAS_PERMITIDAS (view)" "ok   object VELOR.PKG_VELOR (package)" \
              "ok   object VELOR.SET_NLS_PARAMETERS (procedure)" "ok   object VELOR_FIS.PKG_CONTABILIZACAO (package)"; do
    grep -qxF "$line" <<<"$out" && ok || fail "clean on $backend lacks \"$line\""
  done
  [ "$backend" = embedded ] && embedded_out=$out
  [ "$backend" = odbc ] && { [ "$out" = "$embedded_out" ] && ok || fail "the check through ODBC differs: $(diff <(echo "$embedded_out") <(echo "$out"))"; }
  # A check changes nothing: no hand-off row stored, nothing deleted.
  [ "$(cd "$work/clean" && md5sum -- *)" = "$before" ] && ok || fail "the check on $backend changed the database"

  # The role's password wrong: the connection's role step fails, first line.
  check 1 clean $backend ROMANEIO_ROLE_PASSWORD=wrong
  head -1 <<<"$out" | grep -q '^FAIL connection: SET ROLE VELOR_USER.*ORA-01979' \
    && [ "$(tail -1 <<<"$out")" = "1 checked, 1 failed" ] && ok || fail "wrong role password on $backend: $out"

  # Each fault fails exactly the lines that use the missing object, with the
  # server's error.
  while IFS='|' read -r folder error lines; do
    check 1 "$folder" $backend
    well_formed "$folder on $backend"
    expected=$(tr ';' '\n' <<<"$lines" | sort)
    [ "$(sed -E 's/: .*//' <<<"$faults" | sort)" = "$expected" ] && ok \
      || fail "$folder on $backend: failed lines differ: $(diff <(echo "$expected") <(sed -E 's/: .*//' <<<"$faults" | sort))"
    [ -z "$error" ] || ! grep -v "$error" <<<"$faults" | grep -q . && ok \
      || fail "$folder on $backend: a line lacks $error: $faults"
  done <<EOT
no-box-table|ORA-00942|FAIL report rel_data.sql, every section off;FAIL report rel_data.sql, every section on;FAIL report rel_periodo.sql, every section off;FAIL report rel_periodo.sql, every section on;FAIL box list peso.sql;FAIL label times horario.sql;FAIL object VELOR_PCP.LOTE_ENTRADA (table/view)
no-pkg-velor||FAIL GetLogotipoEmpresa;FAIL GetEmpresaAtual;FAIL after-connect VELOR.PKG_VELOR.SET_EMPRESA;FAIL object VELOR.PKG_VELOR (package/procedure/function)
EOT
  check 0 no-package-table $backend
  [ -z "$faults" ] && ok || fail "a folder without the package table on $backend: $faults"

  # A file damaged in its middle fails its own line, naming the file.
  check 1 damaged-file $backend
  well_formed "damaged-file on $backend"
  grep -q '^FAIL file velor_pcp.db: o arquivo ".*velor_pcp.db" está danificado' <<<"$out" && ok ||
    fail "the damaged file is not named on $backend: $(grep 'file ' <<<"$out")"
  grep -qx 'ok   file dual.db' <<<"$out" && ok || fail "a sound file is not ok on $backend: $(grep 'file ' <<<"$out")"
done

# The report on the damaged folder fails, and its message names the file.
copy damaged-run && cp "$damaged" "$work/damaged-run/velor_pcp.db"
err=$("$host" --pdf "$work/damaged.pdf" --db "$work/damaged-run" --layout analitico --from 01/01/2000 \
      --to 31/12/2099 2>&1 >/dev/null)
status=$?
[ "$status" -ne 0 ] && ok || fail "a report on a damaged file ended with status 0"
grep -q 'velor_pcp.db" está danificado' <<<"$err" && ok || fail "the report's error does not name the damaged file: $err"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
