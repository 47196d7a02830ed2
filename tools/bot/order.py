"""The order scenes as a child plays them: choosing the dress from the strip, measuring the customer with the
tool, and choosing the cloth (colour drop, tape case, tape pull, marking run). Each strategy reads the dump it
is given, does one step of the scene and returns; the visit loop calls it again with a fresh dump."""
import re

from simpipe import find, find_all, centre, on_screen, fully_on_screen, tip, dist, free_point, boxes_meet
from hand import Hand, learn_offset

THUMB = re.compile(r"CC_In_(\d+)\.png$")


def kit_next(tree):
    """The scene's Next button (top right), once it has slid in and can be tapped."""
    for b in find_all(tree, picture="BTN_Next.png", type_="Button"):
        if b.get("touchable") and on_screen(b) and centre(b)[1] > 600 and b["box"][0] + b["box"][2] <= 768:
            return b
    return None


def tap_kit_next(sim, tree):
    b = kit_next(tree)
    if b is None:
        return False
    sim.shoot("done")
    sim.tap(centre(b))
    sim.wait(0.7)
    return True


def hint_tip(tree):
    h = find(tree, picture="Hint_Hand.png")
    if h is None or not on_screen(h):
        return None
    return tip(h)


def scene_age(tree, picks):
    return tree["t"] - picks.get("_entered", tree["t"])


# --- dress choice


def dress_select(sim, tree, picks):
    s = picks["_s"]
    thumbs = {}
    for b in find_all(tree, type_="Button"):
        m = THUMB.match(b.get("picture") or "")
        if m:
            thumbs[int(m.group(1))] = b
    if not thumbs:
        sim.wait(0.2)
        return
    count = len(thumbs)
    if "want" not in s:
        s["want"] = choose_dress(picks, count)
        s["count"] = count
        picks.setdefault("_log", {})["dresses_offered"] = count
    want = s["want"]
    preview = find(tree, pred=lambda n: (n.get("picture") or "").startswith("DC_Cloth_Cut_"))
    shown = preview is not None and preview["picture"] == "DC_Cloth_Cut_%d_1.png" % want
    if s.get("taken") and shown:
        if tap_kit_next(sim, tree):
            return
        sim.wait(0.3)
        return
    if scene_age(tree, picks) < 2.1:  # the strip glides in from its right end first
        sim.wait(2.1 - scene_age(tree, picks))
        return
    b = thumbs[want]
    x, y, w, h = b["box"]
    if w > 0 and min(x + w, 768) - max(x, 0) >= 0.6 * w:  # enough of it shows to tap it
        sim.tap(free_point(tree, b))
        sim.wait(0.5)
        sim.shoot("dress-taken")
        s["taken"] = True
        return
    if sim.taps_only:  # the page arrows at the strip's ends
        arrows = [n for n in find_all(tree, picture="BTN_Page.png") if on_screen(n)]
        arrow = (max if centre(b)[0] > 384 else min)(arrows, key=lambda n: centre(n)[0]) if arrows else None
        if arrow is not None:
            sim.tap(centre(arrow))
        sim.wait(0.8)
        return
    # Scroll the strip by hand, slowly so it does not fly on.
    y = centre(b)[1]
    dx = centre(b)[0] - 384
    dx = max(-600, min(600, dx))
    a = (384 + dx / 2, y)
    z = (384 - dx / 2, y)
    sim.drag(a, z, 1.2)
    sim.wait(1.0)


def choose_dress(picks, count):
    pick = picks.get("pick_dress")
    if callable(pick):
        return max(1, min(count, int(pick(count))))
    n = picks.get("dress", 0) or 0
    if n <= 0:
        n = 1 + (picks.get("seed", 1) * 7 + picks.get("visit", 0) * 3) % count
    return 1 + (n - 1) % count


# --- measuring


def dress_size(sim, tree, picks):
    if tap_kit_next(sim, tree):
        return
    tools = [n for n in find_all(tree, picture="DS_Tool_1.png") if on_screen(n) and n["actions"] > 0]
    if not tools:
        sim.wait(0.3)  # a measurement is running, or the scene is done and Next is on its way
        return
    hand = Hand(sim)
    hand.down(free_point(tree, tools[0]), settle=2)
    t2 = sim.dump()
    target = hint_tip(t2)  # touching the tool makes the hand point at the place to measure
    if target is None:
        hand.up()
        sim.wait(0.3)
        return
    sim.shoot("tool-held")
    hand.slide(target)
    hand.move((target[0] + 1, target[1]))
    hand.up()
    sim.wait(1.0)
    sim.shoot("tape-unrolling")
    sim.wait(1.3)
    sim.shoot("label-flying")


