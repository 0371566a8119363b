#!/usr/bin/env bash
# Starts and ends the reference image-hosting service for the upload tests (fixture glimmet_service). The service is
# a Linux program: a Windows process under Wine can start it (CreateProcess of an ELF file works), but gets no
# process handle and no pid back, so it could neither wait for it nor end it. So the harness runs it, once per ctest
# run, on a free loopback port with its /admin/ endpoints; the tests read its address from STATE_DIR/service/url
# and switch its replies through /admin/fail and /admin/reset.
# With --db URL_FILE (the file in which peers/service/tests/postgres.sh wrote its server's address) a second service,
# kept in a database of that server, runs beside the first with its files in STATE_DIR/service-postgresql.
# Usage: service.sh start STATE_DIR SERVICE_EXE [--db URL_FILE] | service.sh stop STATE_DIR [--db]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"

usage() {
    echo "usage: $0 start STATE_DIR SERVICE_EXE [--db URL_FILE] | $0 stop STATE_DIR [--db]" >&2
    exit 2
}
[[ $# -ge 2 ]] || usage
action=$1
init_state "$2"
dir=$state/service
db_server=
if [[ ${3:-} == --db || ${4:-} == --db ]]; then
    dir=$state/service-postgresql
fi
if [[ $action == start && ${4:-} == --db ]]; then
    db_server=$(cat "${5:-}" 2>/dev/null) || db_server=
fi

# Ends the service this state folder recorded, by its pid, if that process is still the service.
stop_service() {
    local pid exe
    pid=$(cat "$dir/pid" 2>/dev/null) || pid=
    exe=$(cat "$dir/exe" 2>/dev/null) || exe=
    if [[ -n $pid && -n $exe ]] && alive "$pid" && [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$exe" ]]; then
        stop_pid "$pid" || say "could not end the service ($pid)"
    fi
    rm -f "$dir/pid" "$dir/url" "$dir/exe"
}

case $action in
start)
    [[ $# -eq 3 || ($# -eq 5 && $4 == --db) ]] || usage
    stop_service # what an interrupted run left
    rm -rf "$dir"
    mkdir -p "$dir/data"
    exe=$3
    if [[ ! -x $exe ]]; then
        say "no service at $exe (build the native tree, or set GLIMMET_SERVICE_EXE): the upload tests skip"
        exit 0
    fi
    exe=$(realpath "$exe")
    store=(--data "$dir/data")
    if [[ $# -eq 5 ]]; then
        if [[ -z $db_server ]]; then
            say "no PostgreSQL server address in $5 (the postgres.setup fixture): the tests on PostgreSQL skip"
            exit 0
        fi
        # A database of its own on the tests' server, which postgres.cleanup removes with everything in it.
        database=glimmet_e2e_$$
        psql -q -v ON_ERROR_STOP=1 "$db_server/postgres" -c "CREATE DATABASE $database" >"$dir/log" 2>&1 ||
            { say "cannot create the database; see $dir/log"; exit 1; }
        store=(--db "$db_server/$database")
    fi
    # Stalls end after 20 s at the latest, so that no test waits on the service's default minute.
    setsid "$exe" --host 127.0.0.1 --port 0 --admin --stall-limit 20 "${store[@]}" \
        </dev/null >"$dir/out" 2>>"$dir/log" &
    pid=$!
    echo "$pid" >"$dir/pid"
    echo "$exe" >"$dir/exe"
    deadline=$(($(now_ms) + 10000))
    until grep -q '^glimmet-service: listening on ' "$dir/out" 2>/dev/null; do
        if ! alive "$pid" || (($(now_ms) >= deadline)); then
            say "the service did not start; see $dir/log"
            stop_service
            exit 1
        fi
        sleep 0.01
    done
    url=$(sed -n 's/^glimmet-service: listening on \([^ ]*\) .*/\1/p' "$dir/out")
    echo "$url" >"$dir/url"
    echo "service.setup: $url (pid $pid, log $dir/log)"
    ;;
stop)
    stop_service
    echo "service.cleanup: ended"
    ;;
*)
    usage
    ;;
esac
