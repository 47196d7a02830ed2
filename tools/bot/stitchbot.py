#!/usr/bin/env python3
"""A bot that plays Stitch Loft through the simulator's script only, as a child would: it reads the dump,
finds what to touch by picture and place, and taps, drags and swipes. It plays from the title through every
scene of a visit to the next customer's arrival.

  stitchbot.py --sim build/default/stitchloft-sim [--seed N] [--dress N] [--color C] [--thread T] [--visits N]
               [--monkey SECONDS] [--trace] [--assist]

Prints one JSON line per visit: its seed, the customer's face, the dress, colour and thread the game recorded,
the virtual time of the visit and of each scene, and the result ("complete", "stuck", "timeout", "crash").
A looping sound still playing when the next scene is built is reported under "loops_left" and fails the visit.
With --monkey S the bot also pokes the screen at random (taps, drags, swipes) for about S virtual seconds per
scene before playing it properly.
"""
import argparse
import json
import random
import sys
import time

from simpipe import Sim, SimError
import scenes

FLOW = ["HelloWorld", "Char_Come", "Dress_Select", "Dress_Size", "Cloth_Selection", "Cloth_Cutting",
        "Play_Level", "Machine_Set", "Machine_Screen", "DressUp"]

# What the game recorded of the child's picks, read as each choice's scene is left.
RECORDED = {"Dress_Size": ("STORE_FACE", "STORE_WEAR"), "Cloth_Cutting": ("STORE_RGB",),
            "Machine_Screen": ("RILL_CLR",)}


class LoopWatch:
    """Follows the audio calls: a looping effect must be stopped by the time the next scene is built. At a scene
    change, a loop that started no later than the last look at the old scene and is still playing was left
    playing by it; a loop that started between that look and the first look at the new scene is counted for the
    new scene. Music (the background tune) loops on purpose and is not counted."""

    def __init__(self, sim):
        self.sim = sim
        self.live = {}  # id -> (file, start time)
        self.left = []
        self.started = 0  # looping effects seen starting

    def take(self):
        for c in self.sim.audio():
            if c["op"] == "playEffect" and c.get("loop"):
                self.live[c["id"]] = (c["file"], c["t"])
                self.started += 1
            elif c["op"] == "stopEffect":
                self.live.pop(c["id"], None)

    def scene_changed(self, old, new, old_seen_until):
        """Called at the first look at `new`; `old_seen_until` is the time of the last look at `old`."""
        self.take()
        for i, (f, t) in list(self.live.items()):
            if t <= old_seen_until + 1e-6:
                self.left.append({"file": f, "started": t, "scene": old, "into": new})
                del self.live[i]


def poke(sim, pokes):
    """The monkey's pokes drag and tremble even in a taps-only visit: they try every gesture on the game."""
    taps, sim.taps_only = sim.taps_only, False
    try:
        pokes()
    finally:
        sim.taps_only = taps


def play_visit(sim, picks, budget=1200.0, scene_budget=400.0, trace=False, loops=None, monkey=None):
    """Plays one visit from wherever the game is to the next customer's arrival. Returns a result dict."""
    seen, times, recorded = [], {}, {}
    start = entered = None
    fresh = False
    last_look = 0.0
    while True:
        tree = sim.dump()
        name, t = tree["scene"], tree["t"]
        if start is None:
            start = entered = t
        if not seen or seen[-1] != name:
            # The new scene is built as its fade begins: what the old one left playing is counted now.
            if seen:
                times[seen[-1]] = round(times.get(seen[-1], 0) + t - entered, 2)
                if loops:
                    loops.scene_changed(seen[-1], name, last_look)
                if seen[-1] in RECORDED:
                    st = sim.state()
                    for k in RECORDED[seen[-1]]:
                        recorded[k] = st.get(k)
            seen.append(name)
            sim.scene_name = name
            entered = t
            picks["_entered"] = t
            picks["_s"] = {}
            fresh = True
            if trace:
                print("  %7.2f s  %s" % (t, name), file=sys.stderr)
        elif loops:
            loops.take()
        last_look = t
        if tree["transition"]:
            sim.frames(6)
            continue
        if fresh:
            fresh = False
            picks["_entered"] = t
            if sim.shooter:
                sim.wait(0.6)
                sim.shoot("arrive")
            if monkey is not None and picks.get("_monkey", True) and name != "Spash_Screen":
                poke(sim, lambda: monkey(sim, tree, picks))
                continue
        res = {"seconds": round(t - start, 2), "scenes": seen, "scene_s": times, **recorded}
        if name == "Char_Come" and "DressUp" in seen:
            return {"result": "complete", **res}
        if t - start > budget:
            return {"result": "timeout", "at": name, **res}
        if t - entered > scene_budget:
            return {"result": "stuck", "at": name, **res}
        if monkey is not None and picks.get("_monkey", True):
            before = sim.frames_sent
            poke(sim, lambda: monkey.maybe(sim, tree))
            if sim.frames_sent != before:
                continue
        strategy = scenes.STRATEGIES.get(name)
        if strategy is None:
            sim.wait(0.5)
            continue
        before = sim.frames_sent
        strategy(sim, tree, picks)
        if sim.frames_sent == before:
            sim.wait(0.1)  # a strategy that did nothing still lets time pass


