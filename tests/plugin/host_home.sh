# Sourced by the host tests after they set `work`: a home of the test's own
# (settings, data and runtime folders under $work, no deployment settings from
# the environment) and the pass/fail counters.
passed=0
failed=0

ok() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*" >&2; }

rm -rf "$work"
mkdir -p "$work"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
unset ROMANEIO_CONFIG ROMANEIO_SERVER_NAME ROMANEIO_USER_NAME ROMANEIO_PASSWORD ROMANEIO_ROLE_PASSWORD
today=$(date +%d/%m/%Y)
weekago=$(date -d '-7 days' +%d/%m/%Y)
