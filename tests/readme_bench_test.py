#!/usr/bin/env python3
"""The README's benchmark lines build benchmarks in a release folder that
scripts/run.sh configured first (with the tests off, a cached option): the
folder is configured as run.sh does, then with the README's configure line,
and its build must then hold the benchmark targets. Configure only.

Arguments: the source root, a scratch build folder, ninja, and the compiler
launcher (empty for none)."""
import re
import shlex
import shutil
import subprocess
import sys


def configure_args(line, build):
    """The -G and -D arguments of a `cmake -S ... -B ...` line."""
    words = shlex.split(line.replace('"$root"', ".").replace('"$build"', build))
    out = []
    i = 0
    while i < len(words):
        w = words[i]
        if w == "-G":
            out += [w, words[i + 1]]
            i += 2
            continue
        if w.startswith("-D"):
            out.append(w)
        i += 1
    return out


def main():
    root, build, ninja, launcher = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else ""
    run_sh = open(f"{root}/scripts/run.sh").read()
    run_line = next((l for l in run_sh.splitlines() if re.match(r"\s*cmake -S ", l)), None)
    readme = open(f"{root}/README.md").read()
    m = re.search(r"Benchmarks are built in a release tree.*?\n\n((?:    .*\n)+)", readme, re.S)
    if not run_line or not m:
        print("the configure line of scripts/run.sh or the README's benchmark lines are missing")
        return 1
    readme_line = next((l.strip() for l in m.group(1).splitlines() if l.strip().startswith("cmake -S")), "")
    readme_line = readme_line.split("&&")[0]
    if "-B build/release" not in readme_line:
        print("the README's benchmark lines no longer configure build/release: " + readme_line)
        return 1
    extra = [f"-DCMAKE_C_COMPILER_LAUNCHER={launcher}", f"-DCMAKE_CXX_COMPILER_LAUNCHER={launcher}"] if launcher else []
    shutil.rmtree(build, ignore_errors=True)
    for name, line in (("scripts/run.sh", run_line), ("the README", readme_line.replace("build/release", build))):
        args = ["cmake", "-S", root, "-B", build] + configure_args(line, build) + extra
        r = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode:
            print(f"configuring as {name} does failed:\n{r.stderr}")
            return 1
    targets = subprocess.run([ninja, "-C", build, "-t", "targets", "all"], capture_output=True, text=True).stdout
    benches = sorted({t.split(":")[0] for t in targets.splitlines() if re.search(r"/\w+_bench:", t)})
    shutil.rmtree(build, ignore_errors=True)
    if not any(b.endswith("tests/host/host_field_bench") for b in benches):
        print("after the README's configure the folder builds no benchmarks (host_field_bench is not a target)")
        return 1
    print(f"{len(benches)} benchmark targets after run.sh's configure and the README's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
