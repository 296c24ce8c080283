// The file form of a save. Each record has one field table, in declaration order, known at
// compile time: the schema, the encoder, the decoder and the two dumps all expand it, so the
// order and the wire types live in one place and the codec runs as straight-line code.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <unordered_map>

#include "construction/LbSlabs.h"
#include "engine/Nrbf.h"
#include "gameflow/SaveData.h"
#include "gameflow/SaveJson.h"

namespace saves {

// Written into the library record and built into the name of each list class; readLibrary and
// canonical compare a file's names with it. Changing one character changes both what is written
// and which files can be read.
const char* const libraryName = "Oikist, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

namespace {

using eng::nrbf::BinType;
using eng::nrbf::ClassDef;
using eng::nrbf::Member;
using eng::nrbf::Prim;
using LbPtr = std::shared_ptr<LocalBuilding>;

// Every class a save holds, and the generic lists of some of them.
enum Ix : uint16_t {
    // The values index the ClassInfo array and the encoder's classId array, so they run from 0
    // without gaps. xCount is their number and doubles as the mark for "no list of this class". A
    // new class needs a value here, an OIKIST_SAVE_CLASS line, a nameClass call in classInfo and,
    // unless it is an enum, a Table.
    xSaveData,
    xItems,
    xLb,
    xFireSpot,
    xConflictData,
    xInterraction,
    xCity,
    xCampaign,
    xEpisode,
    xGoal,
    xModifier,
    xGoalType,
    xEpModType,
    xListFireSpot,
    xListLb,
    xListInterraction,
    xListEpisode,
    xListGoal,
    xListModifier,
    xCount
};

// The name each record has in a file: the manager that declares it, a plus sign, its name.
template <class T>
struct Cls;
// N is the name in the file, while the spelling of T reaches only the canonical dump. LIST is
// xCount for a class that is not held in a List: City is one, because the campaign keeps its
// cities in a plain array.
#define OIKIST_SAVE_CLASS(T, N, IX, LIST)                             \
    template <>                                                       \
    struct Cls<T> {                                                   \
        static constexpr const char* name = N;                        \
        [[maybe_unused]] static constexpr const char* shortName = #T; \
        static constexpr Ix ix = IX;                                  \
        static constexpr Ix listIx = LIST;                            \
    };
OIKIST_SAVE_CLASS(SaveData, "GlobalScript+SaveData", xSaveData, xCount)
OIKIST_SAVE_CLASS(Items, "InventoryScript+Items", xItems, xCount)
OIKIST_SAVE_CLASS(LocalBuilding, "ConstructionScript+LocalBuilding", xLb, xListLb)
OIKIST_SAVE_CLASS(FireSpot, "ConstructionScript+FireSpot", xFireSpot, xListFireSpot)
OIKIST_SAVE_CLASS(ConflictData, "WorldScript+ConflictData", xConflictData, xCount)
OIKIST_SAVE_CLASS(Interraction, "WorldScript+Interraction", xInterraction, xListInterraction)
OIKIST_SAVE_CLASS(City, "WorldScript+City", xCity, xCount)
OIKIST_SAVE_CLASS(Campaign, "GlobalScript+Campaign", xCampaign, xCount)
OIKIST_SAVE_CLASS(Episode, "GlobalScript+Episode", xEpisode, xListEpisode)
OIKIST_SAVE_CLASS(Goal, "GlobalScript+Goal", xGoal, xListGoal)
OIKIST_SAVE_CLASS(EpisodeModifier, "GlobalScript+EpisodeModifier", xModifier, xListModifier)
OIKIST_SAVE_CLASS(GoalType, "GlobalScript+GoalType", xGoalType, xCount)
OIKIST_SAVE_CLASS(EpModType, "GlobalScript+EpModType", xEpModType, xCount)
#undef OIKIST_SAVE_CLASS

// The class of an element, and of a list of them (buildings are held by shared pointers).
template <class T>
constexpr Ix elemIx() {
    // A shared pointer to a building has no Cls of its own, so it is mapped to the building's
    // class by hand. Without this case the list code could not be instantiated for building lists.
    if constexpr (std::is_same_v<T, std::shared_ptr<LocalBuilding>>)
        return xLb;
    else
        return Cls<T>::ix;
}
template <class T>
constexpr Ix listIx() {
    if constexpr (std::is_same_v<T, std::shared_ptr<LocalBuilding>>)
        return xListLb;
    else
        return Cls<T>::listIx;
}

// ---- the field tables ----

// How a field goes on the wire.
enum class W : uint8_t {
    // The order of these values counts. The encoder queues or specially handles whatever comes
    // after Str, the decoder sends Str and everything later to member(), and onNull clears the
    // kinds from LbOwners on as vectors. A new primitive must therefore stand before Str, and a
    // new vector kind at or after LbOwners.
    I32,
    I16,
    U8,
    I8,
    F32,
    Bool,
    Str,
    Bytes,     // byte[]
    Obj,       // one of our classes, out of line
    Enum,      // a value-type instance, inline
    LbRef,     // a shared building, or null
    LbOwners,  // LocalBuilding[]: the records themselves (the console prints them whole)
    LbArray,   // LocalBuilding[] referring to records held elsewhere
    LbList,    // List<LocalBuilding> referring to records held elsewhere
    Arr,       // T[]
    List,      // List<T>
};

// The wire type is part of the type, so a visitor can choose its branch with if constexpr and
// nothing is decided at run time. The name and the member pointer are plain values, which lets a
// whole table be constexpr.
template <W w, class R, class M>
struct Field {
    static constexpr W wire = w;
    using Member = M;
    const char* name;
    M R::*ptr;
};

// The first matching test wins. Strings, byte vectors and building pointers are classes too, so
// they must be tested before is_class_v or they would come out as Obj. A type that matches nothing
// leaves the function without a result, which stops the build where the value is used as a
// template argument.
template <class M>
constexpr W wireOf() {
    if constexpr (std::is_same_v<M, int32_t>) return W::I32;
    if constexpr (std::is_same_v<M, int16_t>) return W::I16;
    if constexpr (std::is_same_v<M, uint8_t>) return W::U8;
    if constexpr (std::is_same_v<M, int8_t>) return W::I8;
    if constexpr (std::is_same_v<M, float>) return W::F32;
    if constexpr (std::is_same_v<M, bool>) return W::Bool;
    if constexpr (std::is_same_v<M, std::string>) return W::Str;
    if constexpr (std::is_same_v<M, std::vector<uint8_t>>) return W::Bytes;
    if constexpr (std::is_same_v<M, LbPtr>) return W::LbRef;
    if constexpr (std::is_enum_v<M>) return W::Enum;
    if constexpr (std::is_class_v<M>) return W::Obj;
}

// A field whose wire type follows from its C++ type.
template <class R, class M>
constexpr auto val(const char* n, M R::*p) {
    return Field<wireOf<M>(), R, M>{n, p};
}
// A vector in C++ does not tell whether the file holds a T[] or a List<T>, and the two have
// different records: an array stands alone, a list is a record that refers to its array. The table
// therefore chooses between arr and list by hand.
template <class R, class T>
constexpr auto arr(const char* n, std::vector<T> R::*p) {
    return Field<W::Arr, R, std::vector<T>>{n, p};
}
template <class R, class T>
constexpr auto list(const char* n, std::vector<T> R::*p) {
    return Field<W::List, R, std::vector<T>>{n, p};
}
// One C++ type stands for three forms here, so the caller names the form. LbOwners and LbArray
// give the same bytes and are read the same way; they differ only in JSON, where owners are
// printed whole and the others by id.
template <W w, class R>
constexpr auto lbs(const char* n, std::vector<LbPtr> R::*p) {
    return Field<w, R, std::vector<LbPtr>>{n, p};
}

// Left without a body, so a class used in a save without a table fails to compile. The entries of
// a table are the file format: readMetadata compares their number, names, order and types with the
// file, so adding, removing, renaming or moving one makes files written before it unreadable. Odd
// spellings in the names are part of the format as well.
template <class T>
struct Table;

// placedLbs comes before the other members that reach buildings. Its array is therefore queued and
// written first, so buildings get their ids in placed order, and the canonical dump prints them in
// full there and as "@number" in the later lists.
template <>
struct Table<SaveData> {
    using S = SaveData;
    static constexpr auto fields = std::tuple{
        val("totalDays", &S::totalDays),
        lbs<W::LbOwners>("placedLbs", &S::placedLbs),
        lbs<W::LbArray>("workerPrioList", &S::workerPrioList),
        val("hiredAdvisors", &S::hiredAdvisors),
        val("choosenGod", &S::choosenGod),
        val("lastDisasterTime", &S::lastDisasterTime),
        val("fireStrength", &S::fireStrength),
        val("lastFestival", &S::lastFestival),
        val("lastExtraTax", &S::lastExtraTax),
        val("festivalHappiness", &S::festivalHappiness),
        list("currentFireSpots", &S::currentFireSpots),
        lbs<W::LbList>("earthQuakeBlds", &S::earthQuakeBlds),
        val("hasBuiltWarehouse", &S::hasBuiltWarehouse),
        val("conflictData", &S::conflictData),
        list("waitingInterractions", &S::waitingInterractions),
        val("lastAiAttack", &S::lastAiAttack),
        val("items", &S::items),
        val("campaign", &S::campaign),
        val("freeMode", &S::freeMode),
    };
};

template <>
struct Table<Items> {
    using S = Items;
    static constexpr auto fields = std::tuple{
        val("treasury", &S::treasury),
        val("authority", &S::authority),
        val("workerSupply", &S::workerSupply),
        val("workerDemand", &S::workerDemand),
        val("stockpileCapacity", &S::stockpileCapacity),
        val("currentStockpile", &S::currentStockpile),
        val("foodStockpile", &S::foodStockpile),
        val("woolStockpile", &S::woolStockpile),
        val("oilStockpile", &S::oilStockpile),
        val("lumberStockpile", &S::lumberStockpile),
        val("bronzeStockpile", &S::bronzeStockpile),
        val("marbleStockpile", &S::marbleStockpile),
        val("weaponStockpile", &S::weaponStockpile),
        val("sculptureStockpile", &S::sculptureStockpile),
        val("currentArmySize", &S::currentArmySize),
        val("maxArmySize", &S::maxArmySize),
        val("treasuryDefMonths", &S::treasuryDefMonths),
        val("treasuryLowMonths", &S::treasuryLowMonths),
        val("authorityLowMonths", &S::authorityLowMonths),
        val("foodVal", &S::foodVal),
        val("woolVal", &S::woolVal),
        val("oilVal", &S::oilVal),
        val("lumberVal", &S::lumberVal),
        val("marbleVal", &S::marbleVal),
        val("bronzeVal", &S::bronzeVal),
        val("weaponVal", &S::weaponVal),
        val("sculptureVal", &S::sculptureVal),
    };
};

template <>
struct Table<LocalBuilding> {
    using S = LocalBuilding;
    static constexpr auto fields = std::tuple{
        val("id", &S::id),
        val("type", &S::type),
        val("variant", &S::variant),
        val("placed", &S::placed),
        val("constructionCompletionMonth", &S::constructionCompletionMonth),
        val("constCompleted", &S::constCompleted),
        val("ruins", &S::ruins),
        val("onFire", &S::onFire),
        val("xPos", &S::xPos),
        val("zPos", &S::zPos),
        val("yPos", &S::yPos),
        val("rotation", &S::rotation),
        val("width", &S::width),
        val("depth", &S::depth),
        val("accessX", &S::accessX),
        val("accessZ", &S::accessZ),
        val("storedProduce", &S::storedProduce),
        val("productionQue", &S::productionQue),
        val("nextProduction", &S::nextProduction),
        val("foodStock", &S::foodStock),
        val("woolStock", &S::woolStock),
        val("oilStock", &S::oilStock),
        val("employed", &S::employed),
        val("active", &S::active),
        val("abandon", &S::abandon),
        val("unhappy", &S::unhappy),
        val("financeUnhappy", &S::financeUnhappy),
        val("unhappyTime", &S::unhappyTime),
        val("tradeCity", &S::tradeCity),
        val("lastTradePartnerSelection", &S::lastTradePartnerSelection),
    };
};

// The building may be null as far as reading goes, since onNull accepts a null building reference.
// It is validate that refuses a fire without a placed building.
template <>
struct Table<FireSpot> {
    using S = FireSpot;
    static constexpr auto fields = std::tuple{
        val("lb", &S::lb),
        val("duration", &S::duration),
    };
};

template <>
struct Table<ConflictData> {
    using S = ConflictData;
    static constexpr auto fields = std::tuple{
        val("avoidChance", &S::avoidChance),
        val("enemyCity", &S::enemyCity),
        val("playerSoldiers", &S::playerSoldiers),
        val("enemySoldiers", &S::enemySoldiers),
        val("battleType", &S::battleType),
        val("playerWon", &S::playerWon),
        val("armyHome", &S::armyHome),
        val("battleMonth", &S::battleMonth),
        val("returnMonth", &S::returnMonth),
        val("playerLosses", &S::playerLosses),
        val("enemyLosses", &S::enemyLosses),
        val("northernBattle", &S::northernBattle),
    };
};

// The city is an index into the campaign's cities. validate asks for a real one here, whereas the
// enemy city of the conflict may also be 99 for none.
template <>
struct Table<Interraction> {
    using S = Interraction;
    static constexpr auto fields = std::tuple{
        val("type", &S::type),
        val("arrivalMonth", &S::arrivalMonth),
        val("city", &S::city),
    };
};

// lb is a reference to a shared building and may be null. validate accepts null and otherwise
// wants a building that is in placedLbs.
template <>
struct Table<City> {
    using S = City;
    static constexpr auto fields = std::tuple{
        val("index", &S::index),
        val("name", &S::name),
        val("adjective", &S::adjective),
        val("xPos", &S::xPos),
        val("yPos", &S::yPos),
        val("culture", &S::culture),
        val("trading", &S::trading),
        val("canTrade", &S::canTrade),
        val("lb", &S::lb),
        val("sellTypeA", &S::sellTypeA),
        val("sellTypeB", &S::sellTypeB),
        val("buyTypeA", &S::buyTypeA),
        val("buyTypeB", &S::buyTypeB),
        val("buyingA", &S::buyingA),
        val("buyingB", &S::buyingB),
        val("sellingA", &S::sellingA),
        val("sellingB", &S::sellingB),
        val("remainingTradeVol", &S::remainingTradeVol),
        val("requestType", &S::requestType),
        val("requestAmount", &S::requestAmount),
        val("requestDeadline", &S::requestDeadline),
        val("tributeAmount", &S::tributeAmount),
        val("rebellionMonths", &S::rebellionMonths),
        val("opinion", &S::opinion),
        val("status", &S::status),
        val("militaryStr", &S::militaryStr),
        val("maxMilitaryStr", &S::maxMilitaryStr),
        val("towers", &S::towers),
        val("lastInterraction", &S::lastInterraction),
        val("visable", &S::visable),
    };
};

// Episodes go out as a List, with a size, a change count and spare capacity, and cities as a bare
// array of the exact length. The two must not be swapped, because the declared type of the member
// is checked on reading.
template <>
struct Table<Campaign> {
    using S = Campaign;
    static constexpr auto fields = std::tuple{
        val("sandbox", &S::sandbox),
        val("campName", &S::campName),
        val("campDesc", &S::campDesc),
        val("endText", &S::endText),
        val("campaignColor", &S::campaignColor),
        val("currentEpisodeIndex", &S::currentEpisodeIndex),
        list("episodes", &S::episodes),
        arr("cities", &S::cities),
        val("completed", &S::completed),
        val("gottenSilverHelp", &S::gottenSilverHelp),
        val("gottenAuthorityHelp", &S::gottenAuthorityHelp),
        val("campDuration", &S::campDuration),
    };
};

template <>
struct Table<Episode> {
    using S = Episode;
    static constexpr auto fields = std::tuple{
        val("index", &S::index),
        val("epName", &S::epName),
        val("descText", &S::descText),
        list("goals", &S::goals),
        list("modifiers", &S::modifiers),
        val("cityName", &S::cityName),
        val("battleLocX", &S::battleLocX),
        val("battleLocZ", &S::battleLocZ),
        val("battleLocY", &S::battleLocY),
        val("returnEpisode", &S::returnEpisode),
        val("newCity", &S::newCity),
        val("startingSilver", &S::startingSilver),
        val("startingLumber", &S::startingLumber),
        val("startingFood", &S::startingFood),
        val("startingMarble", &S::startingMarble),
        val("startingWool", &S::startingWool),
        val("startingOil", &S::startingOil),
        val("worldMap", &S::worldMap),
        val("epStartMonth", &S::epStartMonth),
        val("canBeAttacked", &S::canBeAttacked),
        val("canHaveFarms", &S::canHaveFarms),
        val("northernBattle", &S::northernBattle),
    };
};

// The goal's type is written inline as a small enum record with a negative id. For openTrade and
// controlCity goals the target is an index into the campaign's cities, which validate checks; for
// other kinds it is not checked.
template <>
struct Table<Goal> {
    using S = Goal;
    static constexpr auto fields = std::tuple{
        val("type", &S::type), val("current", &S::current),   val("target", &S::target),
        val("desc", &S::desc), val("achieved", &S::achieved),
    };
};

// For the kinds listed in isCityIndexModifier, id is an index into the campaign's cities. For the
// others validate leaves it alone.
template <>
struct Table<EpisodeModifier> {
    using S = EpisodeModifier;
    static constexpr auto fields = std::tuple{
        val("type", &S::type),
        val("month", &S::month),
        val("id", &S::id),
    };
};

// Calls fn(field, member) for every field of t, in table order; expanded at compile time.
template <class T, class Fn, size_t... I>
[[gnu::always_inline]] inline void eachFieldAt(T& t, Fn& fn, std::index_sequence<I...>) {
    using Tab = Table<std::remove_const_t<T>>;
    (fn(std::get<I>(Tab::fields), t.*(std::get<I>(Tab::fields).ptr)), ...);
}
template <class T, class Fn>
[[gnu::always_inline]] inline void eachField(T& t, Fn&& fn) {
    // The constness is removed for the lookup because tables exist for the bare types, while the
    // encoder walks const records and the decoder mutable ones.
    constexpr size_t n = std::tuple_size_v<decltype(Table<std::remove_const_t<T>>::fields)>;
    eachFieldAt(t, fn, std::make_index_sequence<n>{});
}

// The visitors see a field as a const reference, so the reference and the const have to be
// stripped before the static member can be named.
template <class F>
constexpr W wireOfField = std::decay_t<F>::wire;

// Calls fn(std::integral_constant<W, wire>) for every field of T, for sizes known at compile time.
template <class T, class Fn, size_t... I>
constexpr void eachFieldTypeAt(Fn& fn, std::index_sequence<I...>) {
    (fn(std::integral_constant<W, std::tuple_element_t<I, std::decay_t<decltype(Table<T>::fields)>>::wire>{}),
     ...);
}
template <class T, class Fn>
constexpr void eachFieldType(Fn&& fn) {
    // This walk needs no object and passes only the wire type, which is what allows sizes to be
    // summed in constant expressions such as FixedRuns and fixedBound.
    eachFieldTypeAt<T>(
        fn, std::make_index_sequence<std::tuple_size_v<std::decay_t<decltype(Table<T>::fields)>>>{});
}

// Calls fn(std::integral_constant<size_t, I>, field, member) for every field of t, in order.
template <class T, class Fn, size_t... I>
[[gnu::always_inline]] inline void eachFieldIndexedAt(T& t, Fn& fn, std::index_sequence<I...>) {
    using Tab = Table<std::remove_const_t<T>>;
    (fn(std::integral_constant<size_t, I>{}, std::get<I>(Tab::fields), t.*(std::get<I>(Tab::fields).ptr)),
     ...);
}
template <class T, class Fn>
[[gnu::always_inline]] inline void eachFieldIndexed(T& t, Fn&& fn) {
    // The index reaches fn as a type, not as a number, so fn can use it in an if constexpr. The
    // decoder needs this to place its bounds check at the start of a run and nowhere else.
    constexpr size_t n = std::tuple_size_v<decltype(Table<std::remove_const_t<T>>::fields)>;
    eachFieldIndexedAt(t, fn, std::make_index_sequence<n>{});
}

// The bytes a field takes on the wire when that is fixed, else 0.
constexpr uint32_t fixedSize(W w) {
    switch (w) {
        case W::I32:
        case W::F32:
            return 4;
        case W::I16:
            return 2;
        case W::U8:
        case W::I8:
        case W::Bool:
            return 1;
        // Zero means that the size depends on the value or that the member is a record of its own.
        // FixedRuns takes it as the end of a run, so a new fixed-size type missing from this
        // switch would be read without the run's bounds check.
        default:
            return 0;
    }
}

// Per field of T: its fixed size, whether it is a boolean, and the bytes of the run of
// fixed-size fields that starts there (a reader checks the bounds once per run).
template <class T>
struct FixedRuns {
    // Example from SaveData: choosenGod (1 byte), four 32-bit fields and festivalHappiness (1
    // byte) stand between a byte array and a list. Their run entries are 18, 17, 13, 9, 5 and 1,
    // so the decoder checks once for 18 bytes at choosenGod and reads all six fields without
    // further checks.
    static constexpr size_t n = std::tuple_size_v<std::decay_t<decltype(Table<T>::fields)>>;
    std::array<uint32_t, n> size{};
    std::array<bool, n> boolean{};
    std::array<uint32_t, n + 1> run{};
    constexpr FixedRuns() {
        size_t i = 0;
        eachFieldType<T>([&](auto w) {
            size[i] = fixedSize(decltype(w)::value);
            boolean[i] = decltype(w)::value == W::Bool;
            ++i;
        });
        // Filled from the back, so that run[k + 1] is known when run[k] is computed. The extra
        // last element stays 0 and ends a run that reaches the last field.
        for (size_t k = n; k-- > 0;) run[k] = size[k] ? size[k] + run[k + 1] : 0;
    }
    // Whether a run starts at field i.
    constexpr bool starts(size_t i) const { return run[i] != 0 && (i == 0 || run[i - 1] == 0); }
};
template <class T>
constexpr FixedRuns<T> fixedRuns{};

// The table walked by a visitor with one function per wire type (schema, JSON, dump).
template <class V, class T>
void fields(V& v, T& t) {
    // There is no fallback branch: a wire type without a line here would be left out of the
    // schema, the JSON and the dump without an error. The visitor gets mutable references even
    // when it only reads, which is why callers with a const record cast the const away.
    eachField(t, [&](const auto& f, auto& m) {
        constexpr W w = wireOfField<decltype(f)>;
        if constexpr (w == W::I32) v.i32(f.name, m);
        if constexpr (w == W::I16) v.i16(f.name, m);
        if constexpr (w == W::U8) v.u8(f.name, m);
        if constexpr (w == W::I8) v.i8(f.name, m);
        if constexpr (w == W::F32) v.f32(f.name, m);
        if constexpr (w == W::Bool) v.b(f.name, m);
        if constexpr (w == W::Str) v.str(f.name, m);
        if constexpr (w == W::Bytes) v.bytes(f.name, m);
        if constexpr (w == W::Obj) v.obj(f.name, m);
        if constexpr (w == W::Enum) v.enm(f.name, m);
        if constexpr (w == W::LbRef) v.lbRef(f.name, m);
        if constexpr (w == W::LbOwners) v.lbArray(f.name, m, true);
        if constexpr (w == W::LbArray) v.lbArray(f.name, m, false);
        if constexpr (w == W::LbList) v.lbList(f.name, m);
        if constexpr (w == W::Arr) v.arr(f.name, m);
        if constexpr (w == W::List) v.list(f.name, m);
    });
}

// ---- the schema ----

std::string listOf(const char* cls) { return eng::nrbf::listName(cls, libraryName); }

// Builds the schema by walking a default record of each class with the same fields() that the
// dumps use. Only the types and names matter; the values are ignored. ms points to the member list
// of the class being defined at the moment.
struct SchemaBuilder {
    eng::nrbf::Schema& s;
    std::vector<Member>* ms = nullptr;

