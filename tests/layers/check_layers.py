#!/usr/bin/env python3
"""Holds every #include "..." of the tree against the layer table of the
README: a file may include its own layer and the layers its row names, and
nothing else of ours. The table is read from the README itself, so the two
cannot drift apart.

Usage: check_layers.py SOURCE_DIR
Exits 0 when every include is allowed, 1 with the offending lines listed.
Before it judges the tree it proves itself: an include the table forbids,
added to a copy of the tree's files in memory, must be found.
"""

import os
import re
import sys

HEADING = "Each layer includes only"
SOURCE_SUFFIXES = (".c", ".cpp", ".h", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
FOLDER = re.compile(r"`([A-Za-z0-9_/]+)/`")


def read_table(readme_text):
    """{layer: set of allowed layers, or None for everything}, from the
    first table after the heading sentence."""
    start = readme_text.find(HEADING)
    if start < 0:
        raise SystemExit("README: no layer table (the sentence '%s' is missing)" % HEADING)
    rows = {}
    in_table = False
    for line in readme_text[start:].splitlines()[1:]:
        if not line.startswith("|"):
            if in_table:
                break
            continue
        in_table = True
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 2 or set(cells[0]) <= set("-: "):
            continue
        layers = FOLDER.findall(cells[0])
        if not layers:
            continue  # the header row
        allowed = None if cells[1].lower().startswith("everything") else set(FOLDER.findall(cells[1]))
        for layer in layers:
            rows[layer] = allowed
    if not rows:
        raise SystemExit("README: the layer table has no rows")
    return rows


def layer_of(path, layers):
    """The longest layer that path lies in, None for none."""
    best = None
    for layer in layers:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def source_files(root, layers):
    """(path relative to root, text) of every source file in a layer's folder."""
    tops = sorted({layer.split("/")[0] for layer in layers})
    for top in tops:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    full = os.path.join(folder, name)
                    with open(full, encoding="utf-8", errors="replace") as handle:
                        yield os.path.relpath(full, root), handle.read()


def violations(files, rows):
    """Lines 'file: #include "x" (layer a may not include layer b)'."""
    found = []
    for path, text in files:
        source = layer_of(path, rows)
        allowed = rows.get(source)
        if source is None or allowed is None:
            continue
        for match in INCLUDE.finditer(text):
            target = layer_of(match.group(1), rows)
            if target is None or target == source or target in allowed:
                continue
            found.append('%s: #include "%s" (%s/ may not include %s/)' % (path, match.group(1), source, target))
    return found


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    root = sys.argv[1]
    with open(os.path.join(root, "README.md"), encoding="utf-8") as handle:
        rows = read_table(handle.read())
    files = list(source_files(root, rows))

    # The check must see a forbidden include: the core reaching up into the window.
    planted = [("comm/Planted.cpp", '#include "app/QT40App.h"\n')]
    if not violations(files + planted, rows):
        print("the check missed an include the table forbids (comm/ including app/)")
        return 1

    found = violations(files, rows)
    for line in found:
        print(line)
    print("%d files in %d layers, %d includes against the table" % (len(files), len(rows), len(found)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
