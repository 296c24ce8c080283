#!/usr/bin/env python3
"""Plays the Miletos campaign from its menu to its end and records it as
tests/scenarios/campaign_miletos.scn.

Strategy. Miletos has two marble-quarry sites and copper for two smelters, so marble and bronze
set the pace; silver comes from Mints (12 a year for one worker) and from the households' taxes.
Every household needs a job, so a Shack is only built when a job waits for it, and food is kept
ahead of the households with farms.

  1  Palace and seven citizens: market, farm, mint, quarries, a lumber mill and their shacks,
     a fire station beside the market before fires can start (month 36), then the palace.
  2  Temple and 70 silver: the goals of the later Miletos episodes are built here as well, while
     the silver is saved up: a Grand temple (it counts as the temple and is the goal of the last
     episode), the palace raised to level 3, a Tower and, through a Weaponsmith and a Barracks,
     an army of twenty.  Returning later (with 70 silver taken) the city has them already.
  3  Abydos, without forest: the settlers' lumber goes to a market, a farm, a quarry, the
     Barracks, a trade station and a fire station; the Tower waits for the quarries' marble,
     with its lumber held back. The one trade station changes partner every six months: the
     mother city Miletos buys marble, Smyrna sells lumber. Miletos is asked for silver while
     its opinion stays above 6; Smyrna's requests are met and a gift keeps it at 5 or more.
  4  Fifteen soldiers in Abydos: smelters, a Weaponsmith, weapons, soldiers; raids are fought,
     answering every enemy stance (defend against "attack", attack into "open").
  5, 6  Back in Miletos: the goals stand already; the script only moves on (or finishes them).

Rerun after rule changes:  python3 scripts/playbot/miletos.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oikbot import ROOT, BldType as B, City, Game, Player as BasePlayer  # noqa: E402

OUT = os.environ.get("MILETOS_OUT", os.path.join(ROOT, "tests", "scenarios", "campaign_miletos.scn"))

SHACK, ABODE, RESIDENCE, MARKET, PALACE = B.shack, B.abode, B.residence, B.market, B.palace
FARM, WAREHOUSE, TEMPLE, GRAND_TEMPLE = B.farm, B.warehouse, B.modestTemple, B.grandTemple
MILL, QUARRY, SMELTER, FISHERY, HERDER = B.lumberMill, B.marbleQuarry, B.bronzeSmelter, B.fishery, B.herder
SCULPTOR, SMITH, TRADE, FIRE, BARRACKS = B.sculptor, B.weaponsmith, B.tradeStation, B.fireStation, B.barracks
TOWER, PALACE2, PALACE3, MINT = B.tower, B.palaceLv1, B.palaceLv2, B.mint
HOMES = (SHACK, ABODE, RESIDENCE)
PALACES = (PALACE, PALACE2, PALACE3)
STAFFED = (FARM, B.oliveGrove, MILL, QUARRY, SMELTER, FISHERY, HERDER, SCULPTOR, SMITH, TRADE, FIRE,
           BARRACKS, MINT)
RESOURCE = (FARM, B.oliveGrove, MILL, QUARRY, SMELTER, FISHERY, HERDER, TOWER)


class Player(BasePlayer):
    def __init__(self, game):
        super().__init__(game)
        self.battles = []          # (episode, month, the armies, the result)
        self.episode_months = []   # (episode number, months played in it)
        self.city = None
        self.markets, self.fires, self.reserved, self.spots = [], [], [], {}
        self.log = []
        self.collects = 0
        self.logged = 0
        self.switched = -12

    # --- reading the game ------------------------------------------------------------------
    def items(self):
        return self.g.dump("InventoryScript.items")

    def months(self):
        return self.g.dump("TimeScript.totalMonths")

    def lbs(self):
        return [b for b in self.g.dump("ConstructionScript.placedLbs") if not b["ruins"]]

    def have(self, lbs, kinds, done=False):
        kinds = kinds if isinstance(kinds, tuple) else (kinds,)
        return sum(1 for b in lbs if b["type"] in kinds and (b["constCompleted"] or not done))

    def goals(self):
        return self.g.dump("GlobalScript.currentEpisode.goals")

    def afford(self, kind, it, extra=None):
        t = self.city.types[kind]
        e = extra or {"constMoney": 0, "constLumber": 0, "constMarble": 0, "constSculptures": 0}
        return (it["treasury"] >= t["constMoney"] + e["constMoney"]
                and it["lumberStockpile"] >= t["constLumber"] + e["constLumber"]
                and it["marbleStockpile"] >= t["constMarble"] + e["constMarble"]
                and it["sculptureStockpile"] >= t["constSculptures"] + e["constSculptures"])

    # --- acting ------------------------------------------------------------------------------
    def new_city(self, spots):
        """A city opened (or returned to): its grid, its markets and fire stations. Households
        gather in clusters round a market with a fire station beside it; the station's site is
        kept free until it is built."""
        self.city = City(self.g)
        self.city_start = self.months()
        self.spots = spots
        self.markets, self.fires = [], []
        for b in self.lbs():
            self.city.taken |= {(b["xPos"] + i, b["zPos"] + j)
                                for i in range(b["width"]) for j in range(b["depth"])}
            if b["type"] == MARKET:
                self.markets.append((b["xPos"], b["zPos"]))
            if b["type"] == FIRE:
                self.fires.append((b["xPos"], b["zPos"]))
        self.reserved = []
        for centre in spots["clusters"][len(self.fires):len(self.markets) or 1]:
            self.reserve_fire(centre)

    def reserve_fire(self, centre):
        x, z = self.city.sites(FIRE, near=(centre[0] + 3, centre[1]))[0]
        self.reserved.append((x, z))
        self.city.taken |= {(x + i, z + j) for i in range(2) for j in range(2)}

    def place(self, kind, near=None):
        ring = 0 if kind in RESOURCE else 1
        if kind == FIRE:
            return self.place_fire_station()
        if kind == MARKET:
            near = self.spots["clusters"][min(len(self.markets), len(self.spots["clusters"]) - 1)]
        if kind in HOMES:
            near = self.home_site()
            if near is None:
                return None
        at = self.city.place(kind, near=near, ring=ring)
        if at and kind == MARKET:
            self.markets.append(at)
            if len(self.reserved) + len(self.fires) < len(self.markets):
                self.reserve_fire(at)
        if at:
            self.log.append("month %d: %s at %s" % (self.months(), self.city.types[kind]["bldName"], at))
        return at

    def place_fire_station(self):
        if not self.reserved:
            return None
        x, z = self.reserved[0]
        self.city.taken -= {(x + i, z + j) for i in range(2) for j in range(2)}
        at = self.city.place(FIRE, near=(x, z))
        if at:
            self.reserved.pop(0)
            self.fires.append(at)
            self.log.append("month %d: Fire station at %s" % (self.months(), at))
        else:
            self.city.taken |= {(x + i, z + j) for i in range(2) for j in range(2)}
        return at

    def home_site(self):
        """The free household site nearest a market, inside a market's zone and a fire
        station's (built or planned), or None."""
        lbs = self.lbs()
        markets = [(b["xPos"], b["zPos"]) for b in lbs if b["type"] == MARKET]
        fires = [(b["xPos"], b["zPos"]) for b in lbs if b["type"] == FIRE]
        if self.months() - self.city_start < 24:
            fires += self.reserved  # no fire breaks out in a city's first three years
        inside = lambda x, z, boxes: any(x0 <= x and x + 1 <= x1 and z0 <= z and z + 1 <= z1
                                         for x0, z0, x1, z1 in boxes)
        mboxes = [(x - 5, z - 5, x + 6, z + 6) for x, z in markets]
        fboxes = [(x - 7, z - 7, x + 8, z + 8) for x, z in fires]
        self.city.refresh()
        for mx, mz in markets:
            for x, z in self.city.sites(SHACK, near=(mx, mz)):
                if (x - mx) ** 2 + (z - mz) ** 2 > 80:
                    break
                if inside(x, z, mboxes) and inside(x, z, fboxes):
                    return (x, z)
        return None

    # Goods left in a building wait there: marble and bronze beyond what is still needed stay in
    # the quarries and smelters, so that the store keeps room for food.
    ENOUGH = {QUARRY: ("marbleStockpile", 60), SMELTER: ("bronzeStockpile", 20),
              MILL: ("lumberStockpile", 60)}

    def collect_all(self, lbs):
        food_first = sorted(lbs, key=lambda b: b["type"] not in (FARM, FISHERY))
        for b in food_first:
            if b["storedProduce"] <= 0 or b["type"] == TRADE:
                continue
            it = self.items()
            if b["type"] == BARRACKS and it["currentArmySize"] >= it["maxArmySize"]:
                continue
            if b["type"] in self.ENOUGH:
                good, enough = self.ENOUGH[b["type"]]
                if it[good] >= enough:
                    continue
            out = self.g.cmd("collect %d %d" % (b["xPos"], b["zPos"]))
            if any("invChange" in o for o in out):
                self.collects += 1  # a collect saves the game

    def order(self, b, times):
        """Orders items from a workshop (Sculptor, Weaponsmith, Barracks) through its panel."""
        self.g.cmd("tap %d %d" % (b["xPos"], b["zPos"]))
        for _ in range(times):
            out = self.g.cmd("call ConstructionScript.addProdMaterials")
            if any("infoBox" in o for o in out):
                break
        self.g.cmd("call ConstructionScript.closeBldPanel")
        self.log.append("month %d: ordered %d from %s" % (
            self.months(), times, self.city.types[b["type"]]["bldName"]))

    # --- panels, events and battles ------------------------------------------------------------
    def answer_panels(self):
        for _ in range(6):
            ui = self.g.ui()
            if "battleAnnouncement" in ui and ui["battleAnnouncement"].get("shown"):
                self.fight(ui["battleAnnouncement"])
            elif "gameOverPanel" in ui and ui["gameOverPanel"].get("shown"):
                raise RuntimeError("game over: " + str(ui["gameOverPanel"]))
            elif "dispatchPanel" in ui and ui["dispatchPanel"].get("shown"):
                self.g.cmd("call WorldScript.cancelDispatch")
            else:
                return

    def fight(self, panel):
        text = panel.get("labels", {}).get("text", "")
        buttons = panel.get("buttons", {})
        if "fight" not in buttons:
            # No army: the raiders take what they want; a bribe costs more than a raid takes.
            self.g.cmd("press battleAnnouncement surrender")
            self.battles.append((self.ep(), self.months(), text, "surrendered (no army)"))
            return
        kind = self.g.dump("WorldScript.conflictData.battleType")
        self.g.cmd("press battleAnnouncement fight")
        for _ in range(2000):
            b = self.g.dump("BattleScript")
            if b["battleHasEnded"]:
                break
            if not b["battleHasStarted"]:
                self.g.cmd("call BattleScript.startBattle")
            elif b["timeRemaining"] > 0:
                # The right answer to each enemy stance: defend against an attack, strike an opening.
                word = {"attack": "defend", "open": "attack"}.get(b["currentEnemyStance"], "defend")
                self.g.cmd('call BattleScript.playerResponse "%s"' % word)
            self.g.cmd("wait 0.5")
        b = self.g.dump("BattleScript")
        self.g.cmd("wait 2")
        won = b["playerWon"]
        enemy = self.g.dump("WorldScript.cities")[b["enemyCityNr"]]["name"]
        ours, theirs = b["pOrigArmySize"], b["eOrigArmySize"]
        self.battles.append((self.ep(), self.months(), "%d of ours against %d from %s" % (
            ours, theirs, enemy), "%s: we lost %d, they lost %d" % (
            "won" if won else "lost", ours - b["pArmySize"], theirs - b["eArmySize"])))
        self.log.append("month %d: battle %s" % (self.months(), self.battles[-1]))
        self.g.comment("An attack from %s: %d soldiers against our %d" % (enemy, theirs, ours))
        self.g.cmd("call BattleScript.startReturnFromBattle")
        # The outcome's message: a raid (4), a conquest (5) or an overlord ousting us (6).
        outcome = {(4, True): "Raid averted!", (4, False): "has raided our city",
                   (5, True): "Conquest averted!", (5, False): "has conquered our city",
                   (6, True): "Independance gained!"}
        self.g.expect(outcome.get((kind, won), "Game over"))

    def ep(self):
        return self.g.dump("GlobalScript.currentCampaign.currentEpisodeIndex") + 1

    # --- what to build ---------------------------------------------------------------------------
    def economy(self, lbs, it, spots):
        """The wants every city shares, most urgent first: (kind, near, save_for_it)."""
        homes = self.have(lbs, HOMES)
        jobs = self.have(lbs, STAFFED)
        farms = self.have(lbs, FARM)
        want = []
        if self.have(lbs, MARKET) == 0 or (homes < jobs and self.home_site() is None
                                           and len(self.markets) < len(spots["clusters"])):
            # A new cluster of households: its market first, then its fire station.
            want.append((MARKET, None, True))
        room = it["currentStockpile"] < it["stockpileCapacity"] - 10
        if farms == 0 or (farms * 6 < homes + 3 and it["foodStockpile"] < 20 and room):
            want.append((FARM, spots["farm"], True))
        building = self.have(lbs, WAREHOUSE) - self.have(lbs, WAREHOUSE, done=True)
        if homes >= 6 and building == 0 and self.have(lbs, WAREHOUSE) < 4 \
                and it["currentStockpile"] > it["stockpileCapacity"] - 15:
            # A full store turns the harvest away: the households then starve.
            want.append((WAREHOUSE, spots["works"], False))
        return want, homes, jobs

    def fire_station(self, want, lbs, it):
        # Fires start only in households outside a fire station's reach, and not before the
        # city's 36th month: one station beside the market, in time, covers every household.
        if self.reserved and self.months() >= 12:
            want.append((FIRE, None, True))

    def homes_for_jobs(self, want, homes, jobs, cap=40):
        # A household without a job leaves; one is added only where a job waits for it.
        for _ in range(max(0, min(jobs, cap) - homes)):
            want.append((SHACK, None, False))

    def build(self, want):
        it = self.items()
        for kind, near, save in want:
            if kind in STAFFED and kind != FIRE and self.spare_homes() <= 0:
                # A job comes only with the household that will fill it.
                shack = self.city.types[SHACK]
                reserve = self.reserve() if kind not in self.unreserved() else dict.fromkeys(self.RESERVE, 0)
                pair = {k: shack[k] + reserve[k] for k in reserve}
                if not self.afford(kind, it, extra=pair):
                    continue
                if self.place(kind, near):
                    self.place(SHACK)
                    it = self.items()
                continue
            if self.afford(kind, it, extra=None if kind in self.unreserved() else self.reserve()):
                if self.place(kind, near):
                    it = self.items()
                    continue
            t = self.city.types[kind]
            if save and it["lumberStockpile"] >= t["constLumber"] and \
                    it["marbleStockpile"] >= t["constMarble"] and \
                    it["sculptureStockpile"] >= t["constSculptures"]:
                return  # only silver is short: it is saved for this one, later wants wait

    # Lumber kept back for a market: a city whose market is lost cannot feed its households, and
    # without households no lumber mill works to bring the lumber for a new one.
    RESERVE = {"constMoney": 0, "constLumber": 10, "constMarble": 0, "constSculptures": 0}

    def reserve(self):
        # Abydos has no mill to wait for: its lumber is bought. Until the Tower stands (it
        # waits for the quarries' marble) its lumber and silver are held back for it.
        if self.in_miletos(self.ep()):
            return self.RESERVE
        if self.have(self.lbs(), TOWER) == 0:
            return {"constMoney": 10, "constLumber": 10, "constMarble": 0, "constSculptures": 0}
        return dict.fromkeys(self.RESERVE, 0)

    def unreserved(self):
        # What the reserve is kept for, or comes before it.
        return (MARKET, MILL) if self.in_miletos(self.ep()) else (MARKET, FARM, TOWER, QUARRY, BARRACKS, TRADE, FIRE)

    def spare_homes(self):
        lbs = self.lbs()
        return self.have(lbs, HOMES) - self.have(lbs, STAFFED)

    # --- Miletos ---------------------------------------------------------------------------------
    MILETOS = {"clusters": [(50, 45), (50, 33), (62, 42), (50, 57)], "farm": (24, 18),
               "quarry": (80, 60), "mill": (72, 22), "works": (66, 58), "palace": (38, 46),
               "smelter": (70, 40), "temple": (40, 60), "tower": (56, 66)}
    ARMY_MILETOS = 20

    def plan_miletos(self, ep, lbs, it):
        s = self.MILETOS
        want, homes, jobs = self.economy(lbs, it, s)
        palace = self.have(lbs, PALACES)
        if self.have(lbs, MINT) == 0:
            want.append((MINT, s["works"], False))
        for _ in range(2 - self.have(lbs, QUARRY)):
            want.append((QUARRY, s["quarry"], False))
        if self.have(lbs, MILL) == 0:
            want.append((MILL, s["mill"], False))
        self.homes_for_jobs(want, homes, jobs)
        self.fire_station(want, lbs, it)
        if palace == 0:
            want.append((PALACE, s["palace"], True))
        if ep == 1 and self.have(lbs, FARM) < 2 and homes >= 6:
            want.append((FARM, s["farm"], False))
        if ep >= 2 and palace:
            for _ in range(2 - self.have(lbs, SMELTER)):
                want.append((SMELTER, s["smelter"], False))
            if self.have(lbs, SCULPTOR) == 0:
                want.append((SCULPTOR, s["works"], False))
            for _ in range(4 - self.have(lbs, MILL)):
                want.append((MILL, s["mill"], False))
            if self.have(lbs, MINT) < 2:
                want.append((MINT, s["works"], False))
            if ep >= 5:
                # Back from the colony: the army and the tower first, the temple after.
                for kind in (SMITH, BARRACKS):
                    if self.have(lbs, kind) == 0:
                        want.append((kind, s["works"], False))
                if self.have(lbs, TOWER) == 0:
                    want.append((TOWER, s["tower"], True))
            if self.have(lbs, (TEMPLE, GRAND_TEMPLE)) == 0:
                if ep != 5:
                    want.append((GRAND_TEMPLE, s["temple"], it["sculptureStockpile"] >= 5))
            else:
                if self.have(lbs, SMITH) == 0:
                    want.append((SMITH, s["works"], False))
                if self.have(lbs, BARRACKS) == 0:
                    want.append((BARRACKS, s["works"], False))
                if self.have(lbs, TOWER) == 0 and self.palace_level(lbs) >= 3:
                    want.append((TOWER, s["tower"], True))
        return want

    def palace_level(self, lbs):
        for kind, level in ((PALACE3, 3), (PALACE2, 2), (PALACE, 1)):
            if self.have(lbs, kind, done=True):
                return level
        return 0

    # --- workshops and the palace ------------------------------------------------------------------
    def workshops(self, lbs, sculptures_needed, army_target):
        it = self.items()
        done = [b for b in lbs if b["constCompleted"] and b["active"]]
        queued = lambda kind: sum(b["productionQue"] + b["storedProduce"] for b in lbs if b["type"] == kind)
        bronze, marble = it["bronzeStockpile"], it["marbleStockpile"]
        short = sculptures_needed - it["sculptureStockpile"] - queued(SCULPTOR)
        for b in done:
            if b["type"] == SCULPTOR and short > 0 and bronze >= 1 and marble >= 1 and b["productionQue"] < 10:
                n = min(short, bronze, marble, 10 - b["productionQue"])
                self.order(b, n)
                bronze -= n
                short -= n
        soldiers = it["currentArmySize"] + it["weaponStockpile"] + queued(BARRACKS) + queued(SMITH)
        if short <= 0:
            for b in done:
                if b["type"] == SMITH and soldiers < army_target and bronze >= 1 \
                        and it["lumberStockpile"] >= 3 and b["productionQue"] < 10:
                    n = min(army_target - soldiers, bronze, 10 - b["productionQue"])
                    self.order(b, n)
                    soldiers += n
        army = it["currentArmySize"] + queued(BARRACKS)
        for b in done:
            if b["type"] == BARRACKS and army < army_target and it["weaponStockpile"] >= 1 \
                    and b["productionQue"] < 10:
                n = min(army_target - army, it["weaponStockpile"], 10 - b["productionQue"])
                self.order(b, n)

    def raise_palace(self, lbs, up_to):
        it = self.items()
        level = self.palace_level(lbs)
        if level == 0 or level >= up_to or it["treasury"] < 15 or it["marbleStockpile"] < 10:
            return
        b = next(b for b in lbs if b["type"] in PALACES and b["constCompleted"])
        self.g.cmd("tap %d %d" % (b["xPos"], b["zPos"]))
        self.g.cmd("call ConstructionScript.upgradePalace")
        self.g.cmd("call ConstructionScript.closeBldPanel")
        self.log.append("month %d: palace raised from level %d" % (self.months(), level))

    # --- the months ----------------------------------------------------------------------------------
    def in_miletos(self, ep):
        return ep in (1, 2, 5, 6)

    def play_month(self):
        self.answer_panels()
        ep = self.ep()
        self.collect_all(self.lbs())
        for b in self.clear_ruins():
            self.city.taken -= {(b["xPos"] + i, b["zPos"] + j) for i in range(b["width"]) for j in range(b["depth"])}
        lbs, it = self.lbs(), self.items()
        if self.in_miletos(ep):
            self.build(self.plan_miletos(ep, lbs, it))
            lbs = self.lbs()
            if ep >= 2:
                temple = self.have(lbs, (TEMPLE, GRAND_TEMPLE))
                sculptures = 0 if temple or ep == 5 else 5
                army = self.ARMY_MILETOS if temple or ep == 5 else 0
                self.workshops(lbs, sculptures, army)
                if temple or ep == 6:
                    self.raise_palace(lbs, 3)
        else:
            self.diplomacy_abydos()
            self.buy_lumber(upto=20 if it["treasury"] < 100 else 35)
            self.build(self.plan_abydos(ep, lbs, it))
            self.workshops(self.lbs(), 0, 15 if ep == 4 else 0)
        self.g.cmd("months 1")
        self.answer_panels()
        if self.months() % 12 == 0:
            self.status()

    def buy_lumber(self, upto=20, reserve=10):
        """Abydos buys its lumber from Smyrna through its trade station, up to `upto` in store
        while the treasury keeps `reserve`."""
        for b in [b for b in self.lbs() if b["type"] == TRADE and b["constCompleted"] and b["active"]][:1]:
            # One station serves two partners: Smyrna's lumber, and Miletos, which buys the
            # quarries' marble. A partner may be changed every six months, and a newly chosen
            # partner comes with a full trade volume.
            partner, cs, it = b["tradeCity"], self.cities(), self.items()
            want_lumber = it["lumberStockpile"] < upto and it["treasury"] >= reserve + 6
            keep = 12 if self.have(self.lbs(), TOWER) else 20  # the Tower takes 18 marble
            want_silver = it["marbleStockpile"] > keep + 4
            choice = partner
            if partner == 99:
                choice = self.SMYRNA if want_lumber or not want_silver else 0
            elif self.months() - self.switched >= 6:
                # Short of silver with marble to spare: Miletos; with silver for lumber: Smyrna.
                rich = it["treasury"] >= reserve + 30
                if partner == self.SMYRNA and want_silver and (not want_lumber or not rich):
                    choice = 0
                elif partner == 0 and want_lumber and (rich or not want_silver):
                    choice = self.SMYRNA
            if choice != partner and cs[choice]["canTrade"] and not cs[choice]["trading"]:
                self.g.cmd("tap %d %d" % (b["xPos"], b["zPos"]))
                self.g.cmd("call ConstructionScript.openTradeRoutesPanel")
                self.g.cmd("call ConstructionScript.selectTradeCity %d" % choice)
                self.g.cmd("call ConstructionScript.closeBldPanel")
                self.switched = self.months()
                partner = choice
                self.log.append("month %d: the trade station trades with %s" % (self.months(), cs[choice]["name"]))
            if partner == self.SMYRNA:
                self.buy_lumber_at(b, upto, reserve)
            elif partner == 0:
                self.sell_marble_at(b, keep)

    def sell_marble_at(self, b, keep=12):
        """The mother city buys marble: what the colony does not need pays for Smyrna's lumber."""
        g = self.g
        g.cmd("tap %d %d" % (b["xPos"], b["zPos"]))
        sold = 0
        while self.items()["marbleStockpile"] > keep and self.cities()[0]["remainingTradeVol"] > 0:
            before = self.items()["marbleStockpile"]
            g.cmd("call ConstructionScript.buySell2 2")
            if self.items()["marbleStockpile"] == before:
                break
            sold += 1
        g.cmd("call ConstructionScript.closeBldPanel")
        if sold:
            self.log.append("month %d: sold %d marble to Miletos" % (self.months(), sold))

    def buy_lumber_at(self, b, upto, reserve):
        g = self.g
        g.cmd("tap %d %d" % (b["xPos"], b["zPos"]))
        bought = 0
        while True:
            it = self.items()
            if (it["lumberStockpile"] >= upto or it["treasury"] < reserve + it["lumberVal"] + 2
                    or it["currentStockpile"] >= it["stockpileCapacity"]):
                break
            if g.dump("WorldScript.cities")[self.SMYRNA]["remainingTradeVol"] <= 0:
                if it["authority"] < 4:
                    break
                g.cmd("call ConstructionScript.callTrader")  # a fresh trader for one authority
            g.cmd("call ConstructionScript.buySell2 0")
            if self.items()["lumberStockpile"] == it["lumberStockpile"]:
                break
            bought += 1
        g.cmd("call ConstructionScript.closeBldPanel")
        if bought:
            self.log.append("month %d: bought %d lumber" % (self.months(), bought))

    # --- Abydos' friends: Smyrna's lumber and the mother city's silver ---------------------------
    def cities(self):
        return self.g.dump("WorldScript.cities")

    def diplomat_free(self, c):
        return c["lastInterraction"] == -1 or self.months() - c["lastInterraction"] > 3

    def envoy(self, nr, op, arg):
        g = self.g
        g.open_world()
        g.call("WorldScript.pressCityIcon", nr)
        if op == "WorldScript.meetRequest":
            g.call(op)
        else:
            g.call("WorldScript.openInterraction", "giftDemand")
            g.call(op, arg)
        g.open_city()

    def diplomacy_abydos(self):
        """Smyrna trades only while its opinion of us is 5 or more, and an insult or a missed
        request lowers it: its requests are met and a silver gift keeps it above the edge. The
        mother city Miletos answers a request for silver almost surely, but each request costs
        a point of opinion and it buys our marble only from 5: it is asked while above 6."""
        cs, it = self.cities(), self.items()
        c = cs[self.SMYRNA]
        if c["requestDeadline"] >= 0 and c["requestAmount"] > 0:
            have = it["treasury"] if c["requestType"] == "silver" else it.get(c["requestType"] + "Stockpile", 0)
            if have >= c["requestAmount"] + (10 if c["requestType"] == "silver" else 0):
                self.envoy(self.SMYRNA, "WorldScript.meetRequest", None)
                self.log.append("month %d: met Smyrna's request" % self.months())
                cs, it = self.cities(), self.items()
        c = cs[self.SMYRNA]
        price = 15 + 5 * abs(c["opinion"])
        trading = any(b["type"] == TRADE and b["tradeCity"] == self.SMYRNA for b in self.lbs())
        if c["opinion"] <= (5 if trading else 4) and self.diplomat_free(c) and it["treasury"] >= price + 30:
            self.envoy(self.SMYRNA, "WorldScript.sendGiftInterraction", 2)
            self.log.append("month %d: gift to Smyrna at opinion %d" % (self.months(), c["opinion"]))
        m = cs[0]
        if m["status"] == 3 and m["opinion"] >= 7 and self.diplomat_free(m) and it["treasury"] < 150:
            self.envoy(0, "WorldScript.demandInterraction", 2)
            self.log.append("month %d: asked Miletos for silver at opinion %d" % (self.months(), m["opinion"]))

    def status(self):
        it, lbs = self.items(), self.lbs()
        print("episode %d month %d: silver %d lumber %d marble %d food %d bronze %d sculpture %d "
              "weapon %d army %d/%d citizens %d jobs %d palace %d" % (
                  self.ep(), self.months(), it["treasury"], it["lumberStockpile"],
                  it["marbleStockpile"], it["foodStockpile"], it["bronzeStockpile"],
                  it["sculptureStockpile"], it["weaponStockpile"], it["currentArmySize"],
                  it["maxArmySize"], it["workerSupply"], it["workerDemand"],
                  self.palace_level(lbs)), flush=True)
        if not self.in_miletos(self.ep()):
            print("\n".join(l for l in self.log[self.logged:] if "Shack" not in l), flush=True)
            self.logged = len(self.log)
            st = [(b["xPos"], b["zPos"], b["constCompleted"], b["active"], b["tradeCity"], b["ruins"])
                  for b in lbs if b["type"] == TRADE]
            print("  homes %d markets %d farms %d authority %d store %d/%d trade %s smyrna volume %d" % (
                self.have(lbs, HOMES), self.have(lbs, MARKET), self.have(lbs, FARM),
                it["authority"], it["currentStockpile"], it["stockpileCapacity"], st,
                self.g.dump("WorldScript.cities")[self.SMYRNA]["remainingTradeVol"]), flush=True)

    def done(self):
        return bool(self.g.dump("GlobalScript.epDone"))

    # --- episodes ------------------------------------------------------------------------------------
    def show_episode(self):
        """Records the episode panel and checks its title and goals."""
        self.g.cmd("ui episodePanel")
        goals = "".join(goal["desc"] + "\\n" for goal in self.goals())
        # The panel's goal list and its title, as the console prints them side by side.
        self.g.expect('"goals":"%s","title":"Miletos campaign,  episode  %d' % (goals, self.ep()))

    def finish_episode(self, start, announced):
        ep = self.ep()
        months = self.months() - start
        self.episode_months.append((ep, months))
        if not announced:
            self.g.expect("All goals have been achieved!")
        self.g.cmd("dump TimeScript.totalMonths")
        self.g.expect('"value":%d' % self.months())
        self.g.cmd("press inGameUI episode")
        ui = self.g.ui("episodePanel")["episodePanel"]
        return ui

    # --- Abydos --------------------------------------------------------------------------------------
    ABYDOS = {"clusters": [(46, 30), (46, 44), (58, 32)], "farm": (26, 14), "quarry": (56, 20),
              "works": (52, 40), "tower": (50, 54), "smelter": (64, 10), "trade": (40, 36)}
    SMYRNA = 1  # sells lumber: Abydos has no forest and buys all of its lumber there

    def plan_abydos(self, ep, lbs, it):
        s = self.ABYDOS
        # No forest: until the Tower stands the settlers' 75 lumber goes to the market, a farm,
        # a quarry, the trade station that buys Smyrna's lumber and the Barracks, in that
        # order, and what is left (and bought) is held for the Tower, which waits for marble.
        if self.have(lbs, TOWER) == 0:
            homes, jobs = self.have(lbs, HOMES), self.have(lbs, STAFFED)
            want = []
            for kind, near, n in ((MARKET, None, 1), (FARM, s["farm"], 1), (QUARRY, s["quarry"], 1),
                                  (BARRACKS, s["works"], 1), (TRADE, s["trade"], 1)):
                if self.have(lbs, kind) < n:
                    want.append((kind, near, True))
            # The fire station before the Tower: a fire that takes the market empties the city.
            if self.have(lbs, TRADE):
                self.fire_station(want, lbs, it)
            want.append((TOWER, s["tower"], it["marbleStockpile"] >= 18))
            if self.have(lbs, QUARRY) < 2 and self.have(lbs, BARRACKS) and self.have(lbs, TRADE):
                want.append((QUARRY, s["quarry"], False))
            self.homes_for_jobs(want, homes, jobs)
            return want
        want, homes, jobs = self.economy(lbs, it, s)
        self.fire_station(want, lbs, it)
        self.homes_for_jobs(want, homes, jobs)
        if self.have(lbs, QUARRY) < 2:
            want.append((QUARRY, s["quarry"], False))
        if self.have(lbs, BARRACKS) == 0:
            want.append((BARRACKS, s["works"], True))
        if self.have(lbs, MINT) == 0:
            want.append((MINT, s["works"], False))
        if ep == 4:
            for _ in range(2 - self.have(lbs, SMELTER)):
                want.append((SMELTER, s["smelter"], False))
            if self.have(lbs, SMITH) == 0:
                want.append((SMITH, s["works"], False))
        return want

    def ready(self, ep):
        """The episode's goals are met; in the second episode also the later Miletos goals."""
        if not self.done():
            return False
        if ep != 2:
            return True
        lbs, it = self.lbs(), self.items()
        if not (self.palace_level(lbs) >= 3 and self.have(lbs, TOWER, done=True) >= 1
                and it["currentArmySize"] >= self.ARMY_MILETOS and it["treasury"] >= 75):
            return False
        return True


