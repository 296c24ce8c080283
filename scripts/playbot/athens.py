"""Plays the Athens campaign from a fresh start and records tests/scenarios/campaign_athens.scn.

Strategy. Every month the bot collects what waits in the buildings (leaving goods in them when
the store would fill up with what is not needed), orders weapons, soldiers and sculptures at the
workshops, clears rubble and puts back what fire or an earthquake destroyed, and builds at most
one thing: a household whenever there are more jobs than households (an idle citizen drifts into
abandonment, an unstaffed workshop produces nothing), a fishery when food runs short, otherwise
the next building of the episode's plan. Mints pay for it all; shacks need nothing but food, so
a city of shacks and parks survives where abodes starve for wool. Athens (episodes 1, 2, 5, 6)
starts with a lumber mill and a fire station before its first houses, because a city without
lumber stalls and a city without fire cover burns. Histiaia (episodes 3 and 4) is a farm colony
that asks Athens for silver and sends two silver gifts in a row to Lamia to lift its opinion to
five, which opens trade. Back in Athens a smelter, weaponsmiths and barracks raise an army that
marches on Andros as soon as it is big enough. In the last episode the army is held at 25, the
most that Sparta, hostile after its insults, still dares to attack, and its attack is met at
home under the tower. Every battle (the march and the attack on the city) is fought through the
shared battle routine with each enemy stance answered from the console.

    python3 scripts/playbot/athens.py     (OIKIST_BIN picks the binary)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from oikbot import BldType as B, City, Player, ROOT, HOUSES, STAFFED  # noqa: E402

OUT = os.environ.get("ATHENS_OUT", os.path.join(ROOT, "tests", "scenarios", "campaign_athens.scn"))
T = {"Shack": B.shack, "Abode": B.abode, "Market": B.market, "Palace": B.palace, "Farm": B.farm,
     "Olive grove": B.oliveGrove, "Park": B.park, "Lumber mill": B.lumberMill, "Marble quarry": B.marbleQuarry,
     "Bronze smelter": B.bronzeSmelter, "Fishery": B.fishery, "Herder": B.herder, "Sculptor": B.sculptor,
     "Weaponsmith": B.weaponsmith, "Fire station": B.fireStation, "Theatre": B.theatre,
     "Grand temple": B.grandTemple, "Barracks": B.barracks, "Tower": B.tower, "Mint": B.mint,
     "Warehouse": B.warehouse}
WORLD = {"Athens": 0, "Sparta": 1, "Corinth": 2, "Lamia": 3, "Naxos": 4, "Histiaia": 5, "Andros": 6}


def log(*a):
    print(*a, file=sys.stderr, flush=True)


class Bot(Player):
    def __init__(self):
        super().__init__()
        self.hub = None        # centre of the housing block: its market
        self.zones = []        # rectangles (x0, z0, x1, z1) where households get market and fire cover
        self.episode_months = []
        self.want_sculptures = 0
        self.fish_at = FISH_AT
        self.courting = None   # the world city that gets silver gifts
        self.blocks_left = []  # further housing blocks, for when the first is full
        # goods beyond these stay in the buildings, so that the store keeps room for the rest
        self.keep = {"food": 30, "oil": 8, "wool": 8, "lumber": 45, "marble": 40}
        self.army_cap = 99     # soldiers beyond this are not trained

    # --- placing -------------------------------------------------------------------------
    def new_city(self):
        self.city = City(self.g)

    def place(self, name, near=None, within=None):
        """Places a building nearest `near`; `within` limits the footprint to rectangles that
        overlap it (households need the market's and the fire station's cover)."""
        k = T[name]
        c = self.city
        c.refresh()
        t = c.types[k]
        if near == FIRE and name == "Fire station":
            c.taken -= {(i, j) for i in range(FIRE[0] - 1, FIRE[0] + t["width"] + 1)
                        for j in range(FIRE[1] - 1, FIRE[1] + t["depth"] + 1)}
        sites = c.sites(k, near or self.hub)
        if within:
            sites = [s for s in sites if all(self.overlaps(s, t, r) for r in within)]
        for x, z in sites[:6]:
            before = c.count()
            out = "\n".join(self.g.cmd("place %d %d %d" % (k, x, z)))
            if c.count() > before:
                for i in range(x, x + t["width"]):
                    for j in range(z, z + t["depth"]):
                        c.taken.add((i, j))
                log("placed", name, x, z, "month", self.now())
                return (x, z)
            self.g.cmd("call ConstructionScript.cancelBld")
            if "enough" in out or "Not" in out or "Can only" in out or "No " in out:
                log("refused", name, out)
                return None
            for i in range(x, x + t["width"]):
                for j in range(z, z + t["depth"]):
                    c.taken.add((i, j))
        return None

    @staticmethod
    def overlaps(s, t, r):
        x, z = s
        return x <= r[2] and x + t["width"] - 1 >= r[0] and z <= r[3] and z + t["depth"] - 1 >= r[1]

    def cost_ok(self, name, reserve=0):
        return self.affordable(T[name], reserve)

    # --- the monthly round ---------------------------------------------------------------
    def leave_in(self, b, it):
        """Silver is always fetched, soldiers while the army has room; goods beyond self.keep
        stay in their buildings, so that the store keeps room for the rest."""
        out = self.city.types[b["type"]]["outputType"]
        if out == "silver":
            return False
        if out == "soldier":
            return it["currentArmySize"] >= it["maxArmySize"]
        return it["currentStockpile"] >= it["stockpileCapacity"] or it.get(out + "Stockpile", 0) >= self.keep.get(out, 100)

    def tend(self):
        """What a player does every month: clear rubble, collect, order workshop production."""
        for b in self.clear_ruins(free_ground=False):
            log("ruin", b["type"], b["xPos"], b["zPos"], "month", self.now())
        self.collect()
        for b in self.placed():
            t = self.city.types[b["type"]]
            if not b["ruins"] and b["constCompleted"] and t["manualProd"] and b["active"] and b["productionQue"] < 2:
                self.produce(b, t, self.items())

    def produce(self, b, t, inv):
        a, bb = t["inputTypeA"], t["inputTypeB"]
        if inv[a + "Stockpile"] < 1 or (bb and inv[bb + "Stockpile"] < 1):
            return
        if b["type"] == T["Sculptor"] and self.sculptures_needed(inv) <= 0:
            return
        if b["type"] == T["Barracks"] and inv["currentArmySize"] + self.soldiers_coming() \
                >= min(inv["maxArmySize"], self.army_cap):
            return
        self.order(b)

    def soldiers_coming(self):
        return sum(b["productionQue"] + b["storedProduce"] for b in self.standing(B.barracks))

    def sculptures_needed(self, inv):
        return self.want_sculptures - inv["sculptureStockpile"]

    def tally(self):
        n = {"jobs": 0}
        for b in self.placed():
            if not b["ruins"]:
                n[b["type"]] = n.get(b["type"], 0) + 1
                n["jobs"] += b["type"] in STAFFED
        for k in range(31):
            n.setdefault(k, 0)
        return n

    def put_back_first(self, plan):
        """What fire or an earthquake took goes first in the plan, near where it stood;
        households come back through the house-per-job rule."""
        while self.lost:
            kind, x, z = self.lost.pop()
            if kind not in HOUSES:
                plan.insert(0, ([n for n, v in T.items() if v == kind][0], (x, z)))

    def grow(self, plan):
        """One building a month at most: rubble first, then a house for every job, then the plan."""
        self.put_back_first(plan)
        n = self.tally()
        houses = n[0] + n[1] + n[2]
        inv = self.items()
        # one household beyond the jobs when a job still stands empty (a barracks without its man)
        if houses < n["jobs"] or (houses == n["jobs"] and inv["workerDemand"] > inv["workerSupply"]):
            kind = "Park" if self.items()["authority"] < 6 else self.house_kind()
            if self.cost_ok(kind):
                if self.place(kind, PARKS_AT if kind == "Park" else self.hub,
                              None if kind == "Park" else self.zones) is None:
                    log("no room for a house")
                    self.new_block()
            return
        # a fishery feeds four households, a herder keeps five abodes in wool
        if 4 * n[T["Fishery"]] < houses + 1 and self.items()["foodStockpile"] < 12:
            need = ("Fishery", self.fish_at)
        elif plan:
            need = plan[0]
        else:
            return
        if self.cost_ok(need[0], 5):
            done = self.place(*need) is not None
            if plan and need is plan[0] and (done or self.cost_ok(need[0], 5)):
                # placed, or no ground for it (its deposit is used up): move on either way
                if not done:
                    log("no site for", need[0])
                plan.pop(0)

    def new_block(self):
        """The housing block is full: a second one with its own market and fire station."""
        if self.blocks_left and self.cost_ok("Market", 20) and self.cost_ok("Fire station", 20):
            market, fire = self.blocks_left.pop(0)
            m, f = self.place("Market", market), self.place("Fire station", fire)
            if m and f:
                self.hub = m
                self.zones = [self.zone(B.market, *m), self.zone(B.fireStation, *f)]

    def house_kind(self):
        """Abodes pay three times a shack's tax and cost no authority, but each needs a wool a
        year: a herder makes five."""
        lbs = [b for b in self.placed() if not b["ruins"]]
        abodes = sum(b["type"] == T["Abode"] for b in lbs)
        herders = sum(b["type"] == T["Herder"] for b in lbs)
        return "Abode" if abodes < 5 * herders else "Shack"

    def follow(self, plan):
        """A fixed plan, with whatever burnt down put back first."""
        self.put_back_first(plan)
        if plan and self.cost_ok(plan[0][0]) and self.place(*plan[0]) is not None:
            plan.pop(0)

    def send_army(self, nr, soldiers):
        if not self.march(nr, soldiers):
            raise RuntimeError("march refused, month %d: %s" % (self.now(), self.cities()[nr]))
        log("army of", soldiers, "marches, month", self.now())

    def diplomat_free(self, c):
        return c["visable"] and super().diplomat_free(c)

    def diplomacy(self):
        """Silver gifts to the city being courted; silver asked of the mother city."""
        cs = self.cities()
        if self.courting is not None:
            c = cs[self.courting]
            price = 15 + 5 * abs(c["opinion"])
            # the gifts go in a row once both are paid for, before the opinion can sink again
            need = price if c["opinion"] >= 4 else price + price + 5
            if not c["canTrade"] and self.diplomat_free(c) and self.items()["treasury"] >= need:
                self.gift(self.courting, 2)
                log("gift to", c["name"], price, "month", self.now())
        for nr, c in enumerate(cs):
            if c["status"] == 3:
                self.ask_silver(nr)

    def ask_silver(self, nr):
        """Sends a diplomat asking for silver when the city is likely to agree."""
        c = self.cities()[nr]
        if not self.diplomat_free(c):
            return
        army = round(self.items()["currentArmySize"] / 6)
        chance = (army - c["militaryStr"]) * 0.1 + 0.15 + c["opinion"] * 0.1 + (0.1 if c["canTrade"] else 0)
        if chance - 0.1 < 0.3:
            return
        self.demand(nr, 2)
        log("asked", c["name"], "for silver, chance", chance - 0.1)

    def months(self, n=1):
        for _ in range(n):
            self.month()
            self.tend()

    # --- the campaign --------------------------------------------------------------------
    def start(self):
        g = self.g
        g.comment("Campaign menu: the Athens campaign, first episode.")
        g.call("GlobalScript.openCampSelection")
        g.call("GlobalScript.selectCamp", "Athens campaign")
        g.cmd("press campPage start")
        self.check_panel(1)
        g.cmd("press episodePanel close")

    def check_panel(self, nr):
        lab = self.read_episode_panel("Athens", nr)
        log("episode", nr, lab["goals"].replace("\n", " | "))

    def next_episode(self, nr):
        """Records the end of episode nr and moves on with the panel's next button."""
        m = self.end_episode(last=nr == 6)
        self.episode_months.append(m)
        log("episode", nr, "done at month", m)


