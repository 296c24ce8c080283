"""Plays the Corinth campaign from the campaign menu and records it as a scenario script.

    python3 scripts/playbot/corinth.py      (OIKIST_BIN picks the binary; default build/oikist)

Strategy. Corinth has one copper, one marble and two lumber sites, two small fertile fields and
plenty of fish on both seas, so it lives from the sea and from trade: fisheries feed the
households (through a market), the copper goes through the weaponsmith and weapons sell to
Athens for 18 silver each. Every staffed building comes with one household, so there are never
idle jobs nor idle citizens (idle citizens grow unhappy and leave). A fire station covers the
households before fires can start (month 36 of a city). Anaktorion, the colony, has copper and
marble but little lumber: a mill comes first, farms feed it, its households stand two tiles
apart so that a fire burns one of them and spreads no further, and weapons again pay for the
quarries, the smelters, the sculptor and the temple. Back in Corinth a second trade station buys
the colony's marble, the sculptor makes the grand temple's sculptures, and two households on
the block's edge go up to residences beside a fountain, with a herder's wool and Athens' oil.
No city of this world is hostile, so no battle comes; the fighting routine is there for one.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from oikbot import BldType as B, City, Player, ROOT  # noqa: E402

SCN = os.environ.get("CORINTH_OUT", os.path.join(ROOT, "tests", "scenarios", "campaign_corinth.scn"))

HOUSES = {"Shack", "Abode", "Residence"}
STAFFED = {"Farm", "Olive grove", "Lumber mill", "Marble quarry", "Bronze smelter", "Fishery", "Herder",
           "Sculptor", "Weaponsmith", "Trade station", "Fire station", "Barracks", "Mint"}


class Bot(Player):
    def __init__(self):
        super().__init__()
        self.spaced = False  # households two tiles clear of everything: a fire cannot spread
        self.quarters = []   # where further markets go once the first one's block is full
        self.watch = []      # messages the recording expects once they come

    # --- reading the city ----------------------------------------------------------------
    def kind(self, lb):
        return self.city.types[lb["type"]]["bldName"]

    def mine(self, name, done=False):
        return self.standing(self.city.type_of(name), done=done)

    def count(self, name):
        return len(self.mine(name))

    def cost(self, name):
        return self.price(name)["treasury"]

    def note(self, text):
        print("[%s] %s" % (self.now(), text), flush=True)

    # --- acting ----------------------------------------------------------------------------
    def house_site(self, near):
        """The nearest free household plot inside a market's reach and, once there is a fire
        station, inside its reach too: fed households that do not burn."""
        def inside(rects, x, z):
            return any(x + 1 >= a and x <= c and z + 1 >= b and z <= d for a, b, c, d in rects)
        markets, stations = self.reach(B.market), self.reach(B.fireStation)
        self.city.refresh()
        ring = 2 if self.spaced else 1
        for x, z in self.city.sites("Shack", near, ring=ring):
            if inside(markets, x, z) and (not stations or inside(stations, x, z)) and self.clear(x, z, ring + 1):
                return x, z
        return None

    def clear(self, x, z, ring):
        """No building within `ring` - 1 tiles of a 2 x 2 plot (the helper's ring only knows
        what this script placed)."""
        n = self.city.n
        for i in range(max(0, x - ring + 1), min(n, x + 2 + ring - 1)):
            for j in range(max(0, z - ring + 1), min(n, z + 2 + ring - 1)):
                if self.city.tiles[i][j]["building"]:
                    return False
        return True

    def build(self, name, near=None, keep=0, rot=None, ring=1):
        """Places one building if the treasury (less `keep`) and the store pay for it."""
        if not self.affordable(name, keep):
            return None
        if name in HOUSES and self.count("Market"):
            site = self.house_site(near)
            if not site:
                self.note("no household plot left")
                return None
            near = site
        # resource plots are just big enough for their buildings: no free border there
        if self.city.types[self.city.type_of(name)]["zoneReq"] != 99:
            ring = 0
        elif self.spaced:
            ring = 1 if name in HOUSES else 2
        at = self.city.place(name, near=near, rot=rot, ring=ring)
        if at:
            self.note("built %s at %s" % (name, at))
        return at

    def produce(self, name, keep=None):
        """Queues workshop items while the inputs last, keeping `keep` (good: amount) in store."""
        keep = keep or {}
        t = self.city.types[self.city.type_of(name)]
        for lb in self.mine(name, done=True):
            if not lb["active"]:
                continue
            it = self.items()
            n = 10 - lb["productionQue"]
            for good, amount in ((t["inputTypeA"], t["inputAmountA"]), (t["inputTypeB"], t["inputAmountB"])):
                if good:
                    n = min(n, (it[good + "Stockpile"] - keep.get(good, 0)) // amount)
            if n > 0:
                self.order(lb, n)

    def play_month(self):
        self.month()
        for text in list(self.watch):
            if self.g.seen(text):  # the story's events, recorded where they happen
                self.g.expect(text)
                self.note(text)
                self.watch.remove(text)
        self.collect()
        for lb in self.clear_ruins():
            self.note("cleared the ruin of %s" % self.kind(lb))
        if self.spaced:
            self.lost = []  # the colony's lumber is all it will have: kept for its goals
        elif self.rebuild() is False and self.lost:
            self.note("waiting to rebuild %s" % self.city.types[self.lost[0][0]]["bldName"])

    # --- episodes --------------------------------------------------------------------------
    def wait_for_goals(self, step, limit):
        """Runs month by month with the episode's own step until the goals are reached."""
        start = self.now()
        while not self.goals_done():
            if self.now() - start > limit:
                raise RuntimeError("goals not reached in %d months: %s" %
                                   (limit, self.g.dump("GlobalScript.currentEpisode.goals")))
            step()
            self.play_month()
        self.note("goals reached")

    # --- keeping a city in balance ---------------------------------------------------------
    def grow(self, plan, centre, keep=0):
        """Builds down `plan`, a list of (name, wanted count, near): the first missing entry
        that is affordable. A staffed building comes only after a household for it."""
        def wish(name, wanted, near):
            def act():
                if self.count(name) >= wanted:
                    return True
                if name in STAFFED and self.houses() <= self.jobs():
                    if not self.affordable("Shack", keep + self.cost(name)):
                        return False
                    if not self.build("Shack", near=centre, keep=keep):
                        self.new_quarter(keep)
                        return False
                if not self.affordable(name, keep):
                    return False
                self.build(name, near=near, keep=keep)
                return True  # or no ground left: the next entry all the same
            return name, act, True
        self.build_down([wish(*entry) for entry in plan])

    def new_quarter(self, keep):
        """The markets' blocks are full: a market for the next block of households, and once
        it stands a fire station beside it (households go only where one covers them)."""
        for c in self.quarters:
            if not any(abs(lb["xPos"] - c[0]) <= 2 and abs(lb["zPos"] - c[1]) <= 2 for lb in self.mine("Market")):
                self.build("Market", near=c, keep=keep)
                return
            if self.mine("Fire station") and not any(abs(lb["xPos"] - c[0] - 3) <= 3 and abs(lb["zPos"] - c[1]) <= 3
                                                     for lb in self.mine("Fire station")):
                self.build("Fire station", near=(c[0] + 3, c[1]), keep=keep)
                return

    def rebuild_first(self, kind):
        """After a fire or an earthquake: the market that feeds the households, the households,
        the fire station, then the rest."""
        return {B.market: 0, B.shack: 1, B.abode: 1, B.residence: 1, B.fireStation: 2}.get(kind, 3)

    def residences(self, wanted=2):
        """Two households on the block's east edge become residences: a fountain gives them
        their fancy area, then each goes up Shack -> Abode -> Residence."""
        fancy = self.standing(B.abode, B.residence)
        if len(fancy) < wanted:
            shacks = sorted(self.mine("Shack", done=True), key=lambda lb: (-lb["xPos"], lb["zPos"]))
            if not shacks:
                return
            lb = shacks[0]
            if not self.fancy(lb):
                if not self.mine("Fountain"):  # one at a time: it takes two months
                    self.build("Fountain", near=(lb["xPos"] + 2, lb["zPos"]), ring=0)
                return
            self.upgrade(lb)
            return
        for lb in fancy:
            if lb["type"] == B.abode and lb["constCompleted"] and self.fancy(lb):
                self.upgrade(lb)

    def fancy(self, lb):
        self.city.refresh()
        return any(self.city.tiles[x][z]["fancyAccess"] > 0
                   for x in range(lb["xPos"], lb["xPos"] + 2) for z in range(lb["zPos"], lb["zPos"] + 2))

    def upgrade(self, lb):
        it = self.items()
        if it["lumberStockpile"] < 2 or it["marbleStockpile"] < 2:
            return
        self.at(lb, "ConstructionScript.upDownGradeBld 1")
        self.note("upgraded the %s at %s" % (self.kind(lb), lb["id"]))

    def food_reserve(self):
        return 2 * self.houses() + 2

    def report(self):
        it = self.items()
        self.note(" ".join("%s=%s" % (k, it[k]) for k in (
            "treasury", "authority", "workerSupply", "workerDemand", "foodStockpile", "woolStockpile",
            "oilStockpile", "lumberStockpile", "marbleStockpile", "bronzeStockpile", "weaponStockpile",
            "sculptureStockpile", "currentStockpile", "stockpileCapacity")))


