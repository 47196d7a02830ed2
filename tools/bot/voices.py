#!/usr/bin/env python3
"""One voice at a time: the bot plays whole visits over several seeds and the audio log of each game must never
have two voices (the chat lines, praise words and cheers) sounding together. A voice sounds from its start to
its end (its file's length) or to when it is stopped, whichever comes first.

  voices.py --sim build/default/stitchloft-sim --resources build/default/resources [--seeds 1,2,3,4]
            [--visits 2] [--set NAME=VALUE ...] [--assist]
"""
import argparse
import json
import os
import sys
import threading

import mp3len
import stitchbot

VOICE_PREFIXES = ("Chat_S", "Vocal_")


def intervals(calls, lengths):
    """(start, end, file) of every voice in the calls."""
    live, out = {}, []
    for c in calls:
        if c["op"] == "playEffect" and c["file"].startswith(VOICE_PREFIXES):
            live[c["id"]] = (c["t"], c["t"] + lengths[c["file"]], c["file"])
        elif c["op"] == "stopEffect" and c.get("id") in live:
            start, end, f = live.pop(c["id"])
            out.append((start, min(end, c["t"]), f))
    out.extend(live.values())
    return sorted(out)


def overlaps(spans, tolerance=1e-3):
    found = []
    for (s1, e1, f1), (s2, e2, f2) in zip(spans, spans[1:]):
        if s2 < e1 - tolerance:
            found.append({"first": f1, "from": round(s1, 3), "second": f2, "at": round(s2, 3),
                          "together_s": round(min(e1, e2) - s2, 3)})
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--seeds", default="1,2,3,4")
    ap.add_argument("--visits", type=int, default=2)
    ap.add_argument("--set", action="append", default=[], help="a shared game variable set before playing")
    ap.add_argument("--assist", action="store_true", help="the assist mode on, played with taps only")
    args = ap.parse_args()
    lengths = {}
    for f in os.listdir(args.resources):
        if f.endswith(".mp3") and f.startswith(VOICE_PREFIXES):
            with open(os.path.join(args.resources, f), "rb") as fh:
                lengths[f] = mp3len.mp3_seconds(fh.read())
    failures, lock = [], threading.Lock()

    def game(seed):
        log = []
        setup = ["set %s %s" % tuple(s.split("=", 1)) for s in args.set]
        ok, results = stitchbot.run(args.sim, seed, args.visits, lambda v: {}, out=open(os.devnull, "w"),
                                    audio_log=log, setup=setup, assist=args.assist)
        found = overlaps(intervals(log, lengths))
        spoken = sum(1 for c in log if c["op"] == "playEffect" and c["file"].startswith(VOICE_PREFIXES))
        with lock:
            print(json.dumps({"seed": seed, "visits": [r["result"] for r in results], "voices": spoken,
                              "overlaps": found[:5]}), flush=True)
            if not ok or found or spoken == 0:
                failures.append(seed)

    threads = [threading.Thread(target=game, args=(int(s),)) for s in args.seeds.split(",")]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
