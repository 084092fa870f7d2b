#!/usr/bin/env bash
# What stands at the output path decides nothing but a refusal: romaneio-host
# never writes a PDF or a workbook through a symbolic link (a link planted in
# a shared folder would have it replace another user's file), never onto a
# FIFO, a device or a folder, and never over a read-only file; each is a
# non-zero exit with its reason, and whatever was there is left as it was.
# The statement trace is opened the same way: never through a link, onto a
# regular file only (a FIFO without a reader would hold the run for ever),
# and a trace that cannot be opened is said on stderr while the run goes on.
# usage: host_output_targets_test.sh HOST_BINARY WORK_DIR
set -u
host=$1
work=$2
. "$(dirname "${BASH_SOURCE[0]}")/host_home.sh"

run() { # OPTION PATH: a week's report to PATH, stderr captured
  err=$(timeout 120 "$host" "$1" "$2" --layout analitico --from "$weekago" --to "$today" 2>&1 >/dev/null)
  status=$?
}
run_xlsx() {
  err=$(timeout 120 "$host" --xlsx "$1" --layout analitico --from "$weekago" --to "$today" 2>&1 >/dev/null)
  status=$?
}

# The settings, the demo database and a first good report.
run --pdf "$work/primeiro.pdf"
[ "$status" -eq 0 ] && ok || fail "the first run did not write its report: $err"

victim=$work/alheio.txt
printf 'intocado\n' >"$victim"
victim_sum=$(md5sum <"$victim")

for kind in pdf xlsx; do
  go() { if [ "$kind" = pdf ]; then run --pdf "$1"; else run_xlsx "$1"; fi; }

  # A link to another file.
  ln -sf "$victim" "$work/link.$kind"
  go "$work/link.$kind"
  [ "$status" -ne 0 ] && ok || fail "$kind: written through a link"
  grep -q "link simbólico" <<<"$err" && ok || fail "$kind: the link was not named: $err"
  [ "$(md5sum <"$victim")" = "$victim_sum" ] && ok || fail "$kind: the link's target was changed"
  [ -L "$work/link.$kind" ] && ok || fail "$kind: the link itself was replaced"

  # A dangling link creates nothing.
  ln -sf "$work/sumiu.$kind" "$work/pendente.$kind"
  go "$work/pendente.$kind"
  [ "$status" -ne 0 ] && ok || fail "$kind: written through a dangling link"
  [ -e "$work/sumiu.$kind" ] && fail "$kind: a dangling link created its target" || ok

  # A FIFO stays a FIFO, and the run does not wait for a reader.
  rm -f "$work/fifo.$kind"
  mkfifo "$work/fifo.$kind"
  go "$work/fifo.$kind"
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && ok || fail "$kind: a FIFO at the path gave status $status"
  grep -q "não é um arquivo comum" <<<"$err" && ok || fail "$kind: the FIFO was not named: $err"
  [ -p "$work/fifo.$kind" ] && ok || fail "$kind: the FIFO was replaced"

  # A device node (made where the test may make one).
  rm -f "$work/dispositivo.$kind"
  if mknod "$work/dispositivo.$kind" c 1 3 2>/dev/null; then
    go "$work/dispositivo.$kind"
    [ "$status" -ne 0 ] && ok || fail "$kind: a device at the path was written"
    [ -c "$work/dispositivo.$kind" ] && ok || fail "$kind: the device node was replaced"
  fi

  # A read-only file of the user's is kept, with its mode.
  printf 'somente leitura\n' >"$work/leitura.$kind"
  chmod 0444 "$work/leitura.$kind"
  go "$work/leitura.$kind"
  [ "$status" -ne 0 ] && ok || fail "$kind: a read-only file was replaced"
  grep -q "somente de leitura" <<<"$err" && ok || fail "$kind: the read-only file was not named as such: $err"
  [ "$(cat "$work/leitura.$kind")" = "somente leitura" ] && ok || fail "$kind: the read-only file changed"
  [ "$(stat -c %a "$work/leitura.$kind")" = 444 ] && ok || fail "$kind: the read-only file's mode changed"
done

# The statement trace at a link, a dangling link and a FIFO: the run goes on
# and says why on stderr; nothing is written through the link.
ln -sf "$victim" "$work/trace-link.jsonl"
ln -sf "$work/trace-sumiu.jsonl" "$work/trace-pendente.jsonl"
rm -f "$work/trace-fifo.jsonl"
mkfifo "$work/trace-fifo.jsonl"
for trace in trace-link.jsonl trace-pendente.jsonl trace-fifo.jsonl; do
  err=$(ROMANEIO_SQL_TRACE=$work/$trace timeout 120 "$host" --pdf "$work/com-trace.pdf" --layout analitico \
        --from "$weekago" --to "$today" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 0 ] && ok || fail "$trace: the run stopped (status $status): $err"
  grep -q "statement trace file $work/$trace cannot be opened" <<<"$err" && ok ||
    fail "$trace: the refused trace was not said on stderr: $err"
done
[ "$(md5sum <"$victim")" = "$victim_sum" ] && ok || fail "the trace appended through a link"
[ -e "$work/trace-sumiu.jsonl" ] && fail "the trace created a dangling link's target" || ok
[ -p "$work/trace-fifo.jsonl" ] && ok || fail "the trace's FIFO was replaced"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
