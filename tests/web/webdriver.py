"""A small W3C WebDriver client for chromedriver, on Python's standard library only."""
import base64
import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriverError(RuntimeError):
    pass


class Chromium:
    """chromium --headless=new with software WebGL (SwiftShader), driven through chromedriver."""

    def __init__(self, profile_dir, width=1280, height=720, log_path=None, extra_args=()):
        self.port = free_port()
        log = open(log_path, "w") if log_path else subprocess.DEVNULL
        self.driver = subprocess.Popen(["chromedriver", "--port=%d" % self.port],
                                       stdout=log, stderr=subprocess.STDOUT)
        self.base = "http://127.0.0.1:%d" % self.port
        deadline = time.time() + 20
        while True:
            try:
                self._req("GET", "/status")
                break
            except (urllib.error.URLError, ConnectionError, OSError):
                if time.time() > deadline:
                    self.driver.kill()
                    raise WebDriverError("chromedriver did not start")
                time.sleep(0.1)
        args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--disable-quic", "--user-data-dir=" + profile_dir,
                "--window-size=%d,%d" % (width, height), "--hide-scrollbars",
                "--autoplay-policy=no-user-gesture-required"]
        for a in extra_args:
            if a.startswith("--use-angle="):  # another backend in place of SwiftShader
                args = [x for x in args if not x.startswith("--use-angle=")]
            args.append(a)
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # chromium refuses to run as root otherwise
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": "/usr/bin/chromium", "args": args},
            "goog:loggingPrefs": {"browser": "ALL"}}}}
        try:
            r = self._req("POST", "/session", caps)
        except Exception:
            self.driver.kill()
            raise
        self.session = r["sessionId"]

    def _req(self, method, path, body=None, timeout=120):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                out = json.loads(resp.read().decode() or "{}")
        except urllib.error.HTTPError as e:
            detail = e.read().decode(errors="replace")
            raise WebDriverError("%s %s: %s" % (method, path, detail[:2000]))
        value = out.get("value", out)
        return value

    def _s(self, method, path, body=None, timeout=120):
        return self._req(method, "/session/%s%s" % (self.session, path), body, timeout)

    def get(self, url):
        self._s("POST", "/url", {"url": url})

    def refresh(self):
        self._s("POST", "/refresh", {})

    def run(self, script, *args):
        """Runs a function body in the page and returns its value."""
        return self._s("POST", "/execute/sync", {"script": script, "args": list(args)})

    def wait_for(self, expression, timeout=60, poll=0.1):
        deadline = time.time() + timeout
        while True:
            v = self.run("return (" + expression + ");")
            if v:
                return v
            if time.time() > deadline:
                raise WebDriverError("timed out waiting for " + expression)
            time.sleep(poll)

    def set_window(self, width, height):
        self._s("POST", "/window/rect", {"width": width, "height": height})

    def set_viewport(self, width, height):
        """Sizes the window so that the page itself gets width x height CSS pixels."""
        self.set_window(width, height)
        for _ in range(20):
            time.sleep(0.1)
            iw, ih = self.run("return [innerWidth, innerHeight];")
            if iw == width and ih == height:
                return
            rect = self._s("GET", "/window/rect")
            self.set_window(rect["width"] + width - iw, rect["height"] + height - ih)
        raise WebDriverError("the page did not get a %dx%d viewport" % (width, height))

    def touches(self, paths, duration_ms=400, steps=8):
        """Real touch input: one finger per path, each a list of (x, y) CSS pixels walked through
        in `steps` moves over `duration_ms` while all fingers are down together."""
        sources = []
        for i, path in enumerate(paths):
            acts = [{"type": "pointerMove", "x": int(path[0][0]), "y": int(path[0][1]), "origin": "viewport"},
                    {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 60}]
            for k in range(1, len(path)):
                acts.append({"type": "pointerMove", "duration": max(1, duration_ms // max(1, len(path) - 1)),
                             "x": int(path[k][0]), "y": int(path[k][1]), "origin": "viewport"})
            acts.append({"type": "pointerUp", "button": 0})
            sources.append({"type": "pointer", "id": "finger%d" % i,
                            "parameters": {"pointerType": "touch"}, "actions": acts})
        # Fingers of one gesture move in step: pad the shorter ones with pauses.
        longest = max(len(src["actions"]) for src in sources)
        for src in sources:
            up = src["actions"].pop()
            while len(src["actions"]) < longest - 1:
                src["actions"].append({"type": "pause", "duration": 0})
            src["actions"].append(up)
        self._s("POST", "/actions", {"actions": sources})
        self._s("DELETE", "/actions")

    def click(self, x, y):
        """A real mouse click at a viewport point (a user gesture, as browsers count them)."""
        self._s("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse",
            "parameters": {"pointerType": "mouse"}, "actions": [
                {"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport"},
                {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 50},
                {"type": "pointerUp", "button": 0}]}]})
        self._s("DELETE", "/actions")

    def cdp(self, cmd, params=None):
        """A Chrome DevTools protocol command through chromedriver."""
        return self._s("POST", "/goog/cdp/execute", {"cmd": cmd, "params": params or {}})

    def keys(self, *values):
        """Real key presses (W3C key values: "b", "\ue00c" for Escape, ...), one after another."""
        acts = []
        for v in values:
            acts += [{"type": "keyDown", "value": v}, {"type": "keyUp", "value": v}]
        self._s("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": acts}]})
        self._s("DELETE", "/actions")

    def screenshot(self, path):
        png = base64.b64decode(self._s("GET", "/screenshot"))
        with open(path, "wb") as f:
            f.write(png)
        return png

    def browser_log(self):
        try:
            return self._s("POST", "/se/log", {"type": "browser"})
        except WebDriverError:
            return []

    def quit(self):
        try:
            self._s("DELETE", "")
        except Exception:
            pass
        self.driver.terminate()
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