HEADER = """The Miletos campaign played from the campaign menu: six episodes in Miletos and its colony
Abydos, with their goals and the battles fought.
Recorded by scripts/playbot/miletos.py; rerun it after rule changes.
The player builds a market, a fire station beside it, farms, quarries, a lumber mill and a mint,
and only as many shacks as there are jobs; it collects every month and rebuilds what is lost.
While Miletos saves its 70 silver for the colony it also builds what its later episodes ask for
(a Grand temple, a level-3 palace, a Tower and twenty soldiers), so that returning it only moves on.
Abydos has no forest: its settlers' 75 lumber goes to a market, a farm, a quarry, the Barracks,
a trade station and a fire station, and the Tower waits for the quarries' marble. Its one trade
station changes partner every six months (a new partner comes with a full trade volume):
Miletos, its mother city, buys the marble, and the silver buys Smyrna's lumber. Miletos is
asked for silver while its opinion stays above 6 (it trades from 5), and Smyrna gets a silver
gift when its opinion sinks to 5, and its requests are met."""


def main():
    game = Game()
    p = Player(game)
    try:
        play(game, p)
        game.write(OUT, HEADER)
    finally:
        print("\n".join(p.log[-40:]))
        print("episodes (episode, months):", p.episode_months)
        print("battles:", p.battles)
        game.close()


