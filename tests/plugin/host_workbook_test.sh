#!/usr/bin/env bash
# romaneio-host --xlsx writes the workbook whole or not at all: where the disk
# takes no more (a file-size limit, with SIGXFSZ ignored so that the writes
# fail with an error instead of killing the process) the run fails with one
# message of its own naming the file, and the workbook that was there before
# stays byte for byte. The temporaries of a run that was killed are removed by
# the next run into the folder, and a name as long as the system allows works.
# usage: host_workbook_test.sh HOST_BINARY WORK_DIR
set -u
host=$1
work=$2
. "$(dirname "${BASH_SOURCE[0]}")/host_home.sh"
out=$work/out
mkdir -p "$out"
xlsx=$out/romaneio.xlsx
report=(--layout analitico --from "$weekago" --to "$today")

# The first run makes the settings, the demo database and a good workbook.
if ! "$host" --xlsx "$xlsx" "${report[@]}" >/dev/null 2>&1; then
  echo "FAILED: the first run did not write its workbook" >&2
  exit 1
fi
before=$(md5sum <"$xlsx")

# Room for files of 128 KiB only: enough for the database's own writes, not
# for the workbook's sheet before it is zipped.
err=$( (trap '' XFSZ; ulimit -f 128; exec "$host" --xlsx "$xlsx" "${report[@]}") 2>&1 >/dev/null)
status=$?
[ "$status" -ne 0 ] && ok || fail "a workbook that did not fit ended with status 0"
[ "$(wc -l <<<"$err")" -eq 1 ] && ok || fail "a workbook that did not fit: not one message: $err"
grep -q "^romaneio-host: Não foi possível gravar o arquivo \"$xlsx\": " <<<"$err" && ok \
  || fail "the message does not name the workbook: $err"
grep -q "written" <<<"$err" && fail "a workbook that did not fit was announced as written: $err" || ok
[ "$(md5sum <"$xlsx")" = "$before" ] && ok || fail "the previous workbook was not left as it was"
[ "$(ls -A "$out")" = "romaneio.xlsx" ] && ok || fail "files left beside the workbook: $(ls -A "$out")"

# A run killed while writing (here by SIGXFSZ itself, left at its default)
# leaves its temporary, named after its process; the next run removes it once
# that process is gone, never a live one's.
(ulimit -f 128; exec "$host" --xlsx "$xlsx" "${report[@]}") >/dev/null 2>&1
status=$?
[ "$status" -eq $((128 + $(kill -l XFSZ))) ] && ok || fail "the run to be killed ended with status $status"
killed=$(cd "$out" && ls -A | grep '^\.romaneio-')
[ -n "$killed" ] && ok || fail "the killed run left no temporary to clear: $(ls -A "$out")"
sleep 600 &
alive=$!
touch "$out/.romaneio-$alive-GhIjKl"
if "$host" --xlsx "$xlsx" "${report[@]}" >/dev/null 2>&1; then ok; else fail "the run after a killed one failed"; fi
[ "$(ls -A "$out")" = "$(printf '%s\n' ".romaneio-$alive-GhIjKl" romaneio.xlsx)" ] && ok \
  || fail "after the next run the folder holds: $(ls -A "$out")"
kill "$alive"
wait "$alive" 2>/dev/null

# A name of 250 characters, with the system's temporary folder unusable: the
# workbook's parts are kept beside it, not there.
long=$out/$(printf 'r%.0s' $(seq 245)).xlsx
err=$(TMPDIR=$work/no-such-folder "$host" --xlsx "$long" "${report[@]}" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 0 ] && ok || fail "a 250-character name: exit $status: $err"
[ -s "$long" ] && ok || fail "a 250-character name: no workbook"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
