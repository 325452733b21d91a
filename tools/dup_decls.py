#!/usr/bin/env python3
"""Functions declared in more than one project header.

Reads every product header (*.h, *.hpp under the product folders; build
trees, dependency trees, tests and generated code left out), keeps the
prototypes it finds at file or namespace scope (a declaration ending in ';',
not a definition, not a member, not a function pointer) and prints each
namespace-qualified name declared in two or more headers, with the headers.

    dup_decls.py [<source root>] [--quiet] [--bare]

--bare counts by the bare name, so that functions of the same name in two
namespaces count too. The count goes on the first line; the exit status is 0
either way.
"""
import os
import re
import sys

FOLDERS = ("runtime", "host", "title", "game", "gpu", "replay", "mods",
           "launcher", "input", "modcore")
HEADER = (".h", ".hpp")
SKIP_DIRS = ("build", ".deps", "tests", "generated", "gen")

IDENT = re.compile(r"[A-Za-z_]\w*")
NOT_NAMES = {
    "if", "while", "for", "switch", "return", "sizeof", "alignof", "decltype",
    "static_assert", "_Static_assert", "alignas", "_Alignas", "noexcept",
    "typeof", "__typeof__", "defined",
}


def headers(root):
    for top in FOLDERS:
        base = os.path.join(root, top)
        for d, subs, files in os.walk(base):
            subs[:] = sorted(s for s in subs
                             if not s.startswith(".") and not s.startswith(SKIP_DIRS))
            for f in sorted(files):
                if f.endswith(HEADER):
                    p = os.path.join(d, f)
                    yield os.path.relpath(p, root).replace("\\", "/")


def strip(text):
    """Comments, string and character literals and preprocessor lines out;
    the rest kept with its line breaks."""
    out, i, n = [], 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if at_line_start and c == "#":
            # A directive, with its continuation lines.
            while i < n:
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    i += 2
                    continue
                if text[i] == "\n":
                    break
                if text.startswith("/*", i):
                    e = text.find("*/", i + 2)
                    i = n if e < 0 else e + 2
                    continue
                i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            e = text.find("\n", i)
            i = n if e < 0 else e
            continue
        if text.startswith("/*", i):
            e = text.find("*/", i + 2)
            i = n if e < 0 else e + 2
            out.append(" ")
            continue
        if c == '"' or c == "'":
            # Raw strings are not expected in headers' declarations.
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c if c == '"' else "' '")
            i = j + 1
            continue
        if c == "\n":
            at_line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def drop_attributes(stmt):
    stmt = re.sub(r"\[\[.*?\]\]", " ", stmt)
    while True:
        m = re.search(r"\b(__attribute__|__declspec|alignas|_Alignas)\s*\(", stmt)
        if not m:
            return stmt
        depth, j = 0, m.end() - 1
        while j < len(stmt):
            if stmt[j] == "(":
                depth += 1
            elif stmt[j] == ")":
                depth -= 1
                if depth == 0:
                    break
            j += 1
        stmt = stmt[:m.start()] + " " + stmt[j + 1:]


def parameter_types(text):
    """The parameter list's types, names and defaults left out: "(int,const
    char*)" for "(int n, const char* name = nullptr)"."""
    depth, end = 0, len(text)
    for k, ch in enumerate(text):
        if ch in "([<{":
            depth += 1
        elif ch in ")]>}":
            if depth == 0:
                end = k
                break
            depth -= 1
    params, depth, cur = [], 0, ""
    for ch in text[:end]:
        if ch in "([<{":
            depth += 1
        elif ch in ")]>}":
            depth -= 1
        if ch == "," and depth == 0:
            params.append(cur)
            cur = ""
        else:
            cur += ch
    params.append(cur)
    out = []
    for prm in params:
        prm = prm.split("=", 1)[0].strip()
        words = re.findall(r"[A-Za-z_]\w*|::|[^\sA-Za-z_]", prm)
        if len(words) > 1 and IDENT.fullmatch(words[-1]) and words[-1] not in (
                "int", "char", "long", "short", "unsigned", "signed", "bool", "float",
                "double", "void", "const", "volatile"):
            words = words[:-1]
        out.append(" ".join(words))
    return "(" + ",".join(o for o in out if o) + ")"


