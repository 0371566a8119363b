# Shared by setup.sh, run.sh and cleanup.sh. The session's state folder (build/win32/wine) holds:
#   env             the environment of every Wine command of the session; `. build/win32/wine/env` to use it by hand
#   xvfb.pid        pid of the session's Xvfb;  xvfb.display  its display number
#   wineserver.pid  pid of the persistent wineserver;  wineserver.dir  its socket folder (for a look by hand)
#   keeper.pid      pid of `gdriver hold-desktop`, which keeps the desktop (and its explorer) up;  keeper.exe  its path
#   prefix/         the win32 WINEPREFIX, made afresh by every setup
#   home/           HOME of the Wine programs, so nothing is written into the real home
#   log/            output of Xvfb, wineboot and wineserver, and a screenshot of any test that ran out of time
# Every process is ended by the pid recorded here or through `wineserver -k` with this prefix, never by name.

readonly GLIMMET_DLL_OVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv,winepulse.drv=d'
# Programs Wine runs for the prefix itself; anything else still running after a test was left behind by it.
readonly GLIMMET_WINE_SYSTEM_PROGRAMS='services.exe winedevice.exe plugplay.exe svchost.exe rpcss.exe'

# Sets the session's paths from the state folder given on the command line.
init_state() {
    mkdir -p "$1"
    state=$(cd "$1" && pwd)
    prefix=$state/prefix
    home=$state/home
    logs=$state/log
}

now_ms() {
    local t=${EPOCHREALTIME/./}
    echo $((t / 1000))
}

# scaled_seconds N: N stretched by GLIMMET_TIMEOUT_SCALE (the factor the test command sets from the machine's cores;
# the test programs read it too), rounded up; N itself when the factor is unset or not a number from 1 to 20.
scaled_seconds() {
    local scale=${GLIMMET_TIMEOUT_SCALE:-1}
    if [[ $scale =~ ^[0-9]+(\.[0-9]+)?$ ]] && awk -v s="$scale" 'BEGIN { exit !(s >= 1 && s <= 20) }'; then
        awk -v n="$1" -v s="$scale" 'BEGIN { v = n * s; r = int(v); if (r < v) r++; print r }'
    else
        echo "$1"
    fi
}

say() {
    echo "${0##*/}: $*" >&2
}