def play(g, p):
    g.cmd("call GlobalScript.openCampSelection")
    g.cmd('call GlobalScript.selectCamp "Miletos campaign"')
    g.cmd("press campPage start")
    for ep in range(1, 7):
        g.comment("Episode %d" % ep)
        # Returning to Miletos, goals built earlier are reached the moment the episode begins.
        announced = g.seen("All goals have been achieved!")
        if announced:
            g.expect("All goals have been achieved!")
        p.show_episode()
        g.cmd("press episodePanel close")
        if ep in (1, 3, 5):
            p.new_city(p.MILETOS if p.in_miletos(ep) else p.ABYDOS)
        start = p.months()
        while not p.ready(ep):
            p.play_month()
            if p.months() - start > 400:
                g.comment("Not finished: episode %d stops after 400 months, at month %d." % (ep, p.months()))
                g.cmd("dump GlobalScript.currentCampaign.currentEpisodeIndex")
                g.expect('"value":%d' % (ep - 1))
                return
        p.finish_episode(start, announced)
        g.cmd("press episodePanel next")
    complete(g)


def complete(g):
    g.comment("The campaign is completed, and its cities are open in sandbox mode")
    g.cmd("dump GlobalScript.currentCampaign.completed")
    g.expect('"value":true')
    g.cmd("dump TimeScript.totalMonths")
    g.expect('"value":%d' % g.dump("TimeScript.totalMonths"))
    g.cmd('pref "Miletos done"')
    g.expect('{"pref":"Miletos done","value":1}')
    g.cmd('pref "Abydos done"')
    g.expect('{"pref":"Abydos done","value":1}')
    g.cmd("call GlobalScript.openSandboxMenu")
    buttons = g.ui("sandboxPage")["sandboxPage"]["buttons"]
    # Only unlocked cities have a button on the sandbox page: Miletos and Abydos are the last two.
    for key in ("city7", "city8"):
        g.cmd("ui sandboxPage")
        g.expect('"%s":{"label":"%s","enabled":true,"shown":true}' % (key, buttons[key]["label"]))


if __name__ == "__main__":
    main()
