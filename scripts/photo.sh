# Sourced by the benchmark scripts: pictures to measure with.

# photo_jpeg WIDTH HEIGHT FILE: a smooth fractal enlarged to full size, with some fine noise so
# that it compresses like a photograph rather than like a gradient, as a JPEG of quality 90.
photo_jpeg() {
    convert -seed 3 -size "$(($1 / 4))x$(($2 / 4))" plasma:fractal -resize "$1x$2!" \
        -seed 4 -attenuate 0.25 +noise Gaussian -quality 90 "$3"
}
