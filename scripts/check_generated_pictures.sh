#!/usr/bin/env bash
# Runs the picture and icon generators on a copy of the resources and fails, naming the
# files, when what they draw differs from the pictures kept in the tree: the
# generators stay the one source of the pictures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$root/scripts/draw_bitmaps.py" "$root/scripts/draw_icons.py" "$root/scripts/draw_toolbar_pictures.py" "$work/scripts/"
cp -r "$root/resources" "$work/resources"
(cd "$work" && python3 scripts/draw_bitmaps.py && python3 scripts/draw_icons.py > /dev/null)
diff -rq "$root/resources/bitmaps" "$work/resources/bitmaps"
cmp "$root/resources/icons.xml" "$work/resources/icons.xml"
echo "the generated pictures match the tree"