# --- Athens ----------------------------------------------------------------------------
MARKET = (28, 60)           # the housing block sits on open ground west of the olive hills
FIRE = (31, 63)             # its fire station, reserved from the start
PARKS_AT = (16, 72)
BIG_AT = (45, 72)           # palace, theatre and temple: fancy buildings need no cover
FISH_AT, MILL_AT, MARBLE_AT, COPPER_AT, ROCK_AT, FERTILE_AT = (42, 6), (62, 44), (68, 66), (74, 40), (41, 44), (40, 24)

# What the city grows into during the second episode, in order. A household is added for every
# job first, so no workshop waits long for a worker and no citizen for a job.
ATHENS_PLAN = [
    ("Fishery", FISH_AT), ("Mint", BIG_AT), ("Lumber mill", MILL_AT), ("Mint", BIG_AT),
    ("Marble quarry", MARBLE_AT), ("Mint", BIG_AT), ("Palace", BIG_AT), ("Mint", BIG_AT),
    ("Lumber mill", MILL_AT), ("Mint", BIG_AT), ("Marble quarry", MARBLE_AT),
]

# Back in Athens the city arms itself: Andros (strength 3) defends with 15 to 21 soldiers and a
# barracks trains one soldier every three months; the tower shoots at attackers.
ARMY_PLAN = [
    ("Bronze smelter", COPPER_AT), ("Weaponsmith", BIG_AT), ("Barracks", BIG_AT), ("Tower", ROCK_AT),
    ("Barracks", BIG_AT), ("Weaponsmith", BIG_AT), ("Warehouse", BIG_AT),
]
MARCH_AT = 16   # a lost battle still costs Andros two strength points, so marching early pays
SECOND_BLOCK = ((28, 76), (31, 79))   # market and fire station of the second housing block


