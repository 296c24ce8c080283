// The file form of a save: one field table per record, in declaration order, walked by the
// schema builder, the encoder, the decoder and the two dumps, so the order lives in one place.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

#include "engine/Nrbf.h"
#include "gameflow/SaveData.h"

namespace saves {

const char* const libraryName = "Oikist, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

namespace {

using eng::nrbf::BinType;
using eng::nrbf::ClassDef;
using eng::nrbf::Graph;
using eng::nrbf::Member;
using eng::nrbf::Prim;
using eng::nrbf::Val;
using LbPtr = std::shared_ptr<LocalBuilding>;

// The name each record has in a file: the manager that declares it, a plus sign, its name.
template <class T>
struct Cls;
#define OIKIST_SAVE_CLASS(T, N)                      \
    template <>                                      \
    struct Cls<T> {                                  \
        static constexpr const char* name = N;       \
        [[maybe_unused]] static constexpr const char* shortName = #T; \
    };
OIKIST_SAVE_CLASS(SaveData, "GlobalScript+SaveData")
OIKIST_SAVE_CLASS(Items, "InventoryScript+Items")
OIKIST_SAVE_CLASS(LocalBuilding, "ConstructionScript+LocalBuilding")
OIKIST_SAVE_CLASS(FireSpot, "ConstructionScript+FireSpot")
OIKIST_SAVE_CLASS(ConflictData, "WorldScript+ConflictData")
OIKIST_SAVE_CLASS(Interraction, "WorldScript+Interraction")
OIKIST_SAVE_CLASS(City, "WorldScript+City")
OIKIST_SAVE_CLASS(Campaign, "GlobalScript+Campaign")
OIKIST_SAVE_CLASS(Episode, "GlobalScript+Episode")
OIKIST_SAVE_CLASS(Goal, "GlobalScript+Goal")
OIKIST_SAVE_CLASS(EpisodeModifier, "GlobalScript+EpisodeModifier")
OIKIST_SAVE_CLASS(GoalType, "GlobalScript+GoalType")
OIKIST_SAVE_CLASS(EpModType, "GlobalScript+EpModType")
#undef OIKIST_SAVE_CLASS

// ---- the field tables ----

template <class V>
void fields(V& v, SaveData& d) {
    v.i32("totalDays", d.totalDays);
    v.lbArray("placedLbs", d.placedLbs, true);
    v.lbArray("workerPrioList", d.workerPrioList, false);
    v.bytes("hiredAdvisors", d.hiredAdvisors);
    v.u8("choosenGod", d.choosenGod);
    v.i32("lastDisasterTime", d.lastDisasterTime);
    v.i32("fireStrength", d.fireStrength);
    v.i32("lastFestival", d.lastFestival);
    v.i32("lastExtraTax", d.lastExtraTax);
    v.u8("festivalHappiness", d.festivalHappiness);
    v.list("currentFireSpots", d.currentFireSpots);
    v.lbList("earthQuakeBlds", d.earthQuakeBlds);
    v.b("hasBuiltWarehouse", d.hasBuiltWarehouse);
    v.obj("conflictData", d.conflictData);
    v.list("waitingInterractions", d.waitingInterractions);
    v.i32("lastAiAttack", d.lastAiAttack);
    v.obj("items", d.items);
    v.obj("campaign", d.campaign);
    v.b("freeMode", d.freeMode);
}

template <class V>
void fields(V& v, Items& t) {
    v.i32("treasury", t.treasury);
    v.i16("authority", t.authority);
    v.i16("workerSupply", t.workerSupply);
    v.i16("workerDemand", t.workerDemand);
    v.i16("stockpileCapacity", t.stockpileCapacity);
    v.i16("currentStockpile", t.currentStockpile);
    v.i16("foodStockpile", t.foodStockpile);
    v.i16("woolStockpile", t.woolStockpile);
    v.i16("oilStockpile", t.oilStockpile);
    v.i16("lumberStockpile", t.lumberStockpile);
    v.i16("bronzeStockpile", t.bronzeStockpile);
    v.i16("marbleStockpile", t.marbleStockpile);
    v.i16("weaponStockpile", t.weaponStockpile);
    v.i16("sculptureStockpile", t.sculptureStockpile);
    v.i32("currentArmySize", t.currentArmySize);
    v.i32("maxArmySize", t.maxArmySize);
    v.u8("treasuryDefMonths", t.treasuryDefMonths);
    v.u8("treasuryLowMonths", t.treasuryLowMonths);
    v.u8("authorityLowMonths", t.authorityLowMonths);
    v.u8("foodVal", t.foodVal);
    v.u8("woolVal", t.woolVal);
    v.u8("oilVal", t.oilVal);
    v.u8("lumberVal", t.lumberVal);
    v.u8("marbleVal", t.marbleVal);
    v.u8("bronzeVal", t.bronzeVal);
    v.u8("weaponVal", t.weaponVal);
    v.u8("sculptureVal", t.sculptureVal);
}

template <class V>
void fields(V& v, LocalBuilding& t) {
    v.str("id", t.id);
    v.u8("type", t.type);
    v.u8("variant", t.variant);
    v.b("placed", t.placed);
    v.i32("constructionCompletionMonth", t.constructionCompletionMonth);
    v.b("constCompleted", t.constCompleted);
    v.b("ruins", t.ruins);
    v.b("onFire", t.onFire);
    v.u8("xPos", t.xPos);
    v.u8("zPos", t.zPos);
    v.f32("yPos", t.yPos);
    v.u8("rotation", t.rotation);
    v.u8("width", t.width);
    v.u8("depth", t.depth);
    v.u8("accessX", t.accessX);
    v.u8("accessZ", t.accessZ);
    v.u8("storedProduce", t.storedProduce);
    v.u8("productionQue", t.productionQue);
    v.i32("nextProduction", t.nextProduction);
    v.u8("foodStock", t.foodStock);
    v.u8("woolStock", t.woolStock);
    v.u8("oilStock", t.oilStock);
    v.b("employed", t.employed);
    v.b("active", t.active);
    v.u8("abandon", t.abandon);
    v.u8("unhappy", t.unhappy);
    v.b("financeUnhappy", t.financeUnhappy);
    v.u8("unhappyTime", t.unhappyTime);
    v.u8("tradeCity", t.tradeCity);
    v.i32("lastTradePartnerSelection", t.lastTradePartnerSelection);
}

template <class V>
void fields(V& v, FireSpot& t) {
    v.lbRef("lb", t.lb);
    v.i16("duration", t.duration);
}

template <class V>
void fields(V& v, ConflictData& t) {
    v.f32("avoidChance", t.avoidChance);
    v.u8("enemyCity", t.enemyCity);
    v.i32("playerSoldiers", t.playerSoldiers);
    v.i32("enemySoldiers", t.enemySoldiers);
    v.u8("battleType", t.battleType);
    v.b("playerWon", t.playerWon);
    v.b("armyHome", t.armyHome);
    v.i32("battleMonth", t.battleMonth);
    v.i32("returnMonth", t.returnMonth);
    v.i32("playerLosses", t.playerLosses);
    v.i32("enemyLosses", t.enemyLosses);
    v.b("northernBattle", t.northernBattle);
}

template <class V>
void fields(V& v, Interraction& t) {
    v.str("type", t.type);
    v.i32("arrivalMonth", t.arrivalMonth);
    v.u8("city", t.city);
}

template <class V>
void fields(V& v, City& t) {
    v.u8("index", t.index);
    v.str("name", t.name);
    v.str("adjective", t.adjective);
    v.f32("xPos", t.xPos);
    v.f32("yPos", t.yPos);
    v.u8("culture", t.culture);
    v.b("trading", t.trading);
    v.b("canTrade", t.canTrade);
    v.lbRef("lb", t.lb);
    v.str("sellTypeA", t.sellTypeA);
    v.str("sellTypeB", t.sellTypeB);
    v.str("buyTypeA", t.buyTypeA);
    v.str("buyTypeB", t.buyTypeB);
    v.u8("buyingA", t.buyingA);
    v.u8("buyingB", t.buyingB);
    v.u8("sellingA", t.sellingA);
    v.u8("sellingB", t.sellingB);
    v.u8("remainingTradeVol", t.remainingTradeVol);
    v.str("requestType", t.requestType);
    v.i32("requestAmount", t.requestAmount);
    v.i32("requestDeadline", t.requestDeadline);
    v.i16("tributeAmount", t.tributeAmount);
    v.u8("rebellionMonths", t.rebellionMonths);
    v.i8("opinion", t.opinion);
    v.u8("status", t.status);
    v.i8("militaryStr", t.militaryStr);
    v.i8("maxMilitaryStr", t.maxMilitaryStr);
    v.u8("towers", t.towers);
    v.i32("lastInterraction", t.lastInterraction);
    v.b("visable", t.visable);
}

template <class V>
void fields(V& v, Campaign& t) {
    v.b("sandbox", t.sandbox);
    v.str("campName", t.campName);
    v.str("campDesc", t.campDesc);
    v.str("endText", t.endText);
    v.bytes("campaignColor", t.campaignColor);
    v.u8("currentEpisodeIndex", t.currentEpisodeIndex);
    v.list("episodes", t.episodes);
    v.arr("cities", t.cities);
    v.b("completed", t.completed);
    v.b("gottenSilverHelp", t.gottenSilverHelp);
    v.b("gottenAuthorityHelp", t.gottenAuthorityHelp);
    v.i32("campDuration", t.campDuration);
}

template <class V>
void fields(V& v, Episode& t) {
    v.u8("index", t.index);
    v.str("epName", t.epName);
    v.str("descText", t.descText);
    v.list("goals", t.goals);
    v.list("modifiers", t.modifiers);
    v.str("cityName", t.cityName);
    v.i8("battleLocX", t.battleLocX);
    v.i8("battleLocZ", t.battleLocZ);
    v.f32("battleLocY", t.battleLocY);
    v.b("returnEpisode", t.returnEpisode);
    v.b("newCity", t.newCity);
    v.u8("startingSilver", t.startingSilver);
    v.u8("startingLumber", t.startingLumber);
    v.u8("startingFood", t.startingFood);
    v.u8("startingMarble", t.startingMarble);
    v.u8("startingWool", t.startingWool);
    v.u8("startingOil", t.startingOil);
    v.str("worldMap", t.worldMap);
    v.i32("epStartMonth", t.epStartMonth);
    v.b("canBeAttacked", t.canBeAttacked);
    v.b("canHaveFarms", t.canHaveFarms);
    v.b("northernBattle", t.northernBattle);
}

template <class V>
void fields(V& v, Goal& t) {
    v.enm("type", t.type);
    v.i32("current", t.current);
    v.i32("target", t.target);
    v.str("desc", t.desc);
    v.b("achieved", t.achieved);
}

template <class V>
void fields(V& v, EpisodeModifier& t) {
    v.enm("type", t.type);
    v.i32("month", t.month);
    v.i32("id", t.id);
}

// ---- the schema ----

std::string listOf(const char* cls) { return eng::nrbf::listName(cls, libraryName); }

struct SchemaBuilder {
    eng::nrbf::Schema& s;
    std::vector<Member>* ms = nullptr;

