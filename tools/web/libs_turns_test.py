#!/usr/bin/env python3
"""Two builds of the web libraries into one cache take turns: while one holds the cache's lock, a second
(tools/web/libs.sh) waits and builds nothing; once the first has finished, the second uses what it built.

  libs_turns_test.py     (exit status 77, skipped, without emscripten or apt's source lists)

The first build is played by this script: it holds the lock in a fresh cache folder, and "finishes" by
marking the prefix the second one waits for as done. Nothing is downloaded or compiled.
"""
import fcntl
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

LIBS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "libs.sh")


def lines_of(stream, into):
    for line in stream:
        into.put(line)
    into.put(None)


def main():
    if shutil.which("emcc") is None:
        print("skipped: no emscripten")
        return 77
    probe = subprocess.run(["apt-get", "source", "--print-uris", "zlib"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        print("skipped: apt has no source lists")
        return 77
    with tempfile.TemporaryDirectory(prefix="web-libs-turns-") as cache:
        first = open(os.path.join(cache, ".lock"), "a")
        fcntl.flock(first, fcntl.LOCK_EX)
        second = subprocess.Popen(["bash", LIBS], env=dict(os.environ, STITCHLOFT_WEB_CACHE=cache),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                  start_new_session=True)
        said = queue.Queue()
        threading.Thread(target=lines_of, args=(second.stderr, said), daemon=True).start()
        try:
            heard = []
            while True:
                line = said.get(timeout=120)
                if line is None or "waiting" in line or "building" in line:
                    break
                heard.append(line)
            if line is None or "waiting" not in line:
                print("FAIL: the second build did not wait for the first: %r" % (heard + [line]))
                return 1
            prefix = line.rsplit("(", 1)[1].rstrip().rstrip(")")
            left = sorted(os.listdir(cache))
            if left != [".lock"]:
                print("FAIL: the waiting build made %s in the cache" % left)
                return 1
            os.makedirs(prefix)
            open(os.path.join(prefix, "done"), "w").close()
            fcntl.flock(first, fcntl.LOCK_UN)
            out, _ = second.communicate(timeout=120)
            rest = []
            while (line := said.get(timeout=10)) is not None:
                rest.append(line)
            if second.returncode != 0 or out.strip().splitlines()[-1:] != [prefix] or rest:
                print("FAIL: after its turn the second build did not use the first's libraries: exit %s, "
                      "printed %r, said %r" % (second.returncode, out, rest))
                return 1
        finally:
            if second.poll() is None:
                os.killpg(second.pid, signal.SIGKILL)
                second.wait()
    print("ok: the second build waited its turn and used the first's libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
