#!/usr/bin/env bash
# Checks the systemd unit with systemd-analyze verify, its ExecStart pointed at the built service and its config
# file at the sample one (the unit's own paths exist only where it is installed), and that the sample config parses.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
service=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|^ExecStart=/usr/local/bin/glimmet-service --config /etc/glimmet/service.conf|ExecStart=$service --config $here/service.conf|" \
    "$here/glimmet-service.service" >"$work/glimmet-service.service"
grep -q "^ExecStart=$service " "$work/glimmet-service.service"
out=$(SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no "$work/glimmet-service.service" 2>&1 || echo "verify failed: $?")
# Only lines about this unit count: the host's own units are not ours to judge.
ours=$(grep 'glimmet-service' <<<"$out" || true)
if [[ -n $ours || $out == *"verify failed"* ]]; then
    echo "$out"
    exit 1
fi
"$service" --config "$here/service.conf" --help >/dev/null
echo "unit verified"
