#!/usr/bin/env python3
"""Drawing only what changed gives the same pixels as drawing every frame whole: a whole bot visit is
replayed in the desktop program offscreen twice, once as usual and once with --full-redraw, and every
frame's pixels (a hash of them, from --frame-log with --frame-hash) must be the same.

  damage_identity.py --sim build/default/stitchloft-sim --game build/default/stitchloft [--seed 1]
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "bot"))
import figures  # noqa: E402


def frame_log(game, script, device, extra, env):
    log = tempfile.NamedTemporaryFile("r", suffix=".frames", delete=False)
    p = subprocess.Popen([game, "--seed", "1", "--device", device, "--script", script, "--frame-log", log.name,
                          "--frame-hash", *extra], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                         text=True)
    return p, log


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--seed", type=int, default=1)
    # a small device keeps the test quick; its scale (0.3125) is no whole number of pixels a unit
    ap.add_argument("--device", default="240x320")
    args = ap.parse_args()
    res, script_file = figures.visit_script_file(args.sim, args.seed)
    if script_file is None:
        print("the bot's visit did not complete: %s" % res)
        return 1
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    runs = [frame_log(args.game, script_file, args.device, extra, env) for extra in ([], ["--full-redraw"])]
    logs = []
    for p, log in runs:
        _, err = p.communicate()
        if p.returncode != 0:
            print("the desktop program failed (%d): %s" % (p.returncode, err))
            return 1
        logs.append([l.split() for l in log.read().splitlines() if l and not l.startswith("#")])
        os.unlink(log.name)
    os.unlink(script_file)
    partial, whole = logs
    if len(partial) != len(whole) or not partial:
        print("the runs drew %d and %d frames" % (len(partial), len(whole)))
        return 1
    differ = [(a[0], a[1]) for a, b in zip(partial, whole) if a[-1] != b[-1]]
    still = sum(1 for a in partial if float(a[4]) == 0)
    print("%d frames compared, %d drew nothing again; %d differ%s" % (
        len(partial), still, len(differ), (": " + ", ".join("%s (%s)" % d for d in differ[:10])) if differ else ""))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
