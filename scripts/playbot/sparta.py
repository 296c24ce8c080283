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
from oikbot import ROOT, BldType as B, City, Game, Player  # noqa: E402

SEED = int(os.environ.get("SPARTA_SEED", "10"))
OUT = os.environ.get("SPARTA_OUT", os.path.join(ROOT, "tests", "scenarios", "campaign_sparta.scn"))
MAX_MONTHS = 1500

HOUSES = (B.shack, B.abode, B.residence)
STAFFED = (B.farm, B.oliveGrove, B.lumberMill, B.marbleQuarry, B.bronzeSmelter, B.fishery, B.herder,
           B.sculptor, B.weaponsmith, B.tradeStation, B.fireStation, B.barracks, B.mint)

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
        # (city, won / "bribed" / "surrendered", our losses, our soldiers, their losses,
        #  their soldiers, month)
        self.battles = []
        self.episode_months = []
        self.seen_upto = 0
        self.announced = set()

    # --- reading the state ----------------------------------------------------------------
    def items(self):
        return self.g.dump("InventoryScript.items")

    def lbs(self):
        return self.g.dump("ConstructionScript.placedLbs") or []

    def month(self):
        return self.g.dump("TimeScript.totalMonths")

    def cities(self):
        return self.g.dump("GlobalScript.currentCampaign.cities")

    def episode(self):
        return self.g.dump("GlobalScript.currentCampaign.currentEpisodeIndex")

    def conflict(self):
        return self.g.dump("WorldScript.conflictData")

    def shown(self):
        return set(self.g.ui().keys())

    def count(self, kind, lbs, built_only=False):
        return sum(1 for b in lbs if b["type"] == kind and not b["ruins"]
                   and (b["constCompleted"] or not built_only))

    # --- starting -------------------------------------------------------------------------
    def start(self):
        g = self.g
        g.cmd("call GlobalScript.openCampSelection")
        g.cmd('call GlobalScript.selectCamp "Sparta campaign"')
        g.cmd("press campPage start")
        self.expect_episode(1, self.GOALS[0])
        g.cmd("press episodePanel close")
        self.city = City(g)

    def expect_episode(self, n, goals):
        # One expectation per output line: the title and the goals are read from two looks.
        self.g.cmd("ui episodePanel")
        self.g.expect("Sparta campaign,  episode  %d" % n)
        self.g.cmd("ui episodePanel")
        self.g.expect(goals)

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
        lbs = self.lbs()
        markets = {(b["xPos"], b["zPos"]) for b in lbs if b["type"] == B.market and not b["ruins"]}
        for bl in BLOCKS:
            if bl["market"] not in markets:
                continue
            for x, z in self.slots(bl):
                if self.city.fits(0, x, z, ring=0):
                    yield (x, z)

    def place_house(self, kind):
        for x, z in self.house_site():
            return self.city.try_at(kind, x, z) is None
        return False

    def place_block(self, kind, lbs):
        """A market or fire station at the first block that lacks one."""
        have = {(b["xPos"], b["zPos"]) for b in lbs if b["type"] == kind and not b["ruins"]}
        key = "market" if kind == 3 else "fire"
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
        n = lambda k: self.count(k, lbs)
        houses = n(0) + n(1) + n(2)
        jobs = sum(n(k) for k in STAFFED)
        want = []
        # One household for every job: an unfilled job stops a building, an idle household
        # leaves. The first few are Shacks (cheap); later ones Abodes, which pay three times the
        # tax and cost no authority but need wool.
        if houses < jobs:
            want.append(0 if n(0) < 6 or n(17) == 0 else 1)
        if n(3) == 0:
            want.append(3)
        if houses >= self.house_capacity(lbs) - 2 and n(3) < len(BLOCKS):
            want.append(3)
        if n(3) >= 2 and n(21) < 2:
            want.append(21)
        # A farm feeds six households a year; the first stock carries the start.
        if n(6) * 6 < houses - 1 or (n(6) * 6 < houses + 2 and it["foodStockpile"] < 8):
            want.append(6)
        # Silver is what the young city lacks most: Mints (12 a year each) come early, limited
        # by the marble they need; a quarry brings more of it.
        for kind, target in EARLY:
            if kind == 21 and self.month() < 18:
                continue
            if kind == 4:
                if n(4) == 0 and n(26) == 0 and n(27) == 0:
                    want.append(4)
            elif n(kind) < target:
                want.append(kind)
        # A herder's wool keeps five Abodes; a rich town keeps one herder ahead, since the
        # first wool comes a year after it is built and an Abode without wool is left.
        if n(0) >= 6 and n(17) * 5 < n(1) + (WOOL_AHEAD if it["treasury"] >= 100 else 3):
            want.append(17)
        # Authority: an expedition costs 4 and needs more than 3, and a city without it
        # suffers; a Park needs no worker.
        if it["authority"] < 12 and it["treasury"] >= 40 and self.month() >= 60:
            want.append(8)
        building_store = any(b["type"] == B.warehouse and not b["constCompleted"] for b in lbs)
        if it["currentStockpile"] > it["stockpileCapacity"] - 12 and n(10) < 6 and not building_store:
            want.append(10)
        if self.episode() >= 1 and n(11) == 0:
            if n(18) == 0:
                want.append(18)
            if n(14) < 2:
                want.append(14)
            want.append(11)
        for kind, target in ((13, 5), (15, 2), (19, 1), (23, 1), (15, 4), (19, 2), (23, 2),
                             (13, 7), (15, 6), (19, 3), (23, 3), (14, 2), (13, 9), (30, 3)):
            if n(kind) < target:
                want.append(kind)
        # Late on silver piles up while weapons wait for lumber and smiths.
        if it["treasury"] >= 150:
            for kind, target in ((13, 11), (19, 5), (23, 4)):
                if n(kind) < target:
                    want.append(kind)
        return want

    def construct(self):
        """Builds down the wish list: a lack of silver waits (saving up for the next need), a lack
        of marble or sculptures passes to the next wish."""
        for _ in range(6):
            lbs, it = self.lbs(), self.items()
            # No more jobs than house slots: an unfilled job idles the newest building, which
            # may be the farm that feeds the town.
            jobs = sum(self.count(k, lbs) for k in STAFFED)
            cap = self.house_capacity(lbs)
            placed = False
            for kind in self.wanted(lbs, it):
                t = self.city.types[kind]
                if it["marbleStockpile"] < t["constMarble"] or it["sculptureStockpile"] < t["constSculptures"]:
                    continue
                # Houses and mills first; everything else leaves lumber for the next house.
                reserve = 0 if kind in HOUSES or kind == 13 else 4
                if it["treasury"] < t["constMoney"] or it["lumberStockpile"] - t["constLumber"] < reserve:
                    return
                if kind in STAFFED and jobs >= cap and kind not in (6, 17):
                    continue
                if kind in HOUSES:
                    placed = self.place_house(kind)
                elif kind in (3, 21):
                    placed = self.place_block(kind, lbs)
                elif kind in SITES:
                    placed = self.place_at(kind, SITES[kind])
                else:
                    placed = self.city.place(kind, near=NEAR.get(kind, WORKS), ring=0) is not None
                break
            if not placed:
                return

    # --- the monthly round ----------------------------------------------------------------
    def collect_all(self):
        for b in self.lbs():
            if b["storedProduce"] > 0 and b["constCompleted"] and not b["ruins"]:
                self.g.cmd("collect %d %d" % (b["xPos"], b["zPos"]))

    def clear_ruins(self):
        if super().clear_ruins():
            self.city.taken.clear()

    def order(self, b):
        self.g.cmd("tap %d %d" % (b["xPos"], b["zPos"]))
        self.g.cmd("press bldPanel prodOrder")

    def order_production(self):
        it = self.items()
        lbs = self.lbs()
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
        self.g.cmd("call ConstructionScript.closeBldPanel")

    def advance(self):
        before = self.month()
        self.g.cmd("months 1")
        if self.month() == before:
            self.answer_panels()
            self.g.cmd("months 1")

    def answer_panels(self):
        ui = self.shown()
        if "battleAnnouncement" in ui:
            self.fight()
        if "dispatchPanel" in ui:
            self.g.cmd("call WorldScript.cancelDispatch")

    def palace(self, lbs):
        for b in lbs:
            if b["type"] in (B.palace, B.palaceLv1, B.palaceLv2) and b["constCompleted"] and not b["ruins"]:
                return b
        return None

    def hire_forester(self):
        """The palace's first advisor: the Forester, two more lumber from every mill, since
        lumber is what the grown city runs short of."""
        p = self.palace(self.lbs())
        if p is None or self.items()["treasury"] < 20:
            return
        if self.g.dump("ConstructionScript.hiredAdvisors")[0] != 99:
            return
        g = self.g
        g.cmd("tap %d %d" % (p["xPos"], p["zPos"]))
        g.cmd("call ConstructionScript.openPalacePanel")
        g.cmd("call ConstructionScript.openAdvisorPanel 0")
        g.cmd("call ConstructionScript.selectAdvisor 7")
        out = g.cmd("call ConstructionScript.confirmAdvisor")
        g.cmd("call ConstructionScript.closeSpecialPanels")
        g.cmd("call ConstructionScript.closeBldPanel")
        print(self.month(), "advisor", out, self.g.dump("ConstructionScript.hiredAdvisors"), flush=True)

    def choose_god(self):
        """Ares, patron of the finished temple: two more morale for the army in battle."""
        if self.g.dump("ConstructionScript.choosenGod") != 99:
            return
        for b in self.lbs():
            if b["type"] == B.modestTemple and b["constCompleted"] and not b["ruins"]:
                g = self.g
                g.cmd("tap %d %d" % (b["xPos"], b["zPos"]))
                g.cmd("call ConstructionScript.openTemplePanel")
                g.cmd("call ConstructionScript.openGodPanel")
                g.cmd("call ConstructionScript.selectGod 6")
                g.cmd("call ConstructionScript.confirmGod")
                g.cmd("call ConstructionScript.closeSpecialPanels")
                g.cmd("call ConstructionScript.closeBldPanel")
                print(self.month(), "god", self.g.dump("ConstructionScript.choosenGod"), flush=True)
                return

    def extra_tax(self):
        """Every two years the palace raises a tax of one year's house taxes, for 3 authority."""
        if self.palace(self.lbs()) is None or self.items()["authority"] < 10:
            return
        cs = self.g.dump("ConstructionScript")
        if self.month() < cs["lastExtraTax"] + 24 or cs["extraTaxAmount"] < 10:
            return
        self.g.cmd("call ConstructionScript.extraTax")

    def staff_farms(self):
        """A hungry town puts an idle farm before a Mint: the newest building is the one left
        without a worker, and that may be the farm."""
        it = self.items()
        if it["foodStockpile"] >= 5 or it["authority"] <= 5:
            return
        lbs = self.lbs()
        idle = [b for b in lbs if b["type"] == B.farm and b["constCompleted"] and not b["ruins"] and not b["active"]]
        donor = next((k for k in (30, 19, 15) if any(b["type"] == k and b["active"] for b in lbs)), None)
        if not idle or donor is None:
            return
        g = self.g
        g.cmd("tap %d %d" % (idle[0]["xPos"], idle[0]["zPos"]))
        g.cmd("call ConstructionScript.openTakeWorkerPanel")
        g.cmd("call ConstructionScript.moveWorker %d" % donor)
        g.cmd("call ConstructionScript.closeBldPanel")

    def play_month(self):
        self.advance()
        self.answer_panels()
        self.pay_requests()
        self.march()
        self.collect_all()
        self.clear_ruins()
        self.order_production()
        self.staff_farms()
        self.hire_forester()
        self.extra_tax()
        self.choose_god()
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

    def march(self):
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
        g = self.g
        g.comment("%d soldiers march on %s (strength %d: at most %d defenders)" % (army, c["name"], c["militaryStr"], most))
        mark = len(g.produced)
        g.open_world()
        g.cmd("call WorldScript.pressCityIcon %d" % c["index"])
        g.call("WorldScript.openInterraction", "attack")
        g.cmd("press interractionPanel attack")
        g.cmd("call WorldScript.setSoldiersToDispatch %d" % army)
        g.cmd("press dispatchPanel send")
        if not g.seen("Army is marching!"):
            # Refused (a diplomat away, a panel in the way): close up and try next month.
            print(self.month(), "march refused:", [o[:160] for o in g.produced[mark:]], flush=True)
            if "dispatchPanel" in self.shown():
                g.cmd("call WorldScript.cancelDispatch")
            g.open_city()
            return
        g.expect("Army is marching!")
        g.open_city()
        print(self.month(), "march on", c["name"], army, flush=True)

    def break_free(self, c, it):
        """A conquered Sparta declares independence once its army can beat the overlord's."""
        if it["authority"] < 4 or it["currentArmySize"] < c["militaryStr"] * 7 * MARGIN:
            return
        g = self.g
        g.comment("Sparta declares independence from %s" % c["name"])
        g.open_world()
        g.cmd("call WorldScript.pressCityIcon %d" % c["index"])
        g.call("WorldScript.openInterraction", "attack")
        g.cmd("press interractionPanel declare")
        g.open_city()

    def pay_requests(self):
        """A ruled city that asks for help gets it: an unmet request costs opinion, and a ruled
        city below zero may rise."""
        it = self.items()
        for c in self.cities():
            if c["status"] != 4 or c["requestAmount"] <= 0 or c["requestDeadline"] < 0:
                continue
            have = it["treasury"] if c["requestType"] == "silver" else it.get(c["requestType"] + "Stockpile", 0)
            if have < c["requestAmount"] + (20 if c["requestType"] == "silver" else 0):
                continue
            self.g.open_world()
            self.g.cmd("call WorldScript.pressCityIcon %d" % c["index"])
            self.g.cmd("call WorldScript.meetRequest")
            self.g.open_city()

    def fight(self):
        """Fights the announced battle through the battle routine, answering every stance."""
        g = self.g
        cd = self.conflict()
        defence = cd["battleType"] >= 4
        it = self.items()
        # A raid or conquest we would likely lose is bought off: silver is plentiful by then,
        # and a lost defence makes the attacker our overlord. An ouster (type 6) we asked for.
        weak = it["currentArmySize"] < cd["enemySoldiers"] * MARGIN
        if defence and cd["battleType"] != 6 and (weak or it["currentArmySize"] <= 0):
            bribe = cd["enemySoldiers"] * 3 + 25
            g.comment("%d soldiers against %d: the attackers are bribed" % (it["currentArmySize"], cd["enemySoldiers"]))
            g.cmd("press battleAnnouncement " + ("bribe" if it["treasury"] >= bribe else "surrender"))
            self.battles.append((self.cities()[cd["enemyCity"]]["name"], "bribed" if it["treasury"] >= bribe
                                 else "surrendered", 0, it["currentArmySize"], 0, cd["enemySoldiers"], self.month()))
            return
        g.cmd("press battleAnnouncement fight")
        g.cmd("wait 1")
        setup = g.dump("BattleScript")
        enemy = self.cities()[setup["enemyCityNr"]]
        g.cmd("ui battlePanel")
        if defence:
            g.expect("%d %s soldiers are marching towards the city" % (setup["eArmySize"], enemy["adjective"]))
        else:
            g.expect("Our army has reached %s, the enemy has mustered %d soldiers" % (enemy["name"], setup["eArmySize"]))
        g.cmd("press battlePanel start")
        for _ in range(4000):
            b = g.dump("BattleScript")
            if b["battleHasEnded"]:
                break
            if b["timeRemaining"] > 0 and b["currentEnemyStance"] in ("attack", "open"):
                # Guard against a blow, strike into an opening.
                g.call("BattleScript.playerResponse", "defend" if b["currentEnemyStance"] == "attack" else "attack")
            g.cmd("wait 0.25")
        b = g.dump("BattleScript")
        name = self.cities()[b["enemyCityNr"]]["name"]
        place = self.cities()[0]["name"] if defence else name
        lost = b["pOrigArmySize"] - b["pArmySize"]
        g.cmd("ui battlePanel")
        g.expect(("Victory!" if b["playerWon"] else "Defeat!") + "</color><size=28>\\nIn the battle of " + place)
        g.cmd("ui battlePanel")
        g.expect("We lost %d soldiers while %s" % (lost, "defending our city" if defence else "attacking the enemy."))
        g.cmd("wait 2")
        g.cmd("press battlePanel return")
        for outcome in (name + " conquered!", "Rebellion in " + name + " quelled!"):
            if g.seen(outcome):
                g.expect(outcome)
        self.battles.append((name, b["playerWon"], lost, b["pOrigArmySize"], b["eOrigArmySize"] - b["eArmySize"],
                             b["eOrigArmySize"], self.month()))
        print("battle", self.battles[-1], flush=True)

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
        m = self.month()
        self.episode_months.append(m)
        g.cmd("dump TimeScript.totalMonths")
        g.expect('"value":%d' % m)
        g.call("GlobalScript.openEpisodePanel", "player")
        g.cmd("press episodePanel next")
        print(m, "episode", ep + 1, "done", flush=True)
        if g.seen("All goals have been achieved!"):
            # The next episode's goals may be reached as it begins.
            g.expect("All goals have been achieved!")
            self.announced.add(ep + 1)
        if ep < 3:
            self.expect_episode(ep + 2, self.GOALS[ep + 1])
            g.cmd("press episodePanel close")
            return False
        return True

    def finish(self):
        g = self.g
        g.cmd("dump GlobalScript.currentCampaign.completed")
        g.expect('"value":true')
        g.cmd('pref "Sparta done"')
        g.expect('"value":1')
        g.cmd("press episodePanel close")
        g.call("GlobalScript.openSandboxMenu")
        g.cmd("ui sandboxPage")
        g.expect('"city3":{"label":"Sparta"')

    def run(self):
        self.start()
        while self.month() < MAX_MONTHS:
            self.play_month()
            # An episode can begin with its goals reached: then it ends in the same month.
            while self.g.dump("GlobalScript.epDone") and not self.g.dump("GlobalScript.currentCampaign.completed"):
                if self.episode_step():
                    self.finish()
                    return
                if not self.g.dump("GlobalScript.epDone") or self.episode() == 2:
                    break
            m = self.month()
            if m % 12 == 0:
                it = self.items()
                lbs = self.lbs()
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
    for name, won, lost, sent, killed, enemy, month in s.battles:
        result = won if isinstance(won, str) else "won" if won else "lost"
        print("battle of %s, month %d: %s; we lost %d of %d, they lost %d of %d"
              % (name, month, result, lost, sent, killed, enemy))


if __name__ == "__main__":
    main()