def athens_first(bot):
    """Episode 1: six households round a market, an olive grove and parks for authority."""
    g = bot.g
    g.comment("Episode 1: a lumber mill, a fire station, a market with an abode and five shacks, an "
              "olive grove and two parks for authority.")
    bot.new_city()
    bot.hub = MARKET
    bot.blocks_left = [SECOND_BLOCK]
    bot.place("Market", MARKET)
    fire = bot.city.types[T["Fire station"]]
    for i in range(FIRE[0] - 1, FIRE[0] + fire["width"] + 1):
        for j in range(FIRE[1] - 1, FIRE[1] + fire["depth"] + 1):
            bot.city.taken.add((i, j))
    bot.zones = [bot.zone(B.market, *MARKET), bot.zone(B.fireStation, *FIRE)]
    # lumber and fire cover first in the staffing order: without them the city stalls or burns
    bot.place("Lumber mill", MILL_AT)
    bot.place("Fire station", FIRE)
    for kind in ["Abode"] + ["Shack"] * 5:
        bot.place(kind, MARKET, bot.zones)
    bot.place("Olive grove", FERTILE_AT)
    for _ in range(2):
        bot.place("Park", PARKS_AT)
    while not bot.goals_done():
        bot.months(1)
    bot.next_episode(1)


def athens_build_up(bot):
    """Episode 2: the city grows on mints until the palace stands and 70 silver are put aside."""
    g = bot.g
    bot.check_panel(2)
    g.cmd("press episodePanel close")
    g.comment("Episode 2: fisheries, mints, lumber mills, quarries and a palace, a shack for every job.")
    bot.want_sculptures = 7
    plan = list(ATHENS_PLAN)
    armed = False
    while True:
        bot.months(1)
        bot.grow(plan)
        if bot.now() % 3 == 0:
            bot.ask_silver(WORLD["Corinth"])
        inv = bot.items()
        if bot.goals_done():
            break
        if bot.now() % 24 == 0:
            log("month", bot.now(), "next", plan[:1], inv)
        if bot.now() > 900:
            raise RuntimeError("episode 2 did not finish")
    bot.athens = (bot.hub, bot.zones, bot.blocks_left)
    bot.next_episode(2)


