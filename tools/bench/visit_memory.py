#!/usr/bin/env python3
"""Resident memory visit after visit: what a played visit leaves behind (a benchmark, not a test).

The bot plays --visits visits in one simulator, as it does in ./test (reading the scene tree, the audio
calls and the state as it goes); after each visit the simulator's resident memory is read. With --game, the
visits' input is then replayed in the desktop program offscreen (a named pipe as its script), its resident
and peak memory read after each visit too (about a minute a visit on two cores).

Prints one line a visit and, for each program, the growth per visit: the slope of a straight line through
the visits after the first --settle (pictures seen for the first time are still being met then), and the
whole growth over them. A visit that leaves something behind shows as a steady slope; the goal is under
GOAL_KB a visit.

  python3 tools/bench/visit_memory.py --sim build/default/stitchloft-sim [--visits 100] [--seed 1]
                                      [--game build/default/stitchloft --game-visits 30] [--settle 10]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bot"))
import stitchbot  # noqa: E402
from figures import INPUT  # noqa: E402
from simpipe import Sim  # noqa: E402

GOAL_KB = 5.0


def memory(pid):
    """(resident, peak resident) in KB."""
    got = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key = line.split(":")[0]
            if key in ("VmRSS", "VmHWM"):
                got[key] = int(line.split()[1])
    return got["VmRSS"], got["VmHWM"]


def slope(values):
    """Least-squares KB a visit of (visit, KB) pairs."""
    n = len(values)
    if n < 2:
        return 0.0
    mx = sum(v for v, _ in values) / n
    my = sum(k for _, k in values) / n
    sxx = sum((v - mx) ** 2 for v, _ in values)
    return sum((v - mx) * (k - my) for v, k in values) / sxx


def summary(name, rows, settle):
    after = [(v, kb) for v, kb in rows if v > settle]
    if len(after) < 2:
        print("%s: too few visits after the first %d" % (name, settle))
        return True
    s = slope(after)
    print("%s: %+.1f KB a visit over visits %d-%d (%.1f MB -> %.1f MB); goal under %.0f KB: %s"
          % (name, s, after[0][0], after[-1][0], after[0][1] / 1024, after[-1][1] / 1024, GOAL_KB,
             "met" if s < GOAL_KB else "NOT met"))
    return s < GOAL_KB


def play_sim(args):
    sim = Sim(args.sim, seed=args.seed)
    sim.record = []
    loops = stitchbot.LoopWatch(sim)
    rows, marks = [], []
    print("simulator: %.1f MB at the start" % (memory(sim.proc.pid)[0] / 1024))
    for v in range(1, args.visits + 1):
        res = stitchbot.play_visit(sim, {"seed": args.seed, "visit": v - 1}, loops=loops)
        sim.state()  # every command before has been run
        rss, _ = memory(sim.proc.pid)
        rows.append((v, rss))
        marks.append(len(sim.record))
        print("visit %3d  %-9s simulator %7.1f MB" % (v, res["result"], rss / 1024), flush=True)
        if res["result"] != "complete":
            break
    sim.close()
    return rows, sim.record, marks


def play_game(args, record, marks):
    fifo = os.path.join(tempfile.mkdtemp(prefix="visit-memory-"), "script")
    os.mkfifo(fifo)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", LP_NUM_THREADS="2")
    game = subprocess.Popen([args.game, "--seed", str(args.seed), "--script", fifo], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
    script = open(fifo, "w", buffering=1)

    def settled():
        script.write("state\n")
        while True:
            line = game.stdout.readline()
            if not line or '"state"' in line:
                return

    rows, peaks, done, started = [], [], 0, time.time()
    for v, end in enumerate(marks[:args.game_visits], 1):
        for line in record[done:end]:
            if line.split()[0] in INPUT:
                script.write(line + "\n")
        done = end
        settled()
        rss, hwm = memory(game.pid)
        rows.append((v, rss))
        peaks.append((v, hwm))
        print("visit %3d  desktop program %7.1f MB, peak %7.1f MB  (%.0f s)"
              % (v, rss / 1024, hwm / 1024, time.time() - started), flush=True)
    script.close()
    game.wait()
    os.unlink(fifo)
    os.rmdir(os.path.dirname(fifo))
    return rows, peaks


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--game", help="also replay the visits in this desktop program")
    ap.add_argument("--visits", type=int, default=100)
    ap.add_argument("--game-visits", type=int, default=30)
    ap.add_argument("--settle", type=int, default=10)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rows, record, marks = play_sim(args)
    ok = summary("simulator", rows, args.settle)
    if args.game:
        game_rows, peaks = play_game(args, record, marks)
        ok = summary("desktop program", game_rows, args.settle) and ok
        summary("desktop program's peak", peaks, args.settle)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
