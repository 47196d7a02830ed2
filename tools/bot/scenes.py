"""What the bot does in each scene: one short attempt per call, reading the dump it is given. Each strategy
plays like a child: it looks for pictures on screen and touches them where they are drawn."""
import math

from simpipe import find, find_all, centre, on_screen
import order
import cutting


def next_button(tree):
    b = find(tree, picture="BTN_Next.png")
    if b and b.get("touchable") and on_screen(b) and b["actions"] == 0:
        return b
    # A pulsing Next is still tappable once it has slid fully in.
    if b and b.get("touchable") and on_screen(b) and b["box"][0] + b["box"][2] <= 768:
        return b
    return None


def tap_next_if_ready(sim, tree):
    b = next_button(tree)
    if b:
        sim.shoot("done")
        sim.tap(centre(b))
        sim.wait(0.7)
        return True
    return False


def splash(sim, tree, picks):
    sim.wait(0.5)


def title(sim, tree, picks):
    play = find(tree, picture="BTN_Play.png")
    if play and play.get("touchable") and tree["t"] > 0.5:
        sim.tap(centre(play))
        sim.wait(1.2)
    else:
        sim.wait(0.3)


def album(sim, tree, picks):
    """The album (a poke on the title's album button led here): back to the title."""
    sim.send("key back")
    sim.wait(0.8)


def arrival(sim, tree, picks):
    age = tree["t"] - picks.get("_entered", tree["t"])
    if 3 <= age < 4 or 8 <= age < 9 or 12 <= age < 13:
        sim.shoot("at-%ds" % int(age))
    sim.wait(1.0)  # the customer comes in and asks; the scene moves on by itself


def collecting(sim, tree, picks):
    if tap_next_if_ready(sim, tree):
        return
    basket = find(tree, picture="Basket.png")
    if basket is None:
        sim.wait(0.2)
        return
    bg = find(tree, picture="Play_BG_1.png")
    if find(tree, text="Collect the objects into the basket. \n & \n LET'S PLAY") is not None:
        sim.tap((384, 700))  # the first touch starts the game
        sim.wait(0.2)
        return
    if sim.taps_only:  # the basket comes to a tap: tap under the lowest falling object
        for _ in range(40):
            t = sim.dump()
            if next_button(t) is not None:
                break
            items = find_all(t, pred=lambda n: n.get("tag") == 101)
            x = centre(min(items, key=lambda n: n["box"][1]))[0] if items else 384
            sim.tap((x, 60))
            sim.frames(6)
            if _ == 20:
                sim.shoot("catching")
        return
    # Hold the basket and follow the lowest falling object for a while.
    bx, by = centre(basket)
    x = bx
    sim.down((bx, basket["box"][1] + basket["box"][3] * 0.5))
    for _ in range(40):
        t = sim.dump()
        if next_button(t) is not None:
            break
        items = find_all(t, pred=lambda n: n.get("tag") == 101)
        if items:
            low = min(items, key=lambda n: n["box"][1])
            x = centre(low)[0]
        else:
            x = 384
        sim.move((x, 40))
        sim.frames(4)
        if _ == 20:
            sim.shoot("catching")
    sim.up((x, 40))


def machine_set(sim, tree, picks):
    if tap_next_if_ready(sim, tree):
        return
    for n, target in ((1, (384, 200)), (2, (350, 250))):
        tool = find(tree, picture="MS_Desk_Tool_%d.png" % n)
        if tool and on_screen(tool) and tool["actions"] > 0:  # the pulsing tool is the one to take
            x, y, w, h = tool["box"]
            sim.drag((x + w / 2, y + h / 2), target, 0.6)
            sim.wait(1.2)
            sim.shoot("tool-%d-placed" % n)
            return
    reels = [r for r in find_all(tree, type_="Button") if (r.get("picture") or "").startswith("MS_Rill_")
             and on_screen(r)]
    if reels:
        k = picks.get("thread", -1)
        if k < 0:
            k = (picks.get("seed", 1) + picks.get("visit", 0)) % 8
        want = "MS_Rill_%d.png" % (k + 1)
        reel = next((r for r in reels if r["picture"] == want), reels[0])
        sim.tap(centre(reel))
        sim.wait(1.5)
        sim.shoot("reel-chosen")
        return
    sim.wait(0.3)


