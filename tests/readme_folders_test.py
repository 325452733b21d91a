#!/usr/bin/env python3
"""The README's folder table is the map of the tree: every folder it names
exists, every folder holding product code (outside tests/) has a row, and
every file a row names in backticks exists: a name with a '/' from the
source root, a bare name in the row's folder. A row may name a family of
folders with '*' (game/bank_*), and a second row of a folder says which part
it describes after the name ("`launcher/frame` (last screens)").

    readme_folders_test.py <source root>
"""
import fnmatch
import os
import re
import sys

CODE = (".c", ".cpp", ".h", ".hpp", ".inc", ".s", ".py")


# What a backticked name in a row must look like to be taken for a file.
FILE_NAME = re.compile(r"^[A-Za-z0-9_.*/-]+\.(c|cc|cpp|h|hpp|inc|s|py|cmake)$")


def table_rows(readme):
    """(folder, what) for every row of the folder table."""
    rows, inside = [], False
    for line in readme.split("\n"):
        if line.startswith("| folder | what |"):
            inside = True
            continue
        if inside:
            if not line.startswith("|"):
                break
            m = re.match(r"^\| `?([^`|]+?)`?(?: \([^)|]*\))? \|(.*)\|\s*$", line)
            if m and not m.group(1).startswith("---"):
                rows.append((m.group(1).strip().rstrip("/"), m.group(2)))
    return rows


def named_files(what):
    return [n for n in re.findall(r"`([^`]+)`", what) if FILE_NAME.match(n)]


def row_folders(root, row):
    if "*" not in row:
        return [row]
    parent = os.path.dirname(row)
    names = os.listdir(os.path.join(root, parent)) if os.path.isdir(os.path.join(root, parent)) else []
    return [f"{parent}/{n}" for n in sorted(names)
            if fnmatch.fnmatch(f"{parent}/{n}", row) and os.path.isdir(os.path.join(root, parent, n))]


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
        table = table_rows(f.read())
    if not table:
        sys.exit("README.md: no folder table")
    rows = [r for r, _ in table]
    failures = []
    folders = code_folders(root)
    for r, what in table:
        places = row_folders(root, r)
        if "*" in r and not places:
            failures.append(f"the table names {r}, which matches no folder")
        elif "*" not in r and not os.path.isdir(os.path.join(root, r)):
            failures.append(f"the table names {r}, which is not a folder")
        for name in named_files(what):
            candidates = [name] if "/" in name else [f"{p}/{name}" for p in places]
            if not any(os.path.isfile(os.path.join(root, c)) for c in candidates):
                failures.append(f"the row of {r} names {name}, which is not a file ({', '.join(candidates)})")
    for d in sorted(folders):
        if not any(d == r or ("*" in r and fnmatch.fnmatch(d, r)) for r in rows):
            failures.append(f"{d} holds code but has no row in the README's folder table")
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
