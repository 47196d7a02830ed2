#!/usr/bin/env python3
"""Coverage run: plays visits until every dress of both customer kinds (10 for faces 1, 3, 5; 19 for faces
2, 4, 6), every cloth colour (12) and every thread reel (8) has been played at least once, and reports each
visit's virtual time and result.

  coverage.py --sim build/default/stitchloft-sim [--jobs 4] [--max-visits 90] [--json FILE] [--assist]

Several games run side by side (one simulator each, seeds 1..jobs); each visit takes the next dress still
missing for the kind of customer who came in, and the next colour and thread still missing. A visit whose
recorded dress, colour or thread differs from the one picked counts as a failure. Exit status 0 when every
visit completed and everything was covered. With --assist the game's assist mode is on and the bot plays with
taps only.
"""
import argparse
import io
import json
import sys
import threading
import time

import stitchbot

KINDS = {10: "B", 19: "G"}


class Needs:
    def __init__(self):
        self.lock = threading.Lock()
        self.dress = {"B": list(range(1, 11)), "G": list(range(1, 20))}
        self.color = list(range(12))
        self.thread = list(range(8))
        self.played = {"B": set(), "G": set()}
        self.colors, self.threads = set(), set()
        self.visits = 0

    def done(self):
        with self.lock:
            return not (self.dress["B"] or self.dress["G"] or self.color or self.thread)

    def take(self, pool, fallback):
        with self.lock:
            return pool.pop(0) if pool else fallback

    def dress_for(self, count, fallback):
        kind = KINDS.get(count, "G")
        with self.lock:
            pool = self.dress[kind]
            return pool.pop(0) if pool else fallback

    def give_back(self, picked):
        """A visit that did not complete leaves its picks to be played again."""
        with self.lock:
            for kind, d in picked.get("dress", []):
                if d not in self.played[kind] and d not in self.dress[kind]:
                    self.dress[kind].insert(0, d)
            if picked.get("color") is not None and picked["color"] not in self.colors:
                self.color.insert(0, picked["color"])
            if picked.get("thread") is not None and picked["thread"] not in self.threads:
                self.thread.insert(0, picked["thread"])


def game(sim_path, seed, needs, max_visits, results, out_lock, assist=False):
    picked_by_visit = {}

    def picks_for(v):
        color = needs.take(needs.color, (seed * 5 + v) % 12)
        thread = needs.take(needs.thread, (seed + v) % 8)
        picked = {"color": color, "thread": thread, "dress": []}
        picked_by_visit[v] = picked

        def pick_dress(count):
            d = needs.dress_for(count, 1 + (seed * 7 + v * 3) % count)
            picked["dress"].append((KINDS.get(count, "G"), d))
            picked["asked_dress"] = d
            picked["kind"] = KINDS.get(count, "G")
            return d

        return {"color": color, "thread": thread, "pick_dress": pick_dress}

    class Lines(io.TextIOBase):
        """Checks each visit as it is printed, and lets the game stop once everything is covered."""

        def __init__(self):
            self.buf = ""

        def write(self, s):
            self.buf += s
            while "\n" in self.buf:
                line, self.buf = self.buf.split("\n", 1)
                handle(json.loads(line))
            return len(s)

    def handle(r):
        v = r.get("visit", 0) - 1
        picked = picked_by_visit.get(v, {})
        r["kind"] = picked.get("kind")
        r["asked"] = {"dress": picked.get("asked_dress"), "color": picked.get("color"),
                      "thread": picked.get("thread")}
        if r["result"] == "complete":
            got = (r.get("STORE_WEAR"), r.get("STORE_RGB"), r.get("RILL_CLR"))
            want = (picked.get("asked_dress"), picked.get("color"), picked.get("thread"))
            if got != want:
                r["result"] = "pick_mismatch"
        with needs.lock:
            needs.visits += 1
            if r["result"] == "complete":
                needs.played[r["kind"]].add(r["STORE_WEAR"])
                needs.colors.add(r["STORE_RGB"])
                needs.threads.add(r["RILL_CLR"])
        if r["result"] != "complete":
            needs.give_back(picked)
        results.append(r)
        with out_lock:
            print("seed %2d visit %2d  kind %s  dress %2s  colour %2s  thread %s  %7.2f s  %s" % (
                seed, r.get("visit", 0), r["kind"], r.get("STORE_WEAR"), r.get("STORE_RGB"), r.get("RILL_CLR"),
                r.get("seconds", 0), r["result"] + ("" if r["result"] == "complete" else " at %s" % r.get("at"))),
                flush=True)

    # Visits are played in batches so that a game stops soon after everything is covered.
    stitchbot.run_until(sim_path, seed, max_visits, picks_for, out=Lines(), stop=needs.done, assist=assist)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--max-visits", type=int, default=90, help="per game")
    ap.add_argument("--json", help="write every visit's record here")
    ap.add_argument("--assist", action="store_true", help="the assist mode on, played with taps only")
    args = ap.parse_args()
    needs, results, out_lock = Needs(), [], threading.Lock()
    t0 = time.time()
    threads = [threading.Thread(target=game, args=(args.sim, seed, needs, args.max_visits, results, out_lock,
                                                   args.assist))
               for seed in range(1, args.jobs + 1)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    bad = [r for r in results if r["result"] != "complete"]
    missing = {"dresses B": needs.dress["B"], "dresses G": needs.dress["G"], "colours": needs.color,
               "threads": needs.thread}
    secs = [r["seconds"] for r in results if r["result"] == "complete"]
    print("%d visits, %d complete, %d not; virtual time per visit %.1f..%.1f s (mean %.1f); wall %.1f s" % (
        len(results), len(results) - len(bad), len(bad), min(secs or [0]), max(secs or [0]),
        sum(secs) / max(1, len(secs)), time.time() - t0))
    print("played: B dresses %s; G dresses %s; colours %s; threads %s" % (
        sorted(needs.played["B"]), sorted(needs.played["G"]), sorted(needs.colors), sorted(needs.threads)))
    if any(missing.values()):
        print("NOT COVERED: %s" % json.dumps(missing))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    return 0 if not bad and not any(missing.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
