#!/usr/bin/env bash
# A PostgreSQL server of the service tests' own (fixture glimmet_postgres): initdb into a fresh temporary folder, the
# server on a free loopback port and a unix socket in that folder, trust authentication for loopback only. The tests
# read the address to connect with from STATE_DIR/url (postgresql://glimmet@127.0.0.1:PORT, no database) and make a
# database of their own in it. PostgreSQL refuses to run as root: as root the server runs as the postgres user (or
# nobody), who owns the folder. `stop` ends the server this state folder recorded, by its data folder and pid, and
# removes the folder.
# Usage: postgres.sh start STATE_DIR | postgres.sh stop STATE_DIR
set -uo pipefail

usage() {
    echo "usage: $0 start STATE_DIR | $0 stop STATE_DIR" >&2
    exit 2
}
[[ $# -eq 2 ]] || usage
action=$1
mkdir -p "$2"
state=$(cd "$2" && pwd)

say() { echo "postgres.sh: $*" >&2; }
now_ms() {
    local t=${EPOCHREALTIME/./}
    echo $((t / 1000))
}

# Debian keeps the server programs out of PATH, one folder per major version; take the newest.
bindir=
for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r) $(dirname "$(command -v pg_ctl 2>/dev/null || echo /x/x)"); do
    [[ -x $dir/initdb && -x $dir/pg_ctl ]] && { bindir=$dir; break; }
done

as_owner=()
if [[ $(id -u) == 0 ]]; then
    owner=postgres
    id -u postgres >/dev/null 2>&1 || owner=nobody
    as_owner=(runuser -u "$owner" --)
fi

stop_server() {
    local data pid
    data=$(cat "$state/data" 2>/dev/null) || data=
    pid=$(cat "$state/pid" 2>/dev/null) || pid=
    if [[ -n $data && -f $data/pgdata/postmaster.pid ]]; then
        # Fast shutdown ends the sessions and the server; the pid file names our own postmaster.
        "${as_owner[@]}" "$bindir/pg_ctl" stop -D "$data/pgdata" -m fast -w -t 30 >/dev/null 2>&1 ||
            { [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null; }
    fi
    [[ -n $data && $data == */glimmet-postgres-* ]] && rm -rf "$data"
    rm -f "$state/data" "$state/pid" "$state/url"
}

case $action in
start)
    stop_server # what an interrupted run left
    if [[ -z $bindir ]]; then
        say "no PostgreSQL server programs (Debian's postgresql package): the PostgreSQL tests fail"
        exit 1
    fi
    started=$(now_ms)
    data=$(mktemp -d "${TMPDIR:-/tmp}/glimmet-postgres-XXXXXX")
    echo "$data" >"$state/data"
    chmod 755 "$data"
    [[ ${#as_owner[@]} -gt 0 ]] && chown "$owner" "$data"
    # No fsync while the cluster is made: it is thrown away after the run. The server itself keeps its defaults.
    if ! "${as_owner[@]}" "$bindir/initdb" -D "$data/pgdata" -U glimmet --auth=trust --encoding=UTF8 --locale=C \
        --no-sync >"$data/initdb.log" 2>&1; then
        say "initdb failed: $(tail -5 "$data/initdb.log")"
        stop_server
        exit 1
    fi
    initialised=$(now_ms)
    # A free port: the kernel's pick for a socket bound to port 0 is not reachable from bash, so try a few at random
    # and let the server say whether it got one.
    for attempt in 1 2 3 4 5 6 7 8; do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
        if "${as_owner[@]}" "$bindir/pg_ctl" start -D "$data/pgdata" -w -t 30 -l "$data/server.log" \
            -o "-c listen_addresses=127.0.0.1 -p $port -k $data -c max_connections=200 -c shared_buffers=64MB" \
            >/dev/null 2>&1; then
            head -1 "$data/pgdata/postmaster.pid" >"$state/pid"
            echo "postgresql://glimmet@127.0.0.1:$port" >"$state/url"
            echo "postgres.setup: $(cat "$state/url") (pid $(cat "$state/pid"), data $data): initdb" \
                "$((initialised - started)) ms, server start $(($(now_ms) - initialised)) ms," \
                "total $(($(now_ms) - started)) ms"
            exit 0
        fi
    done
    say "the server did not start; see $data/server.log: $(tail -5 "$data/server.log" 2>/dev/null)"
    stop_server
    exit 1
    ;;
stop)
    stop_server
    echo "postgres.cleanup: ended"
    ;;
*)
    usage
    ;;
esac
