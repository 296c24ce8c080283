"""Drives the headless game line by line and records a console scenario script.

A player script (one per campaign, beside this file) imports Game, plays by reading dumps and
sending commands, and writes what it sent as a tests/scenarios/*.scn file. The recording holds
only the commands that were sent with record=True (dumps and ui reads made to decide are left
out: they change nothing), the comments, and the expectations checked along the way, so the
scenario test replays exactly the same game.

    g = Game()                 # build/oikist, a fresh data folder, seed 1 (the test's seed)
    g.cmd("place 3 40 30")     # sent and recorded; returns the output lines
    g.dump("InventoryScript.items")   # read, not recorded
    g.expect("All goals have been achieved!")  # checked now, and recorded as "> ..."
    g.write("tests/scenarios/campaign_x.scn", header)

A campaign script's player subclasses Player, which holds the moves every player makes (reading
the ledger and the buildings, clearing rubble); the script keeps only its strategy.
"""
import json
import os
import shutil
import subprocess
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# Sent after every line; its echo marks the end of that line's output.
SYNC = 'echo "oikbot-sync"'
SYNC_LINE = '{"echo":"oikbot-sync"}'


class ExpectationFailed(Exception):
    pass


class Game:
    def __init__(self, binary=None, seed=1):
        self.binary = binary or os.environ.get("OIKIST_BIN", os.path.join(ROOT, "build", "oikist"))
        self.data = tempfile.mkdtemp(prefix="oikbot-")
        self.proc = subprocess.Popen(
            [self.binary, "--headless", "--data-dir", self.data, "--seed", str(seed)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True, bufsize=1)
        self.lines = []        # the recording
        self.produced = []     # output of recorded commands, as the scenario test sees it
        self.cursor = 0        # first produced line not yet matched by an expectation
        self.sent = 0

    # --- talking to the game -------------------------------------------------------------
    def _send(self, line):
        self.proc.stdin.write(line + "\n" + SYNC + "\n")
        self.proc.stdin.flush()
        out = []
        while True:
            o = self.proc.stdout.readline()
            if o == "":
                raise RuntimeError("the game ended while running: " + line)
            o = o.rstrip("\n")
            if o == SYNC_LINE:
                return out
            out.append(o)

    def cmd(self, line, record=True):
        """Sends one console line; returns its output lines."""
        out = self._send(line)
        if record:
            self.lines.append(line)
            self.produced.extend(out)
            self.sent += 1
        return out

    def json_lines(self, line, record=False):
        res = []
        for o in self.cmd(line, record):
            try:
                res.append(json.loads(o))
            except ValueError:
                pass
        return res

    def dump(self, path):
        for j in self.json_lines("dump " + path):
            if isinstance(j, dict) and "dump" in j:
                return j.get("value")
        return None

    def ui(self, panel=None):
        """The UI model as `ui` prints it, with only the buttons that are shown (a bot reads a
        button it finds as one it can press)."""
        for j in self.json_lines("ui" + (" " + panel if panel else "")):
            if isinstance(j, dict) and "ui" in j:
                for p in j["ui"].values():
                    if isinstance(p, dict) and isinstance(p.get("buttons"), dict):
                        p["buttons"] = {k: b for k, b in p["buttons"].items() if b.get("shown", True)}
                return j["ui"]
        return {}

    def call(self, op, *args, record=True):
        parts = ["call " + op]
        for a in args:
            if isinstance(a, str):
                parts.append('"' + a + '"')
            elif isinstance(a, bool):
                parts.append("true" if a else "false")
            else:
                parts.append(str(a))
        return self.cmd(" ".join(parts), record)

    # --- the world map ---------------------------------------------------------------------
    # The map ignores a press within 0.7 s of the one that opened or closed it: a second press
    # in the same instant would leave the world open.
    def open_world(self):
        return self.cmd("call WorldScript.openWorld")

    def open_city(self):
        self.cmd("wait 1")
        return self.cmd("call WorldScript.openCity")

    # --- the recording -------------------------------------------------------------------
    def comment(self, text):
        for t in text.split("\n"):
            self.lines.append("# " + t if t else "#")

    def expect(self, text):
        """Some recorded output since the last expectation contains text; recorded as '> text'."""
        for i in range(self.cursor, len(self.produced)):
            if text in self.produced[i]:
                self.check_no_errors(i)
                self.cursor = i + 1
                self.lines.append("> " + text)
                return
        raise ExpectationFailed("no output contains: " + text)

    def check_no_errors(self, upto=None):
        """The scenario test fails on an error line no expectation matched: so does the bot."""
        for o in self.produced[self.cursor:upto]:
            if o.startswith('{"error"'):
                raise ExpectationFailed("unexpected error in the recording: " + o)

    def seen(self, text):
        """Whether recorded output since the last expectation contains text (nothing recorded)."""
        return any(text in p for p in self.produced[self.cursor:])

    def write(self, path, header=""):
        """Writes the recording: to a temporary file beside `path`, moved over it only when
        whole. Call it after a successful run only; a recording that sends nothing or checks
        nothing is refused (the scenario test would fail it anyway)."""
        if self.sent == 0 or not any(l.startswith(">") for l in self.lines):
            raise ExpectationFailed("nothing to record: %d commands, no expectations" % self.sent)
        self.check_no_errors()
        fd, tmp = tempfile.mkstemp(prefix=os.path.basename(path) + ".", dir=os.path.dirname(path))
        try:
            with os.fdopen(fd, "w") as f:
                for h in header.strip("\n").split("\n") if header else []:
                    f.write(("# " + h if h else "#") + "\n")
                for l in self.lines:
                    f.write(l + "\n")
            os.replace(tmp, path)
        except BaseException:
            os.unlink(tmp)
            raise

    def close(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
            self.proc.wait(timeout=10)
        except Exception:
            self.proc.kill()
        shutil.rmtree(self.data, ignore_errors=True)


class Player:
    """The moves every campaign player makes; a campaign script subclasses it and keeps only its
    strategy. Reads (items, placed, now) are not recorded; moves are."""

    def __init__(self, game=None):
        self.g = game or Game()
        self.city = None  # a City once the script starts reading the ground

    # --- reading the game (not recorded) ---------------------------------------------------
    def items(self):
        return self.g.dump("InventoryScript.items")

    def placed(self):
        return self.g.dump("ConstructionScript.placedLbs") or []

    def now(self):
        return self.g.dump("TimeScript.totalMonths")

    def shown(self, panel):
        return panel in self.g.ui()

    # --- moves ---------------------------------------------------------------------------
    def clear_ruins(self):
        """Rubble holds its ground and costs authority until it is cleared, for removeBldCost
        silver each, while the treasury lasts. Returns the records cleared: what becomes of
        their ground (put back, built over) is the script's strategy."""
        cost = self.g.dump("ConstructionScript.removeBldCost")
        cleared = []
        for b in self.placed():
            if not b["ruins"]:
                continue
            if self.g.dump("InventoryScript.items.treasury") < cost:
                break
            self.g.cmd("tap %d %d" % (b["xPos"], b["zPos"]))
            if "clearRubble" in self.g.ui("bldPanel").get("bldPanel", {}).get("buttons", {}):
                self.g.cmd("press bldPanel clearRubble")
                cleared.append(b)
            self.g.cmd("call ConstructionScript.closeBldPanel")
        return cleared

    def close(self):
        self.g.close()


class BldType:
    """The building kinds by their catalogue index, named as in construction/BldType.h. City
    checks them against the game's own catalogue when it reads it."""
    shack = 0
    abode = 1
    residence = 2
    market = 3
    palace = 4
    tree = 5
    farm = 6
    oliveGrove = 7
    park = 8
    monument = 9
    warehouse = 10
    modestTemple = 11
    grandTemple = 12
    lumberMill = 13
    marbleQuarry = 14
    bronzeSmelter = 15
    fishery = 16
    herder = 17
    sculptor = 18
    weaponsmith = 19
    tradeStation = 20
    fireStation = 21
    theatre = 22
    barracks = 23
    tower = 24
    square = 25
    palaceLv1 = 26
    palaceLv2 = 27
    column = 28
    fountain = 29
    mint = 30


# The catalogue's name of each kind, in order (the three palace levels share one).
BLD_NAMES = ("Shack", "Abode", "Residence", "Market", "Palace", "Tree", "Farm", "Olive grove", "Park", "Monument", "Warehouse", "Modest temple", "Grand temple", "Lumber mill", "Marble quarry", "Bronze smelter", "Fishery", "Herder", "Sculptor", "Weaponsmith", "Trade station", "Fire station", "Theatre", "Barracks", "Tower", "Square", "Palace", "Palace", "Column", "Fountain", "Mint")


class City:
    """What a player script needs to find ground for a building: the types and the tile grid."""

    def __init__(self, game):
        self.g = game
        self.types = game.dump("ConstructionScript.bldTypes")
        names = tuple(t["bldName"] for t in self.types)
        if names != BLD_NAMES:
            raise RuntimeError("the catalogue is not what BldType names: %s" % (names,))
        self.names = {t["bldName"]: i for i, t in enumerate(self.types)}
        self.taken = set()  # tiles a script has used or found wanting
        self.refresh()

    def refresh(self):
        self.tiles = self.g.dump("ConstructionScript.tileGrid")
        self.n = len(self.tiles)

    def type_of(self, name_or_type):
        return self.names[name_or_type] if isinstance(name_or_type, str) else name_or_type

    def fits(self, kind, x, z, ring=1):
        """The building's footprint is clear, on its resource (or coast) and, with ring, has a
        free border for paths."""
        t = self.types[self.type_of(kind)]
        w, d, req, coastal = t["width"], t["depth"], t["zoneReq"], t["coastal"]
        n = self.n
        if x < 1 or z < 1 or x + w >= n or z + d >= n:
            return False
        for i in range(x - ring, x + w + ring):
            for j in range(z - ring, z + d + ring):
                if (i, j) in self.taken:
                    return False
        for i in range(x, x + w):
            for j in range(z, z + d):
                c = self.tiles[i][j]
                if c["alwaysBlocked"] or c["building"] or not c["clear"]:
                    return False
                if req != 99 and not coastal and c["resource"] != req:
                    return False
        if coastal:
            for i in range(x, x + w):
                if self.tiles[i][z - 1]["resource"] != req:
                    return False
        return True

    def sites(self, kind, near=None, ring=1):
        """Every fitting origin, nearest to `near` (default the grid's centre) first."""
        cx, cz = near if near else (self.n / 2, self.n / 2)
        out = [(x, z) for x in range(1, self.n - 1) for z in range(1, self.n - 1)
               if self.fits(kind, x, z, ring)]
        out.sort(key=lambda p: (p[0] - cx) ** 2 + (p[1] - cz) ** 2)
        return out

    def count(self):
        return sum(self.g.dump("ConstructionScript.nrOfBlds"))

    def place(self, kind, near=None, rot=None, tries=4, ring=1, inside=None):
        """Places a building at the nearest fitting site (among those `inside(site)` accepts, if
        given); returns (x, z) or None. A refusal for money, materials or sites left stops at
        once; a site refused for its ground is marked taken and the next one tried."""
        k = self.type_of(kind)
        self.refresh()
        sites = self.sites(k, near, ring)
        if inside:
            sites = [s for s in sites if inside(s)]
        for x, z in sites[:tries]:
            out = self.try_at(k, x, z, rot)
            if out is None:
                return (x, z)
            if "enough" in out or "Not" in out or "Can only" in out or "left" in out:
                return None
            self.mark(k, x, z)
        return None

    def try_at(self, kind, x, z, rot=None):
        """One placement at (x, z): None when it stood (its footprint is marked taken), else the
        refusal's output, with the preview cancelled."""
        k = self.type_of(kind)
        before = self.count()
        line = "place %d %d %d" % (k, x, z) + ("" if rot is None else " %d" % rot)
        out = "\n".join(self.g.cmd(line))
        if self.count() > before:
            self.mark(k, x, z)
            return None
        self.g.cmd("call ConstructionScript.cancelBld")
        return out

    def mark(self, kind, x, z):
        t = self.types[self.type_of(kind)]
        for i in range(x, x + t["width"]):
            for j in range(z, z + t["depth"]):
                self.taken.add((i, j))
