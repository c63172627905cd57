#!/usr/bin/env bash
# Installs the Debian package into a freshly made Debian 12 root and starts the installed program
# there, on a virtual display:
#
#   1. without arguments, in a new working folder: the main window must map;
#   2. with /s, after a settings file that turns the automatic change on for a list of one
#      picture: the root window must get its wallpaper pixmap and $XDG_DATA_HOME/tessaly/ozri.bmp
#      must be written.
#
# apt-get installs the package without recommended packages, so the package's Depends are all
# the new root gets: a library or Qt plugin missing from them shows here. The virtual display
# and the tools that look at it (xvfb, x11-utils, xdotool) are installed after the package; the
# files the running program maps are then checked to come from packages that were there before
# those tools, so that the tools' own dependencies cannot hide a missing one.
#
#   scripts/check-deb-in-clean-root.sh [<package.deb> | <build folder>]   (default: build)
#
# Needs root (debootstrap, mount, chroot; sudo is asked for otherwise) and the network. Settings
# from the environment:
#   TESSALY_CHECK_ROOT  the folder for the new root; it must be empty or not exist, and it is
#                       kept afterwards (default: a new folder under /var/tmp, removed at the end)
#   TESSALY_MIRROR      the Debian mirror (default: the one this machine's apt sources name for
#                       bookworm, or deb.debian.org)
#   TESSALY_DEBOOTSTRAP_CACHE  a folder where debootstrap keeps the packages it downloads,
#                       so that later runs fetch them again only when they changed
set -euo pipefail

keep_env=TESSALY_CHECK_ROOT,TESSALY_MIRROR,TESSALY_DEBOOTSTRAP_CACHE
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env="$keep_env" -- "$0" "$@"
fi

repo=$(cd "$(dirname "$0")/.." && pwd)
suite=bookworm

say() { printf '==> %s\n' "$*"; }
pass() { printf 'PASS  %s\n' "$*"; }
fail() {
    printf 'FAIL  %s\n' "$*" >&2
    failures=$((failures + 1))
}
die() {
    printf 'check-deb-in-clean-root.sh: %s\n' "$*" >&2
    exit 1
}
failures=0

# --- The package ------------------------------------------------------------------------------

target=${1:-$repo/build}
if [ -d "$target" ]; then
    # The newest package of the folder, when `make package` was run for several versions.
    deb=$(find "$target" -maxdepth 1 -name 'tessaly_*.deb' -printf '%T@ %p\n' | sort -rn |
        head -1 | cut -d' ' -f2-)
    [ -n "$deb" ] || die "no tessaly_*.deb in $target: build it with make package"
else
    deb=$target
fi
[ -f "$deb" ] || die "no package at $deb"
deb=$(realpath "$deb")
for tool in debootstrap chroot mount umount findmnt dpkg-deb; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh check-deb)"
done

# --- The mirror: the one this machine installs Debian 12 from ---------------------------------

