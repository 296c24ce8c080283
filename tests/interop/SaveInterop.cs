// The save classes as the platform declares them, read and written with the platform's own
// binary serializer, and a canonical dump of a graph that the game's own dump matches line for
// line when the two agree on every value and on which objects are shared.
//
//   mono Oikist.exe dump SAVE OUT.txt     read SAVE and write its dump
//   mono Oikist.exe write SAVE OUT.txt    write a sample city to SAVE and its dump to OUT
//   mono Oikist.exe bench SAVE N          time N encodes and N decodes of the graph in SAVE
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[assembly: AssemblyVersion("1.0.0.0")]

public class GlobalScript {
    [Serializable]
    public class SaveData {
        public int totalDays;
        public ConstructionScript.LocalBuilding[] placedLbs;
        public ConstructionScript.LocalBuilding[] workerPrioList;
        public byte[] hiredAdvisors;
        public byte choosenGod;
        public int lastDisasterTime;
        public int fireStrength;
        public int lastFestival;
        public int lastExtraTax;
        public byte festivalHappiness;
        public List<ConstructionScript.FireSpot> currentFireSpots;
        public List<ConstructionScript.LocalBuilding> earthQuakeBlds;
        public bool hasBuiltWarehouse;
        public WorldScript.ConflictData conflictData;
        public List<WorldScript.Interraction> waitingInterractions;
        public int lastAiAttack;
        public InventoryScript.Items items;
        public Campaign campaign;
        public bool freeMode;
    }

    public enum GoalType { finishTut, endless, treasury, foodStock, woolStock, oilStock, lumberStock, marbleStock,
        bronzeStock, weaponStock, sculptureStock, armySize, populationSize, authority, openTrade, controlCity,
        conqueredCitiesNr, templeNr, largeTempleNr, abodesNr, farmNr, towerNr, theatreNr, groveNr, weaponSmithNr,
        smelterNr, quarryNr, palaceLv, statueNr, residenceNr, barracksNr }

    public enum EpModType { setNewPlayerCity, setColony, returnToMainCity, mainCityToMetr, canBeAttacked,
        changeTreasury, changeFood, changeLumber, changeMarble, insult, cityAppears, cityAppearsG, setHighOpinion,
        aiRaid, spartanTension, messeneUprisingA, messeneUprisingB, banditRaid, colonyDelivery,
        scientificBreakthrough, oracleBegins, oracleFame, lumberReminder }

    [Serializable]
    public class Campaign {
        public bool sandbox;
        public string campName;
        public string campDesc;
        public string endText;
        public byte[] campaignColor;
        public byte currentEpisodeIndex;
        public List<Episode> episodes;
        public WorldScript.City[] cities;
        public bool completed;
        public bool gottenSilverHelp;
        public bool gottenAuthorityHelp;
        public int campDuration;
    }

    [Serializable]
    public class Episode {
        public byte index;
        public string epName;
        public string descText;
        public List<Goal> goals;
        public List<EpisodeModifier> modifiers;
        public string cityName;
        public sbyte battleLocX;
        public sbyte battleLocZ;
        public float battleLocY;
        public bool returnEpisode;
        public bool newCity;
        public byte startingSilver;
        public byte startingLumber;
        public byte startingFood;
        public byte startingMarble;
        public byte startingWool;
        public byte startingOil;
        public string worldMap;
        public int epStartMonth;
        public bool canBeAttacked;
        public bool canHaveFarms;
        public bool northernBattle;
    }

    [Serializable]
    public class Goal {
        public GoalType type;
        public int current;
        public int target;
        public string desc;
        public bool achieved;
    }

    [Serializable]
    public class EpisodeModifier {
        public EpModType type;
        public int month;
        public int id;
    }
}

public class InventoryScript {
    [Serializable]
    public class Items {
        public int treasury;
        public short authority;
        public short workerSupply;
        public short workerDemand;
        public short stockpileCapacity;
        public short currentStockpile;
        public short foodStockpile;
        public short woolStockpile;
        public short oilStockpile;
        public short lumberStockpile;
        public short bronzeStockpile;
        public short marbleStockpile;
        public short weaponStockpile;
        public short sculptureStockpile;
        public int currentArmySize;
        public int maxArmySize;
        public byte treasuryDefMonths;
        public byte treasuryLowMonths;
        public byte authorityLowMonths;
        public byte foodVal;
        public byte woolVal;
        public byte oilVal;
        public byte lumberVal;
        public byte marbleVal;
        public byte bronzeVal;
        public byte weaponVal;
        public byte sculptureVal;
    }
}

