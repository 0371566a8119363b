#!/usr/bin/env bash
# Starts the Wine session the Windows tests share: an Xvfb of its own on a free display, a fresh win32 prefix (win64
# with GLIMMET_WINEARCH=win64) under
# the build tree (exactly one `wineboot -i`) with the headless settings, and a persistent wineserver.
# Usage: setup.sh STATE_DIR [GDRIVER_EXE]
#   GDRIVER_EXE runs as the desktop keeper (see start_keeper); GLIMMET_XVFB_SCREEN overrides the default 1280x800x24;
#   GLIMMET_XORG_CONFIG runs Xorg with that configuration instead of Xvfb (several monitors); GLIMMET_LOGPIXELS sets
#   the prefix's system DPI (144 for 150 %, 192 for 200 %).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"

[[ $# -eq 1 || $# -eq 2 ]] || {
    echo "usage: $0 STATE_DIR [GDRIVER_EXE]" >&2
    exit 2
}
init_state "$1"
started=$(now_ms)

# A run that was interrupted (Ctrl-C, a killed ctest) leaves its session behind; end it and start afresh.
end_session
rm -rf "$prefix" "$home" "$logs"
mkdir -p "$home" "$logs"

if [[ -n ${GLIMMET_XORG_CONFIG:-} ]]; then
    # Several monitors need Xorg with the dummy driver (Xvfb puts every head at 0,0). Xorg has no -displayfd:
    # take the first display number nobody holds and wait for its socket.
    n=90
    while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
    setsid Xorg ":$n" -config "$GLIMMET_XORG_CONFIG" -noreset -nolisten tcp -logfile "$logs/xorg.log" \
        </dev/null >"$logs/xvfb.log" 2>&1 &
    xvfb=$!
    echo "$xvfb" >"$state/xvfb.pid"
    deadline=$(($(now_ms) + 20000))
    until [[ -S /tmp/.X11-unix/X$n ]] && DISPLAY=":$n" xset q >/dev/null 2>&1; do
        if ! alive "$xvfb" || (($(now_ms) >= deadline)); then
            say "Xorg did not start; see $logs/xorg.log"
            end_session
            exit 1
        fi
        sleep 0.02
    done
    echo "$n" >"$state/xvfb.display"
else
    # -displayfd: Xvfb takes the first free display itself and writes its number once it accepts clients.
    : >"$state/xvfb.display"
    setsid Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${GLIMMET_XVFB_SCREEN:-1280x800x24}" \
        3>"$state/xvfb.display" </dev/null >"$logs/xvfb.log" 2>&1 &
    xvfb=$!
    echo "$xvfb" >"$state/xvfb.pid"
    deadline=$(($(now_ms) + 10000))
    until grep -qx '[0-9]\+' "$state/xvfb.display"; do
        if ! alive "$xvfb" || (($(now_ms) >= deadline)); then
            say "Xvfb did not start; see $logs/xvfb.log"
            end_session
            exit 1
        fi
        sleep 0.01
    done
fi
session_env

fail() {
    say "$1; see $logs"
    end_session
    exit 1
}

# The settings must be in place before the prefix's explorer starts (it reads them once), so the session that
# wineboot opened is ended at once, without waiting for it to linger, and the persistent server starts afresh.
boot_started=$(now_ms)
wineboot -i </dev/null >"$logs/wineboot.log" 2>&1 || fail "wineboot -i failed"
booted=$(now_ms)
wine reg import "Z:$here/settings.reg" </dev/null >>"$logs/wineboot.log" 2>&1 || fail "importing settings.reg failed"
# Wine takes the system DPI from this value (measured: 144 gives GetDpiForWindow 144 in a per-monitor-aware
# process, while the screen stays in physical pixels).
if [[ -n ${GLIMMET_LOGPIXELS:-} ]]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$GLIMMET_LOGPIXELS" /f </dev/null \
        >>"$logs/wineboot.log" 2>&1 || fail "setting LogPixels failed"
fi
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
start_wineserver || fail "the wineserver did not start"
if [[ -n ${2:-} && -f $2 ]]; then
    realpath "$2" >"$state/keeper.exe"
    start_keeper || fail "the desktop keeper did not start"
else
    say "no desktop keeper (${2:-none given}); every test will wait for the desktop to close"
    # Starting the prefix's services now keeps that cost out of the first test.
    wine cmd /c exit 0 </dev/null >>"$logs/wineboot.log" 2>&1 || fail "the first program of the session failed"
fi

# Written last: run.sh takes its presence as the sign of a complete session.
for v in DISPLAY WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME; do
    printf 'export %s=%q\n' "$v" "${!v}"
done >"$state/env"

done_at=$(now_ms)
printf 'wine.setup: Xvfb :%s (pid %s), wineserver pid %s, keeper pid %s, prefix %s\n' "$(<"$state/xvfb.display")" \
    "$xvfb" "$(<"$state/wineserver.pid")" "$(cat "$state/keeper.pid" 2>/dev/null || echo none)" "$prefix"
printf 'wine.setup: wineboot -i %d ms, settings and restart %d ms, whole setup %d ms\n' \
    $((booted - boot_started)) $((done_at - booted)) $((done_at - started))
