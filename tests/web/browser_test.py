#!/usr/bin/env python3
"""The browser build in a real browser: Debian's chromium, headless, software WebGL.

  browser_test.py BUILD_WEB_DIR DESKTOP_BINARY [ARTIFACT_DIR]

Loads the page with a console script, compares the JSON it printed with the desktop headless
console's for the same script and seed, takes screenshots in landscape and portrait, checks the
page fits a phone (no scrolling or zooming under the game), reloads and checks that the city came
back from IndexedDB, and that a storage failure is told to the player. Prints the figures (download
size, first interactive frame). Exit 77 (skipped) when chromium, chromedriver or the build is missing.
"""
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngcheck  # noqa: E402
import webdriver  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
BUDGET_BYTES = 12 * 1000 * 1000


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.items.append(what)
        return ok


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


def serve(root):
    handler = functools.partial(QuietHandler, directory=root)
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


def desktop_output(binary, script, seed):
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run([binary, "--headless", "--data-dir", data, "--seed", str(seed), "--script", script],
                             capture_output=True, text=True, timeout=300)
    if out.returncode != 0:
        raise RuntimeError("desktop console failed: " + out.stderr[-2000:])
    return [l for l in out.stdout.split("\n") if l]


def close_tutorial_notes(browser):
    """Closes the tutorial's large notes, if one is up, so the city takes touches."""
    for _ in range(5):
        ui = browser.run("return Oikist.console('ui tutorialLarge');")
        if not ui or '"shown":true' not in ui[0]:
            return
        browser.run("Oikist.console('press tutorialLarge close');")


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i, x, y
    if len(a) != len(b):
        i = min(len(a), len(b))
        return i, a[i] if i < len(a) else "<end>", b[i] if i < len(b) else "<end>"
    return None


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    web_dir, desktop = sys.argv[1], sys.argv[2]
    artifacts = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="oikist-web-shots-")
    os.makedirs(artifacts, exist_ok=True)
    for tool in ("chromium", "chromedriver"):
        if not shutil.which(tool):
            skip(tool + " is not installed (scripts/install-deps installs it)")
    files = ["index.html", "oikist.js", "oikist.wasm", "oikist.data"]
    for f in files:
        if not os.path.exists(os.path.join(web_dir, f)):
            skip("no browser build in %s (run `make web`)" % web_dir)
    fail = Failures()

    size = sum(os.path.getsize(os.path.join(web_dir, f)) for f in files)
    print("figure download_bytes %d (%.2f MB; budget 12 MB)" % (size, size / 1e6))
    fail.check(size <= BUDGET_BYTES, "download within 12 MB")

    root = tempfile.mkdtemp(prefix="oikist-web-")
    profile = tempfile.mkdtemp(prefix="oikist-chromium-")
    for f in files:
        os.symlink(os.path.abspath(os.path.join(web_dir, f)), os.path.join(root, f))
    script = os.path.join(HERE, "tutorial_start.txt")
    shutil.copy(script, os.path.join(root, "script.txt"))
    httpd = serve(root)
    base = "http://127.0.0.1:%d/" % httpd.server_address[1]
    seed = 1
    expected = desktop_output(desktop, script, seed)

    browser = webdriver.Chromium(profile, 1280, 720, os.path.join(artifacts, "chromedriver.log"))
    try:
        # 0. A first visit: the tutorial's first frame, from navigation start.
        browser.get(base + "index.html")
        browser.wait_for("window.Oikist && Oikist.ready", timeout=90)
        print("figure first_frame_ms_fresh %.0f (first visit, the tutorial; budget 3000; milestones %s)"
              % (browser.run("return Oikist.firstFrameMs;"), browser.run("return Oikist.times;")))
        # Forget that visit: on a page of the same site without the game (nothing holds the store
        # open), delete the database IDBFS keeps the folder in (named after its mount point).
        browser.get(base + "no-game-here")
        browser.run("window.__gone = false; var r = indexedDB.deleteDatabase('/data');"
                    "r.onsuccess = r.onerror = function () { window.__gone = true; };")
        browser.wait_for("window.__gone", timeout=20)

        # 1. The script after start-up prints what the desktop console prints.
        browser.get(base + "index.html?script=script.txt&seed=%d" % seed)
        browser.wait_for("window.Oikist && Oikist.ready && Oikist.scriptOutput !== null", timeout=90)
        got = browser.run("return Oikist.scriptOutput;")
        first = browser.run("return Oikist.firstFrameMs;")
        print("figure first_frame_ms %.0f (from navigation start, with the script; budget 3000)" % first)
        diff = first_difference(got, expected)
        if diff:
            print("  line %d\n  browser: %s\n  desktop: %s" % (diff[0], diff[1][:400], diff[2][:400]))
        with open(os.path.join(artifacts, "script_browser.jsonl"), "w") as f:
            f.write("\n".join(got) + "\n")
        with open(os.path.join(artifacts, "script_desktop.jsonl"), "w") as f:
            f.write("\n".join(expected) + "\n")
        ends_with_city = bool(got) and got[-1].startswith('{"dump":"CameraScript"')
        fail.check(diff is None and ends_with_city,
                   "?script= output equals the desktop console's (%d lines, %d bytes)" % (len(got), sum(map(len, got))))

        # 2. Oikist.console gives the JSON lines of a command.
        lines = browser.run("return Oikist.console('dump TimeScript.totalMonths');")
        fail.check(len(lines) == 1 and json.loads(lines[0]).get("dump") == "TimeScript.totalMonths",
                   "Oikist.console returns the command's JSON line")
        months_before = json.loads(lines[0])["value"]
        blds_before = json.loads(browser.run("return Oikist.console('dump ConstructionScript.nrOfBlds')[0];"))["value"]
        bad = browser.run("return Oikist.console('frobnicate');")
        fail.check(len(bad) == 1 and "error" in json.loads(bad[0]), "a bad line gives an error line")

        # 3. Screenshots: landscape, then portrait; not blank, and the interface is drawn.
        time.sleep(0.5)
        for (w, h) in ((1280, 720), (720, 1280)):
            browser.set_viewport(w, h)
            time.sleep(0.6)
            path = os.path.join(artifacts, "web_%dx%d.png" % (w, h))
            png = browser.screenshot(path)
            cw, ch, _, _ = pngcheck.read_png(png)
            seen = pngcheck.colours(png, step=6)
            fail.check(len(seen) > 40, "screenshot %dx%d is not blank (%d colours) -> %s" % (cw, ch, len(seen), path))
            fit = browser.run("""
                var c = document.getElementById('canvas'), se = document.scrollingElement;
                return {cw: c.width, ch: c.height, iw: innerWidth, ih: innerHeight,
                        sw: se.scrollWidth, sh: se.scrollHeight,
                        touch: getComputedStyle(c).touchAction,
                        viewport: document.querySelector('meta[name=viewport]').content};""")
            fail.check(abs(fit["cw"] - fit["iw"] * 1) <= 2 and abs(fit["ch"] - fit["ih"]) <= 2,
                       "canvas fills the %dx%d viewport (%s)" % (w, h, fit))
            fail.check(fit["sw"] <= fit["iw"] and fit["sh"] <= fit["ih"], "the page does not scroll")
            fail.check(fit["touch"] == "none" and "user-scalable=no" in fit["viewport"],
                       "no page zoom or touch scrolling under the game")
            # The city itself: the notes put away, the view on the new market and houses.
            if (w, h) == (1280, 720):
                close_tutorial_notes(browser)
                browser.run("Oikist.console('view 50 51');")
            time.sleep(0.4)
            city_shot = os.path.join(artifacts, "web_city_%dx%d.png" % (w, h))
            browser.screenshot(city_shot)
            layout = browser.run("return Oikist.console('layout');")
            if layout and "layout" in json.loads(layout[0]):
                panels = json.loads(layout[0])["layout"]["panels"]
                fail.check(any(p["layer"] == "hud" for p in panels), "the interface's hud is drawn at %dx%d" % (w, h))
                small = [b for p in panels for b in p.get("buttons", []) if min(b["rect"][2], b["rect"][3]) < 32]
                fail.check(not small, "touch targets at least 32 px at %dx%d (%s)" % (w, h, small[:3]))
            else:
                print("note: no `layout` in this build: the interface renderer is not in yet")
        browser.set_viewport(1280, 720)

        # The world map opens over the city; a click on a city's icon picks it.
        browser.run("Oikist.console('call WorldScript.openWorld');")
        browser.wait_for("JSON.parse(Oikist.console('dump WorldScript.worldOpen')[0]).value === true", timeout=10)
        time.sleep(1.2)  # the fade into the map
        path = os.path.join(artifacts, "web_world_1280x720.png")
        png = browser.screenshot(path)
        fail.check(len(pngcheck.colours(png, step=6)) > 40, "the world map is drawn -> " + path)
        browser.run("Oikist.console('call WorldScript.openCity');")
        browser.wait_for("JSON.parse(Oikist.console('dump WorldScript.worldOpen')[0]).value === false", timeout=10)
        time.sleep(0.8)

        # A phone: three device pixels to the CSS pixel, touch, held upright and then on its side.
        for (w, h) in ((390, 844), (844, 390)):
            browser.cdp("Emulation.setDeviceMetricsOverride",
                        {"width": w, "height": h, "deviceScaleFactor": 3, "mobile": True})
            browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
            browser.wait_for("document.getElementById('canvas').width === %d" % (w * 3), timeout=10)
            time.sleep(0.5)
            path = os.path.join(artifacts, "web_phone_%dx%d.png" % (w, h))
            png = browser.screenshot(path)
            fail.check(len(pngcheck.colours(png, step=9)) > 40, "phone %dx%d (3x) screenshot is not blank -> %s" % (w, h, path))
            layout = json.loads(browser.run("return Oikist.console('layout')[0];"))["layout"]
            fail.check(layout["window"] == [w * 3, h * 3], "phone %dx%d: the game draws every device pixel (%s)"
                       % (w, h, layout["window"]))
            inside = all(p["rect"][0] >= -1 and p["rect"][1] >= -1 and p["rect"][0] + p["rect"][2] <= w * 3 + 1
                         and p["rect"][1] + p["rect"][3] <= h * 3 + 1 for p in layout["panels"] if p["layer"] != "popup")
            fail.check(inside, "phone %dx%d: every panel fits on the screen" % (w, h))
            sizes = sorted((min(b["rect"][2], b["rect"][3]) / 3.0, p["name"] + "." + b["name"])
                           for p in layout["panels"] for b in p.get("buttons", []))
            fail.check(bool(sizes) and sizes[0][0] >= 40, "phone %dx%d: touch targets at least 40 CSS px (smallest %s)"
                       % (w, h, sizes[:3]))
        browser.cdp("Emulation.clearDeviceMetricsOverride")
        browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": False})
        browser.set_viewport(1280, 720)
        browser.wait_for("document.getElementById('canvas').width === 1280", timeout=10)

        # A screenshot from the game's own screenshot mode lands in the data folder and is offered
        # as a download.
        browser.run("Oikist.console('call UIScript.takeScreenshot2');")
        browser.wait_for("!!Module.oikistLastShot", timeout=10)
        shot = browser.run("var n = Module.oikistLastShot; var b = FS.readFile('/data/screenshots/' + n);"
                           "return [n, b.length, b[1], b[2], b[3]];")
        fail.check(shot[1] > 1000 and shot[2:] == [80, 78, 71], "the game's screenshot is a PNG in the data folder (%s, %d bytes)"
                   % (shot[0], shot[1]))

        # 4. A storage failure is told to the player.
        browser.run("Oikist.failStorage = 'QuotaExceededError: the quota has been exceeded';")
        browser.run("return Oikist.console('call GlobalScript.save 0');")
        browser.wait_for("Oikist.storage.failures > 0", timeout=20)
        ui = browser.run("return Oikist.console('ui messageList');")
        fail.check(any("Saving failed" in l for l in ui) or any("Saving failed" in l for l in browser.run("return Oikist.log;")),
                   "a refused store shows \"Saving failed\" to the player")
        browser.run("Oikist.failStorage = null;")
        browser.run("return Oikist.console('call GlobalScript.save 0');")
        browser.wait_for("!Oikist.storage.busy && Oikist.storage.syncs >= 2", timeout=20)

        # 5. Reload: the city resumes from IndexedDB.
        browser.get(base + "index.html")
        browser.wait_for("window.Oikist && Oikist.ready", timeout=90)
        months_after = json.loads(browser.run("return Oikist.console('dump TimeScript.totalMonths')[0];"))["value"]
        blds_after = json.loads(browser.run("return Oikist.console('dump ConstructionScript.nrOfBlds')[0];"))["value"]
        fail.check(blds_after == blds_before and blds_after[3] == 1 and blds_after[0] == 2,
                   "after a reload the city has its market and two shacks (%s)" % blds_after[:4])
        fail.check(months_after >= months_before, "after a reload the calendar resumed (%s >= %s months)"
                   % (months_after, months_before))
        files = browser.run("return FS.readdir('/data').filter(function (n) { return n[0] !== '.'; });")
        fail.check("Neapolis_0.sav" in files and "Neapolis_0.sav.bak" in files and "prefs.json" in files
                   and not any(f.endswith(".tmp") or f.endswith(".new") for f in files),
                   "IndexedDB gave back the save, its backup and the preferences, no half-written file (%s)" % files)
        first2 = browser.run("return Oikist.firstFrameMs;")
        print("figure first_frame_ms_resume %.0f (a saved city from IndexedDB; budget 3000)" % first2)

        # A lost GL context (a phone's background tab): when it comes back the page restarts
        # from the store and the city is still there.
        browser.run("window.__oldPage = true; Oikist.__gl = document.getElementById('canvas').getContext('webgl2');"
                    "Oikist.__lose = Oikist.__gl.getExtension('WEBGL_lose_context'); Oikist.__lose.loseContext();")
        time.sleep(0.5)
        browser.run("Oikist.__lose.restoreContext();")
        browser.wait_for("!window.__oldPage && window.Oikist && Oikist.ready", timeout=60)
        blds_gl = json.loads(browser.run("return Oikist.console('dump ConstructionScript.nrOfBlds')[0];"))["value"]
        fail.check(blds_gl == blds_after, "after a lost GL context the page came back with the city (%s)" % blds_gl[:4])

        # 6. Input as a player gives it: the first touch starts sound and the wake lock, one finger
        # pans, two pinch to zoom and twist to turn, a short tap opens a building.
        browser.set_viewport(1280, 720)
        browser.wait_for("document.getElementById('canvas').width === 1280", timeout=10)
        browser.run("Oikist.console('call TimeScript.forcePause');")
        close_tutorial_notes(browser)
        fail.check(browser.run("return Module.oikistAudio.ctx === null;"), "no sound before the player's first gesture")
        # The first gesture is a real click on the settings button: the interface takes it.
        layout = json.loads(browser.run("return Oikist.console('layout')[0];"))["layout"]
        btn = [b["rect"] for p in layout["panels"] if p["name"] == "settingsButton" for b in p["buttons"]]
        if fail.check(bool(btn), "the settings button is drawn"):
            x, y, bw, bh = btn[0]
            browser.click(x + bw / 2, y + bh / 2)
            time.sleep(0.2)
            fail.check('"shown":true' in browser.run("return Oikist.console('ui windowSettings')[0];"),
                       "a click on the settings button opens the settings")
            browser.keys("\ue00c")  # a real Escape key
            time.sleep(0.2)
            fail.check('"shown":false' in browser.run("return Oikist.console('ui windowSettings')[0];"),
                       "the Escape key closes the settings")
        browser.wait_for("Module.oikistAudio.ctx && Module.oikistAudio.ctx.state === 'running'", timeout=10)
        fail.check(True, "the first gesture starts the page's sound")
        time.sleep(0.3)
        fail.check(browser.run("var a = Module.oikistAudio; return a.next > a.ctx.currentTime;"),
                   "the mixer keeps samples queued ahead of the page's audio clock")
        has_lock = browser.run("return 'wakeLock' in navigator;")
        if has_lock:
            try:
                browser.wait_for("!!Oikist.wakeLock", timeout=5)
                fail.check(True, "the screen is kept awake while playing")
            except webdriver.WebDriverError:
                fail.check(False, "the screen is kept awake while playing (no wake lock granted)")
        else:
            print("note: this browser has no screen wake lock API")

        def camera():
            return json.loads(browser.run("return Oikist.console('dump CameraScript')[0];"))["value"]

        c0 = camera()
        layout = browser.run("return Oikist.console('layout');")
        modal = [p["name"] for p in json.loads(layout[0])["layout"]["panels"] if p["layer"] == "modal"] if layout else []
        if modal:
            browser.screenshot(os.path.join(artifacts, "web_before_touches.png"))
            print("note: modal panels up before the touches: %s" % modal)
        browser.touches([[(640, 300), (640, 360), (640, 420)]])
        c1 = camera()
        fail.check(c1["trans"]["pos"] != c0["trans"]["pos"], "a one-finger drag pans (%s -> %s)"
                   % (c0["trans"]["pos"], c1["trans"]["pos"]))
        # Many small steps: the camera reads one spread per frame, and its first reading after the
        # second finger lands counts as a step inwards (it starts from a huge distance).
        browser.touches([[(600 - 25 * k, 360) for k in range(12)], [(680 + 25 * k, 360) for k in range(12)]],
                        duration_ms=1200)
        c2 = camera()
        fail.check(c2["sideCam"][1] < c1["sideCam"][1], "spreading two fingers zooms in (height %s -> %s)"
                   % (c1["sideCam"][1], c2["sideCam"][1]))
        import math
        # Fingers that land on a bubble or a panel belong to the interface: twist where none is.
        rects = [p["rect"] for p in json.loads(browser.run("return Oikist.console('layout')[0];"))["layout"]["panels"]]

        def free(x, y):
            return not any(r[0] - 8 <= x <= r[0] + r[2] + 8 and r[1] - 8 <= y <= r[1] + r[3] + 8 for r in rects)
        centre = next(((cx, cy) for cx, cy in ((640, 360), (640, 520), (420, 420), (860, 420), (640, 220))
                       if all(free(cx + dx, cy + dy) for a in range(0, 91, 15)
                              for dx, dy in [(120 * math.cos(math.radians(a)), 120 * math.sin(math.radians(a)))]
                              for dx, dy in [(dx, dy), (-dx, -dy)])), (640, 360))
        ring = [(centre[0] + 120 * math.cos(math.radians(a)), centre[1] + 120 * math.sin(math.radians(a)))
                for a in range(0, 91, 5)]
        ring2 = [(2 * centre[0] - x, 2 * centre[1] - y) for (x, y) in ring]
        browser.touches([ring, ring2], duration_ms=1200)
        c3 = camera()
        fail.check(abs(c3["trans"]["yaw"] - c2["trans"]["yaw"]) > 1, "twisting two fingers turns the view (yaw %s -> %s)"
                   % (c2["trans"]["yaw"], c3["trans"]["yaw"]))

        browser.run("Oikist.console('view 51 51');")
        spot = browser.run("return Oikist.worldToScreen(51, 0.5, 51);")
        shown = False
        covering = []
        if spot and 0 <= spot[0] < 1280 and 0 <= spot[1] < 720:
            lay = json.loads(browser.run("return Oikist.console('layout')[0];"))["layout"]
            covering = [p["name"] for p in lay["panels"] if p["rect"][0] <= spot[0] <= p["rect"][0] + p["rect"][2]
                        and p["rect"][1] <= spot[1] <= p["rect"][1] + p["rect"][3]]
            browser.touches([[tuple(spot)]], duration_ms=0)
            time.sleep(0.3)
            ui = browser.run("return Oikist.console('ui bldPanel');")
            shown = bool(ui) and '"shown":true' in ui[0]
        fail.check(shown, "a short tap on the market opens its panel (at %s; panels there: %s)" % (spot, covering))
    finally:
        for entry in browser.browser_log()[-40:]:
            if entry.get("level") in ("SEVERE", "WARNING"):
                print("browser: " + entry.get("message", "")[:300])
        browser.quit()
        httpd.shutdown()
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(profile, ignore_errors=True)
    print("screenshots in " + artifacts)
    if fail.items:
        print("%d check(s) failed" % len(fail.items))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
