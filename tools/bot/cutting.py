"""The cutting scene as a child plays it: spray the cloth, iron it, join the numbered dots with the pen, put a
pin on every twinkling marker, and cut along the dots the hint hand runs over. Each call does one stroke."""
import re

from simpipe import find, find_all, centre, on_screen, fully_on_screen, tip, dist, free_point
from hand import Hand, learn_offset, working_dot
from order import tap_kit_next, hint_tip

GREEN = [0, 255, 0]
NUM = re.compile(r"Num_Hint_(\d+)\.png$")


def desk_tool(tree, n):
    return next((t for t in find_all(tree, picture="CC_Tool_Desk_%d.png" % n) if fully_on_screen(t, 2)), None)


def pulsing_desk_tool(tree):
    for n in range(1, 6):
        t = desk_tool(tree, n)
        if t is not None and t["actions"] > 0:
            return n, t
    return None, None


def lifted(tree, n):
    pics = ("CC_Tool_Up_%d.png" % n, "CC_Tool_Up_%d_1.png" % n, "CC_Tool_Up_%d_2.png" % n)
    return next((t for t in find_all(tree, pred=lambda x: x.get("picture") in pics) if on_screen(t)), None)


def cloth_cutting(sim, tree, picks):
    s = picks["_s"]
    if tap_kit_next(sim, tree):
        return
    if find(tree, picture="CC_Main_Cloth_1.png") is not None:
        return rub(sim, tree, 1, "CC_Main_Cloth_2.png")
    if find(tree, picture="CC_Main_Cloth_2.png") is not None:
        return rub(sim, tree, 2, "CC_Main_Cloth_3.png")
    pen = lifted(tree, 3)
    if pen is not None:
        return trace_outline(sim, tree, pen)
    scissors = lifted(tree, 5)
    if scissors is not None:
        return cut_along(sim, tree, scissors, s)
    n, tool = pulsing_desk_tool(tree)
    if n == 3:
        sim.shoot("desk-changed")
        return first_dot(sim, tree, tool, lambda t: numbered_dot(t, 1))
    if n == 4:
        sim.shoot("outline-drawn")
        return place_pin(sim, tree, tool)
    if n == 5:
        sim.shoot("pinned")
        return first_dot(sim, tree, tool, hint_tip)
    sim.wait(0.3)  # the desk changes, a waste piece falls away, or Next is on its way


def rub(sim, tree, n, done_picture):
    """Spraying and ironing: hold the tool and rub it to and fro over the cloth until the cloth changes."""
    tool = desk_tool(tree, n)
    cloth = find(tree, picture="CC_Main_Cloth_%d.png" % n)
    if tool is None or tool["actions"] == 0:
        sim.wait(0.3)
        return
    x, y, w, h = cloth["box"]
    cx, cy = x + w / 2, y + h * 0.45
    if sim.taps_only:  # tap the tool, then hold it still on the cloth until the bar is full
        sim.tap(free_point(tree, tool))
        sim.frames(2)
        sim.down((cx, cy))
        for _ in range(12):
            sim.wait(0.5)
            if find(sim.dump(), picture=done_picture) is not None:
                break
        sim.up((cx, cy))
        sim.wait(0.3)
        return
    hand = Hand(sim, step=14)
    hand.down(free_point(tree, tool))
    for rounds in range(8):
        for p in ((cx - 150, cy - 80), (cx + 150, cy - 80), (cx + 150, cy + 80), (cx - 150, cy + 80)):
            hand.slide(p)
        if rounds == 1:
            sim.shoot("spraying" if n == 1 else "ironing")
        if find(sim.dump(), picture=done_picture) is not None:
            break
    hand.up()
    sim.wait(0.3)


def numbered_dot(tree, k):
    for d in find_all(tree, picture="Dot_Hint.png"):
        for c in d.get("children", []):
            if c.get("picture") == "Num_Hint_%d.png" % k and on_screen(d):
                return centre(d)
    return None


def first_dot(sim, tree, tool, where):
    """Takes a tool from the desk and brings its working point onto the first dot of its task."""
    hand = Hand(sim)
    hand.down(free_point(tree, tool), settle=2)
    off, tree = learn_offset(sim, hand, nudge=(0, 6))
    target = where(tree) or where(sim.dump())
    if target is None and sim.taps_only:
        target = hint_tip(sim.dump())  # the dots show once the tool moves: the hand taps where the first is
    if target is None:
        hand.up()
        sim.wait(0.3)
        return
    hand.slide((target[0] - off[0], target[1] - off[1]))
    hand.move((target[0] - off[0] + 1, target[1] - off[1]))
    hand.up()
    sim.wait(0.3)


def outline_dots(tree):
    out = []
    for d in find_all(tree, picture="Dot_Hint.png"):
        for c in d.get("children", []):
            m = NUM.match(c.get("picture") or "")
            if m and on_screen(d):
                out.append((int(m.group(1)), d))
    return sorted(out, key=lambda p: p[0])


def next_outline_target(tree):
    dots = outline_dots(tree)
    if not dots:
        return None
    for k, d in dots:
        if d["color"] != GREEN:
            return centre(d)
    return centre(dots[0][1])  # every number is joined: close the outline where it began


def follows(tool, hand):
    return tool is not None and hand.at is not None and dist(tip(tool), hand.at) < 2.5