    template <class T>
    void define() {
        if (s.find(Cls<T>::name)) return;
        s.classes.push_back({Cls<T>::name, false, false, {}});
        size_t at = s.classes.size() - 1;
        std::vector<Member> own;
        auto* outer = ms;
        ms = &own;
        T t{};
        fields(*this, t);
        ms = outer;
        s.classes[at].members = std::move(own);
    }
    template <class T>
    void defineList() {
        define<T>();
        std::string n = listOf(Cls<T>::name);
        if (s.find(n)) return;
        s.classes.push_back({n,
                             true,
                             false,
                             {{"_items", BinType::Class, Prim::None, std::string(Cls<T>::name) + "[]"},
                              {"_size", BinType::Primitive, Prim::Int32, ""},
                              {"_version", BinType::Primitive, Prim::Int32, ""}}});
    }
    template <class E>
    void defineEnum() {
        if (s.find(Cls<E>::name)) return;
        s.classes.push_back({Cls<E>::name, false, true, {{"value__", BinType::Primitive, Prim::Int32, ""}}});
    }

    void prim(const char* n, Prim p) { ms->push_back({n, BinType::Primitive, p, ""}); }
    void i32(const char* n, int32_t&) { prim(n, Prim::Int32); }
    void i16(const char* n, int16_t&) { prim(n, Prim::Int16); }
    void u8(const char* n, uint8_t&) { prim(n, Prim::Byte); }
    void i8(const char* n, int8_t&) { prim(n, Prim::SByte); }
    void f32(const char* n, float&) { prim(n, Prim::Single); }
    void b(const char* n, bool&) { prim(n, Prim::Boolean); }
    void str(const char* n, std::string&) { ms->push_back({n, BinType::String, Prim::None, ""}); }
    void bytes(const char* n, std::vector<uint8_t>&) {
        ms->push_back({n, BinType::PrimitiveArray, Prim::Byte, ""});
    }
    template <class T>
    void obj(const char* n, T&) {
        ms->push_back({n, BinType::Class, Prim::None, Cls<T>::name});
        define<T>();
    }
    template <class E>
    void enm(const char* n, E&) {
        ms->push_back({n, BinType::Class, Prim::None, Cls<E>::name});
        defineEnum<E>();
    }
    void lbRef(const char* n, LbPtr&) {
        ms->push_back({n, BinType::Class, Prim::None, Cls<LocalBuilding>::name});
        define<LocalBuilding>();
    }
    void lbArray(const char* n, std::vector<LbPtr>&, bool) {
        ms->push_back({n, BinType::Class, Prim::None, std::string(Cls<LocalBuilding>::name) + "[]"});
        define<LocalBuilding>();
    }
    template <class T>
    void arr(const char* n, std::vector<T>&) {
        ms->push_back({n, BinType::Class, Prim::None, std::string(Cls<T>::name) + "[]"});
        define<T>();
    }
    template <class T>
    void list(const char* n, std::vector<T>&) {
        ms->push_back({n, BinType::SystemClass, Prim::None, listOf(Cls<T>::name)});
        defineList<T>();
    }
    void lbList(const char* n, std::vector<LbPtr>&) {
        ms->push_back({n, BinType::SystemClass, Prim::None, listOf(Cls<LocalBuilding>::name)});
        defineList<LocalBuilding>();
    }
};

// The capacity a growing list reaches for n elements (0, then 4, doubling).
uint32_t listCapacity(size_t n) {
    if (n == 0) return 0;
    uint32_t c = 4;
    while (c < n) c *= 2;
    return c;
}

// ---- encoding ----

struct Encoder {
    Graph& g;
    uint32_t cur = 0;
    uint32_t k = 0;
    // Buildings already in the graph, by address: placedLbs sorted up front, strays after.
    std::vector<std::pair<const LocalBuilding*, uint32_t>> placed;
    std::unordered_map<const LocalBuilding*, uint32_t> strays;

