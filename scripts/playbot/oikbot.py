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

A campaign script's player subclasses Player, which holds the moves every player makes: reading
the store, the buildings and the world; collecting, ordering at workshops, clearing rubble and
building again what collapsed; the palace's advisors, tax and expansion; trade stations and
their deals; diplomats and marches on the world map (waiting out its guard); the battle routine
with every enemy stance answered; the episode panels and the campaign's completion. The script
keeps only its strategy: what to build when, which trade, when to march.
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
            os.chmod(tmp, 0o644)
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
        self.names = {}  # name -> kind; "Palace" is the first palace, the one the build menu offers
        for i, t in enumerate(self.types):
            self.names.setdefault(t["bldName"], i)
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


HOUSES = (BldType.shack, BldType.abode, BldType.residence)
PALACES = (BldType.palace, BldType.palaceLv1, BldType.palaceLv2)
# Kinds that need a household's worker.
STAFFED = (BldType.farm, BldType.oliveGrove, BldType.lumberMill, BldType.marbleQuarry, BldType.bronzeSmelter,
           BldType.fishery, BldType.herder, BldType.sculptor, BldType.weaponsmith, BldType.tradeStation,
           BldType.fireStation, BldType.barracks, BldType.mint)
NO_PARTNER = 99   # a trade station's tradeCity before a partner is chosen
NO_ENEMY = 99     # conflictData.enemyCity when no conflict is under way


