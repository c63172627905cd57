# Sourced by the benchmark scripts: pictures to measure with, and how a run is measured.

# photo_jpeg WIDTH HEIGHT FILE: a smooth fractal enlarged to full size, with some fine noise so
# that it compresses like a photograph rather than like a gradient, as a JPEG of quality 90.
photo_jpeg() {
    convert -seed 3 -size "$(($1 / 4))x$(($2 / 4))" plasma:fractal -resize "$1x$2!" \
        -seed 4 -attenuate 0.25 +noise Gaussian -quality 90 "$3"
}

# hyperfine_median JSON: the median in seconds of a run that hyperfine exported as JSON.
hyperfine_median() {
    sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$1" | head -1
}

# peak_mb COMMAND...: the peak resident memory of one run of the command, in MB.
peak_mb() {
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.1f", $1 / 1024}'
}
