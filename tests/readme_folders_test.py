#!/usr/bin/env python3
"""The README's folder table is the map of the tree: every folder it names
exists, and every folder holding product code (outside tests/) has a row.
A row may name a family of folders with '*' (game/bank_*).

    readme_folders_test.py <source root>
"""
import fnmatch
import os
import re
import sys

CODE = (".c", ".cpp", ".h", ".hpp", ".inc", ".s", ".py")


def table_rows(readme):
    rows, inside = [], False
    for line in readme.split("\n"):
        if line.startswith("| folder | what |"):
            inside = True
            continue
        if inside:
            if not line.startswith("|"):
                break
            m = re.match(r"^\| `?([^`|]+?)`? \|", line)
            if m and not m.group(1).startswith("---"):
                rows.append(m.group(1).strip().rstrip("/"))
    return rows


def code_folders(root):
    out = set()
    for d, subs, files in os.walk(root):
        rel = os.path.relpath(d, root).replace("\\", "/")
        if rel == ".":
            # Build trees, the dependency prefix and the tests (they mirror the tree).
            subs[:] = [s for s in subs if not s.startswith((".", "build")) and s != "tests"]
            continue
        subs[:] = [s for s in subs if not s.startswith(".")]
        if any(f.endswith(CODE) for f in files):
            out.add(rel)
    return out


def main():
    root = sys.argv[1]
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        rows = table_rows(f.read())
    if not rows:
        sys.exit("README.md: no folder table")
    failures = []
    folders = code_folders(root)
    for r in rows:
        if "*" in r:
            parent = os.path.dirname(r)
            names = os.listdir(os.path.join(root, parent)) if os.path.isdir(os.path.join(root, parent)) else []
            if not any(fnmatch.fnmatch(f"{parent}/{n}", r) and os.path.isdir(os.path.join(root, parent, n))
                       for n in names):
                failures.append(f"the table names {r}, which matches no folder")
        elif not os.path.isdir(os.path.join(root, r)):
            failures.append(f"the table names {r}, which is not a folder")
    for d in sorted(folders):
        if not any(d == r or ("*" in r and fnmatch.fnmatch(d, r)) for r in rows):
            failures.append(f"{d} holds code but has no row in the README's folder table")
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
