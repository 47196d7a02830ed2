"""A finger on the screen: put it down, slide it a few pixels a frame, lift it. Tools that a child carries work
at a point a little away from the finger (the spray nozzle, the pen's tip); the hand learns that offset by
looking at where the tool's working dot stands while it is held."""
from simpipe import find_all, centre, dist, on_screen


class Hand:
    def __init__(self, sim, step=8.0):
        self.sim = sim
        self.step = step  # canvas units per frame while sliding
        self.at = None

    # In a taps-only visit (the assist mode) the finger taps where it would go down, follows its way in
    # thought only, and taps where it would lift: the game carries the tool between the two taps.
    def down(self, p, settle=1):
        self.at = (float(p[0]), float(p[1]))
        self.moved = False
        if self.sim.taps_only:
            self.sim.tap(self.at)
        else:
            self.sim.down(self.at)
        self.sim.frames(settle)

    def move(self, p, frames=1):
        self.at = (float(p[0]), float(p[1]))
        self.moved = True
        if self.sim.taps_only:
            return
        self.sim.move(self.at)
        self.sim.frames(frames)

    def slide(self, p, step=None):
        """Slides to p, one move a frame of at most `step` units."""
        step = step or self.step
        x0, y0 = self.at
        d = dist(self.at, p)
        n = max(1, int(d / step + 0.999))
        for i in range(1, n + 1):
            f = i / n
            self.move((x0 + (p[0] - x0) * f, y0 + (p[1] - y0) * f))

    def up(self, settle=1):
        if self.at is None:
            return
        if self.sim.taps_only:
            if self.moved:
                self.sim.tap(self.at)
                self.sim.wait(0.6)  # the carried thing glides there
        else:
            self.sim.up(self.at)
        self.at = None
        self.sim.frames(settle)

    def holding(self):
        return self.at is not None


def working_dot(tree, touch, picture="dott_sprite.png", within=260):
    """The tool's invisible working dot nearest the finger (it follows the finger at the tool's offset)."""
    dots = [n for n in find_all(tree, picture=picture) if on_screen(n) or _near_screen(n)]
    if not dots:
        return None
    best = min(dots, key=lambda n: dist(centre(n), touch))
    return best if dist(centre(best), touch) <= within else None


def _near_screen(n):
    x, y, w, h = n["box"]
    return -300 < x < 1068 and -300 < y < 1324


def learn_offset(sim, hand, picture="dott_sprite.png", nudge=(4, 0)):
    """Nudges the held tool once and reads where its working dot stands relative to the finger. In the assist
    mode tools work right under the finger."""
    if sim.taps_only:
        return (0.0, 0.0), sim.dump()
    x, y = hand.at
    hand.move((x + nudge[0], y + nudge[1]))
    tree = sim.dump()
    dot = working_dot(tree, hand.at, picture)
    if dot is None:
        return (0.0, 0.0), tree
    c = centre(dot)
    return (c[0] - hand.at[0], c[1] - hand.at[1]), tree