    template <class T>
    void define() {
        // Ends the walk when several members share a class, as with LocalBuilding, which is
        // reached from many places.
        if (s.find(Cls<T>::name)) return;
        // The class is entered with no members before its own members are walked, so a lookup made
        // meanwhile already finds it. Its place is kept as an index, because nested definitions
        // append to the same vector and may move the entries.
        s.classes.push_back({Cls<T>::name, false, false, {}});
        size_t at = s.classes.size() - 1;
        std::vector<Member> own;
        // Members can define further classes in the middle of this walk. Each level therefore
        // collects into its own vector and puts the outer one back, or the members of an inner
        // class would end up in the outer one.
        auto* outer = ms;
        ms = &own;
        T t{};
        fields(*this, t);
        ms = outer;
        s.classes[at].members = std::move(own);
    }
    template <class T>
    void defineList() {
        // The element class is defined along with the list, since the list's metadata alone names
        // only the array type of its items.
        define<T>();
        std::string n = listOf(Cls<T>::name);
        if (s.find(n)) return;
        // The three members of a generic list as they stand in the file: the array with its spare
        // capacity, the number of elements in use, and the change count. Encoder::list writes them
        // and fillList reads them in this order.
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
        // An enum value is a class record with one 32-bit member, marked as a value type.
        // topInstance goes by that mark to read the number directly instead of looking for a
        // table.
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
    // An enum member is declared as a class, not as a primitive, so its value travels as an inline
    // record and not as a bare number.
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
        // Lists are declared as system classes, which carry only a type name, whereas our own
        // classes also carry a library id. readMetadata accepts either declaration for a list.
        ms->push_back({n, BinType::SystemClass, Prim::None, listOf(Cls<T>::name)});
        defineList<T>();
    }
    void lbList(const char* n, std::vector<LbPtr>&) {
        ms->push_back({n, BinType::SystemClass, Prim::None, listOf(Cls<LocalBuilding>::name)});
        defineList<LocalBuilding>();
    }
};

// ---- what the codec knows of each class ----

// Our library's id in the files we write: the root takes 1, the library record 2.
constexpr int32_t ourLibraryId = 2;
// The mark for "no index". In a reference it means that dest is the target itself and not a vector
// with an element in it; as the count to keep of an array it means the whole array.
constexpr uint32_t npos = ~0u;

// What the codec looks up per class, computed once. def points into the static schema, which does
// not change after it is built, so the pointer stays good.
struct ClassInfo {
    std::string name;
    const ClassDef* def = nullptr;
    std::string meta;  // a record's metadata after its object id, as we write it
    bool system = false;
    bool valueType = false;
};

template <class T>
void nameClass(std::array<ClassInfo, xCount>& info) {
    // Gives the class, and its list if it has one, the name under which classInfo looks it up in
    // the schema. A class without a call would keep an empty name and classInfo would throw.
    info[Cls<T>::ix].name = Cls<T>::name;
    if constexpr (Cls<T>::listIx != xCount) info[Cls<T>::listIx].name = listOf(Cls<T>::name);
}

// The metadata of a class record: name, member names, binary types, their extra type
// information and, for our own classes, the library.
std::string metadataOf(const ClassDef& c) {
    std::string s;
    eng::nrbf::Out o(s);
    o.str(c.name);
    o.i32(int32_t(c.members.size()));
    // The format wants the parts in separate passes: all the member names, then all the type
    // bytes, then the extra information in member order. Joining these loops would interleave the
    // parts and make the record unreadable. String members have no extra information.
    for (auto& m : c.members) o.str(m.name);
    for (auto& m : c.members) o.u8(uint8_t(m.type));
    for (auto& m : c.members) {
        switch (m.type) {
            case BinType::Primitive:
            case BinType::PrimitiveArray:
                o.u8(uint8_t(m.prim));
                break;
            case BinType::SystemClass:
                o.str(m.typeName);
                break;
            case BinType::Class:
                o.str(m.typeName);
                o.i32(ourLibraryId);
                break;
            default:
                break;
        }
    }
    // List classes belong to the system library and are written with a record kind that has no
    // library id. Adding one here would shift everything that follows by four bytes.
    if (!c.system) o.i32(ourLibraryId);
    o.finish();
    return s;
}

// Built on first use, after schema(), and shared by encoder and decoder. Preparing the metadata
// bytes once means that the first record of a class in each save is just a copy of them.
const std::array<ClassInfo, xCount>& classInfo() {
    static const std::array<ClassInfo, xCount> info = [] {
        std::array<ClassInfo, xCount> a;
        nameClass<SaveData>(a);
        nameClass<Items>(a);
        nameClass<LocalBuilding>(a);
        nameClass<FireSpot>(a);
        nameClass<ConflictData>(a);
        nameClass<Interraction>(a);
        nameClass<City>(a);
        nameClass<Campaign>(a);
        nameClass<Episode>(a);
        nameClass<Goal>(a);
        nameClass<EpisodeModifier>(a);
        nameClass<GoalType>(a);
        nameClass<EpModType>(a);
        for (auto& c : a) {
            c.def = schema().find(c.name);
            // A mismatch between the Ix values, the nameClass calls and the schema is a mistake in
            // the program and not in a file, so it is a logic_error, which decode does not turn
            // into a failed read.
            if (!c.def) throw std::logic_error("class missing from the schema: " + c.name);
            c.system = c.def->system;
            c.valueType = c.def->valueType;
            c.meta = metadataOf(*c.def);
        }
        return a;
    }();
    return info;
}

// ---- encoding ----

using eng::nrbf::Rec;

// Ids of the buildings written so far, by address: open addressing, emptied by a generation.
class LbIds {
  public:
    // Prepares the table for a new graph and keeps its memory. The size is a power of two with
    // room for twice the expected entries: 100 buildings need 216 slots and get 256, so bits_
    // becomes 8. More entries than expected are fine, because find grows the table.
    void reset(size_t expected) {
        size_t want = 64;
        while (want < 2 * expected + 16) want *= 2;
        if (want > slots_.size()) {
            slots_.assign(want, {});
            gen_ = 0;
        }
        // Raising the generation makes the old slots count as empty without touching them. When
        // the 32-bit counter wraps to 0, slots from long ago could match again, so the table is
        // then really cleared and starts at 1.
        if (++gen_ == 0) {
            std::fill(slots_.begin(), slots_.end(), Slot{});
            gen_ = 1;
        }
        bits_ = 0;
        while ((size_t(1) << bits_) < slots_.size()) ++bits_;
        used_ = 0;
    }
    // The id slot of p; `fresh` when p had none (the caller sets it).
    int32_t& find(const void* p, bool& fresh) {
        // The table stays at most half full, which guarantees an empty slot and so an end to the
        // probing here and in lookup. With 64 slots, the 33rd entry doubles the table first. The
        // returned reference is good only until the next find, since growing moves the slots.
        if (2 * (used_ + 1) > slots_.size()) grow();
        size_t i = index(p);
        for (;; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (s.gen != gen_) {
                // The first slot of an older generation ends the search and takes the new key.
                // Entries are not removed one by one, so no key can lie beyond such a slot.
                s = {p, 0, gen_};
                ++used_;
                fresh = true;
                return s.id;
            }
            if (s.key == p) {
                fresh = false;
                return s.id;
            }
        }
    }
    // The id slot of p, or null when p has none.
    int32_t* lookup(const void* p) {
        for (size_t i = index(p);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            // An unused slot proves that p was not entered, by the same probing order as in find.
            // Nothing is added or moved here.
            if (s.gen != gen_) return nullptr;
            if (s.key == p) return &s.id;
        }
    }