# --- the campaign ------------------------------------------------------------------------------
CORINTH = (25, 22)      # the market; households, fire station and market share this block
ANAKTORION = (45, 38)   # between the copper of (34, 40) and the marble of (54, 34)
ATHENS, ANAKTORION_CITY = 1, 5


def corinth_founding(b):
    """Episodes 1 and 2: a weaponsmith, then a fishing and weapon-making town with a palace."""
    g = b.g
    b.read_episode_panel("Corinth", 1, "The ideal location", "1  Weaponsmith\\n100  Silver\\n")
    g.cmd("press episodePanel close")
    b.city = City(g)
    g.comment("The weaponsmith alone reaches both goals: 110 silver less its 10.")
    b.build("Weaponsmith", near=(34, 24))
    b.wait_for_goals(lambda: None, 3)
    b.end_episode()
    b.read_episode_panel("Corinth", 2, "East and west", "Level 1 palace\\n80  Silver for colony\\n")
    g.cmd("press episodePanel close")
    g.comment("Fisheries feed the households through the market, the copper becomes weapons for\n"
              "Athens, and the quarry's marble goes into the palace.")
    plan = [("Market", 1, CORINTH), ("Fishery", 1, (22, 10)), ("Bronze smelter", 1, (20, 40)),
            ("Lumber mill", 1, (8, 30)), ("Fishery", 2, (22, 10)), ("Marble quarry", 1, (56, 28)),
            ("Lumber mill", 2, (10, 30)), ("Fire station", 1, (28, 22)), ("Trade station", 1, (36, 20)),
            ("Fishery", 3, (22, 10))]

    def step():
        it = b.items()
        if b.count("Palace") == 0 and it["marbleStockpile"] >= 10:
            b.build("Palace", near=(42, 17))
        b.grow(plan, CORINTH)
        b.produce("Weaponsmith")
        b.trade(ATHENS, sells=[(3, "weapon", 0), (2, "food", b.food_reserve())])
        if b.now() % 12 == 0:
            b.report()
    b.wait_for_goals(step, 240)
    b.report()
    b.end_episode()


