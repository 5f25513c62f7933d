#!/usr/bin/env python3
"""Runs the layering check on small trees and checks what it says."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def run(files):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, files)
        command = [sys.executable, CHECK, root]
        done = subprocess.run(command, capture_output=True, text=True)
        return done.returncode, done.stdout


CASES = [
    # (what, files, expected exit code, lines the report must hold)
    ("downward and same-layer includes pass",
     {"core/base/a.h": '#include <vector>\n#include "core/base/b.h"\n',
      "core/model/m.cpp": '#include "core/base/a.h"\n#include "core/model/m.h"\n',
      "app/main.cpp": '#include "core/render/frame.h"\n#include "panels/p.h"\n#include "view/v.h"\n'},
     0, []),
    ("an upward include fails and names file and line",
     {"core/base/a.h": '// records\n\n#include "core/model/figure.h"\n'},
     1, ["core/base/a.h:3: includes core/model/figure.h"]),
    ("an include across to a sibling above fails",
     {"core/geometry/lines.cpp": '#include "core/objects/number_objects.h"\n'},
     1, ["core/geometry/lines.cpp:1: includes core/objects/number_objects.h"]),
    ("the page view may not reach the application",
     {"view/graphic_view.cpp": '#include "view/graphic_view.h"\n  #  include "app/application.h"\n'},
     1, ["view/graphic_view.cpp:2: includes app/application.h"]),
    ("every fault is listed, not only the first",
     {"core/tools/drag.cpp": '#include "core/render/frame.h"\n',
      "panels/editor.cpp": '#include "app/main_window.h"\n'},
     1, ["core/tools/drag.cpp:1:", "panels/editor.cpp:1:"]),
    ("tests and benchmarks may include anything",
     {"tests/model/t.cpp": '#include "app/application.h"\n',
      "bench/b.cpp": '#include "view/graphic_view.h"\n'},
     0, []),
]


def main():
    failures = 0
    for what, files, code, lines in CASES:
        got_code, out = run(files)
        missing = [line for line in lines if line not in out]
        if got_code != code or missing:
            failures += 1
            print("FAIL: %s: exit %d (wanted %d), output:\n%s" % (what, got_code, code, out))
        else:
            print("ok: %s" % what)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
