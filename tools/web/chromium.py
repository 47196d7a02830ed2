"""Headless chromium driven over the DevTools protocol on a pipe (--remote-debugging-pipe: JSON messages
ended by a NUL byte, commands on the browser's fd 3, answers and events on its fd 4). Standard library only."""
import base64
import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


class BrowserError(Exception):
    pass


class Chromium:
    def __init__(self, binary="chromium", width=768, height=1024, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="stitchloft-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        args = [
            binary, "--headless", "--disable-gpu", "--enable-unsafe-swiftshader", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-default-apps", "--disable-extensions", "--mute-audio", "--remote-debugging-pipe",
            # as a browser that a person uses: sound only after the first key, click or tap
            "--autoplay-policy=document-user-activation-required",
            "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
        ] + list(extra_args)
        if os.geteuid() == 0:  # chromium refuses to run as root inside its sandbox
            args.append("--no-sandbox")
        args.append("about:blank")
        # The browser reads its commands on fd 3 and writes on fd 4. Both ends are first moved above fd 10,
        # so that neither is 3 or 4 while the child sets those two (inheritable: every other fd Python opens
        # is closed at exec).
        high = []
        for fd in (to_browser_r, from_browser_w):
            high.append(fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10))
            os.close(fd)
        to_browser_r, from_browser_w = high

        def pipes_to_3_and_4():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args, close_fds=False, preexec_fn=pipes_to_3_and_4, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._answers = {}
        self._events = []
        self._cond = threading.Condition()
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None
        self.width, self.height = width, height

    def _read(self):
        buf = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 20)
            except OSError:
                chunk = b""
            if not chunk:
                with self._cond:
                    self._closed = True
                    self._cond.notify_all()
                return
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                with self._cond:
                    if "id" in msg:
                        self._answers[msg["id"]] = msg
                    else:
                        self._events.append(msg)
                    self._cond.notify_all()

    def send(self, method, params=None, timeout=60, session=True):
        with self._cond:
            self._next_id += 1
            mid = self._next_id
        msg = {"id": mid, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        data = json.dumps(msg).encode() + b"\0"
        try:
            while data:
                data = data[os.write(self._to_browser, data):]
        except OSError as e:
            raise BrowserError("chromium is gone (%s) during %s" % (e, method))
        deadline = time.monotonic() + timeout
        with self._cond:
            while mid not in self._answers:
                left = deadline - time.monotonic()
                if self._closed:
                    raise BrowserError("chromium closed its pipe during %s " % method)
                if left <= 0:
                    raise BrowserError("no answer to %s within %d s" % (method, timeout))
                self._cond.wait(left)
            answer = self._answers.pop(mid)
        if "error" in answer:
            raise BrowserError("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def open_page(self):
        """A fresh tab of exactly width x height CSS pixels at one device pixel each."""
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": self.width, "height": self.height, "deviceScaleFactor": 1, "mobile": False})

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        """Loads the page anew; until the new one is there, `window.oldPage` is true in the old one."""
        self.evaluate("window.oldPage = true")
        self.send("Page.reload", {"ignoreCache": False})

    def evaluate(self, expression, timeout=60):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True},
                      timeout=timeout)
        if "exceptionDetails" in r:
            raise BrowserError("in the page: %s" % r["exceptionDetails"].get("exception", {}).get(
                "description", r["exceptionDetails"].get("text")))
        return r.get("result", {}).get("value")

    # What an evaluation may meet while the page is loading anew: it is tried again.
    NAVIGATING = ("navigated or closed", "Cannot find context", "context was destroyed", "Cannot find default")

    def wait_for(self, expression, timeout, what):
        """Evaluates `expression` every 50 ms until it is true (also across a page load); its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except BrowserError as e:
                if not any(n in str(e) for n in self.NAVIGATING):
                    raise
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError("waited %d s for %s" % (timeout, what))
            time.sleep(0.05)

    def click(self, x, y):
        """A left click at page pixels (x, y): the press and the release a few frames apart."""
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "buttons": 1 if kind == "mousePressed" else 0,
                       "clickCount": 1})
            time.sleep(0.08)

    def tap(self, x, y):
        """A finger's touch at page pixels (x, y), lifted a few frames later."""
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        time.sleep(0.08)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        time.sleep(0.08)

    def key(self, key, code, key_code):
        for kind in ("rawKeyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent",
                      {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code})
            time.sleep(0.08)

    def screenshot(self):
        """The page as PNG bytes."""
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])

    def take_events(self):
        with self._cond:
            out, self._events = self._events, []
        return out

    def close(self, keep_log=None):
        """Ends the browser; its own log is copied to `keep_log` when given."""
        try:
            self.send("Browser.close", session=False, timeout=10)
        except BrowserError:
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self._to_browser)
        self.log.close()
        if keep_log:
            shutil.copyfile(self.log.name, keep_log)
        shutil.rmtree(self.profile, ignore_errors=True)