def anaktorion(b):
    """Episodes 3 and 4: the colony's quarries and smelters, weapons for Athens, a temple."""
    g = b.g
    b.read_episode_panel("Corinth", 3, "Into the unknown", "1  Bronze smelter\\n1  Marble quarry\\n10  Marble\\n")
    g.cmd("press episodePanel close")
    b.city = City(g)
    g.comment("Anaktorion: two quarries fill the store with marble while farms feed the settlers.")
    b.spaced = True
    b.quarters = [(45, 52), (60, 46), (30, 48)]
    # Anaktorion has no forest and no partner that sells lumber: the 75 the settlers bring are
    # all it has, so only what the two episodes need is built (the temple's 18 kept back).
    plan = [("Market", 1, ANAKTORION), ("Bronze smelter", 1, (36, 42)),
            ("Marble quarry", 1, (54, 36)), ("Farm", 1, (24, 14)), ("Sculptor", 1, (50, 30))]
    state = {"temple": False}

    def step():
        it = b.items()
        ep4 = state["temple"]
        ready = ep4 and b.count("Modest temple") == 0 and it["sculptureStockpile"] >= 3
        if ready:
            b.build("Modest temple", near=(45, 46))
        # once the sculptures are there, the silver waits for the temple
        b.grow(plan, ANAKTORION, keep=50 if ready and b.count("Modest temple") == 0 else 0)
        if ep4 and b.count("Modest temple") == 0 and it["sculptureStockpile"] < 3:
            q = sum(lb["productionQue"] for lb in b.mine("Sculptor"))
            if it["sculptureStockpile"] + q < 3:
                b.produce("Sculptor")
        # bronze for the goal, for the bandits and for the sculptures stays in store
        b.produce("Weaponsmith", keep={"bronze": 18 if ep4 else 0, "lumber": 2})
        b.trade(ATHENS, sells=[(3, "weapon", 0), (2, "food", b.food_reserve())])
        if b.now() % 12 == 0:
            b.report()
    b.wait_for_goals(step, 120)
    b.report()
    b.end_episode()
    b.read_episode_panel("Corinth", 4, "Time to deliver", "1  Temple\\n10  Bronze\\n10  Marble\\n")
    g.cmd("press episodePanel close")
    g.comment("A sculptor makes the temple's three sculptures; the bronze kept back also covers\n"
              "the bandits' share.")
    state["temple"] = True
    b.watch = ["Stockpile raided!"]
    b.wait_for_goals(step, 240)
    b.report()
    b.end_episode()


