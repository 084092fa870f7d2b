#!/usr/bin/env bash
# Fifty hosts signing in to one embedded database at once, as a plant's
# terminals do at a shift's start: each stores its hand-off rows in a
# transaction of its own, and the later ones queue for the write lock. Every
# run must end in its report, none in "resource busy" (ORA-00054).
# usage: host_concurrent_sign_in_test.sh HOST_BINARY WORK_DIR [COUNT]
set -u
host=$1
work=$2
count=${3:-50}
. "$(dirname "${BASH_SOURCE[0]}")/host_home.sh"

# The first run makes the settings and the demo database.
"$host" --pdf "$work/primeiro.pdf" --layout data --from "$today" --to "$today" >/dev/null 2>&1 \
  && ok || fail "the first run did not write its report"

pids=()
for i in $(seq 1 "$count"); do
  "$host" --pdf "$work/r$i.pdf" --layout data --from "$today" --to "$today" >"$work/r$i.out" 2>"$work/r$i.err" &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  n=$((i + 1))
  if wait "${pids[$i]}"; then
    ok
  else
    fail "run $n of $count failed: $(cat "$work/r$n.err")"
  fi
done
busy=$(grep -l "ORA-00054" "$work"/r*.err 2>/dev/null | wc -l)
[ "$busy" -eq 0 ] && ok || fail "$busy of $count runs gave up waiting for the lock"
written=$(ls "$work"/r*.pdf 2>/dev/null | wc -l)
[ "$written" -eq "$count" ] && ok || fail "$written of $count reports written"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
