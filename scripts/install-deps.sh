#!/usr/bin/env bash
# Installs the Debian packages that a make target needs, tier by tier; quiet when all are there.
#
#   install-deps.sh build   compiling the program, its tests and benchmarks (make build)
#   install-deps.sh run     build, and what make run uses to show the window without a display
#   install-deps.sh test    build, every program the tests start, and the format check
#   install-deps.sh fuzz    build, and clang with libFuzzer and the sanitizers
#   install-deps.sh bench   build, and what the benchmarks make their pictures with and compare
#   install-deps.sh package build, and what makes a Debian package (make package)
#   install-deps.sh check-deb  package, and what makes a clean Debian 12 root to install it in
#                           (make check-deb)
#   install-deps.sh docs    build, and what draws the pictures of scripts/screenshot.sh, shows
#                           the window on a virtual display and captures it (make screenshot)
#
# apt-get runs with --no-install-recommends, so every package is named, also the libraries that
# a package only recommends (xfconf-query needs libxfconf-0-3). scripts/check-test-tools.sh
# checks the test tier before the tests run.
set -euo pipefail

build=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libjpeg62-turbo-dev libx11-dev libxrandr-dev libxext-dev libglib2.0-dev
    libpng-dev libgif-dev libtiff-dev libwebp-dev libavif-dev libheif-dev libjxl-dev
    libexif-dev # the picture kinds read by their own libraries
    libwayland-dev # the screen of a Wayland session, and the tests' pointer on a headless sway
    libgtest-dev libgmock-dev
    qt6-declarative-dev # the Plasma script tests run the script in Qt's JavaScript engine
)
run=(
    libpng16-16 libgif7 libtiff6 libwebp7 libwebpdemux2 libexif12 # what the program links
    fonts-dejavu-core
    # The libraries of the AVIF, HEIF and JPEG XL pictures. Their codecs (dav1d, libaom and
    # libgav1 for AV1, libde265 for HEVC) are libraries they depend on, not recommendations or
    # plugins: Debian 12's libheif 1.15 has its decoders built in.
    libavif15 libheif1 libjxl0.7
    qt6-wayland # Qt's Wayland platform plugin: the windows on a Wayland session
    xvfb x11-xkb-utils x11-utils xdotool imagemagick # run.sh without a display
)
test=(
    fonts-dejavu-core clang-format
    xvfb x11-xkb-utils xdotool x11-xserver-utils # xrandr, for the monitors of the screen
    dbus-daemon dbus-x11 dconf-service dconf-gsettings-backend libglib2.0-bin
    gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common
    xfconf libxfconf-0-3 sway swaybg util-linux
    qt6-wayland grim # the windows on a headless sway, and its screenshots
    desktop-file-utils appstream librsvg2-bin dpkg-dev file binutils # install, package, login entry
    systemd # systemd-analyze and the service manager's test mode read the daily timer's units
)
fuzz=(clang libclang-rt-14-dev libfuzzer-14-dev)
package=(dpkg-dev file)
check_deb=(debootstrap)
docs=(fonts-dejavu-core xvfb x11-xkb-utils x11-utils xdotool imagemagick)
bench=(
    fonts-dejavu-core xvfb x11-xkb-utils x11-utils imagemagick libjpeg-turbo-progs
    time hyperfine python3 xwallpaper feh hsetroot
    webp libavif-bin libheif-examples libjxl-tools # the kinds' encoders and decoders
)

tier=${1:-build}
case "$tier" in
build) packages=("${build[@]}") ;;
run) packages=("${build[@]}" "${run[@]}") ;;
test) packages=("${build[@]}" "${test[@]}") ;;
fuzz) packages=("${build[@]}" "${fuzz[@]}") ;;
bench) packages=("${build[@]}" "${bench[@]}") ;;
package) packages=("${build[@]}" "${package[@]}") ;;
check-deb) packages=("${build[@]}" "${package[@]}" "${check_deb[@]}") ;;
docs) packages=("${build[@]}" "${docs[@]}") ;;
*)
    echo "install-deps.sh: unknown tier '$tier'" \
        "(build, run, test, fuzz, bench, package, check-deb or docs)" >&2
    exit 2
    ;;
esac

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