def glorious_corinth(b):
    """Episode 5: residences by a fountain, the colony's marble for a grand temple."""
    g = b.g
    b.read_episode_panel("Corinth", 5, "A glorious city", "2  Residences\\n12  Citizens\\n1  Grand temple\\n")
    g.comment("Back in Corinth. A second trade station buys the colony's marble, a sculptor makes the\n"
              "grand temple's five sculptures, a herder and Athens' oil keep two residences.")
    g.cmd("press episodePanel close")
    b.city = City(g)
    b.spaced = False
    b.quarters = [(16, 40), (16, 48)]  # open ground north of the block, for the twelve citizens
    b.watch = ["Delivery from Anaktorion"]
    plan = [("Trade station", 2, (36, 16)), ("Sculptor", 1, (46, 26)), ("Herder", 1, (60, 20)),
            ("Farm", 1, (64, 20)), ("Fishery", 4, (22, 10))]

    def sculptures_owed():
        made = b.items()["sculptureStockpile"] + sum(lb["productionQue"] for lb in b.mine("Sculptor"))
        return 0 if b.count("Grand temple") else max(0, 5 - made)

    def step():
        it = b.items()
        temple = b.count("Grand temple") > 0
        if not temple and it["sculptureStockpile"] >= 5 and it["marbleStockpile"] >= 40:
            b.build("Grand temple", near=(52, 40))
        b.grow(plan, CORINTH, keep=0 if temple else 70)
        if b.count("Trade station") >= 2:
            b.residences()
        if not temple and it["currentStockpile"] > it["stockpileCapacity"] - 12:
            b.build("Warehouse", near=(45, 30))
        if sculptures_owed():
            b.produce("Sculptor")
        # the grand temple's 22 lumber comes first
        b.produce("Weaponsmith", keep={"bronze": sculptures_owed(), "lumber": 2 if temple else 24})
        b.trade(ATHENS, sells=[(3, "weapon", 0)], buys=[(0, "oil", 3, 80)])
        marble_wanted = 0 if temple else 45
        b.trade(ANAKTORION_CITY, buys=[(0, "marble", marble_wanted, 70), (1, "bronze", sculptures_owed(), 70)])
        if b.now() % 12 == 0:
            b.report()
    b.wait_for_goals(step, 240)
    b.report()
    b.end_episode(last=True)


def completion(b):
    """The campaign is finished: its flag and length, the done keys and the two sandbox cities."""
    g = b.g
    g.cmd("dump GlobalScript.currentCampaign.campDuration")
    g.expect('"dump":"GlobalScript.currentCampaign.campDuration","value":%d' % b.now())
    g.cmd("ui episodePanel")
    g.expect("Corinth & Anaktorion are now available in sandbox mode")
    b.check_completion(("Corinth done", "Anaktorion done"), {"city4": "Corinth", "city5": "Anaktorion"})


HEADER = """The Corinth campaign played through, all five episodes, from the campaign menu with the real
operations: no battle comes (no city of this world turns hostile), the colony's bandit raid
takes its bronze, and the campaign completes with both cities unlocked in sandbox mode.
Corinth lives from fish and from weapons sold to Athens; Anaktorion from its quarries and
smelters; back home the colony's marble, bought through a second trade station, and a
sculptor's five sculptures go into the grand temple.
Recorded by scripts/playbot/corinth.py; rerun it after rule changes."""


def main():
    b = Bot()
    g = b.g
    g.call("GlobalScript.openCampSelection")
    g.call("GlobalScript.selectCamp", "Corinth campaign")
    g.cmd("press campPage start")
    corinth_founding(b)
    anaktorion(b)
    glorious_corinth(b)
    completion(b)
    g.write(SCN, HEADER)
    b.close()
    print("wrote %s: %d lines" % (SCN, len(g.lines)))


if __name__ == "__main__":
    main()