  private:
    // A slot is in use when gen equals the table's current generation; the key alone says nothing,
    // as it may be left from an earlier graph.
    struct Slot {
        const void* key = nullptr;
        int32_t id = 0;
        uint32_t gen = 0;
    };
    std::vector<Slot> slots_;
    uint32_t gen_ = 0;
    unsigned bits_ = 6;
    size_t used_ = 0;

    // The top bits_ bits of the product (two shifts, so that no width is ever shifted by 64).
    size_t index(const void* p) const {
        // With 64 slots bits_ is 6: the product is shifted by 57 and then by 1, leaving the top 6
        // bits, which is an index from 0 to 63. bits_ must match the table size, so reset and grow
        // both update it.
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull) >> (63 - bits_) >>
                      1);
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, {});
        // Has to change before the loop below, because index() depends on it for the new places.
        ++bits_;
        for (auto& s : old) {
            // Slots of earlier generations are left behind, so old addresses do not come back to
            // life in the larger table.
            if (s.gen != gen_) continue;
            size_t i = index(s.key);
            while (slots_[i].gen == gen_) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = s;
        }
    }
};

// The capacity a growing list reaches for n elements (0, then 4, doubling).
uint32_t listCapacity(size_t n) {
    // An empty list has capacity 0 and so an items array of length 0. Five elements give 8: 4 is
    // too small and is doubled once. The capacity beyond the size is filled with nulls in the
    // file.
    if (n == 0) return 0;
    uint32_t c = 4;
    while (c < n) c *= 2;
    return c;
}

// Writes the graph as the platform serializer does: the root first, every array and class
// instance out of line, referred to by id and written breadth first; strings and enum values
// inline. Objects wait in a queue with the function that writes them.
struct Encoder {
    using WriteFn = void (*)(Encoder&, const void*, int32_t);
    // p points straight into the SaveData being encoded, and fn knows its real type. The data must
    // stay unchanged and in place until the queue has been worked off.
    struct Job {
        WriteFn fn;
        const void* p;
        int32_t id;
    };

    // The queue and the building ids belong to the caller, so their memory can be reused from save
    // to save. encodeTo sets next past the ids of the root and the library before the first record
    // is written.
    eng::nrbf::Out o;
    const std::array<ClassInfo, xCount>& info;
    LbIds& lbIds;
    std::vector<Job>& queue;
    int32_t next = 1;
    int32_t nextValue = -1;                 // value-type instances get negative ids
    std::array<int32_t, xCount> classId{};  // id of the record that carried each class's metadata

    // Hands out the id at once, so the reference can be written now and the object later. With the
    // root as 1 and the library as 2, the nine members of SaveData that live in their own records
    // get 3 to 11, and the first placed building gets 12.
    int32_t later(WriteFn fn, const void* p) {
        const int32_t id = next++;
        queue.push_back({fn, p, id});
        return id;
    }
    void ref(int32_t id) { o.recId(Rec::MemberReference, id); }
    void head(Ix ix, int32_t id) {
        // Full metadata goes out with the first record of a class; later ones only name the id of
        // that first record. Zero can mean "not yet written" because no object gets id 0, and enum
        // ids are negative and so count as written too.
        if (classId[ix] != 0) {
            o.recId(Rec::ClassWithId, id);
            o.i32(classId[ix]);
            return;
        }
        classId[ix] = id;
        o.recId(info[ix].system ? Rec::SystemClassWithMembersAndTypes : Rec::ClassWithMembersAndTypes, id);
        o.bytes(info[ix].meta.data(), info[ix].meta.size());
    }