def run(sim_path, seed, visits, picks_for, trace=False, monkey=None, extra=(), out=sys.stdout, stop=None,
        stderr=None, budget=1200.0, audio_log=None, setup=(), assist=False):
    """Plays `visits` visits in one game (fewer if stop() turns true between visits); picks_for(visit) gives
    each visit's picks. With a monkey, one more visit is played without it at the end: the game must still be
    finishable. `audio_log`, a list, receives every audio call of the game; `setup` lines (e.g. "set ASSIST_MODE 1") are
    sent before playing. With `assist` the game's assist mode is on and the bot plays with taps only (a down
    and an up may stand apart, to hold a tool still; no drag and no move is sent). Returns (ok, results)."""
    sim = Sim(sim_path, seed=seed, extra=extra, stderr=stderr)
    sim.audio_log = audio_log
    sim.taps_only = assist
    for line in list(setup) + (["set ASSIST_MODE 1"] if assist else []):
        sim.send(line)
    if monkey is not None:
        visits += 1
    loops = LoopWatch(sim)
    if monkey is not None:
        monkey.loops = loops
    ok, results = True, []
    try:
        for v in range(visits):
            if stop is not None and stop():
                break
            picks = {"visit": v, "seed": seed, **picks_for(v)}
            clean = monkey is not None and v == visits - 1
            if monkey is not None:
                monkey.new_visit()
                picks["_monkey"] = not clean
            cpu = time.process_time()
            wall = time.time()
            res = play_visit(sim, picks, trace=trace, loops=loops, monkey=monkey,
                             budget=budget * (3 if monkey is not None and not clean else 1))
            if monkey is not None:
                res["monkey"] = not clean
                res["pokes"] = monkey.pokes
                res["backs_while_looping"] = monkey.backs_in_loop
            res.update({"seed": seed, "visit": v + 1, "wall_s": round(time.time() - wall, 2),
                        "bot_cpu_s": round(time.process_time() - cpu, 2)})
            if "_log" in picks:
                res.update(picks["_log"])
            res["loops_started"] = loops.started
            loops.started = 0
            if loops.left:
                res["loops_left"] = loops.left
                loops.left = []
                if res["result"] == "complete":
                    res["result"] = "loop_left_playing"
            if sim.errors:
                res["script_errors"] = sim.errors[:5]
                sim.errors = []
            print(json.dumps(res), file=out, flush=True)
            results.append(res)
            ok = ok and res["result"] == "complete"
            if res["result"] not in ("complete", "loop_left_playing"):
                break
        if audio_log is not None:
            sim.audio()
    except SimError as e:
        res = {"result": "crash", "error": str(e), "seed": seed}
        print(json.dumps(res), file=out, flush=True)
        results.append(res)
        ok = False
    rc = sim.close()
    if rc not in (0, None):
        res = {"result": "crash", "exit": rc, "seed": seed}
        print(json.dumps(res), file=out, flush=True)
        results.append(res)
        ok = False
    if stderr:
        found = sanitizer_reports(stderr)
        if found:
            res = {"result": "sanitizer", "reports": found[:10], "seed": seed, "log": stderr}
            print(json.dumps(res), file=out, flush=True)
            results.append(res)
            ok = False
    return ok, results


def sanitizer_reports(path):
    """The first line of each address, leak or undefined-behaviour report in the simulator's error output."""
    out = []
    with open(path, errors="replace") as f:
        for line in f:
            if ("ERROR: AddressSanitizer" in line or "ERROR: LeakSanitizer" in line or "runtime error:" in line
                    or "SUMMARY: " in line):
                out.append(line.strip())
    return out


run_until = run


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--dress", type=int, default=0, help="dress to pick (1-based; 0: the bot's own choice)")
    ap.add_argument("--color", type=int, default=-1, help="cloth swatch index 0..11 (-1: own choice)")
    ap.add_argument("--thread", type=int, default=-1, help="thread reel index 0..7 (-1: own choice)")
    ap.add_argument("--visits", type=int, default=1)
    ap.add_argument("--monkey", type=float, default=0, help="seconds of random pokes per scene first")
    ap.add_argument("--resources", help="resource directory for the simulator")
    ap.add_argument("--stderr", help="keep the simulator's error output here and fail on sanitizer reports")
    ap.add_argument("--trace", action="store_true")
    ap.add_argument("--assist", action="store_true", help="the assist mode on, played with taps only")
    args = ap.parse_args()
    extra = ("--resources", args.resources) if args.resources else ()
    monkey = None
    if args.monkey > 0:
        import monkey as mk
        monkey = mk.Monkey(random.Random(args.seed), args.monkey)
    ok, _ = run(args.sim, args.seed, args.visits,
                lambda v: {"dress": args.dress, "color": args.color, "thread": args.thread},
                trace=args.trace, monkey=monkey, extra=extra, stderr=args.stderr, assist=args.assist)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