# Prints the first URI that the apt sources give for the suite itself (not -updates or
# -security), from one-line .list files and deb822 .sources files alike.
sources_mirror() {
    local files=()
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && files+=("$f")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    awk -v suite="$suite" '
        # mawk knows no ENDFILE: the last stanza of a file ends where the next file begins.
        FNR == 1 && NR > 1 { check() }
        # One-line form: deb [options] URI suite component...
        FILENAME !~ /\.sources$/ && $1 == "deb" {
            i = 2
            if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
            if ($(i + 1) == suite) { print $i; found = 1; exit }
            next
        }
        # deb822 form: paragraphs of fields, one stanza per blank-line-separated block.
        FILENAME ~ /\.sources$/ {
            if ($0 ~ /^[ \t]*$/) { check(); next }
            if ($0 ~ /^#/) next
            field = tolower($1)
            if (field == "types:") types = $0
            else if (field == "uris:") uri = $2
            else if (field == "suites:") suites = " " $0 " "
            else if (field == "enabled:") enabled = tolower($2)
        }
        function check() {
            if (types ~ /[ \t]deb([ \t]|$)/ && suites ~ (" " suite " ") && enabled != "no" &&
                uri != "") {
                print uri; found = 1; exit
            }
            types = uri = suites = enabled = ""
        }
        END { if (!found) check() }
    ' "${files[@]}"
}
mirror=${TESSALY_MIRROR:-$(sources_mirror)}
mirror=${mirror:-http://deb.debian.org/debian}
security=${mirror%/debian}/debian-security
[ "$security" != "$mirror/debian-security" ] || security=http://deb.debian.org/debian-security

# --- The new root, and everything to undo at the end ------------------------------------------

if [ -n "${TESSALY_CHECK_ROOT:-}" ]; then
    root=$(realpath -m "$TESSALY_CHECK_ROOT")
    remove_root=no
    case "$root/" in "$repo"/*) die "the new root must lie outside the repository: $root" ;; esac
    if [ -e "$root" ] && [ -n "$(ls -A "$root")" ]; then
        die "$root is not empty: a clean root needs an empty folder"
    fi
    mkdir -p "$root"
else
    root=$(mktemp -d /var/tmp/tessaly-deb-root.XXXXXX)
    remove_root=yes
fi
log=$(mktemp /var/tmp/tessaly-check-deb.XXXXXX.log)

# Prints the ids of the processes that run inside the new root: those this check started.
processes_in_root() {
    local link pid
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        if [ "$(readlink "$link" 2>/dev/null)" = "$root" ]; then echo "$pid"; fi
    done
}

# Ends what was started inside the root (found by their root folder, so nothing else is
# touched), unmounts what was mounted there (also what an interrupted debootstrap left), and
# removes the root unless it was asked for by name.
cleanup() {
    local status=$? pids target
    mapfile -t pids < <(processes_in_root)
    if [ ${#pids[@]} -gt 0 ]; then
        kill "${pids[@]}" 2>/dev/null || true
        sleep 1
        mapfile -t pids < <(processes_in_root)
        [ ${#pids[@]} -eq 0 ] || kill -9 "${pids[@]}" 2>/dev/null || true
    fi
    while read -r target; do
        umount "$target" 2>/dev/null || umount -l "$target" || true
    done < <(findmnt -rn -o TARGET | grep "^$root/" | sort -r)
    if findmnt -rn -o TARGET | grep -q "^$root/"; then
        echo "check-deb-in-clean-root.sh: something is still mounted below $root; left in place" >&2
    elif [ "$remove_root" = yes ]; then
        rm -rf --one-file-system "$root"
    fi
    if [ "$status" -eq 0 ]; then
        rm -f "$log"
    else
        echo "The full log of this run: $log" >&2
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Runs a command (the rest of the arguments) as the log's step, and on failure shows the end of
# the log.
logged() {
    local what=$1
    shift
    printf '\n### %s: %s\n' "$what" "$*" >>"$log"
    if ! "$@" >>"$log" 2>&1; then
        tail -n 25 "$log" >&2
        die "$what failed"
    fi
}

# The words that run a command inside the root with a small clean environment; extra VAR=value
# words may precede the command. A word list and not a function, so that a command started in
# the background with it has the id that $! gives.
in_root=(chroot "$root" /usr/bin/env -i LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)

say "Package: $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends | sed 's/^/    /'

say "Making a clean Debian 12 root with debootstrap (minbase) in $root from $mirror"
cache=()
if [ -n "${TESSALY_DEBOOTSTRAP_CACHE:-}" ]; then
    mkdir -p "$TESSALY_DEBOOTSTRAP_CACHE"
    cache=(--cache-dir="$(realpath "$TESSALY_DEBOOTSTRAP_CACHE")")
fi
logged debootstrap debootstrap "${cache[@]}" --variant=minbase "$suite" "$root" "$mirror"

# A Debian 12 system as installed also has the point-release updates and the security archive.
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
EOF
# Packages installed here must not start services.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# /tmp is this machine's own, so the display lock files are shared with it and a display number
# in use outside the root is never taken inside it.
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /tmp "$root/tmp"

say "Installing the package with apt-get --no-install-recommends"
cp "$deb" "$root/root/"
logged "apt-get update" "${in_root[@]}" apt-get update
if "${in_root[@]}" apt-get install -y --no-install-recommends "/root/$(basename "$deb")" \
    >>"$log" 2>&1; then
    pass "apt-get installed the package and its dependencies"
else
    tail -n 25 "$log" >&2
    fail "apt-get could not install the package"
    exit 1
fi
program=$("${in_root[@]}" dpkg -L tessaly | grep -E '/bin/tessaly$' | head -1) || true
[ -n "$program" ] || die "the package installs no bin/tessaly"
echo "    the program: $program"
# What the package brought, before any tool of this check: the running program needs no more.
# shellcheck disable=SC2016 # dpkg-query's own field syntax
"${in_root[@]}" dpkg-query -W -f '${Package}\n' | sort -u >"$root/root/packages-with-tessaly"

say "Installing the tools of the check: xvfb, x11-utils, xdotool"
logged "the tools' installation" \
    "${in_root[@]}" apt-get install -y --no-install-recommends xvfb x11-utils xdotool

# --- The virtual display ----------------------------------------------------------------------

# The first display number from 120 + a share of this process's id whose lock file is free; a
# clash makes Xvfb exit at once, and the next number is tried.
display=
xvfb_pid=
for ((number = 120 + $$ % 200; number < 900; number += 7)); do
    [ -e "/tmp/.X$number-lock" ] && continue
    "${in_root[@]}" Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset >>"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        if "${in_root[@]}" xdpyinfo -display ":$number" >/dev/null 2>&1; then
            display=:$number
            break 2
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
done
[ -n "$display" ] || die "no virtual display could be started in the root"
say "Virtual display $display (1024 x 768, 24 bits) in the root"

# A fresh home with its XDG folders, and a working folder in it; prints the working folder.
new_home() {
    local home=/home/$1
    mkdir -p "$root$home/work" "$root$home/.local/share" "$root$home/.config"
    echo "$home"
}

# Starts the installed program in the root from a working folder, in the background; the
# program's output goes to <home>/output. The process's id is left in $program_pid.
start_program() {
    local home=$1
    shift
    # shellcheck disable=SC2016 # expanded by the shell inside the root
    "${in_root[@]}" DISPLAY="$display" HOME="$home" XDG_DATA_HOME="$home/.local/share" \
        XDG_CONFIG_HOME="$home/.config" /bin/sh -c 'cd "$0" && exec "$@"' "$home/work" \
        "$program" "$@" >"$root$home/output" 2>&1 &
    program_pid=$!
}

show_output() {
    [ -s "$root$1/output" ] && sed 's/^/    | /' "$root$1/output" >&2
    return 0
}

# --- 1. The main window -----------------------------------------------------------------------

say "1. $program without arguments, in a new working folder"
home=$(new_home window)
start_program "$home"
window=
for _ in $(seq 200); do
    window=$("${in_root[@]}" DISPLAY="$display" xdotool search --onlyvisible --name '^Tessaly' \
        2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -n "$window" ]; then
    tree=$("${in_root[@]}" xwininfo -display "$display" -root -tree | grep -F '"Tessaly' |
        head -1) || true
    pass "the main window mapped: ${tree#"${tree%%[! ]*}"}"
    if [ -f "$root$home/work/ozri.ini" ]; then
        pass "the settings file ozri.ini was made in the working folder"
    else
        fail "no ozri.ini in the working folder after the first start"
    fi

    # Every file the running program has mapped (libraries, Qt plugins, fonts) must belong to a
    # package that was there before the check's tools, or to no package at all (caches). Seen
    # from out here, the maps name the files by their paths below the root.
    missing=()
    checked=0
    while read -r file; do
        checked=$((checked + 1))
        owner=$("${in_root[@]}" dpkg-query -S "$file" 2>/dev/null | head -1) ||
            owner=$("${in_root[@]}" dpkg-query -S "${file#/usr}" 2>/dev/null | head -1) || continue
        owner=${owner%%:*}
        grep -qx "$owner" "$root/root/packages-with-tessaly" || missing+=("$owner ($file)")
    done < <(awk -v root="$root/" 'index($6, root) == 1 { print substr($6, length(root)) }' \
        "/proc/$program_pid/maps" | sort -u)
    if [ "$checked" -eq 0 ]; then
        fail "no file of the root found in the program's memory maps"
    elif [ ${#missing[@]} -eq 0 ]; then
        pass "all $checked files the program maps come with the package's own dependencies"
    else
        fail "the program uses files of packages that only the check's tools brought:"
        printf '    %s\n' "${missing[@]}" >&2
    fi
else
    fail "the main window did not map within 20 s"
    show_output "$home"
fi
if kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid"
else
    fail "the program ended by itself"
fi
wait "$program_pid" 2>/dev/null || true

# --- 2. The background change -----------------------------------------------------------------

# A 4 x 2 picture, 24 bits, of our own: the smallest BMP there is to write by hand.
write_bmp() {
    {
        printf 'BM\x4e\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00'         # file header: 78 bytes
        printf '\x28\x00\x00\x00\x04\x00\x00\x00\x02\x00\x00\x00\x01\x00\x18\x00' # 4 x 2, 24 bits
        printf '\x00\x00\x00\x00\x18\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00'
        printf '\x00\x00\x00\x00\x00\x00\x00\x00'
        printf '\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff' # blue, green, red, white
        printf '\x00\x00\x00\x80\x80\x80\x00\xff\xff\xff\x00\xff' # black, grey, yellow, magenta
    } >"$1"
}

say "2. $program /s, with automatic change on and a list of one picture"
home=$(new_home background)
mkdir -p "$root$home/pictures"
write_bmp "$root$home/pictures/check.bmp"
cat >"$root$home/work/ozri.ini" <<EOF
[Date Last Change]
0=00.00.0000
[Load]
Start=0
[RunTime]
Run=0
[File Path]
0=$home/pictures/check.bmp
EOF
before=$("${in_root[@]}" xprop -display "$display" -root _XROOTPMAP_ID)
start_program "$home" /s
finished=no
for _ in $(seq 300); do
    kill -0 "$program_pid" 2>/dev/null || {
        finished=yes
        break
    }
    sleep 0.1
done
if [ "$finished" = yes ]; then
    status=0
    wait "$program_pid" || status=$?
    if [ "$status" -eq 0 ]; then
        pass "tessaly /s ended by itself, with exit status 0"
    else
        fail "tessaly /s ended with exit status $status"
    fi
else
    fail "tessaly /s was still running after 30 s"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
fi
after=$("${in_root[@]}" xprop -display "$display" -root _XROOTPMAP_ID)
echo "    before: $before"
echo "    after:  $after"
if [[ "$after" == *"pixmap id # 0x"* ]] && [[ "$before" != *"pixmap id"* ]]; then
    pass "the root window's pixmap was set (_XROOTPMAP_ID)"
else
    fail "the root window's _XROOTPMAP_ID was not set"
fi
bitmap=$root$home/.local/share/tessaly/ozri.bmp
if [ -f "$bitmap" ] && [ "$(head -c 2 "$bitmap")" = BM ]; then
    pass "the wallpaper bitmap was written: ${bitmap#"$root"} ($(stat -c %s "$bitmap") bytes)"
else
    fail "no wallpaper bitmap at ${bitmap#"$root"}"
fi
[ "$failures" -eq 0 ] || show_output "$home"

kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true

echo
if [ "$failures" -eq 0 ]; then
    echo "check-deb-in-clean-root.sh: all checks passed for $(basename "$deb")" \
        "in a clean Debian 12 root"
else
    echo "check-deb-in-clean-root.sh: $failures check(s) failed for $(basename "$deb")" >&2
    exit 1
fi
