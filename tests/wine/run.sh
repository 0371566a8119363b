#!/usr/bin/env bash
# Runs one Windows program in the session that setup.sh started and returns its exit code. Used as the tests'
# CROSSCOMPILING_EMULATOR, and by hand: tests/wine/run.sh build/win32/wine 600 build/win32/bin/gdriver.exe list-windows
# Past TIME_LIMIT seconds (stretched by GLIMMET_TIMEOUT_SCALE, as the tests' own deadlines are) the program is ended (exit code 124); if the prefix still has programs running then, it is
# reset with `wineserver -k` (the prefix is ours) and its persistent server started again. Programs started during
# the run and left running in the prefix are ended after it, so that none of them can disturb the next test.
# Usage: run.sh STATE_DIR TIME_LIMIT EXE [ARGS...]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"

if [[ $# -lt 3 || ! $2 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 STATE_DIR TIME_LIMIT_SECONDS EXE [ARGS...]" >&2
    exit 2
fi
init_state "$1"
limit=$(scaled_seconds "$2")
shift 2
if [[ ! -r $state/env ]]; then
    say "no Wine session in $state: run the wine.setup test (or tests/wine/setup.sh $state) first"
    exit 2
fi
. "$state/env"
# GLIMMET_WINEDEBUG=+relay,... turns Wine's debug channels back on for one run.
[[ -n ${GLIMMET_WINEDEBUG:-} ]] && export WINEDEBUG=$GLIMMET_WINEDEBUG
if ! alive "$(cat "$state/xvfb.pid" 2>/dev/null)"; then
    say "the session's Xvfb is gone; run the wine.setup test again"
    exit 2
fi

# What this run starts is what it ends: programs that were already running (a program started by hand for
# probing) are left alone.
since=$(start_ticks $$)
child=
timer=
end_child() {
    [[ -n $child ]] && alive "$child" || return 0
    kill -TERM "$child" 2>/dev/null
    wait_gone 3000 "$child" || kill -KILL "$child" 2>/dev/null
    wait "$child" 2>/dev/null
}
on_signal() {
    end_child
    [[ -n ${output:-} ]] && cat "$output" && rm -f "$output"
    [[ -n ${errors:-} ]] && cat "$errors" >&2 && rm -f "$errors"
    [[ -n $timer ]] && kill "$timer" 2>/dev/null
    exit 130
}
trap on_signal TERM INT HUP

# Wine hands the program's stderr to what it starts on the program's behalf, which may outlive it and would keep
# ctest waiting on the pipe; so stderr goes to a file, passed on once the program has ended. Its output is kept
# in a file too, to tell a crash of Wine itself after every test had passed (below).
run_program() {
    errors=$(mktemp "$logs/stderr.XXXXXX")
    output=$(mktemp "$logs/stdout.XXXXXX")
    # `wine` execs into the program itself, so $! is the Windows process and `wait` gives its exit code.
    wine "$@" >"$output" 2>"$errors" &
    child=$!
    sleep "$limit" </dev/null >/dev/null 2>&1 &
    timer=$!
    finished=
    wait -n -p finished "$child" "$timer"
    rc=$?

    if [[ $finished == "$timer" ]]; then
        shot=$logs/timeout-$(date +%H%M%S)-${1##*/}.png
        import -display "$DISPLAY" -window root "$shot" >/dev/null 2>&1 || shot="(no screenshot)"
        say "$1 ran past ${limit} s and was ended; the screen at that moment: $shot"
        end_child
        if [[ -n $(leftover_pids "$since") ]]; then
            wineserver -k >/dev/null 2>&1
            wineserver -w >/dev/null 2>&1
            if ! start_wineserver || ! start_keeper; then
                say "could not restart the session's wineserver and keeper; the next tests start their own"
            fi
        fi
        rc=124
    else
        kill "$timer" 2>/dev/null
        wait "$timer" 2>/dev/null
    fi
    cat "$output"
    cat "$errors" >&2
}

# Whatever the test started and did not end (a crashed test cannot run its destructors) dies here, by pid.
end_leftovers() {
    local left pid
    left=$(leftover_pids "$since")
    if [[ -n $left ]] && ! wait_gone 2000 $left; then
        for pid in $left; do
            alive "$pid" && say "ending $pid $(argv0 "$pid"), left running by the test"
        done
        kill -KILL $left 2>/dev/null
        wait_gone 5000 $left
    fi
}

run_program "$@"
# A signal 11 of the wine process after every test of the run had passed is a crash while the process ended: in
# Wine's own teardown (seen about once in a few thousand test programs, e.g. after a test's keyboard hook), but it
# could also be a fault of ours that only shows at exit. It is said, with that warning, and the program runs once
# more; a second crash stands. A fault while a test runs is never run again.
if [[ $rc == 139 ]] && grep -q '^\[  PASSED  \]' "$output" && ! grep -q '^\[  FAILED  \]' "$output"; then
    say "WARNING: $1: every test passed, then the process crashed (signal 11) as it ended; running it once more"
    rm -f "$errors" "$output"
    end_leftovers
    run_program "$@"
fi
trap - TERM INT HUP
rm -f "$errors" "$output"
end_leftovers
exit "$rc"