    template <class T>
    static void record(Encoder& e, const void* p, int32_t id) {
        // p must point to a T: the pointer type is lost in the queue, so each later() call has to
        // pair the function with a pointer of the matching type.
        e.head(Cls<T>::ix, id);
        e.values(*static_cast<const T*>(p));
    }
    static void building(Encoder& e, const void* p, int32_t id) { record<LocalBuilding>(e, p, id); }
    static void byteArray(Encoder& e, const void* p, int32_t id) {
        const auto& v = *static_cast<const std::vector<uint8_t>*>(p);
        e.o.recId(Rec::ArraySinglePrimitive, id);
        e.o.i32(int32_t(v.size()));
        e.o.u8(uint8_t(Prim::Byte));
        e.o.bytes(v.data(), v.size());
    }
    void arrayHead(int32_t id, const char* elem, uint32_t len) {
        o.recId(Rec::BinaryArray, id);
        o.u8(0);  // single-dimensional
        o.i32(1);
        o.i32(int32_t(len));
        o.u8(uint8_t(BinType::Class));
        o.str(elem);
        o.i32(ourLibraryId);
    }
    // Picks the shortest record for a run of nulls: one byte for a single null, two bytes for 2 to
    // 255, five bytes from 256 on, where the count no longer fits in one byte.
    void nulls(uint32_t run) {
        if (run == 0) return;
        if (run == 1) {
            o.u8(Rec::ObjectNull);
        } else if (run < 256) {
            o.u8(Rec::ObjectNullMultiple256);
            o.u8(uint8_t(run));
        } else {
            o.u8(Rec::ObjectNullMultiple);
            o.i32(int32_t(run));
        }
    }
    // The first reference to a building gives it an id and queues its record; later references to
    // the same address repeat that id. This is what keeps a building one object in all the lists
    // after loading.
    void lbRef(const LbPtr& lb) {
        if (!lb) {
            o.u8(Rec::ObjectNull);
            return;
        }
        bool fresh;
        int32_t& id = lbIds.find(lb.get(), fresh);
        // Setting id through the reference is fine here because later() does not touch the id
        // table. A second find before the assignment could move the slot.
        if (fresh) id = later(&building, lb.get());
        ref(id);
    }
    // Runs of nulls, in the list and in its spare capacity, are written as one record.
    void lbElements(const std::vector<LbPtr>& v, uint32_t len) {
        uint32_t run = 0;
        for (const LbPtr& lb : v) {
            if (!lb) {
                ++run;
                continue;
            }
            nulls(run);
            run = 0;
            lbRef(lb);
        }
        // Joins the nulls at the end of the list with the unused capacity. Five buildings in a
        // list of capacity 8 end with a single record for three nulls. len must not be less than
        // the size of v.
        nulls(run + len - uint32_t(v.size()));
    }
    template <class T>
    static void array(Encoder& e, const void* p, int32_t id) {
        // The array holds only references, and the elements follow later as records of their own.
        // The queued pointers go to the elements inside the vector, so the vector must not grow
        // meanwhile.
        const auto& v = *static_cast<const std::vector<T>*>(p);
        e.arrayHead(id, Cls<T>::name, uint32_t(v.size()));
        for (const T& t : v) e.ref(e.later(&record<T>, &t));
    }
    template <class T>
    static void listItems(Encoder& e, const void* p, int32_t id) {
        const auto& v = *static_cast<const std::vector<T>*>(p);
        // The array is as long as the list's capacity, not its size. Five goals give an array of
        // length 8 with five references and a run of three nulls; the reader learns from _size
        // that five count.
        const uint32_t cap = listCapacity(v.size());
        if constexpr (std::is_same_v<T, LbPtr>)
            e.arrayHead(id, Cls<LocalBuilding>::name, cap);
        else
            e.arrayHead(id, Cls<T>::name, cap);
        if constexpr (std::is_same_v<T, LbPtr>) {
            e.lbElements(v, cap);
        } else {
            for (const T& t : v) e.ref(e.later(&record<T>, &t));
            e.nulls(cap - uint32_t(v.size()));
        }
    }
    template <class T>
    static void list(Encoder& e, const void* p, int32_t id) {
        const auto& v = *static_cast<const std::vector<T>*>(p);
        // The list's record refers to its items and then gives the size twice, the second time as
        // the change count. The item array is a separate job of the queue and therefore comes
        // after this record, which the decoder depends on for knowing the size first.
        constexpr Ix ix = listIx<T>();
        e.head(ix, id);
        e.ref(e.later(&listItems<T>, p));
        e.o.i32(int32_t(v.size()));
        e.o.i32(int32_t(v.size()));  // one change per element added
    }
    static void lbArray(Encoder& e, const void* p, int32_t id) {
        const auto& v = *static_cast<const std::vector<LbPtr>*>(p);
        e.arrayHead(id, Cls<LocalBuilding>::name, uint32_t(v.size()));
        e.lbElements(v, uint32_t(v.size()));
    }

    // The bytes a record's primitive members take, and room for one reference record.
    template <class T>
    static constexpr size_t fixedBound() {
        // A constant upper bound. The 16 spare bytes cover a five-byte reference record; strings
        // make their own room, and the other members write through o.
        size_t n = 16;
        eachFieldType<T>([&](auto w) {
            if constexpr (decltype(w)::value == W::I32 || decltype(w)::value == W::F32) n += 4;
            if constexpr (decltype(w)::value == W::I16) n += 2;
            if constexpr (decltype(w)::value == W::U8 || decltype(w)::value == W::I8 ||
                          decltype(w)::value == W::Bool)
                n += 1;
        });
        return n;
    }

    // Primitives and strings go through a pointer held in a register, with room made once per
    // record (and per string); other members through the queue and `o`.
    template <class T>
    void values(const T& t) {
        constexpr size_t room = fixedBound<T>();
        // After this the fixed-size members can be stored without checks. p points into the
        // string's buffer and o.n is behind p until it is written back, so o may be used only
        // after p has been turned into o.n again.
        o.reserve(room);
        char* p = o.s.data() + o.n;
        eachField(
            t, [&](const auto& f, const auto& m) __attribute__((always_inline)) {
                constexpr W w = wireOfField<decltype(f)>;
                using M = typename std::decay_t<decltype(f)>::Member;
                if constexpr (w == W::I32) p = put32(p, uint32_t(m));
                if constexpr (w == W::I16) p = put16(p, uint16_t(m));
                if constexpr (w == W::U8 || w == W::I8) *p++ = char(m);
                if constexpr (w == W::Bool) *p++ = char(m ? 1 : 0);
                if constexpr (w == W::F32) {
                    uint32_t u;
                    // Copies the bits of the float, so values such as negative zero keep their
                    // exact pattern.
                    std::memcpy(&u, &m, 4);
                    p = put32(p, u);
                }
                if constexpr (w == W::Str) {
                    o.n = size_t(p - o.s.data());
                    // The 10 is the most a string needs around its text: one byte for the record
                    // kind, four for the id and up to five for the length. room is added again so
                    // that the fixed fields after the string still fit, and p is taken anew
                    // because the buffer may have moved.
                    o.reserve(m.size() + 10 + room);
                    p = o.s.data() + o.n;
                    *p++ = char(Rec::BinaryObjectString);
                    // Each string gets an id of its own even if the same text was written before;
                    // strings are not shared when writing. An empty string is written as a string
                    // of length 0, not as null.
                    p = put32(p, uint32_t(next++));
                    uint32_t len = uint32_t(m.size());
                    // The length goes out seven bits at a time, low bits first, with the top bit
                    // set while more follow. A length of 300 becomes the bytes 0xAC 0x02; below
                    // 128 it is a single byte, the case the decoder reads on its fast path.
                    while (len >= 0x80) {
                        *p++ = char((len & 0x7F) | 0x80);
                        len >>= 7;
                    }
                    *p++ = char(len);
                    std::memcpy(p, m.data(), m.size());
                    p += m.size();
                }
                if constexpr (w > W::Str) {
                    // Members that are not primitives write through o, so the position is handed
                    // over first. Afterwards room is made and p taken again, since writing may
                    // have moved the buffer.
                    o.n = size_t(p - o.s.data());
                    if constexpr (w == W::Bytes) ref(later(&byteArray, &m));
                    if constexpr (w == W::Obj) ref(later(&record<M>, &m));
                    if constexpr (w == W::Enum) {
                        // Enum instances are written on the spot with ids -1, -2 and so on, apart
                        // from the positive ids of the queued objects. Only the first value of an
                        // enum class carries the metadata.
                        head(Cls<M>::ix, nextValue--);
                        o.i32(int32_t(m));
                    }
                    if constexpr (w == W::LbRef) lbRef(m);
                    if constexpr (w == W::LbOwners || w == W::LbArray) ref(later(&lbArray, &m));
                    if constexpr (w == W::LbList) ref(later(&list<LbPtr>, &m));
                    if constexpr (w == W::Arr) ref(later(&array<typename M::value_type>, &m));
                    if constexpr (w == W::List) ref(later(&list<typename M::value_type>, &m));
                    o.reserve(room);
                    p = o.s.data() + o.n;
                }
            });
        o.n = size_t(p - o.s.data());
    }
    // Stores the low byte first by shifting, so the file is the same whatever the byte order of
    // the machine.
    [[gnu::always_inline]] static char* put32(char* p, uint32_t u) {
        p[0] = char(u);
        p[1] = char(u >> 8);
        p[2] = char(u >> 16);
        p[3] = char(u >> 24);
        return p + 4;
    }
    [[gnu::always_inline]] static char* put16(char* p, uint16_t u) {
        p[0] = char(u);
        p[1] = char(u >> 8);
        return p + 2;
    }
};

// ---- decoding ----

// What an object in the stream is, once read.
// kLbWait: a building referred to and made already, its record not read yet.
enum Kind : uint8_t { kNone, kString, kBytes, kRecord, kArray, kEnum, kLb, kLbWait };

// pend and aux change their meaning with the state of the object. While it is awaited, pend heads
// the chain of references; for a string already read, pend is its length and aux its offset in the
// file, so its text can be copied again from the bytes. For a building aux is the index into lbs_.
struct Entry {
    uint32_t gen = 0;
    uint8_t kind = kNone;
    uint8_t meta = 0;   // the record carried class metadata (of class `cls`)
    uint16_t cls = 0;   // class of a record, element class of an array
    uint32_t pend = 0;  // first reference waiting for this object, plus one; a string's length once read
    uint32_t aux = 0;   // where a string starts in the file, building, enum value
};

// Object ids as files have them: dense positive ones (ours), negative ones (value types), and
// anything else a writer may choose. Emptied by a generation, never cleared.
class IdTable {
  public:
    void reset(size_t limit) {
        // The dense tables cannot outgrow the number of bytes in the file plus a little, nor
        // 4,194,304 entries. A small file with huge ids therefore does not cause huge tables; such
        // ids go to the hash map.
        limit_ = std::min<size_t>(limit, size_t(1) << 22);
        far_.clear();
        // On wrap-around, the entries are reset for real, because an old one could otherwise carry
        // the new generation's number.
        if (++gen_ == 0) {
            pos_.assign(pos_.size(), Entry{});
            neg_.assign(neg_.size(), Entry{});
            gen_ = 1;
        }
    }
    // Valid until the next call.
    [[gnu::always_inline]] Entry& at(int32_t id) {
        if (id >= 0 && size_t(id) < pos_.size()) [[likely]]
            return fresh(pos_[size_t(id)]);
        return atSlow(id);
    }
    [[gnu::noinline]] Entry& atSlow(int32_t id) {
        if (id >= 0 && size_t(id) < limit_) return fresh(slot(pos_, size_t(id)));
        // Negative ids use a table of their own, so -3 is entry 3 there. INT32_MIN is kept out
        // because negating it overflows; it goes to the map.
        if (id < 0 && id != INT32_MIN && size_t(-id) < limit_) return fresh(slot(neg_, size_t(-id)));
        return fresh(far_[id]);
    }

  private:
    std::vector<Entry> pos_, neg_;
    std::unordered_map<int32_t, Entry> far_;
    uint32_t gen_ = 0;
    size_t limit_ = 0;

    Entry& slot(std::vector<Entry>& v, size_t i) {
        // At least doubles the table, up to the limit, so ids counted upwards do not resize it
        // each time. The resize moves the entries, which is why a reference from at() must not be
        // held over another lookup.
        if (i >= v.size()) v.resize(std::min(limit_, std::max<size_t>(i + 1, v.size() * 2)));
        return v[i];
    }
    Entry& fresh(Entry& e) {
        // An entry of an earlier file is reset at its first use in this one, which saves clearing
        // the table between files.
        if (e.gen != gen_) e = Entry{gen_};
        return e;
    }
};

// The slabs of the decoder running on this thread.
thread_local LbSlabs* threadSlabs = nullptr;