public class ConstructionScript {
    [Serializable]
    public class LocalBuilding {
        public string id;
        public byte type;
        public byte variant;
        public bool placed;
        public int constructionCompletionMonth;
        public bool constCompleted;
        public bool ruins;
        public bool onFire;
        public byte xPos;
        public byte zPos;
        public float yPos;
        public byte rotation;
        public byte width;
        public byte depth;
        public byte accessX;
        public byte accessZ;
        public byte storedProduce;
        public byte productionQue;
        public int nextProduction;
        public byte foodStock;
        public byte woolStock;
        public byte oilStock;
        public bool employed;
        public bool active;
        public byte abandon;
        public byte unhappy;
        public bool financeUnhappy;
        public byte unhappyTime;
        public byte tradeCity;
        public int lastTradePartnerSelection;
    }

    [Serializable]
    public class FireSpot {
        public LocalBuilding lb;
        public short duration;
    }
}

public class WorldScript {
    [Serializable]
    public class ConflictData {
        public float avoidChance;
        public byte enemyCity;
        public int playerSoldiers;
        public int enemySoldiers;
        public byte battleType;
        public bool playerWon;
        public bool armyHome;
        public int battleMonth;
        public int returnMonth;
        public int playerLosses;
        public int enemyLosses;
        public bool northernBattle;
    }

    [Serializable]
    public class Interraction {
        public string type;
        public int arrivalMonth;
        public byte city;
    }

    [Serializable]
    public class City {
        public byte index;
        public string name;
        public string adjective;
        public float xPos;
        public float yPos;
        public byte culture;
        public bool trading;
        public bool canTrade;
        public ConstructionScript.LocalBuilding lb;
        public string sellTypeA;
        public string sellTypeB;
        public string buyTypeA;
        public string buyTypeB;
        public byte buyingA;
        public byte buyingB;
        public byte sellingA;
        public byte sellingB;
        public byte remainingTradeVol;
        public string requestType;
        public int requestAmount;
        public int requestDeadline;
        public short tributeAmount;
        public byte rebellionMonths;
        public sbyte opinion;
        public byte status;
        public sbyte militaryStr;
        public sbyte maxMilitaryStr;
        public byte towers;
        public int lastInterraction;
        public bool visable;
    }
}

public static class Interop {
    // ---- the canonical dump ----
    class Dumper {
        readonly StringBuilder sb = new StringBuilder();
        readonly ObjectIDGenerator gen = new ObjectIDGenerator();
        readonly Dictionary<long, int> numbers = new Dictionary<long, int>();
        int next = 0;

        public string Run(object root) {
            sb.Append("#" + Number(root) + " " + root.GetType().Name + "\n");
            Members("", root);
            return sb.ToString();
        }

        int Number(object o) {
            bool first;
            long id = gen.GetId(o, out first);
            numbers[id] = next;
            return next++;
        }

