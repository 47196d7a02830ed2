#!/usr/bin/env python3
"""Monkey run: several games side by side, each poked at random in every scene (taps, drags, swipes, holds,
the back key, Back while a tool sound plays) for a number of visits, then finished properly once more.

  monkey_run.py --sim build-bot-asan/stitchloft-sim [--seeds 1-6] [--visits 6] [--seconds 20] [--leave SECONDS]
                [--leave-times N] [--logs DIR]

Fails when a game crashes, a visit does not complete, a looping sound is left playing after its scene, the
final clean visit does not complete, or the simulator's error output holds a sanitizer report (address,
leak or undefined behaviour; use a simulator built with STITCHLOFT_SANITIZE=ON to get them).
"""
import argparse
import io
import json
import os
import random
import sys
import tempfile
import threading
import time

import monkey as mk
import stitchbot


def seeds_of(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--seeds", default="1-6")
    ap.add_argument("--visits", type=int, default=6, help="poked visits per game (one clean visit follows)")
    ap.add_argument("--seconds", type=float, default=20, help="seconds of pokes when a scene is entered")
    ap.add_argument("--leave", type=float, default=0, metavar="SECONDS",
                    help="leave every scene with a Back button by it once a visit, at a random moment of its "
                         "first SECONDS")
    ap.add_argument("--leave-times", type=int, default=1, metavar="N",
                    help="with --leave, leave every scene so N times a visit (each time the bot comes back to it)")
    ap.add_argument("--logs", help="directory for the simulators' error output (default: a temporary one)")
    ap.add_argument("--assist", action="store_true",
                    help="the game's assist mode on: the pokes still drag and tremble, the bot plays with taps")
    args = ap.parse_args()
    logs = args.logs or tempfile.mkdtemp(prefix="stitchloft-monkey-")
    os.makedirs(logs, exist_ok=True)
    os.environ.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0")
    os.environ.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    lock, summary = threading.Lock(), []
    t0 = time.time()

    def game(seed):
        out = io.StringIO()
        m = mk.Monkey(random.Random(seed * 7919), args.seconds, leave=args.leave, leave_times=args.leave_times)
        ok, results = stitchbot.run(args.sim, seed, args.visits, lambda v: {}, monkey=m, out=out,
                                    stderr=os.path.join(logs, "seed%d.err" % seed), assist=args.assist)
        with lock:
            for r in results:
                print("seed %2d visit %s  %-18s %8.1f s virtual  pokes %5s  backs-while-looping %s  loops %s%s" % (
                    seed, r.get("visit", "-"), r["result"] + (" at " + r["at"] if r.get("at") else ""),
                    r.get("seconds", 0), r.get("pokes", "-"), r.get("backs_while_looping", "-"),
                    r.get("loops_started", "-"),
                    ("  LEFT PLAYING " + json.dumps(r["loops_left"])) if r.get("loops_left") else
                    ("  " + json.dumps(r.get("reports") or r.get("error") or "")) if r["result"] in (
                        "crash", "sanitizer") else ""), flush=True)
            summary.append((seed, ok, sum(r.get("seconds", 0) for r in results), m.pokes))

    threads = [threading.Thread(target=game, args=(s,)) for s in seeds_of(args.seeds)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    bad = [s for s, ok, _, _ in summary if not ok]
    total = sum(v for _, _, v, _ in summary)
    print("%d games, %d failed %s; %.0f virtual seconds (%.1f h), %d pokes, %.0f s wall; error output in %s" % (
        len(summary), len(bad), bad or "", total, total / 3600, sum(p for *_, p in summary), time.time() - t0,
        logs))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
