#!/usr/bin/env python3
"""Checks that every include of the product points down the floors of docs/architecture.md.

The floors are read from the floor table of that document (its "## Floors" section: one row per top
folder, the floor's number first; folders with the same number share a floor and may not include each
other). Every `#include "..."` of the product's sources (tests, benchmarks, resources, scripts and cmake
are not part of it) is resolved as the compiler does: beside the including file, then under the include
roots (Components/, Engine/, the repository root) and Native's public headers ("native/..."). An include
whose file sits in a higher floor, or in another top folder of the same floor, is reported with its file,
line and both floors, and the check fails.

  python3 scripts/check-layout.py [--root DIR] [--edges]

--edges prints every top-folder-to-top-folder include edge with its count and direction.
"""

import argparse
import os
import posixpath
import re
import sys

NOT_PRODUCT = {"tests", "bench", "resources", "scripts", "cmake", "docs", ".ci", ".git"}
SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp", ".inc", ".ipp")
# Matched anywhere, then kept only at the start of a line: a line-anchored pattern scans ten times slower.
INCLUDE = re.compile(rb'#[ \t]*include[ \t]*"([^"]+)"')
FLOOR_ROW = re.compile(r"^\|\s*(\d+)\s*\|\s*`([A-Za-z0-9_]+)/?`\s*\|")


def read_floors(document):
    """Top folder -> floor number, from the rows of the document's "## Floors" table."""
    floors = {}
    in_section = False
    with open(document, encoding="utf-8") as text:
        for line in text:
            if line.startswith("## "):
                in_section = line.strip() == "## Floors"
                continue
            if in_section:
                row = FLOOR_ROW.match(line)
                if row:
                    floors[row.group(2)] = int(row.group(1))
    if not floors:
        sys.exit(f"check-layout: no floor table (\"## Floors\") in {document}")
    return floors


def repository_files(root):
    """Every file of the source tree as a path relative to root with "/" separators (build trees left out)."""
    files = set()
    for top in os.listdir(root):
        if top.startswith(("build", ".")) or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, subfolders, names in os.walk(os.path.join(root, top)):
            relative = os.path.relpath(folder, root).replace(os.sep, "/")
            files.update(f"{relative}/{name}" for name in names)
    return files


def product_sources(files):
    for path in sorted(files):
        parts = path.split("/")
        if parts[0] not in NOT_PRODUCT and "tests" not in parts[1:-1] and path.endswith(SOURCE_SUFFIXES):
            yield path


def resolve(files, including, name, include_roots):
    """The repository file an include names, or None (a system or generated header)."""
    for base in [posixpath.dirname(including)] + include_roots:
        candidate = posixpath.normpath(posixpath.join(base, name))
        if candidate in files:
            return candidate
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--edges", action="store_true", help="print every edge between top folders")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    floors = read_floors(os.path.join(root, "docs", "architecture.md"))
    # The compiler's search order: -I roots from cmake/QsHelpers.cmake, then Native's public headers.
    include_roots = ["Components", "Engine", "", "Native/include"]
    files = repository_files(root)

    faults = []
    edges = {}
    for source in product_sources(files):
        source_top = source.split("/", 1)[0]
        if source_top not in floors:
            faults.append(f"{source}: top folder {source_top}/ has no floor in docs/architecture.md")
            continue
        with open(os.path.join(root, source), "rb") as text:
            content = text.read()
        for match in INCLUDE.finditer(content):
            line_start = content.rfind(b"\n", 0, match.start()) + 1
            if content[line_start:match.start()].strip(b" \t"):
                continue
            name = match.group(1).decode("utf-8", "replace")
            target = resolve(files, source, name, include_roots)
            if target is None:
                continue
            target_top = target.split("/", 1)[0]
            if target_top == source_top or target_top in NOT_PRODUCT:
                continue
            edges[(source_top, target_top)] = edges.get((source_top, target_top), 0) + 1
            have, want = floors[source_top], floors.get(target_top)
            if want is not None and want < have:
                continue
            line = content.count(b"\n", 0, match.start()) + 1
            if want is None:
                why = f"{target_top}/ has no floor"
            elif want == have:
                why = f"{target_top}/ shares floor {want} with {source_top}/"
            else:
                why = f"{target_top}/ (floor {want}) is above {source_top}/ (floor {have})"
            faults.append(f"{source}:{line}: includes \"{name}\": {why}")

    if args.edges:
        for (source_top, target_top), count in sorted(
                edges.items(), key=lambda e: (floors.get(e[0][0], 0), e[0][0], floors.get(e[0][1], 0))):
            have, want = floors[source_top], floors.get(target_top)
            way = "down" if want is not None and want < have else "UP" if want is not None and want > have \
                else "SIDEWAYS" if want == have else "unplaced"
            print(f"{source_top:>12} -> {target_top:<12} {count:4}  {way}")
        present = {path.split("/", 1)[0] for path in product_sources(files)}
        print(f"{len(present)} top folders with sources on {len({floors[f] for f in present if f in floors})} "
              f"floors ({len(floors)} folders on {len(set(floors.values()))} floors in the table), "
              f"{len(edges)} edges between top folders, "
              f"{sum(1 for s, t in edges if floors.get(t, 0) >= floors.get(s, 0))} not pointing down")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check-layout: {len(faults)} include(s) against the floors of docs/architecture.md",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
