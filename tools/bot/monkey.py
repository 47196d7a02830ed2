"""Random pokes: taps, slow drags, fast swipes and long presses anywhere on the canvas, half of them aimed at
something that is drawn (a button, a tool, a swatch), the rest at random points. The bot calls the monkey when it
first enters a scene in a visit and now and then between its own moves, then plays on; so the monkey reaches
every scene, may press Back or any other button, and the game must still be finishable afterwards. With
`leave` it also leaves every scene that shows a Back button by that button, at a random moment of its first
`leave` seconds (the bot playing or poking it till then), and with `leave_times` that many times a visit (each
time the bot comes back to the scene): leaving a scene frees everything it made and everything it was doing
at that moment, the riskiest step a scene takes."""
from simpipe import find_all, on_screen, centre


class Monkey:
    def __init__(self, rng, seconds, between=0.12, leave=0, leave_times=1):
        self.rng = rng
        self.leave = leave  # seconds: each scene is left by Back, at a moment that far at most after it is entered
        self.leave_times = leave_times  # how many times a visit each scene is left so
        self.leave_at = {}  # when each scene entered in this visit is to be left next
        self.left = {}  # how many times each scene was left so in this visit
        self.seconds = seconds  # virtual seconds of pokes when a scene is first entered in a visit
        self.between = between  # chance of a short burst of pokes before each of the bot's own moves
        self.pokes = 0
        self.visited = set()
        self.backed = set()  # scenes left by Back during a looping sound in this visit (once each)
        self.loops = None  # the bot's LoopWatch: while a looping sound plays, Back is worth a try
        self.backs_in_loop = 0

    def new_visit(self):
        self.visited = set()
        self.backed = set()
        self.leave_at = {}
        self.left = {}

    def back_button(self, tree):
        return next((b for b in find_all(tree, picture="BTN_Back.png", type_="Button")
                     if b.get("touchable") and on_screen(b)), None)

    def __call__(self, sim, tree, picks):
        """Pokes for a while at the scene just entered (once per scene and visit)."""
        name = tree["scene"]
        if self.leave and name not in self.leave_at and self.left.get(name, 0) < self.leave_times:
            self.leave_at[name] = tree["t"] + self.rng.uniform(0.5, self.leave)
        if name in self.visited:
            return
        self.visited.add(name)
        self.burst(sim, tree, self.seconds)

    def maybe(self, sim, tree):
        name = tree["scene"]
        if name in self.leave_at and tree["t"] >= self.leave_at[name]:
            back = self.back_button(tree)
            if back is not None:
                del self.leave_at[name]  # the next time the bot comes back, if it is to leave again
                self.left[name] = self.left.get(name, 0) + 1
                sim.tap(centre(back))
                sim.wait(0.1)
                self.pokes += 1
                return
        if (self.loops is not None and self.loops.live and tree["scene"] not in self.backed
                and self.rng.random() < 0.3):
            back = self.back_button(tree)
            if back is not None:
                self.backed.add(tree["scene"])
                sim.tap(centre(back))  # leave while the tool sound plays: it must stop with the scene
                sim.wait(0.1)
                self.backs_in_loop += 1
                self.pokes += 1
                return
        if self.rng.random() < self.between:
            self.burst(sim, tree, self.rng.uniform(0.2, 1.5))

    def targets(self, tree):
        return [centre(n) for n in find_all(tree) if n.get("picture") and on_screen(n)
                and n["box"][2] < 500 and n["box"][3] < 500]

    def point(self, targets):
        r = self.rng
        if targets and r.random() < 0.5:
            x, y = r.choice(targets)
            return (min(767, max(0, x + r.uniform(-20, 20))), min(1023, max(0, y + r.uniform(-20, 20))))
        return (r.uniform(0, 768), r.uniform(0, 1024))

    def burst(self, sim, tree, seconds):
        r = self.rng
        targets = self.targets(tree)
        spent = 0.0
        while spent < seconds:
            kind = r.random()
            a = self.point(targets)
            if kind < 0.03:
                sim.send("key back")
                d = 0.5
            elif kind < 0.35:
                sim.tap(a)
                d = r.uniform(0.05, 0.6)
            elif kind < 0.65:
                d = r.uniform(0.3, 2.0)
                sim.drag(a, self.point(targets), d)
            elif kind < 0.85:
                d = r.uniform(0.05, 0.2)
                sim.drag(a, (r.uniform(0, 768), r.uniform(0, 1024)), d)
            else:
                d = r.uniform(0.3, 1.5)  # press and hold, wobbling a little
                sim.down(a)
                n = max(1, int(d * 60 / 6))
                for _ in range(n):
                    sim.frames(6)
                    sim.move((a[0] + r.uniform(-8, 8), a[1] + r.uniform(-8, 8)))
                sim.up(a)
            sim.wait(d if kind < 0.35 else 0.05)
            spent += d + 0.05
            self.pokes += 1
            now = sim.dump()
            if now["scene"] != tree["scene"] or now["transition"]:
                return  # a button took the game elsewhere: the bot looks at the new scene first
            if self.pokes % 8 == 0:
                targets = self.targets(now)
