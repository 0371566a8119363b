#!/usr/bin/env bash
# Starts Glimmet under Wine: on the user's X display when there is one, otherwise on an Xvfb of its own.
# Starts the reference image-hosting service first, at the address the program has built in.
# Usage: tools/run.sh path/to/Glimmet.exe path/to/glimmet-service    (make run does this after building)
set -euo pipefail
exe=$(realpath "$1")
service=$(realpath "$2")
top=$(cd "$(dirname "$0")/.." && pwd)
state="$top/build/run"
mkdir -p "$state/home" "$state/service-data"

export WINEPREFIX="$state/prefix" WINEARCH=win32 WINEDEBUG=-all HOME="$state/home"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

xvfb_pid=""
service_pid=""
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    for n in $(seq 50 99); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
        xdpyinfo >/dev/null 2>&1 && break
        kill "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    [ -n "$xvfb_pid" ] || { echo "run: could not start Xvfb" >&2; exit 1; }
    echo "run: no X display found, so Glimmet runs on its own Xvfb at DISPLAY=$DISPLAY."
    echo "run: look at it with: import -window root -display $DISPLAY shot.png (or x11vnc -display $DISPLAY)"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "run: preparing the Wine prefix in $WINEPREFIX (once)"
    wineboot -i >/dev/null 2>&1
    # Without a window manager, hiding a managed window blocks for seconds.
    [ -n "$xvfb_pid" ] && wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi

# The service listens on the loopback address and port of the program's built-in base address.
"$service" --host 127.0.0.1 --port "${GLIMMET_SERVICE_PORT:-8765}" --data "$state/service-data" \
    >"$state/service.out" 2>"$state/service.log" &
service_pid=$!
for _ in $(seq 100); do grep -q listening "$state/service.out" 2>/dev/null && break; sleep 0.05; done
if ! grep -q listening "$state/service.out" 2>/dev/null; then
    echo "run: the image-hosting service did not start; see $state/service.log" >&2
    exit 1
fi
echo "run: $(cat "$state/service.out") (requests are logged to $state/service.log)"

echo "run: starting $exe (end it from its tray menu, or press Ctrl+C here)"
wine "$exe"
