#!/usr/bin/env python3
"""Gallery: the bot plays whole visits in the desktop program, offscreen, and takes a screenshot of every
scene at its key moments (arriving, mid-task, task done) into docs/screenshots/.

  SDL_VIDEODRIVER=offscreen tools/bot/gallery.py --game build-bot/stitchloft [--out docs/screenshots]
                                                 [--seed 1] [--visits 2] [--every-time]

The desktop program runs with `--script /dev/stdin`, so the bot drives it exactly as it drives the simulator
(`screenshot FILE.png` is the desktop script's own command). Files are named NN_Scene_moment.png in the order
they were taken; a moment is kept once per scene unless --every-time. It plays at least --visits visits and goes on
(up to three more) until both kinds of customer have come. The title's parental gate is shown too.

With --assist (default folder docs/screenshots/assist) it opens the grown-ups' corner through the gate instead,
turns the assist mode on there and plays one visit with taps only, as the assist mode is played.
"""
import argparse
import glob
import json
import os
import re
import sys
import tempfile

import stitchbot
from simpipe import Sim, SimError, find, find_all, centre


# The moments the assist gallery keeps: the corner, and what the assist mode changes on screen.
ASSIST_MOMENTS = {("HelloWorld", "grown-ups-gate"), ("Parent_Corner", "corner"), ("Parent_Corner", "assist-on"),
                  ("Dress_Select", "dress-taken"), ("Cloth_Selection", "marking-run"),
                  ("Cloth_Cutting", "pen-tracing"), ("Cloth_Cutting", "cutting"), ("Play_Level", "catching"),
                  ("DressUp", "stickers-open")}


def open_corner(sim, shooter, scene):
    """Through the parental gate into the grown-ups' corner, where the assist mode is turned on."""
    sim.tap(centre(find(sim.dump(), picture="BTN_Corner.png")))
    sim.wait(0.8)
    tree = sim.dump()
    code = next((n["text"] for n in find_all(tree, type_="Label") if (n.get("text") or "").isdigit()
                 and len(n["text"]) == 3), "")
    shooter("grown-ups-gate")
    for digit in code:
        for key in find_all(tree, picture="Pwd_Btn_1.png"):
            if any(c.get("text") == digit for c in key.get("children", [])):
                sim.tap(centre(key))
                sim.frames(3)
    sim.wait(1.2)
    scene["name"] = sim.dump()["scene"]
    shooter("corner")
    sim.tap(centre(find(sim.dump(), picture="Corner_Assist_2.png")))
    sim.wait(0.5)
    shooter("assist-on")
    sim.tap(centre(find(sim.dump(), picture="BTN_Back.png")))
    sim.wait(1.5)
    scene["name"] = sim.dump()["scene"]


def album_visit(sim, scene, shooter, label, open_one=False):
    """From the title into the album (a picture of it), one photo full-screen when asked, and back."""
    button = find(sim.dump(), picture="BTN_Album.png")
    if not button:
        return
    sim.tap(centre(button))
    sim.wait(1.0)
    tree = sim.dump()
    scene["name"] = sim.scene_name = tree["scene"]
    shooter(label)
    frame = find(tree, picture="Photo_Frame.png")
    if open_one and frame:
        sim.tap(centre(frame))
        sim.wait(0.6)
        shooter("photo-full-screen")
        sim.send("key back")
    else:
        sim.send("key back")
    sim.wait(1.0)
    scene["name"] = sim.scene_name = sim.dump()["scene"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", required=True, help="the desktop program (stitchloft)")
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..", "docs", "screenshots"))
    ap.add_argument("--seed", type=int, default=3)
    ap.add_argument("--visits", type=int, default=2)
    ap.add_argument("--every-time", action="store_true")
    ap.add_argument("--assist", action="store_true", help="the grown-ups' corner and a visit in the assist mode")
    args = ap.parse_args()
    if args.assist and args.out == ap.get_default("out"):
        args.out = os.path.join(args.out, "assist")
        args.visits = 1
    os.environ.setdefault("SDL_VIDEODRIVER", "offscreen")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    for old in glob.glob(os.path.join(out, "[0-9][0-9][0-9]_*.png")):
        os.remove(old)
    log = os.path.join(tempfile.gettempdir(), "stitchloft-gallery.log")
    sim = Sim(args.game, seed=args.seed, extra=("--script", "/dev/stdin"), stderr=log)
    taken, kept = [], set()
    scene = {"name": None, "visit": 0}

    def shooter(label):
        name = getattr(sim, "scene_name", None) or scene["name"] or "Start"
        key = (name, label)
        if key in kept and not args.every_time:
            return
        if args.assist and key not in ASSIST_MOMENTS:
            return
        kept.add(key)
        f = os.path.join(out, "%03d_%s_%s.png" % (len(taken) + 1, name, re.sub(r"[^A-Za-z0-9-]+", "-", label)))
        sim.send("screenshot " + f)
        sim.ask("state", "state")  # the picture is written before the answer comes
        taken.append(f)

    sim.shooter = shooter
    original = stitchbot.scenes.STRATEGIES

    def tracked(fn):
        def run(s, tree, picks):
            scene["name"] = tree["scene"]
            return fn(s, tree, picks)
        return run

    stitchbot.scenes.STRATEGIES = {k: tracked(v) for k, v in original.items()}
    ok = True
    try:
        # The title with its parental gate, before the play begins.
        sim.wait(3.0)
        tree = sim.dump()
        scene["name"] = tree["scene"]
        shooter("title")
        more = find(tree, picture="BTN_More.png")
        if args.assist:
            open_corner(sim, shooter, scene)
            sim.taps_only = True
            more = None
        if more:
            sim.tap(centre(more))
            sim.wait(1.0)
            scene["name"] = sim.dump()["scene"]
            shooter("parental-gate")
            sim.tap((20, 1000))  # a touch outside the panel closes the gate
            sim.wait(1.0)
        album_visit(sim, scene, shooter, "album-empty")
        kinds = set()
        for v in range(args.visits + 3):
            if v >= args.visits and (len(kinds) == 2 or args.assist):
                break
            scene["visit"] = v
            first = len(taken)
            res = stitchbot.play_visit(sim, {"visit": v, "seed": args.seed})
            print(json.dumps({k: res[k] for k in ("result", "seconds", "STORE_FACE", "STORE_WEAR") if k in res}))
            ok = ok and res["result"] == "complete"
            if not ok:
                break
            kind = res.get("STORE_FACE", 0) % 2
            if kind in kinds and not args.every_time:
                for f in taken[first:]:  # the same kind of customer again: nothing new to show
                    os.remove(f)
                del taken[first:]
            kinds.add(kind)
            # a second customer of the other kind shows the same scenes again: keep its own pictures
            kept = {k for k in kept if k[0] in ("HelloWorld", "Spash_Screen")}
        # The album again, with the photos the visits kept.
        if ok:
            sim.send("goto HelloWorld")
            sim.wait(1.0)
            album_visit(sim, scene, shooter, "album-photos", open_one=True)
    except SimError as e:
        print("the game stopped: %s" % e)
        ok = False
    sim.close()
    print("%d screenshots in %s (the program's messages: %s)" % (len(taken), out, log))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
