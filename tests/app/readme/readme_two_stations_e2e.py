#!/usr/bin/env python3
"""The README's walk-through of two stations on the simulator, run as
written: its blocks are taken from README.md here, so README and test cannot
drift. The first shell block runs in bash from a folder that stands for the
clone's top (build/ in it is this build); the lines the operator types go to
the foreground station, each once the line before has shown its outcome;
the last shell block ends the rest. Both stations must link and the text
must arrive; the start-up must say that the station is up, no line may
call the missing radio a fault, and every command file the stations look
for must be one the README's command-language section names.

usage: readme_two_stations_e2e.py README.md BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

readme_path, build_dir = sys.argv[1], sys.argv[2]
SECTION = "## Two stations on the simulator"

# What each typed line must show before the next is typed, on the foreground
# station's console ("own") or the other's ("other"), and how long the README
# tells the operator to wait after that. A command the README adds that is
# not listed here fails the test, so that the table is kept with the README.
OUTCOMES = {
    "CALL K2XYZ": ("own", "[LINKED  ][K2XYZ          ]", 5),
    "AMD K2XYZ HELLO": ("other", "<<[K1ABC]HELLO", 0),
    "EXIT": ("own", "Goodbye......", 0),
}


def readme_section(title):
    text = open(readme_path).read()
    start = text.index(title)
    end = text.find("\n## ", start + len(title))
    return text[start:end if end >= 0 else len(text)]


def blocks():
    section = readme_section(SECTION)
    found = re.findall(r"```(\w*)\n(.*?)```", section, re.S)
    if [kind for kind, _ in found] != ["sh", "", "sh"]:
        sys.exit("README: the walk-through has not its three blocks (shell, typed lines, shell)")
    return found[0][1], [l for l in found[1][1].splitlines() if l.strip()], found[2][1]


def main():
    setup, typed, ending = blocks()
    top = tempfile.mkdtemp(prefix="ale_readme_e2e_")
    os.symlink(os.path.abspath(build_dir), os.path.join(top, "build"))
    env = dict(os.environ)
    env.pop("ALE_AUDIO", None)
    shell = subprocess.Popen(["bash", "-c", setup + "\n" + ending], cwd=top, env=env,
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, start_new_session=True)
    out = []
    lock = threading.Lock()

    def reader():
        for line in shell.stdout:
            with lock:
                out.append(line)

    threading.Thread(target=reader, daemon=True).start()

    other_console = os.path.join(top, "two", "k2xyz", "console.txt")

    def printed(where):
        if where == "other":
            try:
                with open(other_console) as f:
                    return f.read()
            except OSError:
                return ""
        with lock:
            return "".join(out)

    def wait_for(text, seconds, where="own"):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if text in printed(where):
                return True
            if shell.poll() is not None:
                time.sleep(0.5)
                return text in printed(where)
            time.sleep(0.1)
        return False

    failures = []
    try:
        if not wait_for("[STATION UP: TYPE HELP FOR THE COMMANDS, EXIT TO END]", 30):
            failures.append("the foreground station never said it was up")
        else:
            for line in typed:
                if line not in OUTCOMES:
                    failures.append("README types %r, which this test does not know" % line)
                    break
                where, outcome, settle = OUTCOMES[line]
                shell.stdin.write(line + "\n")
                shell.stdin.flush()
                if not wait_for(outcome, 60, where):
                    failures.append("%r did not show %r" % (line, outcome))
                    break
                time.sleep(settle)
        try:
            shell.wait(timeout=30)
        except subprocess.TimeoutExpired:
            failures.append("the walk-through did not end")
        if shell.returncode not in (0, None):
            failures.append("the shell blocks ended with status %s" % shell.returncode)
        with lock:
            printed = "".join(out)
        other = printed[printed.find("Goodbye......"):]  # the last block's cat of k2xyz
        for text in ("[LINKED  ][K1ABC          ]", "<<[K1ABC]HELLO"):
            if text not in other:
                failures.append("the other station did not show %r" % text)
        for text in ("NOT KEYED", "TX TIMEOUT", "FAILED"):
            if text in printed:
                failures.append("a line reads %r" % text)
        if "NO TRANSMITTER KEYED (CAT PORT 1 IS CLOSED): THE SOUND GOES TO THE AUDIO OUTPUT ONLY" not in printed:
            failures.append("the station without a radio did not say where its sound goes")
        # Every command file the stations looked for (" FILE NOT FOUND
        # LINKED.DAT" at the link) is one the README says they run, and when.
        language = readme_section("## Command language")
        looked_for = set(re.findall(r"^ FILE NOT FOUND (\S+)$", printed, re.M))
        if not looked_for:
            failures.append("no station looked for a command file")
        for name in sorted(looked_for):
            if name not in language:
                failures.append("the README does not say when the station runs %s" % name)
    finally:
        if shell.poll() is None:
            os.killpg(shell.pid, 9)
            shell.wait()
        else:
            try:
                os.killpg(shell.pid, 9)  # anything the blocks left behind
            except ProcessLookupError:
                pass
    sys.stdout.write("".join(out))
    for f in failures:
        print("FAILED: " + f)
    shutil.rmtree(top, ignore_errors=True)
    sys.exit(1 if failures else 0)


main()