    template <class T>
    uint32_t classIndex() {
        int32_t c = g.findClass(Cls<T>::name);
        if (c < 0) throw std::logic_error("class missing from the schema");
        return uint32_t(c);
    }
    uint32_t listClass(const char* elem) { return uint32_t(g.findClass(listOf(elem))); }

    Val* base = nullptr;  // values of the current object; renewed whenever vals may have grown
    void rebase() { base = g.vals.data() + g.objs[cur].first; }
    Val& slot() { return base[k++]; }
    void i32(const char*, int32_t& x) { slot() = Val::of(Prim::Int32, x); }
    void i16(const char*, int16_t& x) { slot() = Val::of(Prim::Int16, x); }
    void u8(const char*, uint8_t& x) { slot() = Val::of(Prim::Byte, x); }
    void i8(const char*, int8_t& x) { slot() = Val::of(Prim::SByte, x); }
    void f32(const char*, float& x) { slot() = Val::real(Prim::Single, x); }
    void b(const char*, bool& x) { slot() = Val::of(Prim::Boolean, x); }
    void str(const char*, std::string& s) { slot() = Val::to(g.newString(s)); }
    void bytes(const char*, std::vector<uint8_t>& x) {
        slot() = Val::to(g.newPrimArray(Prim::Byte, x.data(), uint32_t(x.size())));
    }

