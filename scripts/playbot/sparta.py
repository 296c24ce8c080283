"""Plays the Sparta campaign from the campaign menu and records tests/scenarios/campaign_sparta.scn.

    python3 scripts/playbot/sparta.py      (OIKIST_BIN picks the binary, default build/oikist)

Strategy. Sparta has copper, forest, marble and wide fertile fields but little silver, so the
city first builds what pays (lumber mills, four Mints, a quarry for their marble and a palace
for the house-tax bonus, the Forester advisor and an extra tax every two years) and then a
weapons chain: smelters (bronze) and lumber mills feed weaponsmiths, whose weapons feed
barracks. Every household sits in a slot touching one market zone and one fire station zone,
so none can catch fire; a second block opens when the first is full, and no more jobs are made
than there are slots. Each month the bot collects every building, orders weapons and soldiers,
clears ruins (the wish list rebuilds them) and keeps one household per job; Parks keep the
authority that expeditions need, and a hungry town moves a worker to an idle farm. The army
marches only when it outnumbers the most the enemy can muster by 30 percent, and every enemy
stance is answered in the battle; an attack on Sparta that the army at home could not clearly
beat is bribed away (should Sparta ever be conquered, it declares independence once its army
can win the ouster). The temple's god is Ares (army morale). In episode 3 the bot stays after
the goals are met until a third city is ruled, so that episode 4 (three cities and eleven
citizens) is complete as it begins, before the Messene uprising can break out.

SPARTA_SEED and SPARTA_OUT override the seed and the output file for trials.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from oikbot import ROOT, BldType as B, City, Player, HOUSES, STAFFED  # noqa: E402

SEED = int(os.environ.get("SPARTA_SEED", "10"))
OUT = os.environ.get("SPARTA_OUT", os.path.join(ROOT, "tests", "scenarios", "campaign_sparta.scn"))
MAX_MONTHS = 1500

# Where things go: the houses in town blocks; the fields to the south; copper to the west; the
# forest and the marble to the east; workshops east of the town, the palace and temple north.
# Two town blocks, each a grid of house slots around its own market and fire station; every
# slot touches both zones. The second block is opened when the first is full.
BLOCKS = [{"market": (21, 52), "fire": (25, 52), "z": range(46, 59, 2)},
          {"market": (21, 64), "fire": (25, 64), "z": range(60, 71, 2)}]
WORKS = (36, 52)
GRAND = (38, 64)
NEAR = {B.palace: GRAND, B.modestTemple: GRAND, B.park: GRAND}

# Resource buildings on a grid aligned with their deposits, so none wastes a site.
SITES = {B.bronzeSmelter: [(x, z) for z in (42, 44) for x in (8, 10, 12)],
         B.marbleQuarry: [(x, z) for z in (70, 72) for x in (72, 74)],
         B.lumberMill: [(x, z) for z in (50, 52, 54, 56) for x in (70, 72, 74, 76)],
         B.farm: [(x, z) for z in (40, 36, 32, 28, 24) for x in (20, 24, 28, 32, 36, 40)],
         B.herder: [(x, z) for z in (32, 28, 24, 20) for x in (52, 56, 60, 64)]}

# The young city's order of building: mills, Mints and a quarry for their marble, the fire
# station, more Mints and the palace.
EARLY = ((B.lumberMill, 1), (B.mint, 2), (B.lumberMill, 2), (B.marbleQuarry, 1), (B.fireStation, 1), (B.mint, 3),
         (B.palace, 1), (B.mint, 4), (B.lumberMill, 3))
# Weapons wait for this much lumber in store: the rest is kept for houses.
LUMBER_KEEP = 8
WOOL_AHEAD = 6
# The army marches with this many times the most soldiers the city can muster.
MARGIN = 1.3

# World city numbers of the first two targets.
MESSENE, TEGEA = 4, 3


class Sparta(Player):
    def __init__(self):
        # The scenario test starts every script on seed 1; the script's own seed line reseeds.
        super().__init__()
        self.g.cmd("seed %d" % SEED)
        self.episode_months = []
        self.seen_upto = 0
        self.announced = set()

    # --- starting -------------------------------------------------------------------------
    def start(self):
        g = self.g
        g.cmd("call GlobalScript.openCampSelection")
        g.cmd('call GlobalScript.selectCamp "Sparta campaign"')
        g.cmd("press campPage start")
        self.read_episode_panel("Sparta", 1, goals=self.GOALS[0])
        g.cmd("press episodePanel close")
        self.city = City(g)

    # --- building -------------------------------------------------------------------------
    def slots(self, block):
        return [(x, z) for z in block["z"] for x in range(17, 28, 2)
                if (x, z) not in (block["market"], block["fire"])]

    def house_capacity(self, lbs):
        """House slots of the blocks whose market stands."""
        markets = {(b["xPos"], b["zPos"]) for b in lbs if b["type"] == B.market and not b["ruins"]}
        return sum(len(self.slots(bl)) for bl in BLOCKS if bl["market"] in markets)

    def house_site(self):
        """The next free house slot."""
        self.city.refresh()
        lbs = self.placed()
        markets = {(b["xPos"], b["zPos"]) for b in lbs if b["type"] == B.market and not b["ruins"]}
        for bl in BLOCKS:
            if bl["market"] not in markets:
                continue
            for x, z in self.slots(bl):
                if self.city.fits(B.shack, x, z, ring=0):
                    yield (x, z)

    def place_house(self, kind):
        for x, z in self.house_site():
            return self.city.try_at(kind, x, z) is None
        return False

    def place_block(self, kind, lbs):
        """A market or fire station at the first block that lacks one."""
        have = {(b["xPos"], b["zPos"]) for b in lbs if b["type"] == kind and not b["ruins"]}
        key = "market" if kind == B.market else "fire"
        for bl in BLOCKS:
            if bl[key] not in have:
                return self.place_at(kind, [bl[key]])
        return False

    def place_at(self, kind, sites):
        self.city.refresh()
        for x, z in sites:
            if self.city.fits(kind, x, z, ring=0):
                return self.city.try_at(kind, x, z) is None
        return False

    def wanted(self, lbs, it):
        """The next buildings, most needed first."""
        n = lambda k: self.have(k, lbs=lbs)
        houses = n(B.shack) + n(B.abode) + n(B.residence)
        jobs = sum(n(k) for k in STAFFED)
        want = []
        # One household for every job: an unfilled job stops a building, an idle household
        # leaves. The first few are Shacks (cheap); later ones Abodes, which pay three times the
        # tax and cost no authority but need wool.
        if houses < jobs:
            want.append(B.shack if n(B.shack) < 6 or n(B.herder) == 0 else B.abode)
        if n(B.market) == 0:
            want.append(B.market)
        if houses >= self.house_capacity(lbs) - 2 and n(B.market) < len(BLOCKS):
            want.append(B.market)
        if n(B.market) >= 2 and n(B.fireStation) < 2:
            want.append(B.fireStation)
        # A farm feeds six households a year; the first stock carries the start.
        if n(B.farm) * 6 < houses - 1 or (n(B.farm) * 6 < houses + 2 and it["foodStockpile"] < 8):
            want.append(B.farm)
        # Silver is what the young city lacks most: Mints (12 a year each) come early, limited
        # by the marble they need; a quarry brings more of it.
        for kind, target in EARLY:
            if kind == B.fireStation and self.now() < 18:
                continue
            if kind == B.palace:
                if n(B.palace) == 0 and n(B.palaceLv1) == 0 and n(B.palaceLv2) == 0:
                    want.append(B.palace)
            elif n(kind) < target:
                want.append(kind)
        # A herder's wool keeps five Abodes; a rich town keeps one herder ahead, since the
        # first wool comes a year after it is built and an Abode without wool is left.
        if n(B.shack) >= 6 and n(B.herder) * 5 < n(B.abode) + (WOOL_AHEAD if it["treasury"] >= 100 else 3):
            want.append(B.herder)
        # Authority: an expedition costs 4 and needs more than 3, and a city without it
        # suffers; a Park needs no worker.
        if it["authority"] < 12 and it["treasury"] >= 40 and self.now() >= 60:
            want.append(B.park)
        building_store = any(b["type"] == B.warehouse and not b["constCompleted"] for b in lbs)
        if it["currentStockpile"] > it["stockpileCapacity"] - 12 and n(B.warehouse) < 6 and not building_store:
            want.append(B.warehouse)
        if self.episode() >= 1 and n(B.modestTemple) == 0:
            if n(B.sculptor) == 0:
                want.append(B.sculptor)
            if n(B.marbleQuarry) < 2:
                want.append(B.marbleQuarry)
            want.append(B.modestTemple)
        for kind, target in ((B.lumberMill, 5), (B.bronzeSmelter, 2), (B.weaponsmith, 1), (B.barracks, 1), (B.bronzeSmelter, 4), (B.weaponsmith, 2), (B.barracks, 2),
                             (B.lumberMill, 7), (B.bronzeSmelter, 6), (B.weaponsmith, 3), (B.barracks, 3), (B.marbleQuarry, 2), (B.lumberMill, 9), (B.mint, 3)):
            if n(kind) < target:
                want.append(kind)
        # Late on silver piles up while weapons wait for lumber and smiths.
        if it["treasury"] >= 150:
            for kind, target in ((B.lumberMill, 11), (B.weaponsmith, 5), (B.barracks, 4)):
                if n(kind) < target:
                    want.append(kind)
        return want

    def construct(self):
        """Builds down the wish list: a lack of silver waits (saving up for the next need), a lack
        of marble or sculptures passes to the next wish. Up to six buildings a month."""
        for _ in range(6):
            lbs, it = self.placed(), self.items()
            # No more jobs than house slots: an unfilled job idles the newest building, which
            # may be the farm that feeds the town.
            jobs = sum(self.have(k, lbs=lbs) for k in STAFFED)
            cap = self.house_capacity(lbs)
            stop = {}

            def wish(kind):
                def act():
                    t = self.city.types[kind]
                    if it["marbleStockpile"] < t["constMarble"] or it["sculptureStockpile"] < t["constSculptures"]:
                        return False
                    # Houses and mills first; everything else leaves lumber for the next house.
                    reserve = 0 if kind in HOUSES or kind == B.lumberMill else 4
                    if it["treasury"] < t["constMoney"] or it["lumberStockpile"] - t["constLumber"] < reserve:
                        stop[kind] = True
                        return False
                    if kind in STAFFED and jobs >= cap and kind not in (B.farm, B.herder):
                        return False
                    if kind in HOUSES:
                        placed = self.place_house(kind)
                    elif kind in (B.market, B.fireStation):
                        placed = self.place_block(kind, lbs)
                    elif kind in SITES:
                        placed = self.place_at(kind, SITES[kind])
                    else:
                        placed = self.city.place(kind, near=NEAR.get(kind, WORKS), ring=0) is not None
                    stop[kind] = not placed  # no ground for it: the month's building ends
                    return placed
                return kind, act, lambda: stop.get(kind, False)
            built, _ = self.build_down([wish(k) for k in self.wanted(lbs, it)], once=True)
            if not built:
                return

    def order_production(self):
        it = self.items()
        lbs = self.placed()
        bronze, lumber, weapons = it["bronzeStockpile"], it["lumberStockpile"], it["weaponStockpile"]
        room = it["maxArmySize"] - it["currentArmySize"]
        # Sculptures only for the temple: three, counting those on order and waiting.
        sculptures = it["sculptureStockpile"] + sum(b["productionQue"] + b["storedProduce"]
                                                    for b in lbs if b["type"] == B.sculptor)
        if any(b["type"] == B.modestTemple for b in lbs):
            sculptures = 99
        for b in lbs:
            if b["ruins"] or not b["constCompleted"] or not b["active"]:
                continue
            if b["type"] == B.barracks:
                room -= b["productionQue"] + b["storedProduce"]
        for b in lbs:
            if b["ruins"] or not b["constCompleted"] or not b["active"]:
                continue
            if b["type"] == B.weaponsmith and b["productionQue"] < 2 and bronze >= 1 and lumber >= LUMBER_KEEP:
                self.order(b)
                bronze -= 1
                lumber -= 1
            elif (b["type"] == B.sculptor and sculptures < 3 and it["marbleStockpile"] >= 1 and bronze >= 1
                  and b["productionQue"] == 0):
                self.order(b)
                bronze -= 1
                sculptures += 1
            elif b["type"] == B.barracks and b["productionQue"] < 2 and weapons >= 1 and room > 0:
                self.order(b)
                weapons -= 1
                room -= 1

    def hire_forester(self):
        """The palace's first advisor: the Forester, two more lumber from every mill, since
        lumber is what the grown city runs short of."""
        if self.palace() is None or self.items()["treasury"] < 20:
            return
        if self.g.dump("ConstructionScript.hiredAdvisors")[0] != 99:
            return
        self.hire(0, 7)
        print(self.now(), "advisor", self.g.dump("ConstructionScript.hiredAdvisors"), flush=True)

    def tax(self):
        """Every two years the palace raises a tax of one year's house taxes, for 3 authority,
        when it brings ten silver or more."""
        if self.g.dump("ConstructionScript.extraTaxAmount") >= 10:
            self.extra_tax(min_authority=10)

    def staff_farms(self):
        """A hungry town puts an idle farm before a Mint: the newest building is the one left
        without a worker, and that may be the farm."""
        it = self.items()
        if it["foodStockpile"] >= 5 or it["authority"] <= 5:
            return
        lbs = self.placed()
        idle = [b for b in lbs if b["type"] == B.farm and b["constCompleted"] and not b["ruins"] and not b["active"]]
        donor = next((k for k in (B.mint, B.weaponsmith, B.bronzeSmelter) if any(b["type"] == k and b["active"] for b in lbs)), None)
        if not idle or donor is None:
            return
        self.move_worker(idle[0], donor)

    def play_month(self):
        self.month(retry=True)
        self.pay_requests()
        self.campaign_march()
        self.collect()
        if self.clear_ruins():
            self.city.taken = set()  # the ground is read again from the grid
        self.order_production()
        self.staff_farms()
        self.hire_forester()
        self.tax()
        self.choose_god(6)  # Ares: two more morale for the army in battle
        self.construct()

    # --- the world ----------------------------------------------------------------------
    def target(self, cities):
        """The city to march on next, or None."""
        ep = self.episode()
        if ep == 0:
            return None
        rebels = [c for c in cities if c["status"] in (5, 6)]
        if rebels:
            return rebels[0]
        free = [c for c in cities if c["status"] in (1, 7, 9) and c["visable"]]
        if cities[MESSENE] in free:
            return cities[MESSENE]
        if ep == 1 or sum(1 for c in cities if c["status"] == 4) >= 3:
            return None
        # Tegea is as weak as Messene; then whichever city is weakest now.
        free.sort(key=lambda c: (c["militaryStr"], c["index"] != TEGEA))
        return free[0] if free else None

    def campaign_march(self):
        cd = self.conflict()
        if cd["enemyCity"] != 99 or not cd["armyHome"] or cd["battleType"] != 99:
            return
        it = self.items()
        cities = self.cities()
        overlord = [c for c in cities if c["status"] == 10]
        if overlord:
            self.break_free(overlord[0], it)
            return
        c = self.target(cities)
        if c is None or it["authority"] <= 3:
            return
        # March only well above the most the city can muster (strength x 7), or with a full
        # barracks and still above it.
        most = c["militaryStr"] * 7
        army = it["currentArmySize"]
        if army < most * MARGIN and not (army >= it["maxArmySize"] and army >= most + 8):
            return
        self.g.comment("%d soldiers march on %s (strength %d: at most %d defenders)"
                       % (army, c["name"], c["militaryStr"], most))
        # Refused (a diplomat away, a panel in the way): tried again next month.
        print(self.now(), "march on", c["name"], army, self.march(c["index"], army), flush=True)

    def break_free(self, c, it):
        """A conquered Sparta declares independence once its army can beat the overlord's."""
        if it["authority"] < 4 or it["currentArmySize"] < c["militaryStr"] * 7 * MARGIN:
            return
        self.g.comment("Sparta declares independence from %s" % c["name"])
        self.declare(c["index"])

    def pay_requests(self):
        """A ruled city that asks for help gets it: an unmet request costs opinion, and a ruled
        city below zero may rise."""
        it = self.items()
        for c in self.cities():
            if c["status"] == 4 and self.can_meet(c, it, spare=20):
                self.meet_request(c["index"])

    def battle_choice(self, panel, cd, it):
        """A raid or conquest we would likely lose is bought off: silver is plentiful by then,
        and a lost defence makes the attacker our overlord. An ouster (type 6) we asked for."""
        weak = it["currentArmySize"] < cd["enemySoldiers"] * MARGIN
        if cd["battleType"] >= 4 and cd["battleType"] != 6 and (weak or it["currentArmySize"] <= 0):
            self.g.comment("%d soldiers against %d: the attackers are bribed"
                           % (it["currentArmySize"], cd["enemySoldiers"]))
            return "bribe" if it["treasury"] >= cd["enemySoldiers"] * 3 + 25 else "surrender"
        return super().battle_choice(panel, cd, it)

    # --- episodes -------------------------------------------------------------------------
    # The goal lists as the episode panel prints them (a JSON string: line breaks as \\n).
    GOALS = ["15  Soldiers\\n", "Rule Messene\\n8  Citizens\\n", "Rule over  2  cities\\n1  Temple\\n",
             "11  Citizens\\nRule over  3  cities\\n"]

    def episode_step(self):
        g = self.g
        if not g.dump("GlobalScript.epDone"):
            return False
        ep = self.episode()
        if ep not in self.announced and g.seen("All goals have been achieved!"):
            g.expect("All goals have been achieved!")
            self.announced.add(ep)
        if ep == 2:
            # Stay until a third city is ruled and Sparta has eleven citizens: the last episode
            # then begins complete.
            ruled = sum(1 for c in self.cities() if c["status"] == 4)
            if ruled < 3 or self.items()["workerSupply"] < 11 or self.conflict()["enemyCity"] != 99:
                return False
        m = self.end_episode(last=ep == 3, announced=True)
        self.episode_months.append(m)
        print(m, "episode", ep + 1, "done", flush=True)
        if g.seen("All goals have been achieved!"):
            # The next episode's goals may be reached as it begins.
            g.expect("All goals have been achieved!")
            self.announced.add(ep + 1)
        if ep < 3:
            self.read_episode_panel("Sparta", ep + 2, goals=self.GOALS[ep + 1])
            g.cmd("press episodePanel close")
            return False
        return True

    def finish(self):
        self.g.cmd("press episodePanel close")
        self.check_completion(("Sparta done",), {"city3": "Sparta"})

    def run(self):
        self.start()
        while self.now() < MAX_MONTHS:
            self.play_month()
            # An episode can begin with its goals reached: then it ends in the same month.
            while self.g.dump("GlobalScript.epDone") and not self.g.dump("GlobalScript.currentCampaign.completed"):
                if self.episode_step():
                    self.finish()
                    return
                if not self.g.dump("GlobalScript.epDone") or self.episode() == 2:
                    break
            m = self.now()
            if m % 12 == 0:
                it = self.items()
                lbs = self.placed()
                print(m, "silver", it["treasury"], "auth", it["authority"], "army", it["currentArmySize"], "/",
                      it["maxArmySize"], "w", it["workerSupply"], it["workerDemand"], "food", it["foodStockpile"],
                      "L", it["lumberStockpile"], "M", it["marbleStockpile"], "Br", it["bronzeStockpile"],
                      "Wp", it["weaponStockpile"], "blds", len(lbs), flush=True)
            for o in self.g.produced[self.seen_upto:]:
                if '"notice":"message"' in o or "announcement" in o:
                    print(m, o[:200])
            self.seen_upto = len(self.g.produced)


HEADER = """The Sparta campaign from the campaign menu to its completion, played with the ordinary
operations only: houses in blocks inside a market and a fire station zone, farms and herders,
lumber mills, mints, a palace with the Forester and an extra tax, copper smelters, weaponsmiths
and barracks, a temple to Ares, collecting every month and ordering weapons and soldiers at the
workshops. The army marches when it clearly outnumbers the most a city can muster, and every
enemy stance in the battle is answered from the console.
Episode 1 ends with fifteen soldiers; episode 2 when Messene is ruled; in episode 3 (two cities
and a temple) the city stays until a third city is ruled, so episode 4 is complete as it begins.
The end checks the campaign's completion, the "Sparta done" key and the Sparta sandbox entry.
Recorded by scripts/playbot/sparta.py; rerun it after rule changes."""


def main():
    s = Sparta()
    try:
        s.run()
        s.g.write(OUT, HEADER)
    finally:
        s.g.close()
    print("episode ends (month):", s.episode_months)
    for month, name, result, ours, theirs in s.battles:
        print("battle with %s, month %d: %s, %d of ours against %d" % (name, month, result, ours, theirs))


if __name__ == "__main__":
    main()