# True while the process runs. A zombie waiting to be reaped by init has ended.
alive() {
    local stat
    [[ $1 =~ ^[0-9]+$ ]] || return 1
    # read, not $(<...): bash 5.2 ends a `set -e` script when the file of $(<...) is missing, even after ||.
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    stat=${stat##*) }
    [[ ${stat:0:1} != Z ]]
}

# When the process started, in clock ticks since boot.
start_ticks() {
    local stat fields
    # read, not $(<...): bash 5.2 ends a `set -e` script when the file of $(<...) is missing, even after ||.
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    read -r -a fields <<<"${stat##*) }"
    echo "${fields[19]}"
}

argv0() {
    local a
    IFS= read -r -d '' a </proc/$1/cmdline 2>/dev/null
    printf '%s' "$a"
}

# wait_gone TIMEOUT_MS PID...: polls until none of the processes runs; false if some still does at the deadline.
wait_gone() {
    local deadline=$(($(now_ms) + $1)) p running
    shift
    while :; do
        running=0
        for p in "$@"; do
            alive "$p" && running=1
        done
        ((running == 0)) && return 0
        (($(now_ms) >= deadline)) && return 1
        sleep 0.02
    done
}

# Ends one process of ours: TERM, then KILL if it is still there after a few seconds.
stop_pid() {
    alive "$1" || return 0
    kill -TERM "$1" 2>/dev/null
    wait_gone 5000 "$1" && return 0
    kill -KILL "$1" 2>/dev/null
    wait_gone 5000 "$1"
}

# Pids of the Wine processes (programs and wineserver) running with this session's prefix.
prefix_pids() {
    local f pid
    for f in $(grep -lzx -- "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${f#/proc/}
        pid=${pid%/environ}
        [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
        alive "$pid" || continue
        # Every Windows program runs in Wine's loader; the server is wineserver32/64.
        [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == */wine* ]] && echo "$pid"
    done
}

# leftover_pids [SINCE_TICKS]: pids of processes of the prefix (started at or after SINCE_TICKS) that are neither
# the wineserver, nor one of Wine's own programs, nor the keeper.
leftover_pids() {
    local pid a name keeper since=${1:-0} started
    keeper=$(cat "$state/keeper.pid" 2>/dev/null) || keeper=
    for pid in $(prefix_pids); do
        started=$(start_ticks "$pid") || continue
        ((started >= since)) || continue
        a=$(argv0 "$pid")
        [[ $a == */wineserver* || $pid == "$keeper" ]] && continue
        name=${a##*[\\/]}
        name=${name,,}
        [[ " $GLIMMET_WINE_SYSTEM_PROGRAMS " == *" $name "* ]] && continue
        [[ $name == explorer.exe && $(tr '\0' ' ' </proc/$pid/cmdline 2>/dev/null) == *' /desktop'* ]] && continue
        echo "$pid"
    done
}

# Exports the session's environment (after setup has written it, run.sh reads it back from the env file).
session_env() {
    export DISPLAY=":$(<"$state/xvfb.display")"
    # GLIMMET_WINEARCH=win64 makes a 64-bit prefix, where the 32-bit programs run under WoW64 and the registry's
    # WOW6432Node redirection is real.
    export WINEPREFIX=$prefix WINEARCH=${GLIMMET_WINEARCH:-win32} WINEDEBUG=-all WINEDLLOVERRIDES=$GLIMMET_DLL_OVERRIDES
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
    unset WINESERVER WINELOADER
}

# Starts the persistent wineserver (-p: it and the prefix's services stay up between programs, so each start is
# fast) and waits until its socket exists, so that no program starts a second, short-lived server meanwhile.
start_wineserver() {
    local pid dir deadline=$(($(now_ms) + 10000))
    setsid wineserver -f -p </dev/null >>"$logs/wineserver.log" 2>&1 &
    pid=$!
    echo "$pid" >"$state/wineserver.pid"
    while :; do
        dir=$(readlink "/proc/$pid/cwd" 2>/dev/null) || dir=
        if [[ $dir == */server-* && -S $dir/socket ]]; then
            echo "$dir" >"$state/wineserver.dir"
            return 0
        fi
        if ! alive "$pid" || (($(now_ms) >= deadline)); then
            say "the wineserver did not come up; see $logs/wineserver.log"
            return 1
        fi
        sleep 0.01
    done
}

explorer_pid() {
    local pid
    for pid in $(prefix_pids); do
        [[ $(tr '\0' ' ' </proc/$pid/cmdline 2>/dev/null) == *'explorer.exe /desktop'* ]] && echo "$pid" && return 0
    done
    return 1
}

# Starts the keeper and waits for the desktop's explorer. Wine starts explorer on behalf of the first program that
# uses the desktop, handing it that program's stderr; started by a test, it would hold ctest's pipe open and
# delay every test by the second Wine waits before closing an unused desktop.
start_keeper() {
    local exe pid deadline=$(($(now_ms) + 10000))
    exe=$(cat "$state/keeper.exe" 2>/dev/null) || exe=
    [[ -n $exe ]] || return 0
    setsid wine "$exe" hold-desktop </dev/null >>"$logs/keeper.log" 2>&1 &
    pid=$!
    echo "$pid" >"$state/keeper.pid"
    until explorer_pid >/dev/null; do
        if ! alive "$pid" || (($(now_ms) >= deadline)); then
            say "the desktop did not come up; see $logs/keeper.log"
            return 1
        fi
        sleep 0.01
    done
}

# The folder of the prefix's server socket. Debian's Wine names it in the prefix's `wineserver` file, under TMPDIR.
server_base() {
    local name
    name=$(cat "$prefix/wineserver" 2>/dev/null) || return 0
    [[ $name =~ ^wine-[A-Za-z0-9]+$ ]] && echo "${TMPDIR:-/tmp}/$name"
    return 0
}

# Ends everything the session started: every process of the prefix (through `wineserver -k`, then by pid if some
# survive), then the Xvfb. Also ends what an earlier, interrupted run of this build tree left behind.
end_session() {
    local pids ws xvfb dir
    dir=$(server_base)
    # Debian's `wineserver -k` creates the socket folder it looks in; without that folder no server runs. Upstream
    # Wine keeps the socket under /tmp/.wine-UID instead and has no `wineserver` file in the prefix.
    if [[ -n $dir && -d $dir ]] || [[ ! -f $prefix/wineserver && -f $prefix/system.reg ]]; then
        WINEPREFIX=$prefix WINEDEBUG=-all wineserver -k >/dev/null 2>&1 || true
    fi
    ws=$(cat "$state/wineserver.pid" 2>/dev/null) || ws=
    [[ -n $ws ]] && alive "$ws" && [[ $(argv0 "$ws") == */wineserver* ]] || ws=
    pids=$(prefix_pids)
    if [[ -n $pids$ws ]] && ! wait_gone 10000 $pids $ws; then
        say "ending what wineserver -k left: $(echo $pids $ws)"
        kill -KILL $pids $ws 2>/dev/null
        wait_gone 5000 $pids $ws || say "could not end $(echo $pids $ws)"
    fi
    # Wine leaves the socket folder behind, and the next prefix gets a new one.
    [[ -n $dir ]] && rm -rf "$dir"

    xvfb=$(cat "$state/xvfb.pid" 2>/dev/null) || xvfb=
    if [[ -n $xvfb ]] && alive "$xvfb" && [[ $(argv0 "$xvfb") == *Xvfb || $(argv0 "$xvfb") == *Xorg ]]; then
        stop_pid "$xvfb" || say "could not end the X server $xvfb"
    fi
    rm -f "$state/env" "$state/xvfb.pid" "$state/xvfb.display" "$state/wineserver.pid" "$state/wineserver.dir" \
        "$state/keeper.pid" "$state/keeper.exe"
}
