#!/usr/bin/env python3
"""host-test under valgrind's memcheck: a few fields, a state save and load,
and the exit report, with the SDL software renderer. Fails on any error
whose stack reaches the program's own code before it leaves it for good,
that is on an error raised in the program or in a library it called.

Usage: memcheck_run.py <valgrind> <host-test> <image> <work folder>
"""
import os
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

CONFIG = """[Graphics]
Mode7Enabled = 0
IgnoreAspectRatio = 1
NewRenderer = 1
WindowScale = 1
[Sound]
EnableAudio = 0
"""

SCRIPT = """wait 3
savestate 1
wait 2
loadstate 1
wait 2
quit
"""

# Frames below the first of these are the start-up's, common to every stack.
START_FRAMES = {"main", "__libc_start_call_main", "__libc_start_main_impl", "_start"}


def own_frames(error, program):
    """The frames of the program's own code, main and below left out."""
    stack = error.find("stack")
    frames = []
    for frame in stack.findall("frame") if stack is not None else []:
        fn = frame.findtext("fn") or ""
        if fn in START_FRAMES:
            break
        if os.path.realpath(frame.findtext("obj") or "") == program:
            frames.append(frame)
    return frames


def describe(error):
    lines = [error.findtext("kind") or "?", (error.findtext("what") or
                                             error.findtext("xwhat/text") or "")]
    for frame in error.find("stack").findall("frame")[:12]:
        where = frame.findtext("file")
        line = frame.findtext("line")
        lines.append("  %s %s%s" % (frame.findtext("fn") or frame.findtext("ip"),
                                    frame.findtext("obj") or "",
                                    " (%s:%s)" % (where, line) if where else ""))
    return "\n".join(lines)


def main():
    valgrind, program, image, work = sys.argv[1:5]
    program = os.path.realpath(program)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, "t.ini"), "w") as f:
        f.write(CONFIG)
    with open(os.path.join(work, "s.txt"), "w") as f:
        f.write(SCRIPT)
    env = dict(os.environ)
    env["SDL_RENDER_DRIVER"] = "software"
    env["SDL_AUDIO_DRIVER"] = "dummy"
    xml = os.path.join(work, "memcheck.xml")
    command = [valgrind, "--tool=memcheck", "--xml=yes", "--xml-file=" + xml,
               "--child-silent-after-fork=yes", "--track-origins=yes", "--error-limit=no",
               "--leak-check=no",
               program, "--config", "t.ini", "--script", "s.txt", image]
    started = time.monotonic()
    run = subprocess.run(command, cwd=work, env=env, capture_output=True, text=True, timeout=1500)
    print("memcheck run took %.1f s" % (time.monotonic() - started))
    if run.returncode != 0:
        print(run.stdout, run.stderr, sep="\n")
        print("host-test under memcheck ended with status %d" % run.returncode)
        return 1
    for needed in ("*** Saving slot", "*** Loading slot", " quit\n"):
        if needed not in run.stdout:
            print(run.stdout, run.stderr, sep="\n")
            print("the script did not reach '%s'" % needed)
            return 1
    if not os.path.exists(os.path.join(work, "last_run_report.json")):
        print("no exit report was written")
        return 1
    errors = ET.parse(xml).getroot().findall("error")
    # Leaks are the sanitized tests' to find.
    ours = [e for e in errors if not (e.findtext("kind") or "").startswith("Leak_") and own_frames(e, program)]
    print("%d memcheck reports, %d through the program's code" % (len(errors), len(ours)))
    for error in ours[:20]:
        print(describe(error))
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main())
