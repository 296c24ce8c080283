"""Plays the Naxos campaign from the campaign menu and records tests/scenarios/campaign_naxos.scn.

Naxos is one island city for all three episodes: a quarry and six citizens, then three monuments
and two residences, then a level-2 palace and a temple. Everything is paid from the city's own
production, which arrives a year after a building is finished, and every shack costs two
authority, so the economy is small and slow. The bot reads the city every month and goes down a
wish list (build); a blocking wish it cannot pay stops the list, so it saves for it:

- month 0: six shacks, a quarry (episode 1), a trade station (Herakleia buys marble and sells
  food and lumber), the smelter on the one copper deposit, a second quarry and a fishery (the
  island has no forest: its lumber comes from Herakleia, later also from Smyrna); the fire
  station and the market wait for the second year (households are not yet moving out);
- sculptures beyond the city's own wants go to Smyrna: as gifts until its opinion reaches 5
  and it agrees to trade (and again when an insult brings it back to the edge), then sold
  there through a second trade station, which also buys Smyrna's lumber;
- a market lost to an earthquake or a fire is rebuilt before anything else;
- then the fire station, long before fires can break out (month 36), with every house in its
  reach (a fire that takes the market before it stands leaves too little silver to build it
  again), the market, a park whenever authority is too low for one more shack, the palace as soon as
  there is marble, fisheries for food, sculptors for the bronze;
- the architect in the palace (a quarter off silver prices), the extra tax every two years;
- marble beyond what the awaited wish needs is sold; lumber and food are bought when short;
- episode 2: the monuments as sculptures come, then both residences at once, then the palace
  is expanded when it can be paid;
- episode 3: the palace is expanded (the expanded palace and the temple are safe from fire and
  earthquakes), more quarries, then the modest temple;
- ruins from fires and earthquakes are cleared and what stood there is built again (the
  shared player's rebuilding), households first, on their own ground.

Run: python3 scripts/playbot/naxos.py  (OIKIST_BIN picks the binary, default build/oikist;
NAXOS_RESEED makes the play reseed the game first (none), NAXOS_SEED and NAXOS_OUT try the
strategy on another seed without touching the recording).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from oikbot import ROOT, BldType as B, City, Game, Player, HOUSES, NO_PARTNER, PALACES, STAFFED  # noqa: E402

OUT = os.environ.get("NAXOS_OUT", os.path.join(ROOT, "tests", "scenarios", "campaign_naxos.scn"))
MARKET = (42, 30)          # the town centre; houses go within its reach
FIRE = (45, 27)            # the first fire station, beside the market
MARKET2, FIRE2 = (42, 16), (45, 16)  # the second town, when the first is full
SHACK, ABODE, RESIDENCE, MARKET_T, PALACE = B.shack, B.abode, B.residence, B.market, B.palace
FARM, GROVE, MONUMENT, WAREHOUSE, TEMPLE = B.farm, B.oliveGrove, B.monument, B.warehouse, B.modestTemple
MILL, QUARRY, SMELTER, FISHERY, HERDER = B.lumberMill, B.marbleQuarry, B.bronzeSmelter, B.fishery, B.herder
SCULPTOR, TRADE, FIRE_T, PALACE2, PALACE3, MINT = B.sculptor, B.tradeStation, B.fireStation, B.palaceLv1, B.palaceLv2, B.mint

HEADER = """The Naxos campaign, played from the campaign menu to its end with the real operations,
without developer commands: it shows the three episodes' panels and goals, each episode's end
month, the completion (the done key) and Naxos unlocked in the sandbox menu.
Recorded by scripts/playbot/naxos.py; rerun it after rule changes.
The bot: a small island economy around one market, its houses inside a fire station's reach.
The island has no forest: marble sold to Herakleia pays for lumber bought there; sculptures
given to Smyrna raise its opinion to 5, when it agrees to trade, and a second trade station
then sells it the sculptures the city does not need (18 silver each) and buys its lumber.
Sculptures from the one copper deposit also go to the monuments and the temple; the palace is
built, then expanded. The fire station comes first in the second year, before the market: a
fire that takes the market before the station stands leaves too little silver to build it
again. Ruins are cleared and rebuilt, the households first (their jobs still stand), as after
the earthquake of month 107; the campaign completes with the test's own seed."""