def function_name(stmt):
    """The declared function's name and parameter types when stmt (no
    trailing ';') is a prototype, else None."""
    s = drop_attributes(stmt).strip()
    if not s:
        return None
    first = s.split(None, 1)[0]
    if first in ("typedef", "using", "friend", "static_assert", "_Static_assert",
                 "namespace", "return"):
        return None
    if first == "template":
        # template <...> : skip the parameter list.
        depth, j = 0, s.find("<")
        while j < len(s):
            if s[j] == "<":
                depth += 1
            elif s[j] == ">":
                depth -= 1
                if depth == 0:
                    break
            j += 1
        s = s[j + 1:].strip()
    if "=" in s.split("(", 1)[0]:
        return None  # a variable with an initialiser
    # The first '(' outside template arguments.
    depth = 0
    for j, ch in enumerate(s):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth = max(0, depth - 1)
        elif ch == "(" and depth == 0:
            break
    else:
        return None
    head = s[:j].rstrip()
    rest = s[j + 1:].lstrip()
    if rest.startswith(("*", "&", "^")):
        return None  # a pointer to a function
    m = re.search(r"(operator\s*(?:\(\)|[^\w\s(]+|\w[\w\s:*&<>]*?)|~?[A-Za-z_]\w*(?:\s*::\s*~?[A-Za-z_]\w*)*)\s*$", head)
    if not m:
        return None
    name = re.sub(r"\s+", "", m.group(1))
    last = name.split("::")[-1]
    if last in NOT_NAMES or not head[:m.start()].strip() and not last.startswith("operator"):
        # No return type: a macro's use or a constructor-style statement.
        return None
    if re.fullmatch(r"[A-Z0-9_]+", last):
        return None  # a macro's use
    return name, parameter_types(rest)


def declarations(text):
    """Namespace-qualified names of the prototypes at file or namespace
    scope, each with the set of its parameter lists."""
    text = strip(text)
    names = {}
    # Scope stack: ('ns', name) | ('c',) | ('skip',)
    stack = []
    stmt = []
    i, n = 0, len(text)

    def ns_prefix():
        return "::".join(s[1] for s in stack if s[0] == "ns" and s[1])

    def skipping():
        return any(s[0] == "skip" for s in stack)

    while i < n:
        c = text[i]
        if c == "{":
            if skipping():
                stack.append(("skip",))
            else:
                head = "".join(stmt).strip()
                m = re.fullmatch(r'(?:inline\s+)?namespace\s*([\w:]*)\s*', head)
                if m:
                    stack.append(("ns", m.group(1)))
                elif re.fullmatch(r'extern\s*""', head):
                    stack.append(("c",))
                else:
                    stack.append(("skip",))
            stmt = []
        elif c == "}":
            if stack:
                stack.pop()
            stmt = []
        elif c == ";":
            if not skipping():
                found = function_name("".join(stmt))
                if found:
                    name, params = found
                    pre = ns_prefix()
                    key = f"{pre}::{name}" if pre and "::" not in name else name
                    names.setdefault(key, set()).add(params)
            stmt = []
        else:
            stmt.append(c)
        i += 1
    return names


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    quiet = "--quiet" in argv
    bare = "--bare" in argv
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    where, shapes = {}, {}
    for h in headers(root):
        with open(os.path.join(root, h), encoding="utf-8", errors="replace") as f:
            for name, params in declarations(f.read()).items():
                if bare:
                    name = name.split("::")[-1]
                if h in where.get(name, ()):
                    shapes[name].append(params)
                    continue
                where.setdefault(name, []).append(h)
                shapes.setdefault(name, []).append(params)
    dups = {k: v for k, v in where.items() if len(v) > 1}
    print(len(dups))
    if not quiet:
        for name in sorted(dups):
            # Overloads: no parameter list is declared in two headers.
            seen = [p for ps in shapes[name] for p in ps]
            note = " (overloads)" if len(seen) == len(set(seen)) else ""
            print(f"{name}{note}: {' '.join(sorted(dups[name]))}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
