"""Drives stitchloft-sim through a pipe: write a command, read its JSON answer."""
import json
import subprocess


class SimError(RuntimeError):
    pass


class Sim:
    def __init__(self, exe, seed=1, extra=(), stderr=None):
        """stderr: a file to keep the simulator's error output in (default: dropped)."""
        self.errfile = open(stderr, "w") if stderr else None
        self.proc = subprocess.Popen(
            [exe, "--seed", str(seed), *extra],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=self.errfile if self.errfile else subprocess.DEVNULL,
            text=True, bufsize=1)
        self.errors = []
        self.log = []
        self.frames_sent = 0  # frames asked for so far (drags count theirs)
        self.record = None  # a list to keep every command in (for replays), or None
        self.shooter = None  # shooter(label): takes a screenshot of this moment (the gallery sets it)
        self.audio_log = None  # a list to keep every audio call in, or None
        self.taps_only = False  # the assist mode's player: a drag is two taps, and no move is ever sent

    def close(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
            self.proc.wait(timeout=300)
        if self.errfile:
            self.errfile.close()
        return self.proc.returncode

    def send(self, line):
        """A command with no answer."""
        if len(self.log) > 400:
            del self.log[:200]
        self.log.append(line)
        if self.record is not None:
            self.record.append(line)
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise SimError("the simulator stopped (exit %s) before %r" % (self.proc.poll(), line))

    def ask(self, line, key):
        """A command whose answer is one JSON object with `key`; error lines before it are kept."""
        self.send(line)
        while True:
            out = self.proc.stdout.readline()
            if not out:
                raise SimError("the simulator stopped (exit %s) after %r" % (self.proc.poll(), line))
            obj = json.loads(out)
            if key in obj:
                return obj[key]
            if "error" in obj:
                self.errors.append(obj)

    def dump(self):
        return self.ask("dump", "dump")

    def state(self):
        return self.ask("state", "state")

    def audio(self):
        calls = self.ask("audio", "audio")
        if self.audio_log is not None:
            self.audio_log.extend(calls)
        return calls

    def hostlog(self):
        return self.ask("hostlog", "host")

    def shoot(self, label):
        """A key moment of the scene: the gallery takes a picture of it; otherwise nothing happens."""
        if self.shooter:
            self.shooter(label)

    # --- input
    def frames(self, n):
        if n > 0:
            self.frames_sent += n
            self.send("frames %d" % n)

    def wait(self, seconds):
        self.frames(int(round(seconds * 60)))

    def tap(self, p):
        self.send("tap %.2f %.2f" % (p[0], p[1]))

    def down(self, p):
        self.send("down %.2f %.2f" % (p[0], p[1]))

    def move(self, p):
        if self.taps_only:
            raise SimError("a move line in a taps-only visit")
        self.send("move %.2f %.2f" % (p[0], p[1]))

    def up(self, p):
        self.send("up %.2f %.2f" % (p[0], p[1]))

    def drag(self, a, b, seconds=0.5):
        if self.taps_only:  # tap the thing, then its place
            self.tap(a)
            self.frames(2)
            self.tap(b)
            self.frames(max(1, int(round(seconds * 60))))
            return
        self.frames_sent += max(1, int(round(seconds * 60)))
        self.send("drag %.2f %.2f %.2f %.2f %.3f" % (a[0], a[1], b[0], b[1], seconds))


# --- reading a dump
def walk(node, visible=True):
    """Every node with whether it and its ancestors are visible."""
    vis = visible and node.get("visible", True)
    yield node, vis
    for c in node.get("children", []):
        yield from walk(c, vis)


def centre(node):
    x, y, w, h = node["box"]
    return (x + w / 2.0, y + h / 2.0)


def on_screen(node):
    x, y, w, h = node["box"]
    return w > 0 and h > 0 and x + w > 0 and y + h > 0 and x < 768 and y < 1024


def tip(node):
    """The node's anchor point on screen: where a hint hand's finger points, where a held tool is held."""
    x, y, w, h = node["box"]
    ax, ay = node["anchor"]
    fx, fy = node.get("flip", [False, False])
    if fx:
        ax = 1 - ax
    if fy:
        ay = 1 - ay
    return (x + ax * w, y + ay * h)


def dist(a, b):
    return ((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5


def fully_on_screen(node, margin=0):
    x, y, w, h = node["box"]
    return w > 0 and h > 0 and x >= -margin and y >= -margin and x + w <= 768 + margin and y + h <= 1024 + margin


def boxes_meet(a, b):
    ax, ay, aw, ah = a["box"]
    bx, by, bw, bh = b["box"]
    return ax <= bx + bw and bx <= ax + aw and ay <= by + bh and by <= ay + ah


def find_all(tree, picture=None, text=None, type_=None, visible_only=True, pred=None):
    out = []
    for n, vis in walk(tree["root"] if "root" in tree else tree):
        if visible_only and not vis:
            continue
        if picture is not None and n.get("picture") != picture:
            continue
        if text is not None and n.get("text") != text:
            continue
        if type_ is not None and n.get("type") != type_:
            continue
        if pred is not None and not pred(n):
            continue
        out.append(n)
    return out


def find(tree, **kw):
    nodes = find_all(tree, **kw)
    return nodes[0] if nodes else None


def buttons_over(tree, node=None):
    """Boxes of the tappable buttons on screen (a touch that begins on one is the button's, not the scene's)."""
    return [b["box"] for b in find_all(tree, type_="Button") if b.get("touchable") and on_screen(b)
            and b is not node]


def free_point(tree, node, inset=0.15):
    """A point on the node, nearest its centre, that no button covers: where a child would put her finger."""
    x, y, w, h = node["box"]
    covered = buttons_over(tree, node)
    cx, cy = x + w / 2, y + h / 2
    best = None
    steps = 8
    for i in range(steps + 1):
        for j in range(steps + 1):
            px = x + w * (inset + (1 - 2 * inset) * i / steps)
            py = y + h * (inset + (1 - 2 * inset) * j / steps)
            if not (0 <= px <= 768 and 0 <= py <= 1024):
                continue
            if any(bx <= px <= bx + bw and by <= py <= by + bh for bx, by, bw, bh in covered):
                continue
            d = (px - cx) ** 2 + (py - cy) ** 2
            if best is None or d < best[0]:
                best = (d, (px, py))
    return best[1] if best else (cx, cy)