    template <class T>
    uint32_t make(T& t) {
        uint32_t o = g.newInstance(classIndex<T>());
        uint32_t so = cur, sk = k;
        cur = o;
        k = 0;
        rebase();
        fields(*this, t);
        cur = so;
        k = sk;
        rebase();
        return o;
    }
    void addPlaced(const std::vector<LbPtr>& v) {
        placed.reserve(v.size());
        for (auto& lb : v)
            if (lb) placed.emplace_back(lb.get(), make(*lb));
        std::sort(placed.begin(), placed.end());
    }
    uint32_t makeLb(const LbPtr& lb) {
        auto it = std::lower_bound(placed.begin(), placed.end(),
                                   std::make_pair(static_cast<const LocalBuilding*>(lb.get()), 0u));
        if (it != placed.end() && it->first == lb.get()) return it->second;
        auto s = strays.find(lb.get());
        if (s != strays.end()) return s->second;
        uint32_t o = make(*lb);
        strays.emplace(lb.get(), o);
        return o;
    }
    template <class T>
    void obj(const char*, T& t) {
        ++k;
        uint32_t o = make(t);
        g.vals[g.objs[cur].first + k - 1] = Val::to(o);
        rebase();
    }
    template <class E>
    void enm(const char*, E& e) {
        ++k;
        uint32_t o = g.newInstance(classIndex<E>());
        g.vals[g.objs[o].first] = Val::of(Prim::Int32, int32_t(e));
        g.vals[g.objs[cur].first + k - 1] = Val::to(o);
        rebase();
    }
    void lbRef(const char*, LbPtr& lb) {
        ++k;
        Val v = lb ? Val::to(makeLb(lb)) : Val::null();
        g.vals[g.objs[cur].first + k - 1] = v;
        rebase();
    }
    void lbArray(const char*, std::vector<LbPtr>& v, bool) {
        ++k;
        uint32_t a = g.newClassArray(Cls<LocalBuilding>::name, uint32_t(v.size()));
        fillLbs(a, v);
        g.vals[g.objs[cur].first + k - 1] = Val::to(a);
        rebase();
    }
    void fillLbs(uint32_t a, std::vector<LbPtr>& v) {
        for (size_t i = 0; i < v.size(); ++i) {
            Val e = v[i] ? Val::to(makeLb(v[i])) : Val::null();
            g.vals[g.objs[a].first + i] = e;
        }
    }
    template <class T>
    void fill(uint32_t a, std::vector<T>& v) {
        for (size_t i = 0; i < v.size(); ++i) {
            uint32_t o = make(v[i]);
            g.vals[g.objs[a].first + i] = Val::to(o);
        }
    }
    template <class T>
    void arr(const char*, std::vector<T>& v) {
        ++k;
        uint32_t a = g.newClassArray(Cls<T>::name, uint32_t(v.size()));
        fill(a, v);
        g.vals[g.objs[cur].first + k - 1] = Val::to(a);
        rebase();
    }
    uint32_t newList(const char* elem, size_t n, uint32_t& items) {
        uint32_t l = g.newInstance(listClass(elem));
        items = g.newClassArray(elem, listCapacity(n));
        Val* lv = g.values(l);
        lv[0] = Val::to(items);
        lv[1] = Val::of(Prim::Int32, int32_t(n));
        lv[2] = Val::of(Prim::Int32, int32_t(n));  // one change per element added
        return l;
    }
    template <class T>
    void list(const char*, std::vector<T>& v) {
        ++k;
        uint32_t items;
        uint32_t l = newList(Cls<T>::name, v.size(), items);
        fill(items, v);
        g.vals[g.objs[cur].first + k - 1] = Val::to(l);
        rebase();
    }
    void lbList(const char*, std::vector<LbPtr>& v) {
        ++k;
        uint32_t items;
        uint32_t l = newList(Cls<LocalBuilding>::name, v.size(), items);
        fillLbs(items, v);
        g.vals[g.objs[cur].first + k - 1] = Val::to(l);
        rebase();
    }
};

// ---- decoding ----

struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Decoder {
    const Graph& g;
    uint32_t cur = 0;
    uint32_t k = 0;
    const char* where = "";
    std::vector<LbPtr> lbs;  // by object index

    const Val& next(const char* name) {
        where = name;
        return g.vals[g.objs[cur].first + k++];
    }
    [[noreturn]] void fail(const std::string& why) const {
        throw DecodeError(g.classOf(cur).name + "." + where + ": " + why);
    }
    void i32(const char* n, int32_t& x) { x = int32_t(next(n).i); }
    void i16(const char* n, int16_t& x) { x = int16_t(next(n).i); }
    void u8(const char* n, uint8_t& x) { x = uint8_t(next(n).i); }
    void i8(const char* n, int8_t& x) { x = int8_t(next(n).i); }
    void f32(const char* n, float& x) { x = float(next(n).d); }
    void b(const char* n, bool& x) { x = next(n).i != 0; }
    void str(const char* n, std::string& s) {
        const Val& v = next(n);
        if (v.tag == Val::Ref)
            s = g.stringOf(v.ref);
        else
            s.clear();
    }
    void bytes(const char* n, std::vector<uint8_t>& x) {
        const Val& v = next(n);
        x.clear();
        if (v.tag != Val::Ref) return;
        const uint8_t* p = g.arrayBytes(v.ref);
        x.assign(p, p + g.objs[v.ref].count);
    }
    template <class T>
    void read(uint32_t o, T& t) {
        uint32_t so = cur, sk = k;
        const char* sw = where;
        cur = o;
        k = 0;
        fields(*this, t);
        cur = so;
        k = sk;
        where = sw;
    }
    LbPtr readLb(uint32_t o) {
        if (lbs[o]) return lbs[o];
        auto lb = std::make_shared<LocalBuilding>();
        read(o, *lb);
        lbs[o] = lb;
        return lb;
    }
    template <class T>
    void obj(const char* n, T& t) {
        const Val& v = next(n);
        if (v.tag != Val::Ref) fail("missing");
        t = T{};
        read(v.ref, t);
    }
    template <class E>
    void enm(const char* n, E& e) {
        const Val& v = next(n);
        if (v.tag != Val::Ref) fail("missing");
        e = E(int32_t(g.values(v.ref)[0].i));
    }
    void lbRef(const char* n, LbPtr& lb) {
        const Val& v = next(n);
        lb = v.tag == Val::Ref ? readLb(v.ref) : nullptr;
    }
    // The elements [0, n) of a class array; nulls are refused where the game has no null.
    template <class F>
    void elements(uint32_t a, uint32_t n, bool nullOk, F&& each) {
        if (n > g.objs[a].count) fail("list size larger than its items");
        const Val* v = g.values(a);
        for (uint32_t i = 0; i < n; ++i) {
            if (v[i].tag != Val::Ref && !nullOk) fail("element " + std::to_string(i) + " is null");
            each(i, v[i]);
        }
    }
    void lbArray(const char* n, std::vector<LbPtr>& out, bool) {
        const Val& v = next(n);
        out.clear();
        if (v.tag != Val::Ref) return;
        out.resize(g.objs[v.ref].count);
        elements(v.ref, g.objs[v.ref].count, false,
                 [&](uint32_t i, const Val& e) { out[i] = readLb(e.ref); });
    }
    template <class T>
    void arr(const char* n, std::vector<T>& out) {
        const Val& v = next(n);
        out.clear();
        if (v.tag != Val::Ref) return;
        out.resize(g.objs[v.ref].count);
        elements(v.ref, g.objs[v.ref].count, false, [&](uint32_t i, const Val& e) { read(e.ref, out[i]); });
    }
    // A generic list: its `_items` array and `_size`; the slots past the size are ignored.
    bool listItems(const char* n, uint32_t& items, uint32_t& size) {
        const Val& v = next(n);
        if (v.tag != Val::Ref) return false;
        const Val* lv = g.values(v.ref);
        int32_t sz = int32_t(lv[1].i);
        if (sz < 0) fail("negative list size");
        if (lv[0].tag != Val::Ref) {
            if (sz != 0) fail("list without items");
            return false;
        }
        items = lv[0].ref;
        size = uint32_t(sz);
        return true;
    }
    template <class T>
    void list(const char* n, std::vector<T>& out) {
        out.clear();
        uint32_t items, size;
        if (!listItems(n, items, size)) return;
        if (size > g.objs[items].count) fail("list size larger than its items");
        out.resize(size);
        elements(items, size, false, [&](uint32_t i, const Val& e) { read(e.ref, out[i]); });
    }
    void lbList(const char* n, std::vector<LbPtr>& out) {
        out.clear();
        uint32_t items, size;
        if (!listItems(n, items, size)) return;
        if (size > g.objs[items].count) fail("list size larger than its items");
        out.resize(size);
        elements(items, size, false, [&](uint32_t i, const Val& e) { out[i] = readLb(e.ref); });
    }
};

// ---- JSON ----

struct JsonOut {
    eng::Json j = eng::Json::object();

