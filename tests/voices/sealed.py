#!/usr/bin/env python3
"""Speech is made inside the build tree and comes out the same every time: the sound generator speaks a few
lines (one of each speaking tool, and a cheer) from scratch, in a fresh work folder, with HOME, the XDG
folders and TMPDIR pointed at empty folders. Each sound must come out byte for byte as the build shipped it,
and those folders must still be empty afterwards.

  sealed.py --soundgen build/default/assets/audio/sl_soundgen --catalogue assets/audio/sounds.txt
            --resources build/default/resources --scratch DIR
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys

LINES = ["Chat_S2.mp3", "Chat_S10.mp3", "Vocal_G1.mp3"]  # flite's tailor, the HTS voice, a cheer


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--soundgen", required=True)
    ap.add_argument("--catalogue", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--scratch", required=True)
    args = ap.parse_args()
    shutil.rmtree(args.scratch, ignore_errors=True)
    outside = {k: os.path.join(args.scratch, "outside", k.lower()) for k in
               ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
                "TMPDIR")}
    for d in outside.values():
        os.makedirs(d, mode=0o700)
    env = dict(outside, PATH=os.environ.get("PATH", "/usr/bin:/bin"))

    def make(name):
        out = os.path.join(args.scratch, "made", name)
        p = subprocess.run([args.soundgen, args.catalogue, name, out, os.path.join(args.scratch, "work")],
                           env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if p.returncode != 0:
            return f"{name}: the generator failed: {p.stderr.strip()}"
        with open(out, "rb") as a, open(os.path.join(args.resources, name), "rb") as b:
            if a.read() != b.read():
                return f"{name}: spoken again it differs from the shipped sound"
        return None

    with concurrent.futures.ThreadPoolExecutor(max_workers=len(LINES)) as pool:
        faults = [f for f in pool.map(make, LINES) if f]
    for key, d in outside.items():
        for root, dirs, files in os.walk(d):
            for n in dirs + files:
                faults.append(f"written outside the build tree, in {key}: {os.path.join(root, n)}")
    for f in faults:
        print(f, file=sys.stderr)
    if not faults:
        print(f"{', '.join(LINES)}: spoken again byte for byte as shipped; nothing written outside the work folder")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
