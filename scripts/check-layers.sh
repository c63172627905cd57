#!/usr/bin/env bash
# Checks that every C++ file of a library includes only the folders its library may use, so that
# a header of a higher layer cannot slip into a lower one (every library's include folder is the
# source root, so the compiler alone would let it through). Names each file and include that
# break the rules below. tests/, bench/ and fuzz/ may include anything; no library includes them.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers: the folders that each folder's library may use, and so link in its CMakeLists.txt
# (a row never uses one below it). A folder may always include itself and errors/;
# "everything" is every folder of this table.
# folder             may use
layers=$(cat <<'EOF'
app                  everything
gui                  everything
MainF                OptionsF AboutU FS toolkit change graphics settings texts desktop resources
OptionsF             toolkit graphics settings texts desktop resources
AboutU               toolkit graphics settings texts desktop resources
FS                   toolkit graphics settings texts desktop
toolkit              graphics settings desktop
change               graphics settings texts desktop files
desktop              desktop/wallpaper files
desktop/wallpaper    graphics files
graphics             graphics/metafile files settings
graphics/kinds       graphics files
graphics/metafile
settings             files
files
texts
resources
errors
EOF
)
declare -A may_use=()
while read -r folder uses; do
    may_use[$folder]=" $folder errors $uses "
done <<<"$layers"
# Folders whose code no library may include.
outside=(tests bench fuzz)

# The folder of the table (or of $outside) that holds a path, the deepest one; empty when none.
folder_of() {
    local found="" folder
    for folder in "${!may_use[@]}" "${outside[@]}"; do
        if [[ $1 == "$folder"/* && ${#folder} -gt ${#found} ]]; then
            found=$folder
        fi
    done
    echo "$found"
}

# Whether a library may include a folder: its own list, or any folder of the table for
# "everything" (never one of $outside).
allowed() {
    [[ ${may_use[$1]} == *" $2 "* ]] ||
        [[ ${may_use[$1]} == *" everything "* && -n ${may_use[$2]:-} ]]
}

# The path of an include as the compiler finds it: beside the including file first, then from
# the source root.
resolve() {
    local dir=$1 name=$2
    if [[ $name == .* || -e $dir/$name ]]; then
        realpath -m --relative-to=. "$dir/$name"
    else
        echo "$name"
    fi
}

failures=0
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' |
    grep -vE '^(tests|bench|fuzz)/')
for file in "${files[@]}"; do
    [ -f "$file" ] || continue
    library=$(folder_of "$file")
    if [ -z "$library" ]; then
        echo "make test: $file is in no folder of the layer table in scripts/check-layers.sh" >&2
        failures=$((failures + 1))
        continue
    fi
    while IFS=: read -r line name; do
        used=$(folder_of "$(resolve "$(dirname "$file")" "$name")")
        [ -n "$used" ] || continue # not a folder of the project: a generated or missing file
        if ! allowed "$library" "$used"; then
            echo "make test: $file:$line includes \"$name\": $library/ may not use $used/" >&2
            failures=$((failures + 1))
        fi
    done < <(grep -nE '^\s*#\s*include\s*"' "$file" | sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
done
[ "$failures" -eq 0 ]
