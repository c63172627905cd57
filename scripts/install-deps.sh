#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; quiet when all are there.
# `install-deps.sh bench` adds what the benchmarks compare against.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libjpeg62-turbo-dev libx11-dev libglib2.0-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev libfuzzer-14-dev
    xvfb x11-xkb-utils xauth x11-utils x11-apps xdotool imagemagick libjpeg-turbo-progs
    fonts-dejavu-core dbus dbus-daemon dbus-x11 dconf-cli dconf-service dconf-gsettings-backend
    libglib2.0-bin gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common
    xfconf libxfconf-0-3 libxrandr-dev sway swaybg util-linux
)

packages+=(desktop-file-utils appstream librsvg2-bin dpkg-dev) # install, package, login entry tests
packages+=(qt6-declarative-dev) # the Plasma script tests run the script in Qt's JavaScript engine

# Every program the tests start is named above, with the libraries that its package only
# recommends (xfconf-query needs libxfconf-0-3): apt-get runs with --no-install-recommends.
# scripts/check-test-tools.sh checks them before the tests run.
if [ "${1:-}" = bench ]; then
    packages+=(time hyperfine xwallpaper feh hsetroot python3)
fi
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