// The allocator takes this function as a template argument and so has no place for a pointer to
// its slabs. threadSlabs must be set before the first building is made; run does that.
LbSlabs& readerSlabs() { return *threadSlabs; }

class Decoder;
// Reads the values of the record (or the elements of the array) that defines an object into
// the place that waited for it: `dest`, or element `index` of the vector at `dest`.
using Fill = void (*)(Decoder&, void* dest, uint32_t index, const char* what);

// A reference to an object not read yet.
struct Pending {
    // The references to one object form a chain through indices into pend_, plus one so that 0 can
    // end it. If entries 4 and 9 wait for the same id, the object's pend is 10, entry 9 has next 5
    // and entry 4 has next 0. Indices are used because pend_ moves as it grows.
    void* dest;
    uint32_t index;  // element of a vector, or npos; for a list's items, the list's size
    uint32_t next;   // the next reference to the same object, plus one
    uint16_t want;   // class (or element class) the object must have
    uint8_t kind;    // kind the object must have
    Fill fill;
    const char* what;  // the member that refers, for messages; null for the root
};

// Reads a save in one pass straight into its records. Objects referred to before they appear
// wait as Pending entries that say where their values go; buildings and strings may be
// shared, every other object belongs to the one place that refers to it.
class Decoder {
  public:
    void run(std::string_view bytes, SaveData& out) {
        c_ = eng::nrbf::Cursor(bytes);
        // Offsets of strings are counted from here and their text is copied from the file again
        // for later references, so the bytes must stay alive for the whole run.
        base_ = c_.pos();
        // The decoder is kept per thread and used again, so the state of the previous file,
        // possibly one that failed halfway, is dropped before reading. Its pointers led into a
        // record that may no longer exist.
        threadSlabs = &slabs_;
        LbSlabs::flushFreed();
        ids_.reset(bytes.size() + 64);
        pend_.clear();
        waiting_.clear();
        lbs_.clear();
        lbWhat_.clear();
        floating_.clear();
        libs_.clear();
        unresolved_ = 0;
        objects_ = 0;
        depth_ = 0;
        cur_ = "";
        readAll(out);
        floating_.clear();
    }

  private:
    eng::nrbf::Cursor c_{std::string_view()};
    const std::array<ClassInfo, xCount>& info_ = classInfo();
    IdTable ids_;
    std::vector<Pending> pend_;
    std::vector<int32_t> waiting_;     // ids that had a reference before their object
    const uint8_t* base_ = nullptr;    // the file's first byte
    std::vector<LbPtr*> lbs_;          // where each building went first
    std::vector<const char*> lbWhat_;  // the member that last referred to it
    LbSlabs slabs_;
    std::deque<LbPtr> floating_;                          // buildings read before anything referred to them
    std::unordered_map<int32_t, std::string_view> libs_;  // library id -> simple name
    // Counts objects, not references: it goes up when an id is first referred to before its record
    // and down when the record comes. At the end it must be 0, or something named in the file was
    // not in it.
    uint32_t unresolved_ = 0;
    uint32_t objects_ = 0;
    uint32_t depth_ = 0;
    // Handed from topArray to the fill function called right after it. The fill functions have a
    // common signature without room for the length.
    uint32_t arrayLen_ = 0;
    const char* cur_;  // class whose values are being read, for messages

    // The limits bound memory and recursion whatever a file claims: 1,048,576 objects and as many
    // array elements, 65,536 kept records per array, and 32 levels of inline instances.
    static constexpr uint32_t maxObjects = 1u << 20;
    static constexpr uint32_t maxArrayLength = 1u << 20;
    static constexpr uint32_t maxRecordArray = 1u << 16;  // elements of a record type kept in memory
    static constexpr uint32_t maxDepth = 32;
    // Buildings made at their first reference; past this many, references wait as others do.
    static constexpr uint32_t maxEarlyLbs = 1u << 17;

    using Cursor = eng::nrbf::Cursor;
    [[noreturn]] static void fail(const std::string& why) { eng::nrbf::fail(why); }

    void readAll(SaveData& out) {
        if (c_.left() == 0 || c_.u8() != Rec::Header)
            fail("not a serialized object stream (no header record)");
        const int32_t rootId = c_.i32();
        c_.i32();  // header id
        const int32_t major = c_.i32(), minor = c_.i32();
        if (major != 1 || minor != 0)
            fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        // The root is treated as one more awaited object whose values go to out. Its member name
        // is null, which lets wrongKind tell the root apart. Other objects are then read by
        // following references that start here.
        refer(rootId, kRecord, xSaveData, &out, npos, &fillRecord<SaveData>, nullptr);
        for (;;) {
            const uint8_t rec = c_.u8();
            if (rec == Rec::MessageEnd) break;
            switch (rec) {
                case Rec::BinaryLibrary:
                    readLibrary();
                    break;
                case Rec::ClassWithId:
                case Rec::SystemClassWithMembersAndTypes:
                case Rec::ClassWithMembersAndTypes:
                    topInstance(rec);
                    break;
                case Rec::BinaryArray:
                    topArray();
                    break;
                case Rec::ArraySinglePrimitive:
                    topBytes();
                    break;
                case Rec::BinaryObjectString: {
                    const int32_t id = c_.i32();
                    defineString(id, c_.str());
                    break;
                }
                default:
                    eng::nrbf::badRecord(rec, "at top level");
            }
        }
        // Both checks are needed: the message must end exactly at the end of the file, and each
        // object referred to must have appeared.
        if (!c_.atEnd()) fail("bytes after the end of the message");
        if (unresolved_ != 0) missing(rootId);
    }

    [[noreturn]] void missing(int32_t rootId) {
        // waiting_ also holds ids that were resolved since, so those are passed over. What remains
        // is either a building made but never read or an object with references and no record. The
        // first in the order of reference is reported.
        for (int32_t id : waiting_) {
            const Entry& e = ids_.at(id);
            if (e.kind != kLbWait && (e.pend == 0 || e.kind != kNone)) continue;
            if (id == rootId) fail("the root object " + std::to_string(id) + " is missing");
            fail("reference to missing object " + std::to_string(id));
        }
        fail("reference to missing object");
    }

    // ---- objects and references ----

    Entry& define(int32_t id, uint8_t kind, uint16_t cls) {
        if (++objects_ > maxObjects) fail("too many objects");
        Entry& e = ids_.at(id);
        // An id may be defined once. Buildings made early are dealt with in defineLb before this
        // point, so finding one here means that another kind of object claims its id.
        if (e.kind != kNone) [[unlikely]] {
            if (e.kind == kLbWait)
                fail(std::string(lbWhat_[e.aux]) + " refers to an object of the wrong kind");
            fail("object id " + std::to_string(id) + " used twice");
        }
        e.kind = kind;
        e.cls = cls;
        // The chain in pend is left in place for the caller, which still has to serve the waiting
        // references.
        if (e.pend != 0) --unresolved_;
        return e;
    }
    [[noreturn]] void wrongKind(const char* what) {
        fail(std::string(cur_) + "." + what + " refers to an object of the wrong kind");
    }
    [[noreturn]] void wrongKind(const Pending& p, uint16_t cls, uint8_t kind = kRecord) {
        if (!p.what && kind != kRecord) fail("the root is not a class instance");
        if (!p.what) fail("the root is a " + info_[cls].name + ", not a save");
        fail(std::string(p.what) + " refers to an object of the wrong kind");
    }
    // Only these kinds can be handed to several places. Records, arrays and byte arrays are read
    // directly into the one member that refers to them, so a second reference would find nothing
    // to copy.
    static bool shareable(uint8_t kind) { return kind == kString || kind == kLb || kind == kEnum; }

    // A reference from `dest` (or its element `index`) to object `id`, which must be of
    // `kind` and class `cls`. Objects read already are bound at once, others wait.
    void refer(int32_t id, uint8_t kind, uint16_t cls, void* dest, uint32_t index, Fill fill,
               const char* what) {
        Entry& e = ids_.at(id);
        if (e.kind == kLbWait) {
            // Made already, not read yet: a building reference is taken at once (referLb);
            // another shareable kind waits and is refused when the building comes.
            if (!shareable(kind)) fail("object " + std::to_string(id) + " is referred to twice");
            if (kind == kLb) {
                *slotOf(dest, index) = *lbs_[e.aux];
                lbWhat_[e.aux] = what;
                return;
            }
            pend_.push_back({dest, index, e.pend, cls, kind, fill, what});
            e.pend = uint32_t(pend_.size());
            return;
        }
        if (e.kind != kNone) {
            // Strings and byte arrays have no class, so for them the kind alone decides. For the
            // rest the class, or the element class of an array, must match as well.
            if (e.kind != kind || (kind != kString && kind != kBytes && e.cls != cls)) wrongKind(what);
            switch (kind) {
                case kString:
                    // The text is taken from the file by offset and length, not from the first
                    // member that received it.
                    static_cast<std::string*>(dest)->assign(reinterpret_cast<const char*>(base_ + e.aux),
                                                            e.pend);
                    return;
                case kLb:
                    *slotOf(dest, index) = *lbs_[e.aux];
                    return;
                case kEnum:
                    bindEnum(dest, int32_t(e.aux));
                    return;
                default:
                    // An owned object whose record was already read went to its first owner, so a
                    // further reference is refused.
                    fail("object " + std::to_string(id) + " is referred to twice");
            }
        }
        // A chain longer than one is allowed only among shareable kinds. Checking the newest entry
        // is enough, because the earlier ones passed the same test. Whether the kinds agree with
        // each other is decided when the object is read.
        if (e.pend != 0) {
            if (!shareable(kind) || !shareable(pend_[e.pend - 1].kind))
                fail("object " + std::to_string(id) + " is referred to twice");
        } else {
            ++unresolved_;
            waiting_.push_back(id);
        }
        // Links the new entry in front of the chain: next takes the old head, and the entry's
        // number plus one becomes the new head.
        pend_.push_back({dest, index, e.pend, cls, kind, fill, what});
        e.pend = uint32_t(pend_.size());
    }
    // The one reference that waits for an owned object, checked against what it is.
    Pending& owner(int32_t id, uint32_t first, uint8_t kind, uint16_t cls) {
        // Owned objects are read straight into their place, so that place must be known. A file
        // that writes one before its first reference is refused, although strings, enum values and
        // buildings may come in that order.
        if (first == 0) fail("object " + std::to_string(id) + " is written before anything refers to it");
        Pending& p = pend_[first - 1];
        if (p.kind != kind || p.want != cls) wrongKind(p, cls, kind);
        return p;
    }

    // Used where the enum's type is no longer known, so four bytes are copied blindly. An enum
    // kept in a save must therefore have a 32-bit underlying type.
    static void bindEnum(void* dest, int32_t v) { std::memcpy(dest, &v, sizeof v); }

    void defineString(int32_t id, std::string_view s) {
        Entry& e = define(id, kString, 0);
        e.aux = uint32_t(reinterpret_cast<const uint8_t*>(s.data()) - base_);
        // pend is about to become the string's length, so the head of the chain is saved first.
        // From then on refer can serve this string from the file.
        const uint32_t first = e.pend;
        e.pend = uint32_t(s.size());
        for (uint32_t p = first; p != 0; p = pend_[p - 1].next) {
            const Pending& w = pend_[p - 1];
            if (w.kind != kString) wrongKind(w, 0, kString);
            static_cast<std::string*>(w.dest)->assign(s);
        }
    }
    void defineEnum(int32_t id, uint16_t cls, int32_t v) {
        Entry& e = define(id, kEnum, cls);
        e.aux = uint32_t(v);
        for (uint32_t p = e.pend; p != 0; p = pend_[p - 1].next) {
            const Pending& w = pend_[p - 1];
            if (w.kind != kEnum || w.want != cls) wrongKind(w, cls, kEnum);
            bindEnum(w.dest, v);
        }
    }
    LbPtr newLb() { return std::allocate_shared<LocalBuilding>(SlabAlloc<LocalBuilding, readerSlabs>()); }

