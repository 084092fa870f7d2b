#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests of the ODBC backend against a
# real client-server driver: its own folder under the temporary directory, a
# Unix socket there and no TCP listener, a password login (so that a wrong
# password is refused as at a plant). Run as root (as CI is), the server
# runs as the postgres system user, which PostgreSQL insists on.
#
#   cluster.sh start STATE    make and start a cluster; STATE records where
#   cluster.sh stop STATE     stop it (whatever state it is in) and remove it
#   cluster.sh crash STATE    stop the server at once (pg_ctl -m immediate)
#   cluster.sh resume STATE   start the stopped server again
#
# STATE is a file of KEY=value lines: DIR (the cluster's folder, which holds
# the socket), USER and PASSWORD of the login.
set -euo pipefail

command=${1:?usage: cluster.sh start|stop|crash|resume STATE}
state=${2:?usage: cluster.sh start|stop|crash|resume STATE}

bindir=""
for candidate in /usr/lib/postgresql/*/bin; do
  [ -x "$candidate/initdb" ] && bindir=$candidate
done
if [ -z "$bindir" ]; then
  echo "cluster.sh: no PostgreSQL server is installed (Debian: postgresql)" >&2
  exit 1
fi

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(runuser -u postgres --)
fi

pg_ctl() {
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$DIR/data" "$@"
}

start_server() {
  # No TCP listener: the socket in the cluster's own folder is the only way in.
  pg_ctl -w -t 60 -l "$DIR/server.log" \
    -o "-c listen_addresses='' -c unix_socket_directories='$DIR' -c fsync=off -c full_page_writes=off" \
    start >/dev/null
}

load_state() {
  [ -f "$state" ] || return 1
  DIR=$(sed -n 's/^DIR=//p' "$state")
  [ -n "$DIR" ] && [ -d "$DIR" ]
}

case "$command" in
  start)
    if load_state; then
      # A cluster left behind by a run that died: replaced, not reused.
      pg_ctl stop -m immediate >/dev/null 2>&1 || true
      rm -rf "$DIR"
    fi
    DIR=$(mktemp -d "${TMPDIR:-/tmp}/romaneio-pg.XXXXXX")
    chmod 0755 "$DIR"
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    umask 077
    printf '%s\n' "$password" >"$DIR/pwfile"
    if ((${#as_owner[@]})); then
      chown postgres "$DIR" "$DIR/pwfile"
    fi
    "${as_owner[@]}" "$bindir/initdb" -D "$DIR/data" -U romaneio --pwfile="$DIR/pwfile" \
      -A scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$DIR/initdb.log" 2>&1 ||
      { cat "$DIR/initdb.log" >&2; exit 1; }
    rm -f "$DIR/pwfile"
    start_server || { cat "$DIR/server.log" >&2; exit 1; }
    printf 'DIR=%s\nUSER=romaneio\nPASSWORD=%s\n' "$DIR" "$password" >"$state"
    echo "PostgreSQL cluster started in $DIR"
    ;;
  stop)
    if load_state; then
      pg_ctl stop -m fast >/dev/null 2>&1 || pg_ctl stop -m immediate >/dev/null 2>&1 || true
      rm -rf "$DIR"
      echo "PostgreSQL cluster in $DIR stopped and removed"
    fi
    rm -f "$state"
    ;;
  crash)
    load_state
    pg_ctl stop -m immediate >/dev/null
    ;;
  resume)
    load_state
    start_server || { cat "$DIR/server.log" >&2; exit 1; }
    ;;
  *)
    echo "cluster.sh: unknown command $command" >&2
    exit 2
    ;;
esac
