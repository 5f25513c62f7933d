#!/usr/bin/env python3
"""Keeps the code's layers one-way.

Each folder below may include its own headers and those of the folders listed
before it, never one listed after it. Prints every include that points up,
with its file and line, and exits 1 if there is one.

Usage: check_layers.py [ROOT]   (ROOT defaults to the project folder)
"""
import os
import re
import sys

LAYERS = [
    "core/base",      # memory, clock, numbers, vectors, records shared by all
    "core/graph",     # object graph, links, equivalence index, evaluation
    "core/geometry",  # geometric kinds
    "core/objects",   # activity, text and logic kinds
    "core/model",     # the filled kind table, builders, figure operations
    "core/tools",     # tool state, pointer engine, construction tools
    "core/document",  # document record, pages, undo, file formats
    "core/render",    # drawing bridge, emitters, frame
    "ui_base",        # Qt units the page view, panels and app share
    "view",           # the page view
    "panels",         # editors and panels
    "app",            # the application
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    for rank, folder in enumerate(LAYERS):
        if path == folder or path.startswith(folder + "/"):
            return rank
    return None


def check(root):
    faults = []
    for rank, folder in enumerate(LAYERS):
        top = os.path.join(root, folder)
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root)
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if layer_of(rel) != rank:
                            continue  # a nested folder counted under its own layer
                        other = layer_of(target)
                        if other is not None and other > rank:
                            faults.append((rel, number, target, LAYERS[other], LAYERS[rank]))
    return faults


def main():
    args = sys.argv[1:]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = check(root)
    for rel, number, target, above, below in faults:
        print("%s:%d: includes %s (%s is above %s)" % (rel, number, target, above, below))
    if faults:
        print("check_layers: %d include(s) point up a layer" % len(faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