# --- cloth choice


def swatches(tree):
    """The twelve colour swatches of the grid, in reading order (top row first, left to right)."""
    sw = [n for n in find_all(tree, picture="CS_Color_Desk.png") if fully_on_screen(n)]
    return sorted(sw, key=lambda n: (-round(n["box"][1] / 20), n["box"][0]))


def step_button(tree):
    for b in find_all(tree, picture="BTN_Next.png", type_="Button"):
        if b.get("touchable") and on_screen(b) and centre(b)[1] < 300:
            return b
    return None


def wanted_colour(picks):
    k = picks.get("color", -1)
    if k is None or k < 0:
        k = (picks.get("seed", 1) * 5 + picks.get("visit", 0)) % 12
    return k % 12


def cloth_selection(sim, tree, picks):
    """Reads the task from the screen: the marking tool on the side panel, the tape case and its faint place,
    the tape handle, or the swatches."""
    if tap_kit_next(sim, tree):
        return
    step = step_button(tree)
    marking = next((n for n in find_all(tree, picture="CC_Tool_Desk_5.png") if fully_on_screen(n)), None)
    boxes = [n for n in find_all(tree, picture="CS_Major_Box.png") if on_screen(n)]
    target = next((n for n in boxes if n["opacity"] < 255), None)
    handle = next((n for n in boxes if n["opacity"] == 255 and centre(n)[0] < 680 and centre(n)[1] < 200), None)
    if step is None and marking is None and target is None and handle is None:
        return colour_drop(sim, tree, picks)
    if step is not None:
        sw = swatches(tree)
        cloth = find(tree, picture="CS_Big_Cloth_1.png")
        k = wanted_colour(picks)
        if handle is None and len(sw) == 12 and cloth is not None and cloth["color"] != sw[k]["color"]:
            return colour_drop(sim, tree, picks)  # someone else's colour is on the cloth: drop the chosen one
        sim.shoot("step-%d" % (1 if handle is None else 2))
        sim.tap(centre(step))
        sim.wait(0.5)
        sim.shoot("after-step-%d" % (1 if handle is None else 2))
        return
    if target is not None:
        case = next((n for n in boxes if n is not target and centre(n)[0] > 500), None)
        if case is None:
            sim.wait(0.2)
            return
        hand = Hand(sim)
        hand.down(free_point(tree, case))
        hand.slide(centre(target))
        hand.up()
        sim.wait(0.3)
        return
    if handle is not None and marking is None:
        return pull_tape(sim, tree, boxes)
    if marking is None or marking["actions"] == 0 or not marking["visible"]:
        sim.wait(0.3)  # the marking run, then Next slides in
        return
    tool = marking
    hand = Hand(sim)
    hand.down(free_point(tree, tool), settle=2)
    target = hint_tip(sim.dump())
    if target is None:
        hand.up()
        sim.wait(0.3)
        return
    off, _ = learn_offset(sim, hand)
    hand.slide((target[0] - off[0], target[1] - off[1]))
    hand.up()
    sim.wait(0.8)
    sim.shoot("marking-run")


def colour_drop(sim, tree, picks):
    sw = swatches(tree)
    cloth = find(tree, picture="CS_Big_Cloth_1.png")
    if len(sw) < 12 or cloth is None:
        sim.wait(0.2)
        return
    k = wanted_colour(picks)
    hand = Hand(sim, step=12)
    hand.down(free_point(tree, sw[k % 12]))
    hand.slide((centre(sw[k % 12])[0], centre(sw[k % 12])[1] - 60))
    sim.shoot("swatch-dragged")
    cx, cy = centre(cloth)
    hand.slide((cx, cloth["box"][1] + cloth["box"][3] * 0.6))
    hand.up()
    sim.wait(0.3)


def pull_tape(sim, tree, boxes):
    handle = next((n for n in boxes if n["opacity"] == 255 and centre(n)[0] < 700), None)
    if handle is None:
        sim.wait(0.2)
        return
    dots = [n for n in find_all(tree, picture="dottttttt.png") if on_screen(n)]
    if not dots:
        sim.wait(0.2)
        return
    end_x = max(centre(d)[0] for d in dots)  # the dot of the longest line, at the far end of the tape
    hand = Hand(sim, step=6)
    start = centre(handle)
    hand.down(start)
    hand.slide(((start[0] + end_x) / 2, start[1]))
    sim.shoot("tape-pulling")
    hand.slide((end_x, start[1]))
    hand.up()
    sim.wait(0.3)