HIST_FERTILE = (40, 26)
HIST_HOMES = (40, 40)
HIST_PARKS = (52, 44)
HIST_FOREST = (10, 42)


def histiaia_found(bot):
    """Episode 3: two farms worked from two abodes (no authority cost), and silver gifts to Lamia
    until its opinion reaches the five that opens trade; Athens is asked for silver meanwhile."""
    g = bot.g
    bot.check_panel(3)
    g.cmd("press episodePanel close")
    g.comment("Episode 3: two farms, a lumber mill, a fire station, shacks, a market and a mint; silver "
              "gifts to Lamia, silver asked of Athens.")
    bot.new_city()
    bot.hub = HIST_HOMES
    bot.zones = None
    for _ in range(2):
        bot.place("Farm", HIST_FERTILE)
    bot.hub = HIST_HOMES
    # shacks need nothing but food, which the farms grow; abodes would also want wool
    # no forest is worked unless we work it: the starting lumber is all there is
    bot.place("Lumber mill", HIST_FOREST)
    bot.place("Fire station", HIST_HOMES)
    for _ in range(4):
        bot.place("Shack", HIST_HOMES)
    bot.courting = WORLD["Lamia"]
    plan = [("Market", HIST_HOMES), ("Mint", HIST_HOMES), ("Shack", HIST_HOMES)]
    while not bot.goals_done():
        bot.follow(plan)
        bot.diplomacy()
        bot.months(1)
        if bot.now() > 2000:
            raise RuntimeError("episode 3 did not finish")
    bot.next_episode(3)


