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
from oikbot import ROOT, BldType as B, City, Game, Player as BasePlayer, HOUSES as HOMES, NO_PARTNER, PALACES, STAFFED  # noqa: E402

OUT = os.environ.get("MILETOS_OUT", os.path.join(ROOT, "tests", "scenarios", "campaign_miletos.scn"))

SHACK, ABODE, RESIDENCE, MARKET, PALACE = B.shack, B.abode, B.residence, B.market, B.palace
FARM, WAREHOUSE, TEMPLE, GRAND_TEMPLE = B.farm, B.warehouse, B.modestTemple, B.grandTemple
MILL, QUARRY, SMELTER, FISHERY, HERDER = B.lumberMill, B.marbleQuarry, B.bronzeSmelter, B.fishery, B.herder
SCULPTOR, SMITH, TRADE, FIRE, BARRACKS = B.sculptor, B.weaponsmith, B.tradeStation, B.fireStation, B.barracks
TOWER, PALACE2, PALACE3, MINT = B.tower, B.palaceLv1, B.palaceLv2, B.mint
RESOURCE = (FARM, B.oliveGrove, MILL, QUARRY, SMELTER, FISHERY, HERDER, TOWER)


class Player(BasePlayer):
    def __init__(self, game):
        super().__init__(game)
        self.episode_months = []   # (episode number, months played in it)
        self.markets, self.fires, self.reserved, self.spots = [], [], [], {}
        self.log = []
        self.logged = 0
        self.switched = -12

    # --- reading the game ------------------------------------------------------------------
    def lbs(self):
        return [b for b in self.placed() if not b["ruins"]]

    def count(self, lbs, kinds, done=False):
        return self.have(*(kinds if isinstance(kinds, tuple) else (kinds,)), lbs=lbs, done=done)

    def afford(self, kind, it, extra=None):
        extra = extra or {}
        return self.affordable(kind, it=it, extra={"treasury": extra.get("constMoney", 0),
                                                   "lumberStockpile": extra.get("constLumber", 0),
                                                   "marbleStockpile": extra.get("constMarble", 0),
                                                   "sculptureStockpile": extra.get("constSculptures", 0)})

    # --- acting ------------------------------------------------------------------------------
    def new_city(self, spots):
        """A city opened (or returned to): its grid, its markets and fire stations. Households
        gather in clusters round a market with a fire station beside it; the station's site is
        kept free until it is built."""
        self.city = City(self.g)
        self.city_start = self.now()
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
            self.log.append("month %d: %s at %s" % (self.now(), self.city.types[kind]["bldName"], at))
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
            self.log.append("month %d: Fire station at %s" % (self.now(), at))
        else:
            self.city.taken |= {(x + i, z + j) for i in range(2) for j in range(2)}
        return at

    def home_site(self):
        """The free household site nearest a market, inside a market's zone and a fire
        station's (built or planned), or None."""
        lbs = self.lbs()
        markets = [(b["xPos"], b["zPos"]) for b in lbs if b["type"] == MARKET]
        fires = [(b["xPos"], b["zPos"]) for b in lbs if b["type"] == FIRE]
        if self.now() - self.city_start < 24:
            fires += self.reserved  # no fire breaks out in a city's first three years
        inside = lambda x, z, boxes: any(x0 <= x and x + 1 <= x1 and z0 <= z and z + 1 <= z1
                                         for x0, z0, x1, z1 in boxes)
        mboxes = [self.zone(MARKET, x, z) for x, z in markets]
        fboxes = [self.zone(FIRE, x, z) for x, z in fires]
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

    # The battles look every half second and hold the line against any stance but an opening.
    BATTLE_TICK = 0.5

    def stance_answer(self, stance):
        return "attack" if stance == "open" else "defend"

    def leave_in(self, b, it):
        if b["type"] == BARRACKS:
            return it["currentArmySize"] >= it["maxArmySize"]
        good, enough = self.ENOUGH.get(b["type"], (None, 0))
        return good is not None and it[good] >= enough

    def ep(self):
        return self.episode() + 1

    # --- what to build ---------------------------------------------------------------------------
    def economy(self, lbs, it, spots):
        """The wants every city shares, most urgent first: (kind, near, save_for_it)."""
        homes = self.count(lbs, HOMES)
        jobs = self.count(lbs, STAFFED)
        farms = self.count(lbs, FARM)
        want = []
        if self.count(lbs, MARKET) == 0 or (homes < jobs and self.home_site() is None
                                           and len(self.markets) < len(spots["clusters"])):
            # A new cluster of households: its market first, then its fire station.
            want.append((MARKET, None, True))
        room = it["currentStockpile"] < it["stockpileCapacity"] - 10
        if farms == 0 or (farms * 6 < homes + 3 and it["foodStockpile"] < 20 and room):
            want.append((FARM, spots["farm"], True))
        building = self.count(lbs, WAREHOUSE) - self.count(lbs, WAREHOUSE, done=True)
        if homes >= 6 and building == 0 and self.count(lbs, WAREHOUSE) < 4 \
                and it["currentStockpile"] > it["stockpileCapacity"] - 15:
            # A full store turns the harvest away: the households then starve.
            want.append((WAREHOUSE, spots["works"], False))
        return want, homes, jobs

    def fire_station(self, want, lbs, it):
        # Fires start only in households outside a fire station's reach, and not before the
        # city's 36th month: one station beside the market, in time, covers every household.
        if self.reserved and self.now() >= 12:
            want.append((FIRE, None, True))

    def homes_for_jobs(self, want, homes, jobs, cap=40):
        # A household without a job leaves; one is added only where a job waits for it.
        for _ in range(max(0, min(jobs, cap) - homes)):
            want.append((SHACK, None, False))

    def build(self, want):
        seen = {"it": self.items()}  # the store as last read: read again after each building

        def wish(kind, near, save):
            def act():
                it = seen["it"]
                if kind in STAFFED and kind != FIRE and self.spare_homes() <= 0:
                    # A job comes only with the household that will fill it.
                    shack = self.city.types[SHACK]
                    reserve = self.reserve() if kind not in self.unreserved() else dict.fromkeys(self.RESERVE, 0)
                    pair = {k: shack[k] + reserve[k] for k in reserve}
                    if self.afford(kind, it, extra=pair) and self.place(kind, near):
                        self.place(SHACK)
                        seen["it"] = self.items()
                    return True  # built or not, the next want
                if self.afford(kind, it, extra=None if kind in self.unreserved() else self.reserve()) \
                        and self.place(kind, near):
                    seen["it"] = self.items()
                    return True
                return False

            def only_silver_short():
                # Only silver is short: it is saved for this one, later wants wait.
                it, t = seen["it"], self.city.types[kind]
                return save and it["lumberStockpile"] >= t["constLumber"] and \
                    it["marbleStockpile"] >= t["constMarble"] and it["sculptureStockpile"] >= t["constSculptures"]
            return kind, act, only_silver_short
        self.build_down([wish(*w) for w in want])

    # Lumber kept back for a market: a city whose market is lost cannot feed its households, and
    # without households no lumber mill works to bring the lumber for a new one.
    RESERVE = {"constMoney": 0, "constLumber": 10, "constMarble": 0, "constSculptures": 0}

    def reserve(self):
        # Abydos has no mill to wait for: its lumber is bought. Until the Tower stands (it
        # waits for the quarries' marble) its lumber and silver are held back for it.
        if self.in_miletos(self.ep()):
            return self.RESERVE
        if self.count(self.lbs(), TOWER) == 0:
            return {"constMoney": 10, "constLumber": 10, "constMarble": 0, "constSculptures": 0}
        return dict.fromkeys(self.RESERVE, 0)

    def unreserved(self):
        # What the reserve is kept for, or comes before it.
        return (MARKET, MILL) if self.in_miletos(self.ep()) else (MARKET, FARM, TOWER, QUARRY, BARRACKS, TRADE, FIRE)

    def spare_homes(self):
        lbs = self.lbs()
        return self.count(lbs, HOMES) - self.count(lbs, STAFFED)

    # --- Miletos ---------------------------------------------------------------------------------
    MILETOS = {"clusters": [(50, 45), (50, 33), (62, 42), (50, 57)], "farm": (24, 18),
               "quarry": (80, 60), "mill": (72, 22), "works": (66, 58), "palace": (38, 46),
               "smelter": (70, 40), "temple": (40, 60), "tower": (56, 66)}
    ARMY_MILETOS = 20

    def plan_miletos(self, ep, lbs, it):
        s = self.MILETOS
        want, homes, jobs = self.economy(lbs, it, s)
        palace = self.count(lbs, PALACES)
        if self.count(lbs, MINT) == 0:
            want.append((MINT, s["works"], False))
        for _ in range(2 - self.count(lbs, QUARRY)):
            want.append((QUARRY, s["quarry"], False))
        if self.count(lbs, MILL) == 0:
            want.append((MILL, s["mill"], False))
        self.homes_for_jobs(want, homes, jobs)
        self.fire_station(want, lbs, it)
        if palace == 0:
            want.append((PALACE, s["palace"], True))
        if ep == 1 and self.count(lbs, FARM) < 2 and homes >= 6:
            want.append((FARM, s["farm"], False))
        if ep >= 2 and palace:
            for _ in range(2 - self.count(lbs, SMELTER)):
                want.append((SMELTER, s["smelter"], False))
            if self.count(lbs, SCULPTOR) == 0:
                want.append((SCULPTOR, s["works"], False))
            for _ in range(4 - self.count(lbs, MILL)):
                want.append((MILL, s["mill"], False))
            if self.count(lbs, MINT) < 2:
                want.append((MINT, s["works"], False))
            if ep >= 5:
                # Back from the colony: the army and the tower first, the temple after.
                for kind in (SMITH, BARRACKS):
                    if self.count(lbs, kind) == 0:
                        want.append((kind, s["works"], False))
                if self.count(lbs, TOWER) == 0:
                    want.append((TOWER, s["tower"], True))
            if self.count(lbs, (TEMPLE, GRAND_TEMPLE)) == 0:
                if ep != 5:
                    want.append((GRAND_TEMPLE, s["temple"], it["sculptureStockpile"] >= 5))
            else:
                if self.count(lbs, SMITH) == 0:
                    want.append((SMITH, s["works"], False))
                if self.count(lbs, BARRACKS) == 0:
                    want.append((BARRACKS, s["works"], False))
                if self.count(lbs, TOWER) == 0 and self.palace_level(lbs) >= 3:
                    want.append((TOWER, s["tower"], True))
        return want

    def palace_level(self, lbs):
        for kind, level in ((PALACE3, 3), (PALACE2, 2), (PALACE, 1)):
            if self.count(lbs, kind, done=True):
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

    def raise_to(self, lbs, up_to):
        level = self.palace_level(lbs)
        if 0 < level < up_to and self.raise_palace():
            self.log.append("month %d: palace raised from level %d" % (self.now(), level))

    # --- the months ----------------------------------------------------------------------------------
    def in_miletos(self, ep):
        return ep in (1, 2, 5, 6)

    def play_month(self):
        self.answer_panels()
        ep = self.ep()
        self.collect(first=(FARM, FISHERY))
        self.clear_ruins()
        lbs, it = self.lbs(), self.items()
        if self.in_miletos(ep):
            self.build(self.plan_miletos(ep, lbs, it))
            lbs = self.lbs()
            if ep >= 2:
                temple = self.count(lbs, (TEMPLE, GRAND_TEMPLE))
                sculptures = 0 if temple or ep == 5 else 5
                army = self.ARMY_MILETOS if temple or ep == 5 else 0
                self.workshops(lbs, sculptures, army)
                if temple or ep == 6:
                    self.raise_to(lbs, 3)
        else:
            self.diplomacy_abydos()
            self.buy_lumber(upto=20 if it["treasury"] < 100 else 35)
            self.build(self.plan_abydos(ep, lbs, it))
            self.workshops(self.lbs(), 0, 15 if ep == 4 else 0)
        self.month()
        if self.now() % 12 == 0:
            self.status()

    def buy_lumber(self, upto=20, reserve=10):
        """Abydos buys its lumber from Smyrna through its trade station, up to `upto` in store
        while the treasury keeps `reserve`."""
        for b in self.stations()[:1]:
            # One station serves two partners: Smyrna's lumber, and Miletos, which buys the
            # quarries' marble. A partner may be changed every six months, and a newly chosen
            # partner comes with a full trade volume.
            partner, cs, it = b["tradeCity"], self.cities(), self.items()
            want_lumber = it["lumberStockpile"] < upto and it["treasury"] >= reserve + 6
            keep = 12 if self.count(self.lbs(), TOWER) else 20  # the Tower takes 18 marble
            want_silver = it["marbleStockpile"] > keep + 4
            choice = partner
            if partner == NO_PARTNER:
                choice = self.SMYRNA if want_lumber or not want_silver else 0
            elif self.now() - self.switched >= 6:
                # Short of silver with marble to spare: Miletos; with silver for lumber: Smyrna.
                rich = it["treasury"] >= reserve + 30
                if partner == self.SMYRNA and want_silver and (not want_lumber or not rich):
                    choice = 0
                elif partner == 0 and want_lumber and (rich or not want_silver):
                    choice = self.SMYRNA
            if choice != partner and cs[choice]["canTrade"] and not cs[choice]["trading"]:
                self.bind(b, choice)
                self.switched = self.now()
                partner = choice
                self.log.append("month %d: the trade station trades with %s" % (self.now(), cs[choice]["name"]))
            if partner == self.SMYRNA:
                # Lumber up to upto, while the treasury keeps reserve; a spent trader is called
                # again for one authority.
                done = self.deal(b, partner, lambda it: (0, "lumber") if it["lumberStockpile"] < upto
                                 and it["treasury"] >= reserve + it["lumberVal"] + 2
                                 and it["currentStockpile"] < it["stockpileCapacity"] else None, call_trader=True)
            elif partner == 0:
                # The mother city buys marble: what the colony does not need pays for the lumber.
                done = self.deal(b, partner, lambda it: (2, "marble") if it["marbleStockpile"] > keep else None)
            else:
                done = {}
            for good, k in done.items():
                self.log.append("month %d: traded %d %s" % (self.now(), k, good))

    # --- Abydos' friends: Smyrna's lumber and the mother city's silver ---------------------------
    def diplomacy_abydos(self):
        """Smyrna trades only while its opinion of us is 5 or more, and an insult or a missed
        request lowers it: its requests are met and a silver gift keeps it above the edge. The
        mother city Miletos answers a request for silver almost surely, but each request costs
        a point of opinion and it buys our marble only from 5: it is asked while above 6."""
        cs, it = self.cities(), self.items()
        c = cs[self.SMYRNA]
        if self.can_meet(c, it, spare=10):
            self.meet_request(self.SMYRNA)
            self.log.append("month %d: met Smyrna's request" % self.now())
            cs, it = self.cities(), self.items()
        c = cs[self.SMYRNA]
        price = 15 + 5 * abs(c["opinion"])
        trading = any(b["type"] == TRADE and b["tradeCity"] == self.SMYRNA for b in self.lbs())
        if c["opinion"] <= (5 if trading else 4) and self.diplomat_free(c) and it["treasury"] >= price + 30:
            self.gift(self.SMYRNA, 2)
            self.log.append("month %d: gift to Smyrna at opinion %d" % (self.now(), c["opinion"]))
        m = cs[0]
        if m["status"] == 3 and m["opinion"] >= 7 and self.diplomat_free(m) and it["treasury"] < 150:
            self.demand(0, 2)
            self.log.append("month %d: asked Miletos for silver at opinion %d" % (self.now(), m["opinion"]))

    def status(self):
        it, lbs = self.items(), self.lbs()
        print("episode %d month %d: silver %d lumber %d marble %d food %d bronze %d sculpture %d "
              "weapon %d army %d/%d citizens %d jobs %d palace %d" % (
                  self.ep(), self.now(), it["treasury"], it["lumberStockpile"],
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
                self.count(lbs, HOMES), self.count(lbs, MARKET), self.count(lbs, FARM),
                it["authority"], it["currentStockpile"], it["stockpileCapacity"], st,
                self.g.dump("WorldScript.cities")[self.SMYRNA]["remainingTradeVol"]), flush=True)

    # --- episodes ------------------------------------------------------------------------------------
    def finish_episode(self, start, announced):
        self.episode_months.append((self.ep(), self.now() - start))
        self.end_episode(last=self.ep() == 6, announced=announced)

    # --- Abydos --------------------------------------------------------------------------------------
    ABYDOS = {"clusters": [(46, 30), (46, 44), (58, 32)], "farm": (26, 14), "quarry": (56, 20),
              "works": (52, 40), "tower": (50, 54), "smelter": (64, 10), "trade": (40, 36)}
    SMYRNA = 1  # sells lumber: Abydos has no forest and buys all of its lumber there

    def plan_abydos(self, ep, lbs, it):
        s = self.ABYDOS
        # No forest: until the Tower stands the settlers' 75 lumber goes to the market, a farm,
        # a quarry, the trade station that buys Smyrna's lumber and the Barracks, in that
        # order, and what is left (and bought) is held for the Tower, which waits for marble.
        if self.count(lbs, TOWER) == 0:
            homes, jobs = self.count(lbs, HOMES), self.count(lbs, STAFFED)
            want = []
            for kind, near, n in ((MARKET, None, 1), (FARM, s["farm"], 1), (QUARRY, s["quarry"], 1),
                                  (BARRACKS, s["works"], 1), (TRADE, s["trade"], 1)):
                if self.count(lbs, kind) < n:
                    want.append((kind, near, True))
            # The fire station before the Tower: a fire that takes the market empties the city.
            if self.count(lbs, TRADE):
                self.fire_station(want, lbs, it)
            want.append((TOWER, s["tower"], it["marbleStockpile"] >= 18))
            if self.count(lbs, QUARRY) < 2 and self.count(lbs, BARRACKS) and self.count(lbs, TRADE):
                want.append((QUARRY, s["quarry"], False))
            self.homes_for_jobs(want, homes, jobs)
            return want
        want, homes, jobs = self.economy(lbs, it, s)
        self.fire_station(want, lbs, it)
        self.homes_for_jobs(want, homes, jobs)
        if self.count(lbs, QUARRY) < 2:
            want.append((QUARRY, s["quarry"], False))
        if self.count(lbs, BARRACKS) == 0:
            want.append((BARRACKS, s["works"], True))
        if self.count(lbs, MINT) == 0:
            want.append((MINT, s["works"], False))
        if ep == 4:
            for _ in range(2 - self.count(lbs, SMELTER)):
                want.append((SMELTER, s["smelter"], False))
            if self.count(lbs, SMITH) == 0:
                want.append((SMITH, s["works"], False))
        return want

    def ready(self, ep):
        """The episode's goals are met; in the second episode also the later Miletos goals."""
        if not self.goals_done():
            return False
        if ep != 2:
            return True
        lbs, it = self.lbs(), self.items()
        if not (self.palace_level(lbs) >= 3 and self.count(lbs, TOWER, done=True) >= 1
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
        p.read_episode_panel("Miletos", ep)
        g.cmd("press episodePanel close")
        if ep in (1, 3, 5):
            p.new_city(p.MILETOS if p.in_miletos(ep) else p.ABYDOS)
        start = p.now()
        while not p.ready(ep):
            p.play_month()
            if p.now() - start > 400:
                raise RuntimeError("not finished: episode %d stops after 400 months, at month %d" % (ep, p.now()))
        p.finish_episode(start, announced)
    # Only unlocked cities have a button on the sandbox page: Miletos and Abydos are the last two.
    p.check_completion(("Miletos done", "Abydos done"), {"city7": "Miletos", "city8": "Abydos"})


if __name__ == "__main__":
    main()
