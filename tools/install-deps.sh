#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and `make run` need, and nothing when they are all present.
# Runs as root or through sudo. Safe to run again.
set -euo pipefail

native_pkgs=(
    cmake ninja-build make pkg-config g++ nasm dpkg-dev libpng-dev curl python3 clang-format
    g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev
    zlib1g-dev libjpeg62-turbo-dev libstb-dev nlohmann-json3-dev
    libgtest-dev googletest
    libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev postgresql nginx systemd
    clang libclang-rt-dev
    xvfb x11-xserver-utils x11-utils imagemagick xserver-xorg-core xserver-xorg-video-dummy xdotool
    wine wine64
    nsis osslsigncode openssl python3 wixl msitools faketime
    chromium
    tesseract-ocr tesseract-ocr-eng tesseract-ocr-rus libtesseract-dev libleptonica-dev
)
i386_pkgs=(
    wine32:i386 libxrandr2:i386 libxinerama1:i386 libxi6:i386 libxcursor1:i386 libxfixes3:i386
    libxcomposite1:i386 libxrender1:i386
)

missing() {
    local out=()
    for p in "$@"; do
        dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed || out+=("$p")
    done
    echo "${out[@]:-}"
}

need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
todo="$( missing "${native_pkgs[@]}" ) $( [ $need_i386 = 1 ] && echo "${i386_pkgs[@]}" || missing "${i386_pkgs[@]}" )"
todo="$(echo $todo)"

# The Windows libjpeg-turbo is built from Debian's source package, which needs a deb-src entry.
need_src=0
grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/ || need_src=1

if [ -z "$todo" ] && [ $need_src = 0 ]; then
    exit 0
fi

SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
echo "install-deps: installing: ${todo:-(source entries only)}"
if [ $need_i386 = 1 ]; then
    $SUDO dpkg --add-architecture i386
fi
if [ $need_src = 1 ]; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $SUDO tee /etc/apt/sources.list.d/glimmet-deb-src.sources >/dev/null
    else
        grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            $SUDO tee /etc/apt/sources.list.d/glimmet-deb-src.list >/dev/null
    fi
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt may hold the lock for a while (unattended upgrades, a second build): wait for it.
apt_get() {
    $SUDO apt-get -o DPkg::Lock::Timeout=600 "$@"
}
apt_get update -qq
if [ -n "$todo" ]; then
    # The postgresql and nginx packages start a system server (port 5432, port 80) on install; the tests start their
    # own on free loopback ports, so none is started here: a policy-rc.d refuses it while this install runs.
    policy=/usr/sbin/policy-rc.d
    added_policy=0
    if [ ! -e $policy ]; then
        printf '#!/bin/sh\nexit 101\n' | $SUDO tee $policy >/dev/null
        $SUDO chmod 755 $policy
        added_policy=1
    fi
    # shellcheck disable=SC2086
    apt_get install -y -qq --no-install-recommends $todo || status=$?
    [ $added_policy = 0 ] || $SUDO rm -f $policy
    exit "${status:-0}"
fi