    void i32(const char* n, int32_t& x) { j.set(n, x); }
    void i16(const char* n, int16_t& x) { j.set(n, x); }
    void u8(const char* n, uint8_t& x) { j.set(n, x); }
    void i8(const char* n, int8_t& x) { j.set(n, x); }
    void f32(const char* n, float& x) { j.set(n, x); }
    void b(const char* n, bool& x) { j.set(n, x); }
    void str(const char* n, std::string& s) { j.set(n, s); }
    void bytes(const char* n, std::vector<uint8_t>& x) {
        eng::Json a = eng::Json::array();
        for (auto c : x) a.push(c);
        j.set(n, std::move(a));
    }
    template <class T>
    static eng::Json of(T& t) {
        JsonOut o;
        fields(o, t);
        return std::move(o.j);
    }
    template <class T>
    void obj(const char* n, T& t) {
        j.set(n, of(t));
    }
    template <class E>
    void enm(const char* n, E& e) {
        j.set(n, int32_t(e));
    }
    static eng::Json ref(const LbPtr& lb) { return lb ? eng::Json(lb->id) : eng::Json(); }
    void lbRef(const char* n, LbPtr& lb) { j.set(n, ref(lb)); }
    void lbArray(const char* n, std::vector<LbPtr>& v, bool owner) {
        eng::Json a = eng::Json::array();
        for (auto& lb : v) a.push(owner && lb ? of(*lb) : ref(lb));
        j.set(n, std::move(a));
    }
    void lbList(const char* n, std::vector<LbPtr>& v) { lbArray(n, v, false); }
    template <class T>
    void arr(const char* n, std::vector<T>& v) {
        eng::Json a = eng::Json::array();
        for (auto& e : v) a.push(of(e));
        j.set(n, std::move(a));
    }
    template <class T>
    void list(const char* n, std::vector<T>& v) {
        arr(n, v);
    }
};

// ---- canonical dump ----

// v as `digits` lower-case hex digits, zero-padded.
std::string hex(uint32_t v, int digits) {
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = "0123456789abcdef"[v & 15];
    return s;
}

struct DumpOut {
    std::string out;
    std::string path;
    int next = 0;
    std::unordered_map<const void*, int> seen;