class Naxos(Player):
    def __init__(self):
        binary = os.environ.get("OIKIST_BIN", os.path.join(ROOT, "build", "oikist"))
        # Another seed only to try the strategy out; the recording is made with the test's seed 1.
        super().__init__(Game(binary, seed=int(os.environ.get("NAXOS_SEED", "1"))))
        self.log = []
        self.ep_months = []
        self.achieved = None  # month the current episode's goals were met
        self.waiting = None
        self.had_market = False

    # --- reading the city ------------------------------------------------------------------
    def read(self):
        """The month's view of the city: its store, its buildings (not a preview being placed)."""
        self.it = self.items()
        self.lbs = [lb for lb in self.placed() if lb["placed"]]
        self.m = self.now()
        self.had_market = self.had_market or self.n(MARKET_T) > 0  # a market lost is one that stood

    def n(self, *types):
        return self.have(*types, lbs=self.lbs)

    def stock(self, good):
        return self.it[good + "Stockpile"]

    def silver(self):
        return self.it["treasury"]

    def authority(self):
        return self.it["authority"]

    def say(self, text):
        self.log.append("m%s %s" % (self.m, text))
        print("m%s %s" % (self.m, text), flush=True)

    # --- starting ----------------------------------------------------------------------------
    def expect_not(self, text):
        """No recorded output since the last expectation contains text; recorded as '>! text'."""
        if self.g.seen(text):
            raise RuntimeError("unexpected output: " + text)
        self.g.lines.append(">! " + text)

    def start(self):
        g = self.g
        reseed = os.environ.get("NAXOS_RESEED", "")
        if reseed:
            # The recording reseeds the game's random source first; the replay does the same.
            g.comment("The fires, earthquakes and raids of this play come from seed %s." % reseed)
            g.cmd("seed %s" % reseed)
        g.comment("Before the campaign Naxos is locked in the sandbox menu.")
        g.cmd("call GlobalScript.openSandboxMenu")
        g.cmd("ui sandboxPage")
        self.expect_not('"label":"Naxos","enabled":true,"shown":true')  # before any expectation: it reads the page above
        g.expect("Complete a campaign to unlock its cities in sandbox mode.")
        g.cmd("call GlobalScript.openCampSelection")
        g.cmd("ui campPage")
        g.expect("Select a campaign...")
        g.cmd('call GlobalScript.selectCamp "Naxos campaign"')
        g.cmd("ui campPage")
        g.expect('"length":"3 episodes"')
        g.cmd("press campPage start")
        self.read_episode_panel(1, "The island city", "1  Quarry\\n6  Citizens\\n")
        g.cmd("press episodePanel close")
        g.cmd("dump GlobalScript.currentEpisode.cityName")
        g.expect('"value":"Naxos"')
        self.city = City(g)

    def read_episode_panel(self, nr, title, goals):
        # Each read of the panel is one output line: one expectation per read.
        super().read_episode_panel("Naxos", nr, title, goals)

    # --- building ------------------------------------------------------------------------------
    def place(self, kind, near, ring=1, rot=None, inside=None):
        """Places kind at the nearest fitting site to near; inside limits the sites (houses must
        stay in the market's and the fire station's reach)."""
        c = self.city
        t = c.types[kind]
        price = (t["constMoney"], t["constLumber"], t["constMarble"], t["constSculptures"])
        if (self.silver() < price[0] or self.stock("lumber") < price[1]
                or self.stock("marble") < price[2] or self.stock("sculpture") < price[3]):
            return None
        at = c.place(kind, near, rot=rot, ring=ring, inside=inside and (lambda site: inside(site, t)))
        if at:
            self.read()
            self.say("placed %s at %d %d" % (t["bldName"], at[0], at[1]))
        return at

    def in_town(self, site, t):
        """Every tile of the footprint is in some market's reach (5) and some fire station's (7)."""
        x, z = site
        markets = self.reach(MARKET_T, lbs=self.lbs) or [self.zone(MARKET_T, *MARKET)]
        fires = self.reach(FIRE_T, lbs=self.lbs) or [self.zone(FIRE_T, *FIRE)]
        return all(self.within(i, j, markets) and self.within(i, j, fires)
                   for i in (x, x + t["width"] - 1) for j in (z, z + t["depth"] - 1))

    def house(self):
        """Houses stand shoulder to shoulder: the town must stay inside the reach of its
        market and fire station. A full town gets a second market and fire station."""
        if self.place(SHACK, MARKET, ring=0, inside=self.in_town):
            return True
        if self.n(MARKET_T) < 2 and self.silver() >= 16 + 15 + 10:
            self.place(MARKET_T, MARKET2)
            self.place(FIRE_T, FIRE2, ring=0)
            return self.place(SHACK, MARKET2, ring=0, inside=self.in_town)
        return False

    def staffed(self, kind, near, ring=1, rot=None):
        """A staffed building comes with the household that works it, or not at all."""
        t = self.city.types[kind]
        house = 5 if self.n(*HOUSES) <= self.jobs(self.lbs) else 0
        if self.silver() < t["constMoney"] + house or self.stock("lumber") < t["constLumber"] + house:
            return None
        if house:
            fed = 4 * self.n(FISHERY) + self.stock("food") >= self.n(*HOUSES) // 2
            if kind != FISHERY and not fed:
                return None  # a hungry household moves out: food first
            if self.authority() < 2 or not self.house():  # each shack costs two authority
                return None
        return self.place(kind, near, ring, rot)

    # --- the month's work --------------------------------------------------------------------
    def sculpt(self):
        """Bronze is the scarcest good: every unit goes to a sculptor as soon as it arrives."""
        for lb in self.standing(SCULPTOR, lbs=self.lbs):
            if not (lb["constCompleted"] and lb["active"]) or lb["productionQue"] > 0:
                continue
            if self.stock("bronze") < 1 or self.stock("marble") < 1 or self.sculptures_wanted() < 1:
                return
            self.order(lb)
            self.read()

    def staff_fire_station(self):
        """Workers short: the newest building stands first, which may be the fire station. It
        takes a worker from a quarry (or whatever works) for one authority."""
        for lb in self.standing(FIRE_T, lbs=self.lbs):
            if not lb["constCompleted"] or lb["active"] or self.authority() < 1:
                continue
            working = [b["type"] for b in self.lbs if b["type"] in STAFFED and b["type"] != FIRE_T
                       and b["active"] and b["constCompleted"] and not b["ruins"]]
            if not working:
                return
            kind = QUARRY if QUARRY in working else working[0]
            self.move_worker(lb, kind)
            self.read()
            self.say("fire station takes a worker from type %d" % kind)

    def clear_ruins(self):
        for lb in super().clear_ruins():
            self.say("cleared the ruin of a type %d at %s" % (lb["type"], lb["id"]))
            self.city.taken = set()  # the ground is read again from the grid
        self.read()

    # --- what to build -----------------------------------------------------------------------
    def build(self, ep):
        """Goes down the wish list; a blocking wish that cannot be paid stops the list, so the
        silver and lumber are saved for it rather than spent on the wishes below it."""
        if not self.city.taken:
            self.reserve_fire_site()
        _, name = self.build_down([(name, act, blocking) for name, wanted, act, blocking in self.wishes(ep) if wanted])
        if name and self.waiting != name:
            self.say("saving for %s" % name)
        self.waiting = name

    COSTS = {  # what the blocking wishes cost: silver, lumber, marble (a house included)
        "market": (16, 10, 4), "fire station": (20, 10, 0), "lost market": (16, 10, 4), "palace": (25, 12, 10),
        "sculptor": (15, 14, 0), "palace expansion": (15, 0, 10), "monument": (8, 0, 1),
        "residences": (30, 16, 4), "temple": (50, 18, 25), "Smyrna's station": (15, 16, 0),
    }

    def waiting_cost(self):
        if self.waiting == "rebuilding" and self.lost:
            t = self.city.types[self.lost[0][0]]
            return t["constMoney"], t["constLumber"], t["constMarble"]
        return self.COSTS.get(self.waiting, (0, 0, 0))

    def rebuild_first(self, kind):
        """Households before the jobs they fill, then food and the fire station; the market
        comes back through its own wish, warehouses are not missed."""
        if kind in (MARKET_T, WAREHOUSE, B.park):
            return None
        if kind in HOUSES:
            return 0
        return {FISHERY: 1, FIRE_T: 2, TRADE: 3, QUARRY: 4}.get(kind, 5)

    def rebuild_lost(self):
        done = self.rebuild()
        self.read()
        if done:
            self.say("rebuilt what was lost")
        return done

    def wishes(self, ep):
        """(name, wanted now, action, blocking), most urgent first. Nothing produces before a
        year has passed, so the starting silver goes to what pays in the second year: quarries,
        whose marble Herakleia buys (the island has no forest: its lumber is bought there). The palace comes as soon as there is
        marble: twelve authority (every shack costs two) and a silver more from every household.
        The fire station stands before fires can break out (month 36)."""
        n, m = self.n, self.m
        homes = n(*HOUSES)
        first_year = m < 12
        return [
            # The first month: the goals of episode 1, and what pays in the second year.
            # A market lost to an earthquake or a fire comes back before anything else: without
            # it the households go hungry and leave, and the trade stations lose their staff.
            ("lost market", n(MARKET_T) == 0 and self.had_market,
             lambda: self.on_reserved(MARKET_T, MARKET), True),
            # Then what else an earthquake or a fire took, the households first: their jobs
            # still stand and wait for them.
            ("rebuilding", bool(self.lost) and n(MARKET_T) > 0, self.rebuild_lost, True),
            ("houses", homes < 6, self.house, True),
            ("quarry", n(QUARRY) == 0, lambda: self.staffed(QUARRY, (37, 40), ring=0), True),
            ("warehouse", n(WAREHOUSE) == 0 and (first_year or n(MARKET_T) > 0), lambda: self.place(WAREHOUSE, (48, 38)), False),
            ("trade station", n(TRADE) == 0, lambda: self.staffed(TRADE, (48, 21)), True),
            ("smelter", n(SMELTER) == 0, lambda: self.staffed(SMELTER, (60, 56), ring=0), True),
            ("second quarry", first_year and n(QUARRY) < 2,
             lambda: self.staffed(QUARRY, (37, 40), ring=0), True),
            ("first fishery", n(FISHERY) == 0, lambda: self.staffed(FISHERY, (30, 6)), True),
            ("wait for the second year", first_year, lambda: None, True),
            # From the second year: the fire station (a fire that takes the market before it
            # stands leaves too little silver to build it again), the market, which hands out
            # food (no household leaves in the first year of an episode), the palace.
            ("fire station", n(FIRE_T) == 0, self.fire_station, True),
            ("market", n(MARKET_T) == 0, lambda: self.on_reserved(MARKET_T, MARKET), True),
            # Sculptures sell in Smyrna for 18 silver, and its lumber doubles the island's supply.
            ("Smyrna's station", self.smyrna_wanted(), self.smyrna_station, True),
            ("palace", n(*PALACES) == 0 and self.stock("marble") >= 10,
             lambda: self.place(PALACE, (50, 31)), True),
            # Without authority for a shack the city cannot grow: a park brings three.
            ("park", self.authority() < 2 and homes <= self.jobs(self.lbs), lambda: self.place(B.park, (36, 36)), True),
            ("fishery", 4 * n(FISHERY) < homes and self.stock("food") < homes,
             lambda: self.staffed(FISHERY, (30, 6)), False),
            ("sculptor", self.stock("bronze") > n(SCULPTOR) and n(SCULPTOR) < 3
             and self.sculptures_wanted() > n(SCULPTOR), lambda: self.staffed(SCULPTOR, (38, 23)), True),
            ("more quarries", ep == 2 and n(QUARRY) < 6, lambda: self.staffed(QUARRY, (37, 44), ring=0), False),
            ("architect", self.palace_done() and self.advisor(0) == 99, lambda: self.hire(0, 5), True),
            # The expanded palace is safe from fire and earthquakes: expand it once the
            # episode's own goals allow (in episode 3 it is one of them).
            ("palace expansion", n(PALACE) > 0 and ep == 2, self.expand_palace, True),
        ] + self.goal_wishes(ep) + [
            ("quarries", n(QUARRY) < 10, lambda: self.staffed(QUARRY, (37, 44), ring=0), False),
            ("mint", n(MINT) < 4 and self.silver() >= 40, lambda: self.staffed(MINT, (50, 24)), False),
            ("spare park", self.authority() < 2 and self.silver() >= 30,
             lambda: self.place(B.park, (36, 36)), False),
        ]

    def goal_wishes(self, ep):
        n = self.n
        if ep == 1:
            # Both residences at once, after the monuments: a residence without oil moves out
            # after half a year, and the goal counts only those lived in.
            need = 2 - n(RESIDENCE)
            return [
                ("monument", n(MONUMENT) < 3 and self.stock("sculpture") >= 1,
                 lambda: self.place(MONUMENT, (46, 38)), True),
                ("residences", n(MONUMENT) >= 3 and need > 0, self.residences, True),
                ("palace expansion", n(PALACE) > 0, self.expand_palace, False),
            ]
        if ep == 2:
            return [
                ("temple", n(TEMPLE) == 0 and self.stock("sculpture") >= 3,
                 lambda: self.place(TEMPLE, (54, 24)), True),
            ]
        return []

    def residences(self):
        need = 2 - self.n(RESIDENCE)
        if (self.silver() < 15 * need or self.stock("lumber") < 8 * need
                or self.stock("marble") < 2 * need):
            return None
        for _ in range(need):
            if not self.place(RESIDENCE, (46, 38), ring=0, inside=self.in_town):
                return None
        return True

    def reserve_fire_site(self):
        """The market's and the fire station's ground is kept free: the houses come first and
        are placed inside the reach the two will have."""
        for fx, fz in (MARKET, FIRE):
            for i in range(fx, fx + 2):
                for j in range(fz, fz + 2):
                    self.city.taken.add((i, j))

    def on_reserved(self, kind, site, **kw):
        self.city.taken -= {(site[0] + i, site[1] + j) for i in (0, 1) for j in (0, 1)}
        done = (self.staffed if kind in STAFFED else self.place)(kind, site, ring=0, **kw)
        if not done:
            self.reserve_fire_site()
        return done

    def fire_station(self):
        """Without authority for one more shack it is built all the same and takes its worker
        from a quarry (staff_fire_station): fire safety comes first."""
        done = self.on_reserved(FIRE_T, FIRE)
        if not done and self.authority() < 2 and self.authority() >= 1:
            self.city.taken -= {(FIRE[0] + i, FIRE[1] + j) for i in (0, 1) for j in (0, 1)}
            done = self.place(FIRE_T, FIRE, ring=0)
            if not done:
                self.reserve_fire_site()
        return done

    def palace_done(self):
        return self.palace(self.lbs) is not None

    def advisor(self, pos):
        return self.g.dump("ConstructionScript.hiredAdvisors")[pos]

    def hire(self, pos, nr):
        """The architect takes a quarter off every silver price, for ten silver once."""
        if self.silver() < 10:
            return None
        hired = super().hire(pos, nr)
        self.read()
        self.say("hired advisor %d: %s" % (nr, self.g.dump("ConstructionScript.hiredAdvisors")))
        return hired

    def tax(self):
        silver = self.extra_tax(min_authority=6)
        if silver:
            self.read()
            self.say("extra tax: %d silver" % silver)

    def expand_palace(self):
        """Level 1 to level 2: fifteen silver and ten marble."""
        if not self.standing(PALACE, lbs=self.lbs, done=True) or not self.raise_palace():
            return None
        self.say("palace expanded")
        self.read()
        return True

    # --- trade ---------------------------------------------------------------------------------
    def marble_needed(self):
        """Marble kept for the wish the city saves for and for the sculptures the bronze in
        store allows; the rest is sold."""
        return self.waiting_cost()[2] + min(self.stock("bronze"), self.sculptures_wanted())

    def lumber_wanted(self):
        # With silver to spare the store keeps enough for a second town (market, fire station, house).
        return max(12 if self.silver() < 80 else 30, self.waiting_cost()[1])

    def sculptures_wanted(self):
        """Three for the monuments, three for the temple; made as early as the bronze allows,
        since a sculpture in store is safe from fire and earthquakes. Beyond those, sculptures
        for Smyrna: two gifts open its trade, then every sculpture sells there for 18 silver."""
        return max(0, self.sculptures_kept() + self.SALE - self.stock("sculpture"))

    SALE = 4  # sculptures made beyond the city's own wants, for Smyrna's gifts and its market

    def sculptures_kept(self):
        monuments = 0 if self.ep >= 2 else max(0, 3 - self.n(MONUMENT))
        temple = 0 if self.n(TEMPLE) else 3
        return monuments + temple

    # --- Smyrna: a second lumber seller, and the one buyer of sculptures -------------------------
    SMYRNA, HERAKLEIA = 3, 4

    def diplomacy(self):
        """Smyrna sells lumber and buys sculptures, but trades only with a friend (opinion 5):
        sculptures go to it as gifts until it agrees, and again whenever its opinion sinks
        to the edge (an insult or a missed request would end the trade)."""
        c = self.cities()[self.SMYRNA]
        if not self.diplomat_free(c) or c["opinion"] > 5 or (c["opinion"] == 5 and not c["trading"]):
            return
        price = (15 + 5 * abs(c["opinion"])) // 18 + 1
        if self.stock("sculpture") < self.sculptures_kept() + price:
            return
        self.gift(self.SMYRNA, 0)
        self.read()
        self.say("gift of %d sculptures to Smyrna (opinion %d)" % (price, c["opinion"]))

    def smyrna_wanted(self):
        c = self.cities()[self.SMYRNA]
        return c["canTrade"] and not c["trading"] and self.n(TRADE) < 2

    def smyrna_station(self):
        """A second trade station once Smyrna trades with us."""
        return self.staffed(TRADE, (48, 21))

    def trade(self):
        for lb in self.standing(TRADE, lbs=self.lbs, done=True):
            if lb["active"]:
                self.trade_at(lb)

    def trade_at(self, lb):
        """Herakleia: sells marble beyond what the city's own projects need, and buys food when
        the households would go hungry and lumber when building would stop. Smyrna: sells the
        sculptures the city does not keep, and buys lumber first. A spent trader is called
        again for one authority."""
        cs = self.cities()
        partner = lb["tradeCity"]
        if partner == NO_PARTNER:
            partner = self.HERAKLEIA if not cs[self.HERAKLEIA]["trading"] else self.SMYRNA
            if not cs[partner]["canTrade"] or cs[partner]["trading"]:
                return
            self.bind(lb, partner)
        done = self.deal(lb, partner, self.smyrna_deal if partner == self.SMYRNA else self.herakleia_deal,
                         call_trader=True)
        self.read()
        for good, k in done.items():
            self.say("traded %s %d" % (good, k))

    def herakleia_deal(self, it):
        self.it = it
        if self.stock("marble") > self.marble_needed():
            return 2, "marble"
        if self.stock("food") < max(2, self.n(*HOUSES) // 3) and self.silver() >= 5:
            return 0, "food"
        if self.stock("lumber") < self.lumber_wanted() and \
                self.silver() >= 6 + (0 if self.waiting in ("market", "lost market") else 15):
            # Without a forest every building's lumber is bought; a lost market comes first.
            return 1, "lumber"
        return None

    def smyrna_deal(self, it):
        self.it = it
        if self.stock("lumber") < self.lumber_wanted() + 6 and self.silver() >= 6 + 10:
            return 0, "lumber"
        if self.stock("sculpture") > self.sculptures_kept() + 2:
            return 2, "sculpture"
        return None

    # --- the episodes --------------------------------------------------------------------------
    def play_month(self):
        self.answer_panels()
        self.read()
        if any(lb["ruins"] for lb in self.lbs):
            self.clear_ruins()
        self.collect()
        self.read()
        self.staff_fire_station()
        self.tax()
        self.sculpt()
        self.ep = self.episode()
        self.diplomacy()
        self.trade()
        self.build(self.ep)
        for line in self.g.cmd("months 1"):
            for news in ("Fire in the city!", "Earthquake!", "Raid", "Enemy", "Slums", "Missing goods"):
                if news in line:
                    self.say("news: " + news)
        self.read()

    EPISODES = [
        ("The island city", "1  Quarry\\n6  Citizens\\n", ("1  Quarry", "6  Citizens")),
        ("A touch of grandeur", "3  Monuments\\n2  Residences\\n", ("3  Monuments", "2  Residences")),
        ("Splendid Naxos", "Level 2 palace\\n1  Temple\\n", ("Level 2 palace", "1  Temple")),
    ]

    def episode_done(self):
        """Records the milestones of an episode whose goals have just been met."""
        g = self.g
        ep = self.ep
        g.comment("Episode %d: all goals met at month %d." % (ep + 1, self.m))
        g.expect("All goals have been achieved!")
        for desc in self.EPISODES[ep][2]:
            g.cmd("dump GlobalScript.currentEpisode.goals")
            g.expect('"desc":"%s","achieved":true' % desc)
        g.cmd("dump TimeScript.totalMonths")
        g.expect('"TimeScript.totalMonths","value":%d}' % self.m)
        self.achieved = self.m
        self.say("episode %d done" % (ep + 1))

    def next_episode(self):
        """The player's episode panel offers the next episode."""
        g = self.g
        ep = self.ep
        self.ep_months.append((self.achieved, self.m))
        g.comment("Month %d: the player's episode panel offers episode %d." % (self.m, ep + 2))
        self.end_episode(announced=True)
        title, goals, _ = self.EPISODES[ep + 1]
        self.read_episode_panel(ep + 2, title, goals)
        g.cmd("press episodePanel close")
        g.cmd("dump GlobalScript.currentCampaign.currentEpisodeIndex")
        g.expect('currentEpisodeIndex","value":%d}' % (ep + 1))
        self.ep = ep + 1
        self.achieved = None

    def finish(self):
        g = self.g
        g.comment("The last episode's Next completes the campaign: the done key is set and Naxos "
                  "opens in sandbox mode.")
        self.end_episode(last=True, announced=True)
        g.cmd("ui episodePanel")
        g.expect("Naxos is now available in sandbox mode")
        self.check_completion(("Naxos done",), {"city6": "Naxos"})

    def report(self):
        if self.m % 12:
            return
        it = self.it
        self.say("silver %d lumber %d marble %d food %d bronze %d sculpt %d auth %d sup %d dem %d blds %d"
                 % (it["treasury"], it["lumberStockpile"], it["marbleStockpile"], it["foodStockpile"],
                    it["bronzeStockpile"], it["sculptureStockpile"], it["authority"],
                    it["workerSupply"], it["workerDemand"], len(self.lbs)))


def main():
    bot = Naxos()
    bot.start()
    bot.read()
    bot.ep = 0
    finished = False
    for _ in range(int(os.environ.get("NAXOS_MONTHS", "700"))):
        bot.play_month()
        bot.report()
        # The first episode's goals are met in its second month; the next episode starts at the
        # end of the first year (before any household of episode 1 may move out), so the
        # households have the twelve months of grace of episode 2 until the market stands.
        if bot.achieved is None and bot.goals_done():
            bot.episode_done()
            if bot.ep == 2:
                bot.ep_months.append((bot.achieved, bot.m))
                finished = True
                break
        if bot.achieved is not None and (bot.ep > 0 or bot.m >= 11):
            bot.next_episode()
    if not finished:
        bot.g.close()
        raise SystemExit("not finished: episode %d at month %d" % (bot.ep + 1, bot.m))
    bot.finish()
    bot.g.write(OUT, HEADER)
    bot.g.close()
    start = 0
    for nr, (met, left) in enumerate(bot.ep_months, 1):
        print("episode %d: goals met at month %d (%d months), next pressed at month %d"
              % (nr, met, met - start, left))
        start = left


if __name__ == "__main__":
    main()
