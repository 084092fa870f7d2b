#!/usr/bin/env bash
# The shipped plug-in exports exactly the functions its public header
# declares, and carries no test hook of the server's clock.
# usage: exports_test.sh LIBROMANEIO_SO PLUGIN_H
set -u
lib=$1
header=$2
declared=$(grep -oE '^ROMANEIO_API [^(]*\(' "$header" | sed -E 's/\($//; s/.*[ *]//' | sort)
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWiDdBbRrVv]$/ {print $3}' | sed 's/@.*//' | sort)
status=0
if [ -z "$declared" ]; then
  echo "FAILED: no entry point found in $header" >&2
  status=1
fi
if [ "$declared" != "$exported" ]; then
  echo "FAILED: exported symbols differ from the header's entry points:" >&2
  diff <(echo "$declared") <(echo "$exported") >&2
  status=1
fi
if strings "$lib" | grep -q ROMANEIO_SERVER_CLOCK_OFFSET; then
  echo "FAILED: $lib still reads ROMANEIO_SERVER_CLOCK_OFFSET" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "$(wc -l <<<"$exported") entry points exported, as declared"
exit $status
