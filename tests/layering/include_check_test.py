#!/usr/bin/env python3
"""The include check refuses each way around the layering and passes a clean tree.

Each case writes a small source tree into a temporary folder and runs the check on it.
"""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

CLEAN = {
    "core/records/role.hpp": "#pragma once\n",
    "core/records/role.cpp": '#include "core/records/role.hpp"\n#include <vector>\n',
    "data/tables/tables.hpp": '#pragma once\n#include "core/records/role.hpp"\n',
}

# (name, extra files, file:line the check must name; None when the tree must pass)
CASES = [
    ("a clean tree passes", {}, None),
    ("climbing out with ../", {
        "items/bag.cpp": '#include "core/records/role.hpp"\n#include "../data/tables/tables.hpp"\n',
    }, "items/bag.cpp:2"),
    ("a same-folder name of another library", {
        "core/records/rule.cpp": '#include "core/records/role.hpp"\n#include "attributes.hpp"\n',
        "core/records/attributes.hpp": "#pragma once\n",
    }, "core/records/rule.cpp:2"),
    ("a same-folder path into a subfolder", {
        "data/tables/load.cpp": '#include "inner/rows.hpp"\n',
        "data/tables/inner/rows.hpp": "#pragma once\n",
    }, "data/tables/load.cpp:1"),
    ("a ./ path", {
        "data/tables/load.cpp": '  #  include "./tables.hpp"\n',
    }, "data/tables/load.cpp:1"),
    ("a name found nowhere from the root", {
        "data/tables/load.cpp": '#include "tables/tables.hpp"\n',
    }, "data/tables/load.cpp:1"),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


failures = 0
for name, extra, refused_at in CASES:
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, {**CLEAN, **extra})
        run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        if refused_at is None:
            ok = run.returncode == 0 and run.stderr == ""
        else:
            ok = run.returncode == 1 and run.stderr.startswith(refused_at + ": ")
        if not ok:
            failures += 1
            print(f"FAILED: {name}: exit {run.returncode}\n{run.stdout}{run.stderr}")
        else:
            print(f"ok: {name}")
sys.exit(1 if failures else 0)