    // A reference to building `id` from `slot` (null: past a list's size, checked only). The
    // first reference makes the building, later ones share it; its record fills it in when it
    // comes, so a building costs no waiting entry and no walk over its references.
    void referLb(int32_t id, LbPtr* slot, const char* what) {
        // Same entry, three cases: a building known already is shared at once, one seen for the
        // first time is made empty now, and the rest fall back to a waiting reference in refer.
        Entry& e = ids_.at(id);
        if (e.kind == kLb || e.kind == kLbWait) [[likely]] {
            if (slot) *slot = *lbs_[e.aux];
            if (e.kind == kLbWait) lbWhat_[e.aux] = what;
            return;
        }
        if (e.kind == kNone && e.pend == 0 && lbs_.size() < maxEarlyLbs) {
            e.kind = kLbWait;
            e.cls = xLb;
            e.aux = uint32_t(lbs_.size());
            // The early building counts as unresolved until its record is read. If the record does
            // not come, the load fails and no empty building is left behind in a city.
            ++unresolved_;
            waiting_.push_back(id);
            // An element past a list's size has no slot, but its building may be referred to again
            // later. It is kept in floating_, a deque, whose elements do not move when more are
            // added, so the pointer in lbs_ stays good.
            if (!slot) slot = &floating_.emplace_back();
            *slot = newLb();
            lbs_.push_back(slot);
            lbWhat_.push_back(what);
            return;
        }
        refer(id, kLb, xLb, slot ? slot : &scratch<LbPtr>(), npos, nullptr, what);
    }

    // A building record: read into the building its first reference made, or made now, read,
    // and handed to every reference that waited for it. Later references copy it from the
    // first place it went to (or from the floating ones, kept here, when nothing had referred
    // to it yet).
    LbPtr* defineLb(int32_t id) {
        {
            Entry& e = ids_.at(id);
            if (e.kind == kLbWait) [[likely]] {
                // This path does not go through define(), so it counts the object and lowers
                // unresolved_ itself. What is needed from e is copied before values(), which can
                // look up further ids and move the table.
                if (++objects_ > maxObjects) fail("too many objects");
                e.kind = kLb;
                --unresolved_;
                const uint32_t first = e.pend;
                LbPtr* home = lbs_[e.aux];
                values(**home);
                // Only references of another kind wait on a building that is made already.
                if (first != 0) wrongKind(pend_[first - 1], xLb, kLb);
                return home;
            }
        }
        LbPtr lb = newLb();
        LocalBuilding* raw = lb.get();
        uint32_t first;
        {
            Entry& e = define(id, kLb, xLb);
            // The building gets its number before its values are read, and e is dropped at the end
            // of the block because values() may move the table.
            e.aux = uint32_t(lbs_.size());
            first = e.pend;
        }
        // Holds the place in lbs_ until the building's home is known. Reading a building's values
        // must not add other buildings, because the entry is filled in through lbs_.back() below.
        lbs_.push_back(nullptr);
        lbWhat_.push_back(nullptr);
        values(*raw);
        LbPtr* home = nullptr;
        for (uint32_t p = first; p != 0; p = pend_[p - 1].next) {
            const Pending& w = pend_[p - 1];
            if (w.kind != kLb) wrongKind(w, xLb, kLb);
            LbPtr* slot = slotOf(w.dest, w.index);
            if (!home) {
                *slot = std::move(lb);
                home = slot;
            } else {
                *slot = *home;
            }
        }
        if (!home) home = &floating_.emplace_back(std::move(lb));
        lbs_.back() = home;
        return home;
    }
    static LbPtr* slotOf(void* dest, uint32_t index) {
        // References keep the vector and an index where an element is meant, so a slot is found
        // even if the vector's memory has moved since.
        if (index == npos) return static_cast<LbPtr*>(dest);
        return &(*static_cast<std::vector<LbPtr>*>(dest))[index];
    }

    // ---- records ----

    void readLibrary() {
        const int32_t id = c_.i32();
        const std::string_view name = c_.str();
        if (!eng::nrbf::exactLibraryName(name, libraryName)) fail("unknown library " + std::string(name));
        if (!libs_.emplace(id, eng::nrbf::simpleName(name)).second) fail("library id used twice");
    }
    std::string_view libraryOf(int32_t id) {
        auto it = libs_.find(id);
        if (it == libs_.end()) fail("reference to missing library " + std::to_string(id));
        return it->second;
    }

    // The schema's name for a class name read from a file (lists are renamed to our library).
    static std::string canonical(std::string_view name) {
        // Brings list names to one spelling, so they can be compared with the schema as plain
        // text. The element class must belong to exactly our library; other names pass unchanged
        // and are judged by classByName.
        std::string_view cls, assembly;
        if (eng::nrbf::parseListName(name, cls, assembly)) {
            if (assembly != libraryName) fail("list of a class from another library: " + std::string(name));
            return eng::nrbf::listName(cls, libraryName);
        }
        return std::string(name);
    }
    int classByName(std::string_view name) const {
        for (int i = 0; i < xCount; ++i)
            if (info_[size_t(i)].name == name) return i;
        return -1;
    }

    // The class of an instance record: from its metadata, or from the record that carried it.
    uint16_t classHeader(uint8_t rec, int32_t id) {
        if (rec == Rec::ClassWithId) {
            const int32_t meta = c_.i32();
            const Entry& m = ids_.at(meta);
            // Metadata can be borrowed only from a record that carried it and was already read.
            // The borrowed id may belong to an object of any state, since meta is kept apart from
            // kind.
            if (!m.meta) fail("class metadata " + std::to_string(meta) + " not found");
            return m.cls;
        }
        const uint16_t cls = readMetadata(rec);
        Entry& e = ids_.at(id);
        // Marked before the object is defined. The class is stored now so that a record nested in
        // this one can already borrow its metadata.
        e.meta = 1;
        if (e.kind == kNone) e.cls = cls;
        return cls;
    }

    // Checks a class description against the schema, part by part. After it passes, the values can
    // be read in table order without looking at the description again, which is what lets values()
    // be fixed at compile time.
    uint16_t readMetadata(uint8_t rec) {
        const std::string name = canonical(c_.str());
        const int found = classByName(name);
        if (found < 0) fail("class not allowed: " + name);
        const ClassDef& def = *info_[size_t(found)].def;
        const uint32_t n = c_.count("member count", 4096);
        if (n != def.members.size())
            fail("class " + name + " has " + std::to_string(n) + " members, expected " +
                 std::to_string(def.members.size()));
        for (uint32_t k = 0; k < n; ++k) {
            const std::string_view got = c_.str();
            if (got != def.members[k].name)
                fail("class " + name + ": member " + std::to_string(k) + " is '" + std::string(got) +
                     "', expected '" + def.members[k].name + "'");
        }
        // The type bytes come together, before the extra information. The loop walks both in step
        // and has to consume the extra data of each member, or the next one would be read from the
        // wrong place.
        const uint8_t* types = c_.take(n);
        for (uint32_t k = 0; k < n; ++k) {
            const Member& m = def.members[k];
            const BinType t = BinType(types[k]);
            bool ok = t == m.type;
            std::string typeName;
            switch (t) {
                case BinType::Primitive:
                case BinType::PrimitiveArray:
                    ok = ok && Prim(c_.u8()) == m.prim;
                    break;
                case BinType::SystemClass:
                    typeName = canonical(c_.str());
                    break;
                case BinType::Class:
                    typeName = canonical(c_.str());
                    c_.i32();  // library of the member's type; only the name is checked
                    break;
                case BinType::String:
                    break;
                default:
                    fail("class " + name + ": member '" + m.name + "' has an unsupported type");
            }
            // A list may be declared either way, depending on which library the writer gave it.
            const bool classy = (t == BinType::Class || t == BinType::SystemClass) &&
                                (m.type == BinType::Class || m.type == BinType::SystemClass);
            // Two class declarations agree when the type names are equal; the tag may differ only
            // for lists. A member declared as Class with the schema's list name passes where the
            // schema says SystemClass.
            if (classy) ok = typeName == m.typeName && (t == m.type || eng::nrbf::isListName(typeName));
            if (!ok) fail("class " + name + ": member '" + m.name + "' has the wrong type");
        }
        if (rec == Rec::ClassWithMembersAndTypes) {
            const std::string_view lib = libraryOf(c_.i32());
            const bool ours = eng::nrbf::sameNoCase(lib, "Oikist");
            const bool system = eng::nrbf::isListName(name) && eng::nrbf::sameNoCase(lib, "mscorlib");
            // Our classes must come from our library and lists from the system library. A matching
            // class name with the other library is refused.
            if ((!ours && !system) || (def.system && !system) || (!def.system && !ours))
                fail("class " + name + " from an unexpected library " + std::string(lib));
        } else if (!def.system) {
            fail("class " + name + " written as a system class");
        }
        return uint16_t(found);
    }

    void topInstance(uint8_t rec) {
        // The id is read and the class settled before the object is defined, since the class
        // decides the route: buildings are shared, enum values are a single number, and other
        // records go to the one place waiting for them.
        const int32_t id = c_.i32();
        const uint16_t cls = classHeader(rec, id);
        if (cls == xLb) {
            defineLb(id);
            return;
        }
        if (info_[cls].valueType) {
            defineEnum(id, cls, c_.i32());
            return;
        }
        const uint32_t first = define(id, kRecord, cls).pend;
        // Copied, not held by reference: fill adds new references to pend_, which can move its
        // entries while p is still in use.
        const Pending p = owner(id, first, kRecord, cls);
        p.fill(*this, p.dest, p.index, p.what);
    }

    void topArray() {
        const int32_t id = c_.i32();
        if (c_.u8() != 0) fail("only single-dimensional arrays are supported");
        if (c_.i32() != 1) fail("only arrays of rank 1 are supported");
        const uint32_t len = c_.count("array length", maxArrayLength);
        const BinType t = BinType(c_.u8());
        std::string name;
        if (t == BinType::Class) {
            name = canonical(c_.str());
            // The library id must be known, but the check of the element class is by name alone.
            libraryOf(c_.i32());
        } else if (t == BinType::SystemClass) {
            name = canonical(c_.str());
        } else {
            fail("array of an unsupported element type");
        }
        const int cls = classByName(name);
        if (cls < 0) fail("array of a class not allowed: " + name);
        const uint32_t first = define(id, kArray, uint16_t(cls)).pend;
        const Pending p = owner(id, first, kArray, uint16_t(cls));
        // Must be set right before fill, which reads it as the length of the array at hand.
        arrayLen_ = len;
        p.fill(*this, p.dest, p.index, p.what);
    }

    void topBytes() {
        const int32_t id = c_.i32();
        const uint32_t len = c_.count("array length", maxArrayLength);
        const Prim prim = Prim(c_.u8());
        const size_t size = eng::nrbf::Graph::primSize(prim);
        if (size == 0) fail("array of an unsupported primitive type");
        // The bytes are taken according to the width of their type before the type is judged, so
        // an array of another primitive ends in the message about the wrong kind of object. The
        // length limit keeps the product small.
        const uint8_t* data = c_.take(size_t(len) * size);
        const uint32_t first = define(id, kBytes, 0).pend;
        const Pending p = owner(id, first, kBytes, 0);
        if (prim != Prim::Byte) wrongKind(p, 0, kBytes);
        static_cast<std::vector<uint8_t>*>(p.dest)->assign(data, data + len);
    }

    // ---- values ----

