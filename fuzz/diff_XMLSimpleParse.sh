#!/usr/bin/env bash
# Differential check of the XML loader: builds dump_XMLSimpleParse from the
# loader of another revision and from the working tree, runs both over the
# given files or folders (fuzz corpora) and compares what they print.
#   fuzz/diff_XMLSimpleParse.sh BUILD_DIR OLD_REV PATH...
# BUILD_DIR is a configured and built folder of the working tree (its
# qv_appcore and qv_platform are linked into both). Exit status 0: equal trees.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
rev=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The module's own sources; everything else comes from the build folder.
module="SmartEncoderW XMLEntities XMLLoader XMLSimpleParse"
mkdir -p "$work/old/library"
for file in $(git -C "$root" ls-tree --name-only "$rev" src/library/ | grep -E '/(XML|SmartEncoderW)[^/]*$'); do
    git -C "$root" show "$rev:$file" > "$work/old/library/$(basename "$file")"
done

build_dumper() { # $1: folder holding library/, $2: output
    local sources=()
    for name in $module; do sources+=("$1/library/$name.cpp"); done
    c++ -std=c++20 -O2 -fPIC -I"$1" -I"$root/src" -I"$build/src" $(pkg-config --cflags Qt6Core) \
        "$root/fuzz/dump_XMLSimpleParse.cpp" "${sources[@]}" -o "$2" \
        "$build/src/app/libqv_appcore.a" "$build/src/platform/libqv_platform.a" $(pkg-config --libs Qt6Core) -ldl
}
build_dumper "$work/old" "$work/dump-old"
build_dumper "$root/src" "$work/dump-new"

"$work/dump-old" "$@" > "$work/old.txt"
"$work/dump-new" "$@" > "$work/new.txt"
echo "$(wc -l < "$work/new.txt") files"
# The decoded text must give the tree the bytes gave.
awk '$1 != $2 { print "inconsistent: " $0; bad = 1 } END { exit bad }' "$work/new.txt"
diff "$work/old.txt" "$work/new.txt" && echo "same trees"