def histiaia_grow(bot):
    """Episode 4: four farms in all, each with its shack, and parks for the authority the shacks cost."""
    g = bot.g
    bot.check_panel(4)
    g.cmd("press episodePanel close")
    g.comment("Episode 4: two more farms and shacks, parks for authority.")
    plan = [("Farm", HIST_FERTILE), ("Shack", HIST_HOMES), ("Farm", HIST_FERTILE), ("Shack", HIST_HOMES),
            ("Park", HIST_PARKS), ("Park", HIST_PARKS), ("Park", HIST_PARKS), ("Park", HIST_PARKS)]
    bot.courting = None
    while not bot.goals_done():
        # a park more whenever the plan is built and the authority still falls short
        if not plan and bot.items()["authority"] < 15:
            plan.append(("Park", HIST_PARKS))
        bot.follow(plan)
        bot.diplomacy()
        bot.months(1)
        if bot.now() > 2000:
            raise RuntimeError("episode 4 did not finish")
    bot.next_episode(4)


def athens_return(bot):
    """Episode 5: a tower on the rock, and an army from smelters, weaponsmiths and barracks that
    marches on Andros; the battle is fought with every stance answered."""
    g = bot.g
    bot.check_panel(5)
    g.cmd("press episodePanel close")
    g.comment("Episode 5: a smelter, weaponsmiths and barracks for soldiers, a tower; the march on Andros.")
    bot.new_city()
    bot.hub, bot.zones, bot.blocks_left = bot.athens
    plan = list(ARMY_PLAN)
    andros = WORLD["Andros"]
    while not bot.goals_done():
        bot.months(1)
        bot.grow(plan)
        inv = bot.items()
        conflict = g.dump("WorldScript.conflictData")
        c = bot.cities()[andros]
        enough = min(MARCH_AT, 5 * c["militaryStr"] + 1)
        if conflict["enemyCity"] == 99 and c["status"] == 1 and inv["authority"] >= 4 \
                and inv["currentArmySize"] >= enough and bot.diplomat_free(c):
            bot.send_army(andros, inv["currentArmySize"])
        if bot.now() % 12 == 0:
            log("month", bot.now(), "plan", plan[:1], "army", inv["currentArmySize"], inv["maxArmySize"],
                "treasury", inv["treasury"], "bronze", inv["bronzeStockpile"], "weapons", inv["weaponStockpile"],
                "andros", c["militaryStr"], c["status"], conflict["battleType"])
        if bot.now() > 1200:
            raise RuntimeError("episode 5 did not finish")
    bot.next_episode(5)


