#!/usr/bin/env python3
"""The folders' layers as layers.txt writes them: every project include of a
product source stays inside its own unit or reaches a unit on a lower floor,
no two units include each other through any chain, and every folder holding
product code is named in the table.

    folder_layers_test.py <source root> [<table>]
"""
import os
import re
import sys

CODE = (".c", ".cpp", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_table(path):
    """Floors top to bottom: '== <floor>' opens one, each line under it is
    '<unit> <folder>...'. Returns {folder: unit} and {unit: floor index}
    (0 is the top)."""
    folders, floors, floor = {}, {}, -1
    errors = []
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("=="):
                floor += 1
                continue
            words = line.split()
            if floor < 0:
                errors.append(f"{path}:{n}: a unit before the first floor")
                continue
            unit = words[0]
            if unit in floors:
                errors.append(f"{path}:{n}: unit {unit} named twice")
            floors[unit] = floor
            for d in words[1:]:
                if d in folders:
                    errors.append(f"{path}:{n}: folder {d} is in {folders[d]} already")
                folders[d] = unit
    return folders, floors, errors


def product_files(root):
    for d, subs, files in os.walk(root):
        rel = os.path.relpath(d, root).replace("\\", "/")
        if rel == ".":
            subs[:] = sorted(s for s in subs if not s.startswith((".", "build")) and s != "tests")
            continue
        subs[:] = sorted(s for s in subs if not s.startswith("."))
        for f in sorted(files):
            if f.endswith(CODE):
                yield rel, f"{rel}/{f}"


def resolve(root, folder, name):
    """A quoted include as the build finds it: beside the file, then from the
    tree's root (the one include directory). None: not a file of the tree."""
    for cand in (os.path.normpath(os.path.join(folder, name)), os.path.normpath(name)):
        if not cand.startswith("..") and os.path.isfile(os.path.join(root, cand)):
            return cand.replace("\\", "/")
    return None


def cycles(edges):
    """Strongly connected groups of more than one unit (Tarjan)."""
    index, low, stack, on, out, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


def main():
    root = sys.argv[1]
    table = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "layers.txt")
    folders, floors, failures = read_table(table)
    for d, unit in sorted(folders.items()):
        if not os.path.isdir(os.path.join(root, d)):
            failures.append(f"the table names {d}, which is not a folder")
    edges, missing = {}, set()
    for folder, path in product_files(root):
        unit = folders.get(folder)
        if unit is None:
            missing.add(folder)
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        for line in lines:
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(root, folder, m.group(1))
            if target is None:
                continue
            other = folders.get(os.path.dirname(target))
            if other is None or other == unit:
                continue
            edges.setdefault(unit, set()).add(other)
            if floors[other] <= floors[unit]:
                failures.append(f"{path} includes {target}: {unit} may not include {other}")
    for d in sorted(missing):
        failures.append(f"{d} holds code but is not in the table")
    for group in cycles(edges):
        failures.append("the units include each other in a cycle: " + " ".join(group))
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