    // Primitives and the usual inline string are read through a position held in a register;
    // anything else goes through the cursor.
    template <class T>
    void values(T& t) {
        // Saved because an inline record inside this one sets its own class name; error messages
        // after it should name the outer class again.
        const char* outer = cur_;
        cur_ = Cls<T>::name;
        const uint8_t* p = c_.pos();
        const uint8_t* const end = c_.limit();
        eachFieldIndexed(
            t, [&](auto i, const auto& f, auto& m) __attribute__((always_inline)) {
                constexpr W w = wireOfField<decltype(f)>;
                if constexpr (fixedRuns<T>.starts(i)) {
                    // One comparison covers the whole run of fixed-size fields starting here. The
                    // unchecked reads below depend on it, also for the first byte of a boolean.
                    if (size_t(end - p) < fixedRuns<T>.run[i]) [[unlikely]]
                        shortRun(fixedRuns<T>, i, p, end);
                }
                if constexpr (w == W::I32) {
                    m = int32_t(get32(p));
                    p += 4;
                }
                if constexpr (w == W::F32) {
                    const uint32_t u = get32(p);
                    std::memcpy(&m, &u, 4);
                    p += 4;
                }
                if constexpr (w == W::I16) {
                    m = int16_t(uint16_t(p[0] | p[1] << 8));
                    p += 2;
                }
                if constexpr (w == W::U8 || w == W::I8) {
                    m = std::decay_t<decltype(m)>(*p++);
                }
                if constexpr (w == W::Bool) {
                    if (*p > 1) [[unlikely]]
                        badBool(*p);
                    m = *p++ != 0;
                }
                if constexpr (w == W::Str) {
                    // BinaryObjectString, id, a length under 128: the string's first use.
                    if (size_t(end - p) >= 6 && p[0] == Rec::BinaryObjectString && p[5] < 0x80 &&
                        size_t(end - p) >= 6u + p[5]) [[likely]] {
                        const int32_t id = int32_t(get32(p + 1));
                        const std::string_view s(reinterpret_cast<const char*>(p + 6), p[5]);
                        p += 6 + s.size();
                        uint8_t high = 0;
                        // Collects the top bits of all bytes. Plain ASCII leaves it clear and
                        // needs no UTF-8 check.
                        for (char ch : s) high |= uint8_t(ch);
                        if ((high & 0x80) && !eng::nrbf::validUtf8(s)) fail("string is not valid UTF-8");
                        // Registered even though the text is copied here directly, so that other
                        // members can refer to this string by id, before or after it.
                        defineString(id, s);
                        m.clear();  // then a plain copy into the string's own room
                        m.append(s.data(), s.size());
                        // Leaves only the function for this field; the walk goes on with the next
                        // one.
                        return;
                    }
                }
                if constexpr (w >= W::Str) {
                    // Hands the position to the cursor and takes it back afterwards, because
                    // member() reads an unknown number of bytes.
                    c_.seek(p);
                    member<w>(m, f.name);
                    p = c_.pos();
                }
            });
        c_.seek(p);
        cur_ = outer;
    }
    [[noreturn, gnu::noinline]] static void badBool(uint8_t b) { fail("boolean value " + std::to_string(b)); }
    // A run of fixed-size fields cut short by the end of the file: the first fault in field
    // order, as reading field by field finds it.
    template <class Runs>
    [[noreturn, gnu::noinline]] static void shortRun(const Runs& runs, size_t i, const uint8_t* p,
                                                     const uint8_t* end) {
        // Walks the run again field by field until the data ends. With a 4-byte number, a boolean
        // and 5 bytes left, a boolean byte of 7 is reported as a bad boolean before the missing
        // data after it.
        for (; i < runs.size.size() && runs.size[i] != 0; p += runs.size[i++]) {
            if (size_t(end - p) < runs.size[i]) break;
            if (runs.boolean[i] && *p > 1) badBool(*p);
        }
        fail("unexpected end of file");
    }
    [[gnu::always_inline]] static uint32_t get32(const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    template <class T>
    static void fillRecord(Decoder& d, void* dest, uint32_t index, const char*) {
        if (index == npos) {
            d.values(*static_cast<T*>(dest));
            return;
        }
        auto& v = *static_cast<std::vector<T>*>(dest);
        // The vector was sized when its array was read, so the index is checked before the element
        // is filled.
        if (index >= v.size()) fail("an element lies outside its array");
        d.values(v[index]);
    }

    // A member that is not a primitive: null, a reference, a string, or an inline instance.
    template <W w, class M>
    void member(M& m, const char* name) {
        // Library records may stand in front of any value. They are taken in, and the loop then
        // looks for the value itself.
        for (;;) {
            const uint8_t rec = c_.u8();
            switch (rec) {
                case Rec::BinaryLibrary:
                    readLibrary();
                    continue;
                case Rec::ObjectNull:
                    onNull<w>(m, name);
                    return;
                case Rec::MemberReference:
                    onRef<w>(m, c_.i32(), name);
                    return;
                case Rec::BinaryObjectString: {
                    const int32_t id = c_.i32();
                    const std::string_view s = c_.str();
                    defineString(id, s);
                    // The string is registered before its place is judged; only a string member
                    // may hold it.
                    if constexpr (w == W::Str)
                        m.assign(s);
                    else
                        wrongKind(name);
                    return;
                }
                case Rec::ClassWithId:
                case Rec::SystemClassWithMembersAndTypes:
                case Rec::ClassWithMembersAndTypes:
                    inlineInstance<w>(m, rec, name);
                    return;
                case Rec::ObjectNullMultiple256:
                case Rec::ObjectNullMultiple:
                    eng::nrbf::badRecord(rec, "inside a class record");
                default:
                    eng::nrbf::badRecord(rec, "as a member value");
            }
        }
    }

    template <W w, class M>
    void onNull(M& m, const char* name) {
        // Records and enums are members by value and cannot be absent. Null strings, arrays and
        // lists become empty ones, so null and empty are the same after loading.
        if constexpr (w == W::Obj || w == W::Enum) fail(std::string(cur_) + "." + name + ": missing");
        if constexpr (w == W::LbRef) m = nullptr;
        if constexpr (w == W::Str || w == W::Bytes || w >= W::LbOwners) m.clear();
    }

    template <W w, class M>
    void onRef(M& m, int32_t id, const char* name) {
        // Each wire type states what the referred object must be and which function fills it.
        // Strings, byte arrays and enums need none, as their content is bound directly.
        if constexpr (w == W::Str) refer(id, kString, 0, &m, npos, nullptr, name);
        if constexpr (w == W::Bytes) refer(id, kBytes, 0, &m, npos, nullptr, name);
        if constexpr (w == W::Obj) refer(id, kRecord, Cls<M>::ix, &m, npos, &fillRecord<M>, name);
        if constexpr (w == W::Enum) refer(id, kEnum, Cls<M>::ix, &m, npos, nullptr, name);
        if constexpr (w == W::LbRef) referLb(id, &m, name);
        if constexpr (w == W::LbOwners || w == W::LbArray) refer(id, kArray, xLb, &m, npos, &fillLbs, name);
        if constexpr (w == W::LbList) refer(id, kRecord, xListLb, &m, npos, &fillList<LbPtr>, name);
        if constexpr (w == W::Arr) {
            using T = typename M::value_type;
            refer(id, kArray, Cls<T>::ix, &m, npos, &fillArray<T>, name);
        }
        if constexpr (w == W::List) {
            using T = typename M::value_type;
            refer(id, kRecord, Cls<T>::listIx, &m, npos, &fillList<T>, name);
        }
    }

    // An instance written where it is used: always so for enum values, allowed for others.
    template <W w, class M>
    void inlineInstance(M& m, uint8_t rec, const char* name) {
        // Inline instances are read recursively, so a file could otherwise nest them until the
        // stack runs out. A failure leaves the counter raised, and run resets it.
        if (++depth_ > maxDepth) fail("objects nested too deeply");
        const int32_t id = c_.i32();
        const uint16_t cls = classHeader(rec, id);
        if constexpr (w == W::Enum) {
            if (cls != Cls<M>::ix) wrongKind(name);
            const int32_t v = c_.i32();
            m = M(v);
            defineEnum(id, cls, v);
        } else if constexpr (w == W::LbRef) {
            if (cls != xLb) wrongKind(name);
            // Copies the shared pointer from the building's home, so an inline building can still
            // be referred to from elsewhere.
            m = *defineLb(id);
        } else if constexpr (w == W::Obj) {
            if (cls != Cls<M>::ix) wrongKind(name);
            ownInline(id, cls);
            values(m);
        } else if constexpr (w == W::List || w == W::LbList) {
            using T = typename M::value_type;
            constexpr Ix ix = listIx<T>();
            if (cls != ix) wrongKind(name);
            ownInline(id, cls);
            fillList<T>(*this, &m, npos, name);
        } else {
            (void)m;
            (void)cls;
            wrongKind(name);
        }
        --depth_;
    }
    void ownInline(int32_t id, uint16_t cls) {
        // An inline record already has its one place, so an earlier reference to its id means a
        // second owner. A building made early is caught here first to give that message.
        if (ids_.at(id).kind == kLbWait) fail("object " + std::to_string(id) + " is referred to twice");
        const Entry& e = define(id, kRecord, cls);
        if (e.pend != 0) fail("object " + std::to_string(id) + " is referred to twice");
    }

    // A generic list: `_items` waits for its array, which keeps the first `_size` elements.
    template <class T>
    static void fillList(Decoder& d, void* dest, uint32_t, const char* what) {
        auto& v = *static_cast<std::vector<T>*>(dest);
        v.clear();
        uint32_t items = 0;
        // Repeats only for library records in front of the items; a null or a reference ends the
        // loop.
        for (bool more = true; more;) {
            const uint8_t rec = d.c_.u8();
            more = false;
            switch (rec) {
                case Rec::BinaryLibrary:
                    d.readLibrary();
                    more = true;
                    break;
                case Rec::ObjectNull:
                    break;
                case Rec::MemberReference: {
                    constexpr Ix ix = elemIx<T>();
                    if constexpr (std::is_same_v<T, LbPtr>)
                        d.refer(d.c_.i32(), kArray, ix, &v, npos, &fillLbs, what);
                    else
                        d.refer(d.c_.i32(), kArray, ix, &v, npos, &fillArray<T>, what);
                    // Number of the reference just added, plus one. Nothing is added between here
                    // and the end of this function, so it still names the items' reference when
                    // the size is known.
                    items = uint32_t(d.pend_.size());
                    break;
                }
                default:
                    eng::nrbf::badRecord(rec, "as a list's items");
            }
        }
        const int32_t size = d.c_.i32();
        d.c_.i32();  // _version
        if (size < 0) fail(std::string(what) + ": negative list size");
        if (items == 0) {
            if (size != 0) fail(std::string(what) + ": list without items");
            return;
        }
        // The size follows the reference in the file, so it is entered afterwards. The array's
        // fill function later gets it as the count to keep: for size 5 and an array of 8, five
        // elements are kept and three are checked and dropped.
        d.pend_[items - 1].index = uint32_t(size);
    }

    // The elements of a class array: references, and runs of nulls. Of a list, the first
    // `keep` are kept and the rest are read and checked only.
    template <class Each, class Skip>
    void elements(uint32_t keep, const char* what, Each&& each, Skip&& skip) {
        const uint32_t len = arrayLen_;
        if (keep == npos) keep = len;
        if (keep > len) fail(std::string(what) + ": list size larger than its items");
        // A kept element is a reference of five bytes, so 1000 of them need at least 5000 bytes. A
        // false length is refused before it is worked through.
        if (uint64_t(keep) * 5 > c_.left()) fail("unexpected end of file");
        for (uint32_t k = 0; k < len;) {
            const uint8_t rec = c_.u8();
            uint32_t run = 1;
            switch (rec) {
                case Rec::BinaryLibrary:
                    readLibrary();
                    continue;
                case Rec::MemberReference:
                    if (k < keep)
                        each(c_.i32(), k);
                    else
                        skip(c_.i32());
                    ++k;
                    continue;
                case Rec::ObjectNull:
                    break;
                case Rec::ObjectNullMultiple256:
                    run = c_.u8();
                    break;
                case Rec::ObjectNullMultiple:
                    // The count is limited to what is left of the array, and the check below
                    // covers the one-byte form and a run of 0, which would otherwise not move
                    // forward.
                    run = c_.count("null run", len - k);
                    break;
                case Rec::BinaryObjectString:
                    c_.i32();
                    c_.str();
                    fail(std::string(what) + ": element " + std::to_string(k) +
                         " refers to an object of the wrong kind");
                default:
                    eng::nrbf::badRecord(rec, "as an array element");
            }
            if (run == 0 || run > len - k) fail("null run longer than the array");
            // Nulls are accepted only in the spare capacity; a kept element must exist. A run that
            // begins before keep is refused even if it reaches beyond it.
            if (k < keep) fail(std::string(what) + ": element " + std::to_string(k) + " is null");
            k += run;
        }
    }

    template <class T>
    static void fillArray(Decoder& d, void* dest, uint32_t keep, const char* what) {
        auto& v = *static_cast<std::vector<T>*>(dest);
        v.clear();
        const uint32_t n = keep == npos ? d.arrayLen_ : keep;
        if (n > maxRecordArray) fail(std::string(what) + ": too many elements (" + std::to_string(n) + ")");
        // Limited by both the wanted number and the array's real length, so a false list size
        // cannot reserve more than the array has.
        v.reserve(std::min(n, d.arrayLen_));
        d.elements(
            keep, what,
            [&](int32_t id, uint32_t k) {
                // The element is made empty, and its reference waits with the vector and the
                // index. Elements are not read inside this loop, so no pointers into them exist
                // while the vector is filled.
                v.emplace_back();
                d.refer(id, kRecord, Cls<T>::ix, &v, k, &fillRecord<T>, what);
            },
            [&](int32_t id) { d.refer(id, kRecord, Cls<T>::ix, &scratch<T>(), npos, &fillRecord<T>, what); });
    }
    static void fillLbs(Decoder& d, void* dest, uint32_t keep, const char* what) {
        auto& v = *static_cast<std::vector<LbPtr>*>(dest);
        v.clear();
        const uint32_t n = keep == npos ? d.arrayLen_ : std::min(keep, d.arrayLen_);
        if (uint64_t(n) * 5 > d.c_.left()) fail("unexpected end of file");
        // The vector gets its final size before the references are read: lbs_ stores the addresses
        // of these slots as the homes of buildings, and growing later would leave them dangling.
        v.resize(n);
        d.elements(
            keep, what, [&](int32_t id, uint32_t k) { d.referLb(id, &v[k], what); },
            [&](int32_t id) { d.referLb(id, nullptr, what); });
    }
    // Where the elements past a list's size are read to.
    template <class T>
    static T& scratch() {
        // One object per type and thread. Elements past the size are still read in full, so that
        // faults in them are found, and each overwrites the one before.
        thread_local T t;
        return t;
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
    // A reference becomes the building's id, or null. Printing the whole building in each list
    // would repeat it.
    static eng::Json ref(const LbPtr& lb) { return lb ? eng::Json(lb->id) : eng::Json(); }
    void lbRef(const char* n, LbPtr& lb) { j.set(n, ref(lb)); }
    void lbArray(const char* n, std::vector<LbPtr>& v, bool owner) {
        eng::Json a = eng::Json::array();
        // Only the owning list prints whole buildings; a null entry in it still comes out as null.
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
    // Fills from the right, four bits at a time. hex(10, 4) gives "000a"; digits beyond the given
    // width are dropped.
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = "0123456789abcdef"[v & 15];
    return s;
}

struct DumpOut {
    std::string out;
    std::string path;
    // Numbers objects in the order of their first visit. Arrays and records take a number as well,
    // so a difference in structure shifts the numbers that follow.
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
        // Floats are printed as their bits, so 1.0 reads "f:3f800000". Rounding in text cannot
        // hide a difference, and NaN values stay comparable.
        std::memcpy(&u, &x, 4);
        line(n, std::string("f:").append(hex(u, 8)));
    }
    void b(const char* n, bool& x) { line(n, x ? "true" : "false"); }
    static std::string quote(const std::string& s) {
        std::string q = "\"";
        for (unsigned char c : s) {
            // Quotes and backslashes are escaped and control characters written as codes, so a
            // value cannot break the rule of one line per value. Bytes from 0x80 on go through
            // unchanged.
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
        // The path is replaced for the members of t and put back afterwards. p must not be the
        // path member itself, which has just been moved from; the callers pass a new string.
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
            // Entered with the number that number() hands out on the next line, and before the
            // members are visited. The root is #0 and the placedLbs array #1, so the first placed
            // building is #2 and shows as "@2" in the worker list.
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
            // Elements held by value always take a new number; only buildings can appear a second
            // time.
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
        // Defining the root is enough: the walk reaches the other classes through the members.
        b.define<SaveData>();
        return out;
    }();
    return s;
}

void encodeTo(std::string& out, const SaveData& d) {
    // Kept from call to call so that frequent saves do not allocate them again. Being per thread,
    // they allow different threads to encode at the same time.
    thread_local LbIds lbIds;
    thread_local std::vector<Encoder::Job> queue;
    out.clear();
    lbIds.reset(d.placedLbs.size());
    queue.clear();
    Encoder e{eng::nrbf::Out(out), classInfo(), lbIds, queue};
    // A first estimate that saves regrowing the string; values() still makes sure of its room for
    // each record.
    e.o.reserve(96 * d.placedLbs.size() + 16384);
    e.o.u8(Rec::Header);
    // The header: root id 1, header id -1, format version 1.0. The first id must match the one in
    // the root's job below, and readAll refuses another version.
    e.o.i32(1);  // the root
    e.o.i32(-1);
    e.o.i32(1);
    e.o.i32(0);
    e.o.recId(Rec::BinaryLibrary, ourLibraryId);
    e.o.str(libraryName);
    // Ids 1 and 2 are taken by the root and the library, so the other objects start at 3.
    e.next = ourLibraryId + 1;
    queue.push_back({&Encoder::record<SaveData>, &d, 1});
    for (size_t q = 0; q < queue.size(); ++q) {
        // Copied because the job itself adds to the queue, which can move its elements. The loop
        // goes by index and a fresh size for the same reason, and it ends when no job adds
        // another.
        const Encoder::Job j = queue[q];
        j.fn(e, j.p, j.id);
    }
    e.o.u8(Rec::MessageEnd);
    e.o.finish();
}

std::string encode(const SaveData& d) {
    std::string out;
    encodeTo(out, d);
    return out;
}

bool decode(std::string_view bytes, SaveData& out, std::string* why) {
    thread_local Decoder dec;
    // Read into a local record first, so a failure halfway leaves out as it was. Only read errors
    // become a false result; anything else thrown passes through to the caller.
    SaveData d;
    try {
        dec.run(bytes, d);
    } catch (const eng::nrbf::ReadError& e) {
        if (why) *why = e.what();
        return false;
    }
    out = std::move(d);
    return true;
}

namespace {

// Collects the first reason; the text is only built for a failure.
struct Check {
    // Later failures do not replace the first, so the order of the checks in validate decides
    // which reason is reported.
    std::string why;
    template <class Text>
    bool operator()(bool ok, Text&& what) {
        if (!ok && why.empty()) {
            // The text may be a string or a function that makes one. The function form avoids
            // building a message for each building that is in order.
            if constexpr (std::is_invocable_v<Text>)
                why = what();
            else
                why = what;
        }
        return ok;
    }
};

// The modifiers whose id is an index into the campaign's cities. A new kind of that sort must be
// added here, or validate lets an index outside the list pass.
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
    // 99 stands for "no city" where a city is optional. It is accepted whatever the number of
    // cities.
    auto cityOrNone = [&](int64_t c) { return c == 99 || cityOk(c); };

    // Placed buildings by address, for the membership tests below; each slot counts the
    // building's places in the worker list.
    thread_local LbIds placed;
    placed.reset(d.placedLbs.size());
    bool placedTwice = false;
    for (size_t i = 0; i < d.placedLbs.size(); ++i) {
        const auto& lb = d.placedLbs[i];
        auto at = [i](const char* what) {
            return [i, what] { return "building " + std::to_string(i) + what; };
        };
        // The checks below read through the pointer, so a missing building ends the loop. The
        // other checks go on after a failure, since only the first reason is kept.
        if (!ok(lb != nullptr, at(" is missing"))) break;
        bool fresh;
        // Enters the building with a count of 0, which the worker list check raises later. A
        // building that was already there is listed twice.
        placed.find(lb.get(), fresh) = 0;
        placedTwice = placedTwice || !fresh;
        ok(lb->type <= 30, at(" has an unknown kind"));
        ok(lb->rotation <= 3, at(" has a rotation other than 0 to 3"));
        // The footprint must end within the grid. With a grid of 64, a building of width 4 fits at
        // xPos 60 but not at 61, where it would reach 65.
        ok(lb->width > 0 && lb->depth > 0 && lb->xPos + lb->width <= gridSize &&
               lb->zPos + lb->depth <= gridSize,
           at(" lies outside the map"));
        ok(cityOrNone(lb->tradeCity), at(" trades with an unknown city"));
        ok(std::isfinite(lb->yPos), at(" stands at no real height"));
    }
    ok(!placedTwice, "a building is listed twice");
    auto isPlaced = [&](const LbPtr& lb) { return lb && placed.lookup(lb.get()); };
    // A building named twice matters only when every one named is placed (else the reason
    // above comes first).
    bool prioTwice = false;
    for (auto& lb : d.workerPrioList) {
        int32_t* n = lb ? placed.lookup(lb.get()) : nullptr;
        ok(n != nullptr, "the worker list names a building that is not placed");
        // The count is 0 at the first mention and 1 at the second, which sets the flag.
        if (n) prioTwice = prioTwice || (*n)++ != 0;
    }
    ok(!prioTwice, "the worker list names a building twice");
    for (auto& f : d.currentFireSpots) ok(isPlaced(f.lb), "a fire burns a building that is not placed");
    for (auto& lb : d.earthQuakeBlds) ok(isPlaced(lb), "the earthquake names a building that is not placed");

    // Three slots must be there even when empty: an empty one holds 99, as the next check allows.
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
    // Together with the check before it, this makes sure that there is an episode to play.
    ok(camp.currentEpisodeIndex < camp.episodes.size(), "the current episode is not in the campaign");
    ok(camp.campaignColor.size() == 3, "the campaign colour is not three bytes");
    for (auto& e : camp.episodes) {
        ok(std::isfinite(e.battleLocY), "an episode's battle height is not a number");
        for (auto& g : e.goals) {
            auto t = int32_t(g.type);
            ok(t >= 0 && t <= 30, "unknown goal kind " + std::to_string(t));
            // For these two kinds the target is a city and not an amount.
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
        // A city without a trade building is fine; one that names a building must name a placed
        // one, by identity and not by equal values.
        ok(ci.lb == nullptr || isPlaced(ci.lb), at + " trades through a building that is not placed");
        ok(ci.requestAmount >= 0, at + " requests a negative amount");
        ok(std::isfinite(ci.xPos) && std::isfinite(ci.yPos), at + " has no real position");
    }
    if (why && !ok.why.empty()) *why = ok.why;
    // The result depends on the collected reason alone, so why may be null without losing a
    // failure.
    return ok.why.empty();
}

namespace {
// JsonOut only reads; it takes the record as every visitor of the tables does.
template <class T>
eng::Json recordJson(const T& r) {
    return JsonOut::of(const_cast<T&>(r));
}
}  // namespace

// These overloads give parts of a save the same JSON form as the whole, since they go through the
// same tables.
eng::Json toJson(const SaveData& d) { return recordJson(d); }
eng::Json toJson(const Items& r) { return recordJson(r); }
eng::Json toJson(const LocalBuilding& r) { return recordJson(r); }
eng::Json toJson(const FireSpot& r) { return recordJson(r); }
eng::Json toJson(const ConflictData& r) { return recordJson(r); }
eng::Json toJson(const Interraction& r) { return recordJson(r); }
eng::Json toJson(const City& r) { return recordJson(r); }
eng::Json toJson(const Campaign& r) { return recordJson(r); }
eng::Json toJson(const Episode& r) { return recordJson(r); }
eng::Json toJson(const Goal& r) { return recordJson(r); }
eng::Json toJson(const EpisodeModifier& r) { return recordJson(r); }

std::string canonicalDump(const SaveData& d) {
    DumpOut o;
    // The root has no path, so its line is written by hand and takes number 0. Member lines start
    // with a dot, for example ".totalDays = 5".
    o.out = o.number() + " SaveData\n";
    fields(o, const_cast<SaveData&>(d));
    return std::move(o.out);
}

}  // namespace saves