def machine_screen(sim, tree, picks):
    if tap_next_if_ready(sim, tree):
        return
    hand = find(tree, picture="Hint_Hand.png")
    if hand is None or not on_screen(hand):
        sim.wait(0.2)
        return
    # Watch the hint hand for a moment and swipe the way it goes.
    a = hand["pos"]
    sim.wait(0.5)
    t2 = sim.dump()
    h2 = find(t2, picture="Hint_Hand.png")
    if h2 is None or not on_screen(h2):
        return
    b = h2["pos"]
    dx, dy = b[0] - a[0], b[1] - a[1]
    if abs(dx) < 1 and abs(dy) < 1:
        return
    d = math.hypot(dx, dy)
    start = (384, 350)
    end = (start[0] + dx / d * 120, start[1] + dy / d * 120)
    sim.drag(start, end, 0.3)
    sim.wait(0.3)
    sim.shoot("sewing")


def take_photo(sim, camera, picks):
    """Every other visit the child keeps a photo of her work: the flash, the framed copy sliding away; the
    photo count the game reports goes in the visit's log."""
    sim.tap(centre(camera))
    sim.frames(1)
    sim.shoot("camera-flash")
    sim.wait(0.4)
    sim.shoot("photo-kept")
    sim.wait(1.6)
    picks.setdefault("_log", {})["photos"] = sim.ask("photos", "photos")


def dress_up(sim, tree, picks):
    """Puts one sticker on the customer, then goes through the backdrop and the farewell."""
    nxt = find(tree, picture="BTN_Next.png") or find(tree, picture="BTN_Right.png")
    state = picks.setdefault("_dressup", {"stickered": False})
    if not state["stickered"]:
        state["stickered"] = True
        cat = find(tree, picture="STKR_BTN_1.png")
        if cat and on_screen(cat):
            sim.tap(centre(cat))
            sim.wait(2.2)  # the thumbnails roll into their panel first
            t = sim.dump()
            panel = find(t, type_="ScrollView")
            px, py, pw, ph = panel["box"] if panel else (0, 0, 768, 1024)
            thumbs = [n for n in find_all(t, type_="Button")
                      if (n.get("picture") or "").startswith("STKR_1_") and on_screen(n)
                      and px <= centre(n)[0] <= px + pw and py + 20 <= centre(n)[1] <= py + ph - 20]
            if thumbs:
                sim.tap(centre(thumbs[0]))
                sim.wait(0.3)
                sim.shoot("stickers-open")
                sim.tap((420, 600))  # place it beside the customer
                sim.wait(0.5)
                sim.shoot("sticker-placed")
        return
    if nxt and nxt.get("touchable") and on_screen(nxt):
        if nxt["picture"] == "BTN_Right.png":
            picks.pop("_dressup", None)
        bg = find(tree, picture="BG_BTN.png")
        if bg and on_screen(bg) and bg.get("touchable"):
            sim.tap(centre(bg))  # try one other backdrop
            sim.wait(0.5)
            sim.shoot("backdrop")
            camera = find(tree, picture="BTN_Camera.png")
            if camera and on_screen(camera) and picks.get("visit", 0) % 2 == 0:
                take_photo(sim, camera, picks)
        sim.shoot("step-" + nxt["picture"][4:-4])
        sim.tap(centre(nxt))
        sim.wait(2.2)
        return
    sim.wait(0.3)


STRATEGIES = {
    "DressUp": dress_up,
    "Spash_Screen": splash,
    "HelloWorld": title,
    "Album": album,
    "Char_Come": arrival,
    "Play_Level": collecting,
    "Machine_Set": machine_set,
    "Machine_Screen": machine_screen,
    "Dress_Select": order.dress_select,
    "Dress_Size": order.dress_size,
    "Cloth_Selection": order.cloth_selection,
    "Cloth_Cutting": cutting.cloth_cutting,
}