class Player:
    """The moves every campaign player makes; a campaign script subclasses it and keeps only its
    strategy (what to build when, which trade, when to march). Reads are not recorded; moves
    are. Hooks a script may override: leave_in (goods left in a building), rebuild_first (what
    collapsed, in the order it comes back), battle_choice (fight, bribe or surrender),
    stance_answer and BATTLE_TICK (how the battle is fought)."""

    def __init__(self, game=None):
        self.g = game or Game()
        self.city = None       # a City once the script starts reading the ground
        self.battles = []      # (month, enemy, "won" / "lost" / "bribed" / "surrendered", ours, theirs)
        self.lost = []         # (kind, x, z) of buildings whose ruins were cleared, to build again

    # --- reading the game (not recorded) ---------------------------------------------------
    def items(self):
        return self.g.dump("InventoryScript.items")

    def placed(self):
        return self.g.dump("ConstructionScript.placedLbs") or []

    def now(self):
        return self.g.dump("TimeScript.totalMonths")

    def cities(self):
        return self.g.dump("GlobalScript.currentCampaign.cities")

    def episode(self):
        return self.g.dump("GlobalScript.currentCampaign.currentEpisodeIndex")

    def goals_done(self):
        return bool(self.g.dump("GlobalScript.epDone"))

    def conflict(self):
        return self.g.dump("WorldScript.conflictData")

    def shown(self, panel):
        return panel in self.g.ui()

    def standing(self, *kinds, lbs=None, done=False):
        """The buildings of these kinds that are not ruins (with done, only finished ones)."""
        return [b for b in (self.placed() if lbs is None else lbs) if b["type"] in kinds and not b["ruins"]
                and (b["constCompleted"] or not done)]

    def have(self, *kinds, lbs=None, done=False):
        return len(self.standing(*kinds, lbs=lbs, done=done))

    def houses(self, lbs=None):
        return self.have(*HOUSES, lbs=lbs)

    def jobs(self, lbs=None):
        return self.have(*STAFFED, lbs=lbs)

    def price(self, kind):
        t = self.city.types[self.city.type_of(kind)]
        return {"treasury": t["constMoney"], "lumberStockpile": t["constLumber"],
                "marbleStockpile": t["constMarble"], "sculptureStockpile": t["constSculptures"]}

    def affordable(self, kind, keep=0, extra=None, it=None):
        """The treasury (less keep) and the store pay for kind, and for extra (a price dict)."""
        it = it or self.items()
        extra = extra or {}
        return all(it[k] - (keep if k == "treasury" else 0) >= v + extra.get(k, 0)
                   for k, v in self.price(kind).items())

    def diplomat_free(self, c):
        """A city takes one diplomat every few months."""
        now = self.now()
        return c["lastInterraction"] == -1 or now - c["lastInterraction"] > 3

    def zone(self, kind, x, z):
        """The tiles a building of kind at (x, z) reaches (a market's buyers, a fire station's
        cover): (x0, z0, x1, z1), both ends included."""
        t = self.city.types[self.city.type_of(kind)]
        s = t["zoneSize"]
        return x - s, z - s, x + t["width"] + s - 1, z + t["depth"] + s - 1

    def reach(self, kind, lbs=None, planned=()):
        """The zones of the standing buildings of kind (finished or not) and of planned sites."""
        return ([self.zone(kind, b["xPos"], b["zPos"]) for b in self.standing(kind, lbs=lbs)]
                + [self.zone(kind, x, z) for x, z in planned])

    @staticmethod
    def within(i, j, zones):
        """Tile (i, j) lies in one of the zones."""
        return any(x0 <= i <= x1 and z0 <= j <= z1 for x0, z0, x1, z1 in zones)

    def palace(self, lbs=None):
        done = self.standing(*PALACES, lbs=lbs, done=True)
        return done[0] if done else None

    # --- one building's panel ------------------------------------------------------------
    def tap(self, b):
        self.g.cmd("tap %d %d" % (b["xPos"], b["zPos"]))

    def close_panel(self):
        self.g.cmd("call ConstructionScript.closeBldPanel")

    def at(self, b, *ops):
        """Opens b's panel, calls ops (each a line for `call`) and closes it; the outputs."""
        self.tap(b)
        out = [self.g.cmd("call " + op) for op in ops]
        self.close_panel()
        return out

    # --- the month's chores ----------------------------------------------------------------
    def leave_in(self, b, it):
        """Whether b's produce stays where it is this month (default: never); a script keeps
        goods back to leave room in the store for others."""
        return False

    def collect(self, first=()):
        """Produce waits in its building until it is fetched. Kinds in first are fetched first
        (food before a full store turns it away). Returns the buildings collected."""
        lbs = sorted(self.placed(), key=lambda b: b["type"] not in first)
        it = self.items()
        got = []
        for b in lbs:
            if b["storedProduce"] <= 0 or not b["constCompleted"] or b["ruins"] or b["type"] == BldType.tradeStation:
                continue
            if self.leave_in(b, it):
                continue
            self.g.cmd("collect %d %d" % (b["xPos"], b["zPos"]))
            got.append(b)
            it = self.items()
        return got

    def order(self, b, times=1):
        """Orders items from a workshop through its panel, until its inputs run out."""
        self.tap(b)
        n = 0
        for _ in range(times):
            out = self.g.cmd("call ConstructionScript.addProdMaterials")
            if any("infoBox" in o for o in out):
                break
            n += 1
        self.close_panel()
        return n

    def clear_ruins(self, free_ground=True):
        """Rubble holds its ground and costs authority until it is cleared, for removeBldCost
        silver each, while the treasury lasts. What stood there joins self.lost, to be built
        again (rebuild), and its ground is free again for City.place (unless free_ground is
        False: a script that keeps its plan's sites). Returns the records cleared."""
        cost = self.g.dump("ConstructionScript.removeBldCost")
        cleared = []
        for b in self.placed():
            if not b["ruins"]:
                continue
            if self.g.dump("InventoryScript.items.treasury") < cost:
                break
            self.tap(b)
            if "clearRubble" in self.g.ui("bldPanel").get("bldPanel", {}).get("buttons", {}):
                self.g.cmd("press bldPanel clearRubble")
                cleared.append(b)
                self.lost.append((b["type"], b["xPos"], b["zPos"]))
            self.close_panel()
        if free_ground and self.city:
            for b in cleared:
                self.city.taken -= {(b["xPos"] + i, b["zPos"] + j) for i in range(b["width"]) for j in range(b["depth"])}
        return cleared

    def rebuild_first(self, kind):
        """The order lost buildings come back in (lower first); None leaves them to the plan."""
        return 0

    def rebuild(self, keep=0):
        """Builds again what collapsed or burnt, most needed first (rebuild_first), on its own
        ground when that is still free. Stops at the first one it cannot pay, so the silver
        waits for it; returns whether everything lost is back."""
        standing = {(b["type"], b["xPos"], b["zPos"]) for b in self.placed() if not b["ruins"]}
        # Put back already (by the script's own plan), or not to be put back.
        self.lost = [l for l in self.lost if l not in standing and self.rebuild_first(l[0]) is not None]
        self.lost.sort(key=lambda l: self.rebuild_first(l[0]))
        while self.lost:
            kind, x, z = self.lost[0]
            if not self.affordable(kind, keep):
                return False
            self.city.refresh()
            if self.city.fits(kind, x, z, ring=0) and self.city.try_at(kind, x, z) is None:
                at = (x, z)
            else:
                at = self.city.place(kind, near=(x, z), ring=0)
            if at is None:
                return False
            self.lost.pop(0)
        return True

    # --- building in order -----------------------------------------------------------------
    def build_down(self, wishes, once=False):
        """Goes down a wish list in order: (name, act, blocking), where act() places what the
        wish wants and says whether it did. A wish that fails while its blocking (a bool, or a
        function asked after the failure) holds stops the list, so the silver and materials
        wait for it rather than go to the wishes below. With once, the first wish built also
        ends the round. Returns (the names built, the name waited for or None)."""
        built = []
        for name, act, blocking in wishes:
            if act():
                built.append(name)
                if once:
                    break
            elif blocking() if callable(blocking) else blocking:
                return built, name
        return built, None

    # --- the palace ------------------------------------------------------------------------
    def hire(self, pos, nr):
        """Hires advisor nr for the palace's seat pos; the catalogue's prices are read again."""
        p = self.palace()
        if p is None:
            return False
        self.at(p, "ConstructionScript.openPalacePanel", "ConstructionScript.openAdvisorPanel %d" % pos,
                "ConstructionScript.selectAdvisor %d" % nr, "ConstructionScript.confirmAdvisor",
                "ConstructionScript.closeSpecialPanels")
        self.city.types = self.g.dump("ConstructionScript.bldTypes")  # an advisor may change prices
        return self.g.dump("ConstructionScript.hiredAdvisors")[pos] == nr

    def extra_tax(self, min_authority=6):
        """Every two years the palace raises an extra tax (every household's tax once more)
        for three authority. Returns the silver it brought."""
        p = self.palace()
        if p is None or self.items()["authority"] < min_authority:
            return 0
        if self.now() < self.g.dump("ConstructionScript.lastExtraTax") + 24:
            return 0
        before = self.items()["treasury"]
        self.at(p, "ConstructionScript.openPalacePanel", "ConstructionScript.extraTax")
        return self.items()["treasury"] - before

    def raise_palace(self):
        """One level up (fifteen silver, ten marble)."""
        p = self.palace()
        if p is None or p["type"] == BldType.palaceLv2:
            return False
        it = self.items()
        if it["treasury"] < 15 or it["marbleStockpile"] < 10:
            return False
        self.at(p, "ConstructionScript.openPalacePanel", "ConstructionScript.upgradePalace")
        return True

    def choose_god(self, god):
        """The finished temple's patron, once."""
        if self.g.dump("ConstructionScript.choosenGod") != 99:
            return False
        temples = self.standing(BldType.modestTemple, BldType.grandTemple, done=True)
        if not temples:
            return False
        self.at(temples[0], "ConstructionScript.openTemplePanel", "ConstructionScript.openGodPanel",
                "ConstructionScript.selectGod %d" % god, "ConstructionScript.confirmGod",
                "ConstructionScript.closeSpecialPanels")
        return True

    def move_worker(self, b, donor):
        """b takes a worker from a building of kind donor, for one authority."""
        self.at(b, "ConstructionScript.openTakeWorkerPanel", "ConstructionScript.moveWorker %d" % donor)

    # --- trade -------------------------------------------------------------------------------
    def stations(self, partner=None):
        """Finished, staffed trade stations (trading with partner, if given)."""
        return [b for b in self.standing(BldType.tradeStation, done=True) if b["active"]
                and (partner is None or b["tradeCity"] == partner)]

    def bind(self, b, partner):
        """The station trades with partner from now on (a new partner comes with a full volume)."""
        self.at(b, "ConstructionScript.openTradeRoutesPanel", "ConstructionScript.selectTradeCity %d" % partner)

    def deal(self, b, partner, choose, call_trader=False):
        """Trades at station b with partner while choose(items) names a (button, good): the
        good's stock must change or the trade stops. With call_trader a spent volume is
        renewed for one authority (kept above 3). Returns {good: trades}."""
        self.tap(b)
        done = {}
        while True:
            it = self.items()
            pick = choose(it)
            if pick is None:
                break
            button, good = pick
            if self.g.dump("GlobalScript.currentCampaign.cities.%d.remainingTradeVol" % partner) <= 0:
                if not call_trader or it["authority"] < 4:
                    break
                self.g.cmd("call ConstructionScript.callTrader")
            self.g.cmd("call ConstructionScript.buySell2 %d" % button)
            if self.items()[good + "Stockpile"] == it[good + "Stockpile"]:
                break
            done[good] = done.get(good, 0) + 1
        self.close_panel()
        return done

    def trade(self, partner, sells=(), buys=(), call_trader=False):
        """At the station bound to partner (an unbound one is bound first): sells are (button,
        good, keep), sold down to keep; buys are (button, good, upto, reserve), bought up to
        upto while the treasury keeps reserve and the store has room."""
        bound = [b for b in self.standing(BldType.tradeStation, done=True) if b["tradeCity"] == partner]
        if not bound:
            free = self.stations(NO_PARTNER)
            if free:
                self.bind(free[0], partner)
            return {}
        b = [s for s in bound if s["active"]]
        if not b:
            return {}  # its station waits for a worker

        def choose(it):
            for button, good, keep in sells:
                if it[good + "Stockpile"] > keep:
                    return button, good
            for button, good, upto, reserve in buys:
                if (it[good + "Stockpile"] < upto and it["treasury"] - it[good + "Val"] - 2 >= reserve
                        and it["currentStockpile"] < it["stockpileCapacity"]):
                    return button, good
            return None
        return self.deal(b[0], partner, choose, call_trader)

    # --- the world map -----------------------------------------------------------------------
    def envoy(self, nr, *ops):
        """A diplomat to world city nr: opens the map, its icon and the gift-and-demand panel,
        calls ops and waits out the map's guard to come back to the city."""
        g = self.g
        g.open_world()
        g.call("WorldScript.pressCityIcon", nr)
        g.call("WorldScript.openInterraction", "giftDemand")
        for op in ops:
            g.cmd("call " + op)
        g.open_city()

    def gift(self, nr, kind):
        self.envoy(nr, "WorldScript.sendGiftInterraction %d" % kind)

    def demand(self, nr, kind):
        self.envoy(nr, "WorldScript.demandInterraction %d" % kind)

    def can_meet(self, c, it, spare=0):
        """City c asks for something (an unmet request costs its opinion of us) that the store
        holds, with spare silver left over when it asks for silver."""
        if c["requestDeadline"] < 0 or c["requestAmount"] <= 0:
            return False
        silver = c["requestType"] == "silver"
        have = it["treasury"] if silver else it.get(c["requestType"] + "Stockpile", 0)
        return have >= c["requestAmount"] + (spare if silver else 0)

    def meet_request(self, nr):
        g = self.g
        g.open_world()
        g.call("WorldScript.pressCityIcon", nr)
        g.call("WorldScript.meetRequest")
        g.open_city()

    def march(self, nr, soldiers):
        """Sends soldiers against world city nr; True when the army marches (recorded as
        expected), False when the dispatch was refused (closed again)."""
        g = self.g
        g.open_world()
        g.call("WorldScript.pressCityIcon", nr)
        g.call("WorldScript.openInterraction", "attack")
        g.cmd("press interractionPanel attack")
        g.call("WorldScript.setSoldiersToDispatch", soldiers)
        g.cmd("press dispatchPanel send")
        marched = g.seen("Army is marching!")
        if marched:
            g.expect("Army is marching!")
        elif "dispatchPanel" in g.ui():
            g.call("WorldScript.cancelDispatch")
        g.open_city()
        return marched

    def declare(self, nr):
        """Declares independence from overlord nr: the ouster is a battle."""
        g = self.g
        g.open_world()
        g.call("WorldScript.pressCityIcon", nr)
        g.call("WorldScript.openInterraction", "attack")
        g.cmd("press interractionPanel declare")
        g.open_city()

    # --- what holds the clock ------------------------------------------------------------------
    def answer_panels(self):
        """Answers whatever holds the clock: battles are fought (or bought off), dispatch
        requests declined; a game over ends the play."""
        for _ in range(6):
            ui = self.g.ui()
            if "battleAnnouncement" in ui:
                self.battle(ui["battleAnnouncement"])
            elif "dispatchPanel" in ui:
                self.g.call("WorldScript.cancelDispatch")
            elif "gameOverPanel" in ui:
                raise RuntimeError("game over at month %s" % self.now())
            else:
                return

    def month(self, retry=False):
        """One month on, then whatever the month brought up is answered. With retry, a month
        that a panel held back is tried again once the panel is answered."""
        before = self.now()
        out = self.g.cmd("months 1")
        if retry and self.now() == before:
            self.answer_panels()
            out += self.g.cmd("months 1")
        self.answer_panels()
        return out

    BATTLE_TICK = 0.25  # seconds between looks at the battle

    def stance_answer(self, stance):
        """The answer to an enemy stance: guard against a blow, strike into an opening."""
        return {"attack": "defend", "open": "attack"}.get(stance)

    def battle_choice(self, panel, cd, it):
        """"fight", "bribe" or "surrender" for an announced battle: fight when there is an army."""
        return "fight" if "fight" in panel.get("buttons", {}) else "surrender"

    def battle(self, panel):
        """An announced battle through the real battle routine: every enemy stance answered in
        time ("defend" against "attack", "attack" into "open"); the start and the outcome are
        recorded as expected."""
        g = self.g
        cd, it = self.conflict(), self.items()
        choice = self.battle_choice(panel, cd, it)
        enemy = self.cities()[cd["enemyCity"]]["name"] if cd["enemyCity"] != NO_ENEMY else "?"
        if choice != "fight":
            g.cmd("press battleAnnouncement " + choice)
            self.battles.append((self.now(), enemy, choice + "d" if choice == "bribe" else "surrendered",
                                 it["currentArmySize"], cd["enemySoldiers"]))
            return
        g.cmd("press battleAnnouncement fight")
        g.cmd("wait 1")
        setup = g.dump("BattleScript")
        defence = cd["battleType"] >= 4
        g.cmd("ui battlePanel")
        if defence:
            g.expect("%d %s soldiers are marching towards the city"
                     % (setup["eArmySize"], self.cities()[setup["enemyCityNr"]]["adjective"]))
        else:
            g.expect("Our army has reached %s, the enemy has mustered %d soldiers" % (enemy, setup["eArmySize"]))
        g.cmd("press battlePanel start")
        for _ in range(4000):
            b = g.dump("BattleScript")
            if b["battleHasEnded"] or not b["inBattle"]:
                break
            answer = self.stance_answer(b["currentEnemyStance"])
            if b["timeRemaining"] > 0 and answer:
                g.call("BattleScript.playerResponse", answer)
            g.cmd("wait %g" % self.BATTLE_TICK)
        b = g.dump("BattleScript")
        # A defence is fought at the city being played (status 0 on the world map).
        place = next((c["name"] for c in self.cities() if c["status"] == 0), "?") if defence else enemy
        lost = b["pOrigArmySize"] - b["pArmySize"]
        g.cmd("ui battlePanel")
        g.expect(("Victory!" if b["playerWon"] else "Defeat!") + "</color><size=28>\\nIn the battle of " + place)
        g.cmd("ui battlePanel")
        g.expect("We lost %d soldiers while %s" % (lost, "defending our city" if defence else "attacking the enemy."))
        g.cmd("wait 2")
        g.cmd("press battlePanel return")
        for outcome in (enemy + " conquered!", "Rebellion in " + enemy + " quelled!", "Raid averted!",
                        "has raided our city", "Conquest averted!", "has conquered our city",
                        "Independance gained!"):
            if g.seen(outcome):
                g.expect(outcome)
        self.battles.append((self.now(), enemy, "won" if b["playerWon"] else "lost", b["pOrigArmySize"],
                             b["eOrigArmySize"]))
        t = g.dump("TimeScript")
        if not t["play"] and not t.get("forced"):
            g.call("TimeScript.pausePlay")

    # --- episodes ------------------------------------------------------------------------------
    def read_episode_panel(self, campaign, nr, title=None, goals=None):
        """Records the episode panel's heading, its title (if given) and its goals as it shows
        them (checked against goals, if given, in the panel's JSON spelling); returns its labels."""
        g = self.g
        g.cmd("ui episodePanel")
        g.expect("%s campaign,  episode  %d" % (campaign, nr))
        if title:
            g.cmd("ui episodePanel")
            g.expect(title)
        lab = g.ui("episodePanel")["episodePanel"]["labels"]
        shown = lab["goals"].replace("\n", "\\n")
        if goals is not None and shown != goals:
            raise ExpectationFailed("episode %d's goals are %r, not %r" % (nr, shown, goals))
        g.cmd("ui episodePanel")
        g.expect('"goals":"%s"' % shown)
        return lab

    def end_episode(self, last=False, announced=False):
        """Records the goals met at this month and presses the player's episode panel's Next
        (Finish on the last episode). Returns the month."""
        g = self.g
        if not announced:
            g.expect("All goals have been achieved!")
        m = self.now()
        g.cmd("dump TimeScript.totalMonths")
        g.expect('"dump":"TimeScript.totalMonths","value":%d}' % m)
        g.call("GlobalScript.openEpisodePanel", "player")
        g.cmd("ui episodePanel")
        g.expect('"next":{"label":"%s' % ("Finish  campaign  >>" if last else "Next  episode  >>"))
        g.cmd("press episodePanel next")
        return m

    def check_completion(self, done_keys, sandbox):
        """The campaign is completed, its done keys set, and its cities (sandbox: {button: name})
        open in the sandbox menu."""
        g = self.g
        g.comment("The campaign is complete: %s set, and %s open in the sandbox menu."
                  % (", ".join('"%s"' % k for k in done_keys), " and ".join(sandbox.values())))
        g.cmd("dump GlobalScript.currentCampaign.completed")
        g.expect('"dump":"GlobalScript.currentCampaign.completed","value":true}')
        for key in done_keys:
            g.cmd('pref "%s"' % key)
            g.expect('{"pref":"%s","value":1}' % key)
        g.call("GlobalScript.openSandboxMenu")
        for button, name in sandbox.items():
            g.cmd("ui sandboxPage")
            g.expect('"%s":{"label":"%s","enabled":true,"shown":true}' % (button, name))

    def close(self):
        self.g.close()