    void line(const char* n, const std::string& value) {
        out += path;
        out += '.';
        out += n;
        out += " = ";
        out += value;
        out += '\n';
    }
    void i32(const char* n, int32_t& x) { line(n, std::to_string(x)); }
    void i16(const char* n, int16_t& x) { line(n, std::to_string(x)); }
    void u8(const char* n, uint8_t& x) { line(n, std::to_string(x)); }
    void i8(const char* n, int8_t& x) { line(n, std::to_string(x)); }
    void f32(const char* n, float& x) {
        uint32_t u;
        std::memcpy(&u, &x, 4);
        line(n, std::string("f:").append(hex(u, 8)));
    }
    void b(const char* n, bool& x) { line(n, x ? "true" : "false"); }
    static std::string quote(const std::string& s) {
        std::string q = "\"";
        for (unsigned char c : s) {
            if (c == '"' || c == '\\') {
                q += '\\';
                q += char(c);
            } else if (c < 0x20) {
                q.append("\\u").append(hex(c, 4));
            } else {
                q += char(c);
            }
        }
        return q + "\"";
    }
    void str(const char* n, std::string& s) { line(n, quote(s)); }
    std::string number() { return "#" + std::to_string(next++); }
    void bytes(const char* n, std::vector<uint8_t>& x) {
        std::string v = number() + " Byte[] len " + std::to_string(x.size()) + " [";
        for (size_t i = 0; i < x.size(); ++i) v.append(i ? "," : "").append(std::to_string(x[i]));
        line(n, v + "]");
    }
    template <class T>
    void visit(const std::string& p, T& t) {
        std::string saved = std::move(path);
        path = p;
        fields(*this, t);
        path = std::move(saved);
    }
    template <class T>
    void obj(const char* n, T& t) {
        line(n, number() + " " + Cls<T>::shortName);
        visit(path + "." + n, t);
    }
    template <class E>
    void enm(const char* n, E& e) {
        line(n, std::to_string(int32_t(e)));
    }
    void lbAt(const std::string& label, const std::string& p, const LbPtr& lb) {
        std::string v;
        if (!lb) {
            v = "null";
        } else if (auto it = seen.find(lb.get()); it != seen.end()) {
            v = "@" + std::to_string(it->second);
        } else {
            seen.emplace(lb.get(), next);
            v = number() + " LocalBuilding";
            out += p + " = " + v + "\n";
            visit(p, *lb);
            return;
        }
        out += p + " = " + v + "\n";
        (void)label;
    }
    void lbRef(const char* n, LbPtr& lb) { lbAt(n, path + "." + n, lb); }
    void lbArray(const char* n, std::vector<LbPtr>& v, bool) {
        line(n, number() + " LocalBuilding[] len " + std::to_string(v.size()));
        std::string p = path + "." + n;
        for (size_t i = 0; i < v.size(); ++i) lbAt(n, p + "[" + std::to_string(i) + "]", v[i]);
    }
    void lbList(const char* n, std::vector<LbPtr>& v) {
        line(n, number() + " List<LocalBuilding> size " + std::to_string(v.size()));
        std::string p = path + "." + n;
        for (size_t i = 0; i < v.size(); ++i) lbAt(n, p + "[" + std::to_string(i) + "]", v[i]);
    }
    template <class T>
    void elems(const std::string& p, std::vector<T>& v) {
        for (size_t i = 0; i < v.size(); ++i) {
            std::string ep = p + "[" + std::to_string(i) + "]";
            out += ep + " = " + number() + " " + Cls<T>::shortName + "\n";
            visit(ep, v[i]);
        }
    }
    template <class T>
    void arr(const char* n, std::vector<T>& v) {
        line(n, number() + " " + Cls<T>::shortName + "[] len " + std::to_string(v.size()));
        elems(path + "." + n, v);
    }
    template <class T>
    void list(const char* n, std::vector<T>& v) {
        line(n, number() + " List<" + Cls<T>::shortName + "> size " + std::to_string(v.size()));
        elems(path + "." + n, v);
    }
};

}  // namespace

const eng::nrbf::Schema& schema() {
    static const eng::nrbf::Schema s = [] {
        eng::nrbf::Schema out;
        out.library = "Oikist";
        out.libraryFullName = libraryName;
        SchemaBuilder b{out};
        b.define<SaveData>();
        return out;
    }();
    return s;
}

void encodeTo(std::string& out, const SaveData& d) {
    static thread_local Graph g;
    if (g.classes.empty())
        for (auto& c : schema().classes) g.addClass(c);
    g.clearObjects();
    Encoder e{g, 0, 0, {}, {}};
    e.addPlaced(d.placedLbs);
    g.vals.reserve(g.vals.size() + 64);
    g.root = e.make(const_cast<SaveData&>(d));
    out.clear();
    eng::nrbf::writeTo(out, g, libraryName);
}

std::string encode(const SaveData& d) {
    std::string out;
    encodeTo(out, d);
    return out;
}

bool decode(std::string_view bytes, SaveData& out, std::string* why) {
    static thread_local Graph g;
    std::string err;
    if (!eng::nrbf::read(bytes, schema(), g, &err)) {
        if (why) *why = err;
        return false;
    }
    if (g.classOf(g.root).name != Cls<SaveData>::name) {
        if (why) *why = "the root is a " + g.classOf(g.root).name + ", not a save";
        return false;
    }
    try {
        Decoder dec{g, 0, 0, "", std::vector<LbPtr>(g.objs.size())};
        SaveData d;
        dec.read(g.root, d);
        out = std::move(d);
        return true;
    } catch (const DecodeError& e) {
        if (why) *why = e.what();
        return false;
    }
}

namespace {

// Collects the first reason; the text is only built for a failure.
struct Check {
    std::string why;
    template <class Text>
    bool operator()(bool ok, Text&& what) {
        if (!ok && why.empty()) {
            if constexpr (std::is_invocable_v<Text>)
                why = what();
            else
                why = what;
        }
        return ok;
    }
};

bool isCityIndexModifier(EpModType t) {
    switch (t) {
        case EpModType::setNewPlayerCity:
        case EpModType::setColony:
        case EpModType::insult:
        case EpModType::cityAppears:
        case EpModType::cityAppearsG:
        case EpModType::setHighOpinion:
        case EpModType::aiRaid:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool validate(const SaveData& d, int32_t gridSize, std::string* why) {
    Check ok;
    const size_t nCities = d.campaign.cities.size();
    auto cityOk = [&](int64_t c) { return c >= 0 && size_t(c) < nCities; };
    auto cityOrNone = [&](int64_t c) { return c == 99 || cityOk(c); };

    // Placed buildings by address, sorted, for the membership tests below.
    std::vector<const LocalBuilding*> placed;
    placed.reserve(d.placedLbs.size());
    for (size_t i = 0; i < d.placedLbs.size(); ++i) {
        const auto& lb = d.placedLbs[i];
        auto at = [i](const char* what) {
            return [i, what] { return "building " + std::to_string(i) + what; };
        };
        if (!ok(lb != nullptr, at(" is missing"))) break;
        placed.push_back(lb.get());
        ok(lb->type <= 30, at(" has an unknown kind"));
        ok(lb->rotation <= 3, at(" has a rotation other than 0 to 3"));
        ok(lb->width > 0 && lb->depth > 0 && lb->xPos + lb->width <= gridSize &&
               lb->zPos + lb->depth <= gridSize,
           at(" lies outside the map"));
        ok(cityOrNone(lb->tradeCity), at(" trades with an unknown city"));
        ok(std::isfinite(lb->yPos), at(" stands at no real height"));
    }
    std::sort(placed.begin(), placed.end());
    ok(std::adjacent_find(placed.begin(), placed.end()) == placed.end(), "a building is listed twice");
    auto isPlaced = [&](const LbPtr& lb) {
        return lb && std::binary_search(placed.begin(), placed.end(), lb.get());
    };
    std::vector<const LocalBuilding*> prio;
    prio.reserve(d.workerPrioList.size());
    for (auto& lb : d.workerPrioList) {
        ok(isPlaced(lb), "the worker list names a building that is not placed");
        prio.push_back(lb.get());
    }
    std::sort(prio.begin(), prio.end());
    ok(std::adjacent_find(prio.begin(), prio.end()) == prio.end(), "the worker list names a building twice");
    for (auto& f : d.currentFireSpots) ok(isPlaced(f.lb), "a fire burns a building that is not placed");
    for (auto& lb : d.earthQuakeBlds) ok(isPlaced(lb), "the earthquake names a building that is not placed");

    ok(d.hiredAdvisors.size() == 3,
       "the palace has " + std::to_string(d.hiredAdvisors.size()) + " advisor slots");
    for (auto a : d.hiredAdvisors) ok(a < 9 || a == 99, "unknown advisor " + std::to_string(a));
    ok(d.choosenGod < 9 || d.choosenGod == 99, "unknown god " + std::to_string(d.choosenGod));
    ok(d.totalDays >= 0, "negative day count");

    const ConflictData& c = d.conflictData;
    ok(cityOrNone(c.enemyCity), "the conflict names an unknown city");
    ok(c.battleType <= 6 || c.battleType == 99, "unknown battle type");
    ok(std::isfinite(c.avoidChance), "the conflict's chance is not a number");
    for (auto& w : d.waitingInterractions) ok(cityOk(w.city), "an interaction names an unknown city");

    const Campaign& camp = d.campaign;
    ok(!camp.episodes.empty(), "the campaign has no episodes");
    ok(camp.currentEpisodeIndex < camp.episodes.size(), "the current episode is not in the campaign");
    ok(camp.campaignColor.size() == 3, "the campaign colour is not three bytes");
    for (auto& e : camp.episodes) {
        ok(std::isfinite(e.battleLocY), "an episode's battle height is not a number");
        for (auto& g : e.goals) {
            auto t = int32_t(g.type);
            ok(t >= 0 && t <= 30, "unknown goal kind " + std::to_string(t));
            if (g.type == GoalType::openTrade || g.type == GoalType::controlCity)
                ok(cityOk(g.target), "a goal names an unknown city");
        }
        for (auto& m : e.modifiers) {
            auto t = int32_t(m.type);
            ok(t >= 0 && t <= 22, "unknown modifier kind " + std::to_string(t));
            if (isCityIndexModifier(m.type)) ok(cityOk(m.id), "a modifier names an unknown city");
        }
    }
    for (size_t i = 0; i < nCities; ++i) {
        const City& ci = camp.cities[i];
        std::string at = "city " + std::to_string(i);
        ok(ci.lb == nullptr || isPlaced(ci.lb), at + " trades through a building that is not placed");
        ok(ci.requestAmount >= 0, at + " requests a negative amount");
        ok(std::isfinite(ci.xPos) && std::isfinite(ci.yPos), at + " has no real position");
    }
    if (why && !ok.why.empty()) *why = ok.why;
    return ok.why.empty();
}

eng::Json toJson(const SaveData& d) { return JsonOut::of(const_cast<SaveData&>(d)); }

std::string canonicalDump(const SaveData& d) {
    DumpOut o;
    o.out = o.number() + " SaveData\n";
    fields(o, const_cast<SaveData&>(d));
    return std::move(o.out);
}

}  // namespace saves
