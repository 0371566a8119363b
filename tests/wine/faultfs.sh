#!/usr/bin/env bash
# Mounts the two folders the saving-fault tests write into, and unmounts them again (fixture glimmet_faultfs):
#   STATE_DIR/faultfs/full       a 64 KiB tmpfs filled to the last byte: a disk that is full
#   STATE_DIR/faultfs/read-only  a tmpfs mounted read-only, which refuses files even to root (permission bits do not)
# Mounting needs root (or CAP_SYS_ADMIN); without it no "ready" file is written and those tests skip.
# Usage: faultfs.sh start STATE_DIR | faultfs.sh stop STATE_DIR
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"

usage() {
    echo "usage: $0 start STATE_DIR | $0 stop STATE_DIR" >&2
    exit 2
}
[[ $# -eq 2 ]] || usage
action=$1
init_state "$2"
dir=$state/faultfs

unmount_all() {
    rm -f "$dir/ready"
    local point
    for point in "$dir/full" "$dir/read-only"; do
        if mountpoint -q "$point" 2>/dev/null; then
            umount "$point" || say "could not unmount $point"
        fi
    done
}

case $action in
start)
    unmount_all # what an interrupted run left
    mkdir -p "$dir/full" "$dir/read-only"
    if ! mount -t tmpfs -o size=64k,mode=0777 glimmet-full "$dir/full" 2>/dev/null; then
        say "cannot mount a tmpfs (not root?): the tests of full and read-only folders skip"
        exit 0
    fi
    # dd ends with "No space left on device", which is the point.
    dd if=/dev/zero of="$dir/full/filler" bs=4k >/dev/null 2>&1
    if ! mount -t tmpfs -o ro,size=4k,mode=0777 glimmet-read-only "$dir/read-only"; then
        unmount_all
        exit 1
    fi
    echo ready >"$dir/ready"
    echo "faultfs.setup: $dir/full ($(df --output=avail -B1 "$dir/full" | tail -1 | tr -d ' ') bytes free)," \
        "$dir/read-only (read-only)"
    ;;
stop)
    unmount_all
    echo "faultfs.cleanup: unmounted"
    ;;
*)
    usage
    ;;
esac