def athens_jewel(bot):
    """Episode 6: a sculptor for the statues, quarries for the marble, then the theatre and the
    grand temple; twelve citizens come with the houses kept level with the jobs."""
    g = bot.g
    bot.check_panel(6)
    g.cmd("press episodePanel close")
    g.comment("Episode 6: a sculptor and quarries, a theatre and a grand temple, twelve citizens.")
    bot.want_sculptures = 7
    # Sparta (strength 5, its opinion of us sunk by its insults) attacks only an army of at most
    # five soldiers for each point of its strength: the army is held at 25, and the city meets
    # the attack at home, where the tower shoots at the attackers.
    bot.army_cap = 25
    plan = [("Sculptor", BIG_AT), ("Marble quarry", MARBLE_AT), ("Marble quarry", MARBLE_AT),
            ("Warehouse", BIG_AT), ("Theatre", BIG_AT), ("Marble quarry", MARBLE_AT), ("Grand temple", BIG_AT)]
    while not bot.goals_done():
        bot.months(1)
        bot.grow(plan)
        if bot.now() % 12 == 0:
            inv = bot.items()
            log("month", bot.now(), "plan", plan[:1], "treasury", inv["treasury"], "marble",
                inv["marbleStockpile"], "sculptures", inv["sculptureStockpile"], "citizens", inv["workerSupply"])
        if bot.now() > 1800:
            raise RuntimeError("episode 6 did not finish")
    bot.next_episode(6)


def check_completion(bot):
    """The campaign is complete, both cities are marked done and their sandboxes open."""
    bot.check_completion(("Athens done", "Histiaia done"), {"city1": "Athens", "city2": "Histiaia"})


HEADER = """The whole Athens campaign from a fresh start, played with the ordinary operations only
(building, collecting, ordering at workshops, clearing rubble, the world map's diplomats, the
army's dispatch panel and the battle routine with every enemy stance answered).
Recorded by scripts/playbot/athens.py; rerun it after rule changes.
Athens: a lumber mill, a fire station, a market with shacks, an olive grove and parks end the
first episode; mints, fisheries, a quarry and a palace the second (eight citizens, 70 silver).
Histiaia: farms, shacks, a market and a mint, and two silver gifts to Lamia that lift its opinion
to five and open trade (third episode); two more farms and four parks for authority (fourth).
Back in Athens (fifth episode) a smelter, weaponsmiths and barracks raise an army that conquers
Andros in battle, and a tower stands on the rock; the sixth episode adds a sculptor, quarries, a
theatre and a grand temple, and holds the army at 25, the most that Sparta (strength 5, hostile
after its insults) still dares to attack: its attack of 34 is beaten off at Athens. Checked at
the end: the campaign is completed, "Athens done" and "Histiaia done" are set and both cities
are offered in the sandbox menu.
"""


def main():
    bot = Bot()
    try:
        bot.start()
        athens_first(bot)
        athens_build_up(bot)
        histiaia_found(bot)
        histiaia_grow(bot)
        athens_return(bot)
        athens_jewel(bot)
        check_completion(bot)
        bot.g.write(OUT, HEADER)
    finally:
        log("episode end months", bot.episode_months, "battles", bot.battles)
        bot.g.close()


if __name__ == "__main__":
    main()
