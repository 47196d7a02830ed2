#!/usr/bin/env python3
"""A bot that plays Stitch Loft through the simulator's script only, as a child would: it reads the dump,
finds what to touch by picture and place, and taps, drags and swipes. It plays from the title through every
scene of a visit to the next customer's arrival.

  stitchbot.py --sim build/default/stitchloft-sim [--seed N] [--dress N] [--color C] [--thread T] [--visits N]

Prints one JSON line per visit: its seed, picks, virtual time, the scenes passed and the result.
"""
import argparse
import json
import sys
import time

from simpipe import Sim, SimError, find, find_all, centre, on_screen
import scenes


FLOW = ["HelloWorld", "Char_Come", "Dress_Select", "Dress_Size", "Cloth_Selection", "Cloth_Cutting",
        "Play_Level", "Machine_Set", "Machine_Screen", "DressUp"]


def play_visit(sim, picks, budget=900.0, trace=False):
    """Plays one visit from wherever the game is to the next customer's arrival. Returns a result dict."""
    seen = []
    start = None
    stuck = 0
    last_scene, last_t = None, None
    while True:
        tree = sim.dump()
        name, t = tree["scene"], tree["t"]
        if start is None:
            start = t
        if tree["transition"]:
            sim.frames(6)
            continue
        if not seen or seen[-1] != name:
            seen.append(name)
            if trace:
                print("  %7.2f s  %s" % (t, name), file=sys.stderr)
            stuck = 0
        if name == "Char_Come" and "DressUp" in seen:
            return {"result": "complete", "seconds": round(t - start, 2), "scenes": seen}
        if t - start > budget:
            return {"result": "timeout", "seconds": round(t - start, 2), "scenes": seen, "at": name}
        strategy = scenes.STRATEGIES.get(name)
        if strategy is None:
            sim.wait(0.5)
            continue
        strategy(sim, tree, picks)
        if name == last_scene and abs(t - (last_t or 0)) < 1e-9:
            sim.wait(0.1)  # a strategy that did nothing still lets time pass
        last_scene, last_t = name, t


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--dress", type=int, default=0, help="dress to pick (1-based; 0: the bot's own choice)")
    ap.add_argument("--color", type=int, default=-1, help="cloth swatch index 0..11 (-1: own choice)")
    ap.add_argument("--thread", type=int, default=-1, help="thread reel index 0..7 (-1: own choice)")
    ap.add_argument("--visits", type=int, default=1)
    ap.add_argument("--trace", action="store_true")
    args = ap.parse_args()
    sim = Sim(args.sim, seed=args.seed)
    ok = True
    try:
        for v in range(args.visits):
            picks = {"dress": args.dress, "color": args.color, "thread": args.thread, "visit": v,
                     "seed": args.seed}
            cpu = time.process_time()
            wall = time.time()
            res = play_visit(sim, picks, trace=args.trace)
            state = sim.state()
            res.update({"seed": args.seed, "visit": v + 1, "face": state.get("STORE_FACE"),
                        "dress": state.get("STORE_WEAR"), "color": state.get("STORE_RGB"),
                        "thread": state.get("RILL_CLR"), "wall_s": round(time.time() - wall, 2)})
            print(json.dumps(res), flush=True)
            ok = ok and res["result"] == "complete"
    except SimError as e:
        print(json.dumps({"result": "crash", "error": str(e), "seed": args.seed}), flush=True)
        ok = False
    rc = sim.close()
    if rc not in (0, None):
        print(json.dumps({"result": "crash", "exit": rc, "seed": args.seed}), flush=True)
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
