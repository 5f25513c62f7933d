#!/usr/bin/env bash
# Runs the picture generators on a copy of the resources and fails, naming the
# files, when what they draw differs from the pictures kept in the tree: the
# generators stay the one source of the pictures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$root/scripts/draw_bitmaps.py" "$work/scripts/"
cp -r "$root/resources" "$work/resources"
(cd "$work" && python3 scripts/draw_bitmaps.py)
diff -rq "$root/resources/bitmaps" "$work/resources/bitmaps"
echo "the generated pictures match the tree"
