#!/usr/bin/env bash
# A report written to PDF where the disk takes no more: romaneio-host must
# fail with a non-zero status and a message, never say "report written", and
# leave the PDF that was there before untouched. The full disk is a file-size
# limit (ulimit -f) on the run, with SIGXFSZ ignored so that the writes fail
# with an error, as on a full disk, instead of killing the process.
# usage: host_pdf_full_disk_test.sh HOST_BINARY WORK_DIR
set -u
host=$1
work=$2
. "$(dirname "${BASH_SOURCE[0]}")/host_home.sh"
pdf=$work/romaneio.pdf
# A month of the demo plant: a report well beyond the limit below.
monthago=$(date -d '-30 days' +%d/%m/%Y)

# The first run makes the settings, the demo database and a good report.
if ! "$host" --pdf "$pdf" --layout analitico --from "$monthago" --to "$today" >/dev/null 2>&1; then
  echo "FAILED: the first run did not write its report" >&2
  exit 1
fi
before=$(md5sum <"$pdf")
size=$(stat -c %s "$pdf")
[ "$size" -gt 196608 ] && ok || fail "the report is too small ($size bytes) to overflow the limit"

# The same report again, with room for files of 128 KiB only: enough for the
# database's own writes (its journal, the hand-off rows), not for the report.
err=$( (trap '' XFSZ; ulimit -f 128; exec "$host" --pdf "$pdf" --layout analitico --from "$monthago" --to "$today") 2>&1 >/dev/null)
status=$?
[ "$status" -ne 0 ] && ok || fail "a report that did not fit ended with status 0"
grep -q "report written" <<<"$err" && fail "a report that did not fit was announced as written: $err" || ok
[ -n "$err" ] && ok || fail "no message for a report that did not fit"
[ "$(md5sum <"$pdf")" = "$before" ] && ok || fail "the previous report was not left as it was"
pdftotext "$pdf" - >/dev/null 2>&1 && ok || fail "the previous report no longer opens"
leftovers=$(find "$work" -maxdepth 1 -newer "$pdf" -type f ! -name "$(basename "$pdf")" | wc -l)
[ "$leftovers" -eq 0 ] && ok || fail "temporary files left beside the report"

# The disk filling within the report's last kilobytes: the last buffered
# writes fail as the file is put in place, and that too is a failure. The
# limit is in blocks of 1 KiB; the run writes the same report again, so it
# needs as many bytes as the first one did, give or take its dates.
blocks=$((size / 1024))
for short in 1 4 8 12 16; do
  err=$( (trap '' XFSZ; ulimit -f $((blocks - short)); exec "$host" --pdf "$pdf" --layout analitico --from "$monthago" --to "$today") 2>&1 >/dev/null)
  status=$?
  [ "$status" -ne 0 ] && ok || fail "a report cut $short KiB before its end ended with status 0"
  grep -q "report written" <<<"$err" && fail "a report cut $short KiB before its end was announced as written" || ok
  grep -q "tamanho máximo" <<<"$err" && ok || fail "the file-size limit was not named for a cut of $short KiB: $err"
  [ "$(md5sum <"$pdf")" = "$before" ] && ok || fail "a cut of $short KiB before the end replaced the previous report"
done
leftovers=$(find "$work" -maxdepth 1 -newer "$pdf" -type f ! -name "$(basename "$pdf")" | wc -l)
[ "$leftovers" -eq 0 ] && ok || fail "temporary files left beside the report after the cut runs"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
