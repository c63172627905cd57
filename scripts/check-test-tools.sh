#!/usr/bin/env bash
# Checks that every outside program the tests start is installed and can load its libraries, and
# so can the Qt plugin that the program loads on the tests' Wayland compositor.
# The first gap ends the run with one line that names the Debian package to install.
# (pcmanfm, pcmanfm-qt and the plasma shell are stand-ins that the tests make themselves.)
set -euo pipefail

# program (a name on PATH, or a path where it is started or loaded from)   Debian package   by
tools=$(cat <<'EOF'
Xvfb                                    xvfb                X11 tests
xkbcomp                                 x11-xkb-utils       Xvfb, for its keymap
xdotool                                 xdotool             window tests under Xvfb
xrandr                                  x11-xserver-utils   monitor tests, to split the screen
dbus-daemon                             dbus-daemon         the private session bus
gsettings                               libglib2.0-bin      GSettings tests
gdbus                                   libglib2.0-bin      the Plasma stand-in test
dbus-launch                             dbus-x11            the no-session-bus tests
clang-format                            clang-format        the format check
/usr/libexec/dconf-service              dconf-service       the bus, for GSETTINGS_BACKEND=dconf
xfconf-query                            xfconf              XFCE tests
/usr/lib/*/xfce4/xfconf/xfconfd         xfconf              the bus, for xfconf-query
sway                                    sway                the headless sway test
swaymsg                                 sway                the sway backend
swaybg                                  swaybg              sway, and the wlroots backend
setpriv                                 util-linux          the sway test, as root
grim                                    grim                the swaybg and Wayland tests, to see the outputs
/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so  qt6-wayland  the Wayland tests
desktop-file-validate                   desktop-file-utils  install and login entry tests
systemd-analyze                         systemd             the daily timer's unit tests
/lib/systemd/systemd                    systemd             the daily timer's unit tests
appstreamcli                            appstream           the install test
rsvg-convert                            librsvg2-bin        the install test, for the SVG icon
dpkg-shlibdeps                          dpkg-dev            the package test, through cpack
objdump                                 binutils            the package test
readelf                                 binutils            the check that the program links no GUI library
file                                    file                the package test, through cpack
EOF
)

# Libraries of those programs, by the package that holds them.
declare -A library_package=(
    [libxfconf-0.so.3]=libxfconf-0-3 [libxfce4util.so.7]=libxfce4util7 [libxdo.so.3]=libxdo3
    [libdconf.so.1]=libdconf1 [libwlroots.so.10]=libwlroots10 [libglib-2.0.so.0]=libglib2.0-0
    [libdbus-1.so.3]=libdbus-1-3 [libQt6WaylandClient.so.6]=libqt6waylandclient6
)

while read -r program package _; do
    if [[ $program == /* ]]; then
        path=$(compgen -G "$program" | head -n1 || true) # a glob stands for the multiarch folder
    else
        path=$(command -v "$program" || true)
    fi
    if [ -z "$path" ] || { [ ! -x "$path" ] && [[ $path != *.so ]]; }; then
        echo "make test: $program is missing: install package $package" >&2
        exit 1
    fi
    library=$(ldd "$path" 2>/dev/null | awk '$2 == "=>" && $3 == "not" { print $1; exit }' || true)
    if [ -n "$library" ]; then
        if [ -n "${library_package[$library]:-}" ]; then
            echo "make test: $program cannot load $library: install package ${library_package[$library]}" >&2
        else
            echo "make test: $program cannot load $library: run scripts/install-deps.sh test" >&2
        fi
        exit 1
    fi
done <<<"$tools"
