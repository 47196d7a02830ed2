#!/usr/bin/env python3
"""A sample of whole visits for the test suite: two games side by side, played until both kinds of customer
(10-dress and 19-dress) have been served and at least four visits are done; every visit must complete.
With --monkey S, one more game is poked at random for S seconds per scene and then finished properly.

  sample.py --sim build/default/stitchloft-sim [--monkey 4]
"""
import argparse
import io
import random
import sys
import threading

import monkey as mk
import stitchbot


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--monkey", type=float, default=0)
    ap.add_argument("--seeds", default="1,3")
    args = ap.parse_args()
    kinds, done, lock, oks = set(), [0], threading.Lock(), []

    def enough():
        with lock:
            return len(kinds) == 2 and done[0] >= 4

    class Watch(io.TextIOBase):
        def write(self, s):
            sys.stdout.write(s)
            for line in s.splitlines():
                if '"STORE_FACE"' in line:
                    import json
                    r = json.loads(line)
                    with lock:
                        kinds.add(r["STORE_FACE"] % 2)
                        done[0] += 1
            return len(s)

    def game(seed):
        ok, _ = stitchbot.run(args.sim, seed, 4, lambda v: {}, out=Watch(), stop=enough)
        oks.append(ok)

    def monkey_game(seed):
        m = mk.Monkey(random.Random(seed), args.monkey)
        ok, _ = stitchbot.run(args.sim, seed, 1, lambda v: {}, monkey=m, out=sys.stdout)
        oks.append(ok)

    threads = [threading.Thread(target=game, args=(int(s),)) for s in args.seeds.split(",")]
    if args.monkey > 0:
        threads.append(threading.Thread(target=monkey_game, args=(99,)))
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if len(kinds) < 2:
        print("only one kind of customer came: faces %% 2 = %s" % sorted(kinds))
        return 1
    return 0 if all(oks) else 1


if __name__ == "__main__":
    sys.exit(main())