        static FieldInfo[] Fields(Type t) {
            FieldInfo[] f = t.GetFields(BindingFlags.Public | BindingFlags.Instance);
            Array.Sort(f, (a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
            return f;
        }

        void Members(string path, object o) {
            foreach (FieldInfo f in Fields(o.GetType())) Value(path + "." + f.Name, f.GetValue(o));
        }

        static string Quote(string s) {
            var q = new StringBuilder("\"");
            foreach (char c in s) {
                if (c == '"' || c == '\\') q.Append('\\').Append(c);
                else if (c < 0x20) q.Append("\\u").Append(((int)c).ToString("x4"));
                else q.Append(c);
            }
            return q.Append('"').ToString();
        }

        void Line(string path, string v) { sb.Append(path).Append(" = ").Append(v).Append('\n'); }

        void Value(string path, object v) {
            if (v == null) { Line(path, "null"); return; }
            Type t = v.GetType();
            if (t == typeof(bool)) { Line(path, (bool)v ? "true" : "false"); return; }
            if (t == typeof(float)) {
                Line(path, "f:" + BitConverter.ToUInt32(BitConverter.GetBytes((float)v), 0).ToString("x8"));
                return;
            }
            if (t.IsEnum) { Line(path, Convert.ToInt32(v).ToString(CultureInfo.InvariantCulture)); return; }
            if (t.IsPrimitive) { Line(path, Convert.ToString(v, CultureInfo.InvariantCulture)); return; }
            if (t == typeof(string)) { Line(path, Quote((string)v)); return; }
            bool first;
            long id = gen.HasId(v, out first);
            if (id != 0) { Line(path, "@" + numbers[id]); return; }
            if (t == typeof(byte[])) {
                byte[] b = (byte[])v;
                var s = new StringBuilder("#" + Number(v) + " Byte[] len " + b.Length + " [");
                for (int i = 0; i < b.Length; ++i) s.Append(i > 0 ? "," : "").Append(b[i]);
                Line(path, s.Append("]").ToString());
                return;
            }
            if (t.IsArray) {
                Array a = (Array)v;
                Line(path, "#" + Number(v) + " " + t.GetElementType().Name + "[] len " + a.Length);
                for (int i = 0; i < a.Length; ++i) Value(path + "[" + i + "]", a.GetValue(i));
                return;
            }
            if (t.IsGenericType && t.GetGenericTypeDefinition() == typeof(List<>)) {
                var l = (System.Collections.IList)v;
                Line(path, "#" + Number(v) + " List<" + t.GetGenericArguments()[0].Name + "> size " + l.Count);
                for (int i = 0; i < l.Count; ++i) Value(path + "[" + i + "]", l[i]);
                return;
            }
            Line(path, "#" + Number(v) + " " + t.Name);
            Members(path, v);
        }
    }

    static void WriteText(string path, string text) { File.WriteAllText(path, text, new UTF8Encoding(false)); }

    static object Read(string path) {
        using (var f = File.OpenRead(path)) return new BinaryFormatter().Deserialize(f);
    }

    // ---- a sample city, built the way the game's own records are ----
    static ConstructionScript.LocalBuilding Building(int x, int z, byte type, byte rot, byte w, byte d) {
        var lb = new ConstructionScript.LocalBuilding();
        lb.id = x + " " + z;
        lb.type = type;
        lb.variant = (byte)(x % 2);
        lb.placed = true;
        lb.constructionCompletionMonth = 3 + x;
        lb.constCompleted = x % 3 != 0;
        lb.xPos = (byte)x;
        lb.zPos = (byte)z;
        lb.yPos = 0.25f + x / 7f;
        lb.rotation = rot;
        lb.width = w;
        lb.depth = d;
        lb.accessX = (byte)(x + w);
        lb.accessZ = (byte)z;
        lb.storedProduce = (byte)(z % 5);
        lb.nextProduction = -1 + z;
        lb.foodStock = 2;
        lb.employed = true;
        lb.active = x % 4 != 1;
        lb.unhappy = (byte)(x % 3);
        lb.tradeCity = 99;
        lb.lastTradePartnerSelection = -12;
        return lb;
    }

    static WorldScript.City City(byte index, string name) {
        var c = new WorldScript.City();
        c.index = index;
        c.name = name;
        c.adjective = name + "n";
        c.xPos = -173.5f + index;
        c.yPos = 367.25f;
        c.sellTypeA = "lumber";
        c.sellTypeB = "";
        c.buyTypeA = "wool";
        c.buyTypeB = "oil";
        c.requestType = index == 1 ? "marble" : "";
        c.requestAmount = index * 10;
        c.requestDeadline = -1;
        c.tributeAmount = -100;
        c.opinion = (sbyte)(-3 * index);
        c.status = (byte)(index == 0 ? 0 : 1);
        c.militaryStr = (sbyte)(index + 1);
        c.maxMilitaryStr = 5;
        c.lastInterraction = -1;
        c.visable = index != 2;
        return c;
    }

    static GlobalScript.SaveData Sample() {
        var d = new GlobalScript.SaveData();
        d.totalDays = 1234;
        var a = Building(10, 12, 0, 0, 1, 1);
        var b = Building(20, 30, 20, 1, 2, 3);
        var c = Building(40, 41, 6, 2, 3, 3);
        var e = Building(55, 60, 12, 3, 4, 2);
        b.tradeCity = 1;
        e.ruins = true;
        c.onFire = true;
        d.placedLbs = new[] { a, b, c, e };
        d.workerPrioList = new[] { c, a, e, b };
        d.hiredAdvisors = new byte[] { 2, 99, 5 };
        d.choosenGod = 3;
        d.lastDisasterTime = 40;
        d.fireStrength = 2;
        d.lastFestival = -100;
        d.lastExtraTax = 33;
        d.festivalHappiness = 1;
        d.currentFireSpots = new List<ConstructionScript.FireSpot>();
        var f = new ConstructionScript.FireSpot();
        f.lb = c;
        f.duration = 11;
        d.currentFireSpots.Add(f);
        d.earthQuakeBlds = new List<ConstructionScript.LocalBuilding>(10);
        d.earthQuakeBlds.Add(a);
        d.earthQuakeBlds.Add(e);
        d.hasBuiltWarehouse = true;
        d.conflictData = new WorldScript.ConflictData();
        d.conflictData.avoidChance = 0.95f;
        d.conflictData.enemyCity = 2;
        d.conflictData.playerSoldiers = 12;
        d.conflictData.battleType = 4;
        d.conflictData.armyHome = true;
        d.conflictData.battleMonth = 50;
        d.conflictData.returnMonth = -1;
        d.waitingInterractions = new List<WorldScript.Interraction>();
        for (int i = 0; i < 5; ++i) {
            var w = new WorldScript.Interraction();
            w.type = i % 2 == 0 ? "gift" : "request \"marble\"\n";
            w.arrivalMonth = 41 + i;
            w.city = (byte)(1 + i % 2);
            d.waitingInterractions.Add(w);
        }
        d.lastAiAttack = -1;
        var it = new InventoryScript.Items();
        it.treasury = -250;
        it.authority = -999;
        it.workerSupply = 10000;
        it.workerDemand = 7;
        it.stockpileCapacity = 999;
        it.currentStockpile = 21;
        it.foodStockpile = 1; it.woolStockpile = 2; it.oilStockpile = 3; it.lumberStockpile = 4;
        it.bronzeStockpile = 5; it.marbleStockpile = 6;
        it.currentArmySize = 30;
        it.maxArmySize = 40;
        it.treasuryLowMonths = 100;
        it.foodVal = 3; it.woolVal = 3; it.oilVal = 4; it.lumberVal = 4; it.marbleVal = 5; it.bronzeVal = 6;
        it.weaponVal = 18; it.sculptureVal = 18;
        d.items = it;
        var camp = new GlobalScript.Campaign();
        camp.campName = "Athens campaign";
        camp.campDesc = "campaign";
        camp.endText = "Ἀθῆναι — the end";
        camp.campaignColor = new byte[] { 200, 40, 7 };
        camp.currentEpisodeIndex = 1;
        camp.episodes = new List<GlobalScript.Episode>();
        for (int k = 0; k < 2; ++k) {
            var ep = new GlobalScript.Episode();
            ep.index = (byte)k;
            ep.epName = "Episode " + k;
            ep.descText = "Build\tthings";
            ep.cityName = k == 0 ? "Athens" : "Histiaia";
            ep.battleLocX = -12;
            ep.battleLocZ = 34;
            ep.battleLocY = 1.5f;
            ep.newCity = k == 1;
            ep.startingWool = 4;
            ep.worldMap = "greece";
            ep.epStartMonth = 12 * k;
            ep.canHaveFarms = true;
            ep.northernBattle = k == 0;
            ep.goals = new List<GlobalScript.Goal>();
            var g1 = new GlobalScript.Goal();
            g1.type = GlobalScript.GoalType.populationSize;
            g1.current = 5;
            g1.target = 50;
            g1.desc = "50 citizens";
            var g2 = new GlobalScript.Goal();
            g2.type = GlobalScript.GoalType.openTrade;
            g2.current = -2000;
            g2.target = 1;
            g2.desc = "Trade";
            g2.achieved = k == 0;
            ep.goals.Add(g1);
            ep.goals.Add(g2);
            ep.modifiers = new List<GlobalScript.EpisodeModifier>();
            if (k == 1) {
                var m = new GlobalScript.EpisodeModifier();
                m.type = GlobalScript.EpModType.aiRaid;
                m.month = 6;
                m.id = 2;
                ep.modifiers.Add(m);
            }
            camp.episodes.Add(ep);
        }
        camp.cities = new[] { City(0, "Athens"), City(1, "Histiaia"), City(2, "Sparta") };
        camp.cities[1].lb = b;
        camp.cities[1].trading = true;
        camp.completed = false;
        camp.gottenSilverHelp = true;
        camp.campDuration = 0;
        d.campaign = camp;
        d.freeMode = false;
        return d;
    }

    public static int Main(string[] args) {
        if (args.Length < 3) {
            Console.Error.WriteLine("usage: dump SAVE OUT | write SAVE OUT | bench SAVE N");
            return 2;
        }
        try {
            if (args[0] == "dump") {
                WriteText(args[2], new Dumper().Run(Read(args[1])));
            } else if (args[0] == "write") {
                var d = Sample();
                using (var f = File.Create(args[1])) new BinaryFormatter().Serialize(f, d);
                WriteText(args[2], new Dumper().Run(d));
            } else if (args[0] == "bench") {
                object g = Read(args[1]);
                int n = int.Parse(args[2], CultureInfo.InvariantCulture);
                var bf = new BinaryFormatter();
                var ms = new MemoryStream();
                bf.Serialize(ms, g);
                byte[] bytes = ms.ToArray();
                var sw = Stopwatch.StartNew();
                for (int i = 0; i < n; ++i) { ms = new MemoryStream(); bf.Serialize(ms, g); }
                double enc = sw.Elapsed.TotalMilliseconds / n;
                sw.Restart();
                for (int i = 0; i < n; ++i) bf.Deserialize(new MemoryStream(bytes));
                double dec = sw.Elapsed.TotalMilliseconds / n;
                Console.WriteLine("encode_ms " + enc.ToString("F3", CultureInfo.InvariantCulture) + " decode_ms " +
                                  dec.ToString("F3", CultureInfo.InvariantCulture) + " bytes " + bytes.Length);
            } else {
                Console.Error.WriteLine("unknown mode " + args[0]);
                return 2;
            }
        } catch (Exception e) {
            Console.Error.WriteLine(e.ToString());
            return 1;
        }
        return 0;
    }
}