def trace_outline(sim, tree, pen):
    """Picks the pen up from the cloth and joins the dots in number order until the pen is put down."""
    if sim.taps_only:  # a tap on each dot in turn: the pen hops there
        for _ in range(30):
            target = next_outline_target(tree)
            if target is None or lifted(tree, 3) is None:
                break
            sim.tap(target)
            sim.wait(0.5)
            tree = sim.dump()
            sim.shoot("pen-tracing")
        return
    hand = Hand(sim)
    hand.down(free_point(tree, pen))
    off, tree = learn_offset(sim, hand, nudge=(3, 3))
    for _ in range(30):
        target = next_outline_target(tree)
        if target is None:
            break
        hand.slide((target[0] - off[0], target[1] - off[1]))
        hand.move((target[0] - off[0] + 1, target[1] - off[1]))
        tree = sim.dump()
        sim.shoot("pen-tracing")
        if not follows(lifted(tree, 3), hand):
            break  # the pen was put down at the end of a stretch: pick it up again
    hand.up()
    sim.wait(0.3)


def cut_dots(tree):
    # The pin spots lie beneath the cloth (negative z) and cannot be seen; the cut dots lie on it.
    return [d for d in find_all(tree, picture="Dot_Hint.png") if on_screen(d) and d["z"] >= 0
            and not any(NUM.match(c.get("picture") or "") for c in d.get("children", []))]


def watch_hint_run(sim, seconds=5.0, every=2):
    """The hint hand's fingertip over one run along the dots (it runs and jumps back to its start)."""
    path, last, started = [], None, False
    for _ in range(int(seconds * 60 / every)):
        t = hint_tip(sim.dump())
        if t is None:
            break
        jumped = last is not None and dist(last, t) > 40
        if jumped and started:
            return path  # one whole run, from its start to its end
        if jumped:
            started = True
        if started:
            path.append(t)
        last = t
        sim.frames(every)
    return path


def order_by_path(dots, path):
    """Dots in the order the hint hand passes them."""
    ranked = []
    for d in dots:
        c = centre(d)
        i = min(range(len(path)), key=lambda j: dist(path[j], c))
        if dist(path[i], c) < 25:
            ranked.append((i, c))
    ranked.sort()
    return [c for _, c in ranked]


def cut_along(sim, tree, scissors, s):
    """Picks the scissors up from the cloth and cuts along the stretch of dots the hint hand shows."""
    todo = [d for d in cut_dots(tree) if d["color"] != GREEN]
    if not todo:
        sim.wait(0.3)
        return
    key = tuple(sorted((round(centre(d)[0]), round(centre(d)[1])) for d in todo))
    order = s.get("cut_order", {}).get(key)
    if order is None:
        path = watch_hint_run(sim)
        tree = sim.dump()
        todo = [d for d in cut_dots(tree) if d["color"] != GREEN]
        scissors = lifted(tree, 5) or scissors
        order = order_by_path(todo, path) if path else []
        if len(order) < len(todo):  # no hint to follow: nearest dot first from the scissors' blades
            order, here = [], (tip(scissors)[0], tip(scissors)[1] + 120)
            rest = [centre(d) for d in todo]
            while rest:
                c = min(rest, key=lambda p: dist(p, here))
                order.append(c)
                rest.remove(c)
                here = c
        s.setdefault("cut_order", {})[key] = order
    if sim.taps_only:
        # A tap on each dot in turn, the scissors hopping there: the next is the open dot the hint hand runs to
        # first (the dots keep their place in the run as their tag).
        for _ in range(40):
            todo = [d for d in cut_dots(tree) if d["color"] != GREEN and d.get("visible", True)]
            if not todo or lifted(tree, 5) is None:
                break
            sim.tap(centre(min(todo, key=lambda d: d.get("tag", 0))))
            sim.wait(0.5)
            tree = sim.dump()
            sim.shoot("cutting")
            if find(tree, picture="CC_Tool_Up_5_1.png") is None and find(tree, picture="CC_Tool_Up_5_2.png") is None:
                sim.wait(0.8)  # a waste piece falls away; the scissors rest
                return
        sim.wait(0.5)
        return
    hand = Hand(sim)
    hand.down(free_point(tree, scissors))
    off, tree = learn_offset(sim, hand, nudge=(0, 4))
    for c in order:
        d = next((d for d in cut_dots(tree) if dist(centre(d), c) < 1), None)
        if d is not None and d["color"] == GREEN:
            continue
        hand.slide((c[0] - off[0], c[1] - off[1]))
        hand.move((c[0] - off[0] + 1, c[1] - off[1]))
        tree = sim.dump()
        sim.shoot("cutting")
        if not follows(lifted(tree, 5), hand):
            sim.wait(0.5)
            sim.shoot("waste-piece-falling")
            break  # a waste piece is cut free and the scissors are put down
    hand.up()
    sim.wait(0.3)


def place_pin(sim, tree, tool):
    hand = Hand(sim)
    hand.down(free_point(tree, tool), settle=2)
    off, tree = learn_offset(sim, hand, nudge=(0, 4))
    markers = [m for m in find_all(tree, picture="Stone_Hint.png") if on_screen(m)]
    if not markers:
        hand.up()
        sim.wait(0.3)
        return
    here = (hand.at[0] + off[0], hand.at[1] + off[1])
    m = min(markers, key=lambda m: dist(centre(m), here))
    c = centre(m)
    sim.shoot("pin-markers")
    hand.slide((c[0] - off[0], c[1] - off[1]))
    hand.up()
    sim.wait(0.3)
