/*
 * Builds the campaigns and their sandbox variants from data written in code. A call to build looks
 * up a key and runs the matching builder, which fills a city table, composes episodes with the
 * small helpers below, hands them to addEpisodes and sets the closing text. Goals and modifiers
 * name cities by their row in that campaign's table, so rows, goals and modifiers have to be
 * changed together. A sandbox first builds its parent campaign in full and then lets makeSandbox
 * reduce it to one endless episode. The builders keep no state between calls, so each result is
 * independent of earlier ones.
 */
#include "campaigns/CampaignMaker.h"

#include <initializer_list>
#include <utility>

#include "engine/Log.h"
#include "presentation/Texts.h"

// Points to the instance constructed last, or is null when that one is gone.
CampaignMaker* CampaignMaker::r = nullptr;

CampaignMaker::CampaignMaker() { r = this; }
// Clears the pointer only if it still refers to this object. If a second instance has taken over,
// destroying the first must not cut the second off.
CampaignMaker::~CampaignMaker() {
    if (r == this) r = nullptr;
}

// Nothing to prepare: the builders create their data when they are called.
void CampaignMaker::start() {}

namespace {

// Red, green, blue in the order campaignColor expects; newCampaign copies it into each campaign,
// sandboxes included.
const std::vector<uint8_t> realmColor = {95, 185, 255};

// One row of a world-city table. Fields the row does not give keep a new City's values.
struct CityRow {
    // The rows use designated initialisers, which must follow this declaration order. Moving a
    // field here breaks the tables that name it out of turn.
    const char* name;
    const char* adjective;
    float x, y;
    uint8_t status;
    int8_t opinion;
    int8_t strength, maxStrength;
    // At most two goods are used from each list. The arrays behind the lists live only as long as
    // the braces at the call, so a row must be turned into a City at once and not be stored.
    std::initializer_list<const char*> sells;
    std::initializer_list<const char*> buys;
    int16_t tribute;
    // These three may be left out of a row: the city then has no trade, no towers and is shown on
    // the map.
    bool canTrade = false;
    uint8_t towers = 0;
    bool visable = true;
};

// Copies one row into a new City. The index is not set here, because a row does not know its
// position; setCities numbers the cities afterwards.
City makeCity(const CityRow& row) {
    City c;
    c.name = row.name;
    c.adjective = row.adjective;
    c.xPos = row.x;
    c.yPos = row.y;
    c.status = row.status;
    c.opinion = row.opinion;
    c.militaryStr = row.strength;
    c.maxMilitaryStr = row.maxStrength;
    auto s = row.sells.begin();
    // The sizes are tested before reading, so a short list is fine. Sells {"lumber", "wool"} fills
    // sellTypeA and sellTypeB, while an empty buys list leaves both buy types as a new City has
    // them. A third entry would be dropped silently.
    if (row.sells.size() > 0) c.sellTypeA = s[0];
    if (row.sells.size() > 1) c.sellTypeB = s[1];
    auto b = row.buys.begin();
    if (row.buys.size() > 0) c.buyTypeA = b[0];
    if (row.buys.size() > 1) c.buyTypeB = b[1];
    c.tributeAmount = row.tribute;
    // These come from the row even when the table does not mention them, so the defaults in
    // CityRow win over those in City.
    c.canTrade = row.canTrade;
    c.towers = row.towers;
    c.visable = row.visable;
    return c;
}

// Creates the shell that the builders fill. The key should equal the campaign's entry in the table
// in build, and kind must be one of the campDesc strings, since that text and not the sandbox flag
// tells a sandbox apart.
Campaign newCampaign(const char* key, const char* kind) {
    Campaign c;
    c.campName = key;
    c.campDesc = kind;
    c.campaignColor = realmColor;
    return c;
}

// Replaces the campaign's cities with the given rows. Row 0 has to be the player's first city.
void setCities(Campaign& camp, std::initializer_list<CityRow> rows) {
    camp.cities.clear();
    for (const auto& row : rows) camp.cities.push_back(makeCity(row));
    // The position becomes the city number that openTrade, controlCity and several modifiers use.
    // Inserting a row in the middle shifts the later cities, and those numbers must then be
    // changed too. The index is one byte, so a table can hold at most 256 cities without repeating
    // numbers.
    for (size_t i = 0; i < camp.cities.size(); ++i) camp.cities[i].index = static_cast<uint8_t>(i);
}

// Goods a newly founded city begins with. Each is one byte like the Episode field it fills, so 255
// is the most that fits; a larger constant in the braces does not compile.
struct Start {
    uint8_t silver, lumber, food, marble, wool, oil;
};

// Base for the other two episode helpers, and used directly when play goes on in the same city.
// The goods keep the Episode defaults, which are 0 except for 4 wool, and both newCity and
// returnEpisode stay false.
Episode episode(const char* city, const char* title, std::string desc) {
    Episode e;
    e.cityName = city;
    e.epName = title;
    e.descText = std::move(desc);
    return e;
}

// An episode that opens in a city not played before. All six goods are overwritten, so the default
// of 4 wool does not apply: Neapolis gives 0 and starts with none.
Episode newCityEpisode(const char* city, const char* title, std::string desc, Start s) {
    Episode e = episode(city, title, std::move(desc));
    e.newCity = true;
    e.startingSilver = s.silver;
    e.startingLumber = s.lumber;
    e.startingFood = s.food;
    e.startingMarble = s.marble;
    e.startingWool = s.wool;
    e.startingOil = s.oil;
    return e;
}

// An episode that goes back to a city played earlier. It sets no starting goods; differences in
// silver come from a changeTreasury modifier in the episode instead.
Episode returnEpisode(const char* city, const char* title, std::string desc) {
    Episode e = episode(city, title, std::move(desc));
    e.returnEpisode = true;
    return e;
}

// Mind the order: x, then z, then y last. The first two are whole numbers from -128 to 127, while
// y keeps its fraction.
void battleAt(Episode& e, int8_t x, int8_t z, float y) {
    e.battleLocX = x;
    e.battleLocZ = z;
    e.battleLocY = y;
}

// Appends the episodes in order. An episode whose battle location the tables leave out fights
// where the last earlier episode in the same city fought; the others share the campaign's map.
void addEpisodes(Campaign& camp, const char* worldMap, std::vector<std::pair<Episode, bool>>&& eps) {
    // Binds to the pairs in place, so the episodes can be moved out at the end of the loop; the
    // caller's vector is spent afterwards.
    for (auto& [e, hasBattleLoc] : eps) {
        // Taken before the append, so the first episode gets 0 and the index always matches the
        // position in the vector.
        e.index = static_cast<uint8_t>(camp.episodes.size());
        e.worldMap = worldMap;
        if (!hasBattleLoc) {
            // Walks backwards so that the nearest earlier episode in the same city wins. Corinth's
            // last episode skips the two in Anaktorion and takes -4, -10 from episode 1, which
            // itself had copied it from episode 0. Without a match the location stays at 0, 0, 0,
            // so the first episode in each city needs its own location and the flag true.
            for (auto it = camp.episodes.rbegin(); it != camp.episodes.rend(); ++it) {
                if (it->cityName != e.cityName) continue;
                e.battleLocX = it->battleLocX;
                e.battleLocZ = it->battleLocZ;
                e.battleLocY = it->battleLocY;
                break;
            }
        }
        // Appending inside the loop is what lets later episodes find this one, including a
        // location it has just inherited.
        camp.episodes.push_back(std::move(e));
    }
}

// Joins the two parts of the closing text; three line breaks leave two empty lines between them.
std::string completion(const std::string& praise, const std::string& lastLine) {
    return praise + "\n\n\n" + lastLine;
}

using G = GoalType;
using M = EpModType;

}  // namespace

// The tutorial campaign: three cities, one episode and one goal. Its kind is "campaign -
// tutorial", so code that compares campDesc with plain "campaign" does not match it.
Campaign CampaignMaker::neapolis() {
    Campaign camp = newCampaign("Neapolis campaign", "campaign - tutorial");
    setCities(camp, {
                        {.name = "Neapolis",
                         .adjective = "Neapolitan",
                         .x = -173,
                         .y = 367,
                         .status = cityStatus::own,
                         .opinion = 9,
                         .strength = 1,
                         .maxStrength = 5,
                         .sells = {"lumber", "wool"},
                         .buys = {},
                         .tribute = 10},
                        {.name = "Lamia",
                         .adjective = "trikkian",
                         .x = -746,
                         .y = -400,
                         .status = cityStatus::independent,
                         .opinion = 4,
                         .strength = 4,
                         .maxStrength = 4,
                         .sells = {"lumber", "bronze"},
                         .buys = {"oil", "marble"},
                         .tribute = 10},
                        {.name = "Abydos",
                         .adjective = "Abydian",
                         .x = 398,
                         .y = 84,
                         .status = cityStatus::independent,
                         .opinion = 4,
                         .strength = 3,
                         .maxStrength = 3,
                         .sells = {"marble"},
                         .buys = {"lumber"},
                         .tribute = 10},
                    });
    // Silver is 255, the top of the one-byte field, so it cannot be raised without widening Start
    // and Episode.
    Episode e = newCityEpisode("Neapolis", txt::neapolisEp0Title, txt::neapolisEp0Desc,
                               {.silver = 255, .lumber = 70, .food = 50, .marble = 7, .wool = 0, .oil = 10});
    battleAt(e, 63, 46, 0.2f);
    e.goals = {Goal(G::finishTut, 0, txt::goalFinishTutorial)};
    // The only episode has no earlier one to inherit from, hence the true flag together with
    // battleAt above.
    addEpisodes(camp, "neapolis", {{e, true}});
    camp.endText = completion(txt::neapolisEnd, txt::neapolisUnlocked);
    return camp;
}

// Six episodes in two cities: Athens for 0 and 1, the colony Histiaia for 2 and 3, and Athens
// again for 4 and 5. The rows are Athens 0, Sparta 1, Corinth 2, Lamia 3, Naxos 4, Histiaia 5 and
// Andros 6, and the numbers in the goals and modifiers below refer to them.
Campaign CampaignMaker::athens() {
    Campaign camp = newCampaign("Athens campaign", "campaign");
    setCities(camp, {
                        {.name = "Athens",
                         .adjective = "athenian",
                         .x = -115,
                         .y = -17,
                         .status = cityStatus::own,
                         .opinion = 8,
                         .strength = 1,
                         .maxStrength = 5,
                         .sells = {"oil"},
                         .buys = {"food"},
                         .tribute = 2,
                         .canTrade = true},
                        {.name = "Sparta",
                         .adjective = "spartan",
                         .x = -511,
                         .y = -370,
                         .status = cityStatus::independent,
                         .opinion = -1,
                         .strength = 5,
                         .maxStrength = 5,
                         .sells = {"bronze", "weapon"},
                         .buys = {"marble"},
                         .tribute = 3,
                         .canTrade = false,
                         .towers = 1},
                        {.name = "Corinth",
                         .adjective = "corinthian",
                         .x = -385,
                         .y = -37,
                         .status = cityStatus::independent,
                         .opinion = 6,
                         .strength = 5,
                         .maxStrength = 5,
                         .sells = {"sculpture"},
                         .buys = {"oil"},
                         .tribute = 3,
                         .canTrade = true},
                        {.name = "Lamia",
                         .adjective = "Lamian",
                         .x = -549,
                         .y = 372,
                         .status = cityStatus::independent,
                         .opinion = 3,
                         .strength = 3,
                         .maxStrength = 3,
                         .sells = {"lumber", "bronze"},
                         .buys = {"oil", "sculpture"},
                         .tribute = 5,
                         .canTrade = false,
                         .towers = 0,
                         .visable = false},
                        {.name = "Naxos",
                         .adjective = "naxian",
                         .x = 467,
                         .y = -385,
                         .status = cityStatus::independent,
                         .opinion = 4,
                         .strength = 4,
                         .maxStrength = 4,
                         .sells = {"marble"},
                         .buys = {"lumber", "food"},
                         .tribute = 4},
                        {.name = "Histiaia",
                         .adjective = "histiaian",
                         .x = -289,
                         .y = 433,
                         .status = cityStatus::independent,
                         .opinion = 7,
                         .strength = 2,
                         .maxStrength = 2,
                         .sells = {"food"},
                         .buys = {"marble"},
                         .tribute = 5,
                         .canTrade = true,
                         .towers = 0,
                         .visable = false},
                        {.name = "Andros",
                         .adjective = "androsian",
                         .x = 255,
                         .y = -55,
                         .status = cityStatus::independent,
                         .opinion = -1,
                         .strength = 3,
                         .maxStrength = 3,
                         .sells = {"wool"},
                         .buys = {"lumber"},
                         .tribute = 5,
                         .canTrade = false,
                         .towers = 0,
                         .visable = false},
                    });

    Episode e0 = newCityEpisode("Athens", txt::athensEp0Title, txt::athensEp0Desc,
                                {.silver = 110, .lumber = 70, .food = 16, .marble = 10, .wool = 4, .oil = 0});
    battleAt(e0, 10, 52, 0.2f);
    // Set in each of the four Athens episodes, because the flag belongs to the episode and
    // addEpisodes does not carry it over. The Histiaia episodes keep the default true, which their
    // farm goals rely on.
    e0.canHaveFarms = false;
    e0.goals = {Goal(G::populationSize, 6, txt::goal6Citizens), Goal(G::authority, 10, txt::goal10Authority),
                Goal(G::groveNr, 1, txt::goal1OliveGrove)};

    Episode e1 = episode("Athens", txt::athensEp1Title, txt::athensEp1Desc);
    e1.canHaveFarms = false;
    // The treasury target of 70 equals the silver that episode 2 starts with and the 70 that
    // episode 4 takes off again. Change the three together.
    e1.goals = {Goal(G::populationSize, 8, txt::goal8Citizens), Goal(G::palaceLv, 1, txt::goalLevel1Palace),
                Goal(G::treasury, 70, txt::goal70SilverForColony)};
    // Each entry is kind, month, id. Here city 3, Lamia, which starts hidden, has its entry at
    // month 6, and city 1, Sparta, has its insult at month 16. Months count from the start of this
    // episode.
    e1.modifiers = {{M::cityAppears, 6, 3}, {M::insult, 16, 1}, {M::spartanTension, 20, 0}};

    Episode e2 = newCityEpisode("Histiaia", txt::athensEp2Title, txt::athensEp2Desc,
                                {.silver = 70, .lumber = 60, .food = 10, .marble = 10, .wool = 4, .oil = 0});
    battleAt(e2, -58, -10, 0.2f);
    e2.northernBattle = false;
    // City 3 is Lamia, matching the goal text. Goal targets and texts are separate, so a new
    // target needs a new text as well.
    e2.goals = {Goal(G::farmNr, 2, txt::goal2Farms), Goal(G::openTrade, 3, txt::goalLamiaTradePartner)};
    // Entries with month -1 apply as the episode starts: the player's city becomes row 5,
    // Histiaia. Lamia is listed again at the start because episode 1 can end before its month 6,
    // and the trade goal here needs that city. Andros, row 6, follows at month 6.
    e2.modifiers = {{M::setNewPlayerCity, -1, 5}, {M::mainCityToMetr, -1, 0}, {M::cityAppearsG, -1, 3},
                    {M::setHighOpinion, -1, 0},   {M::cityAppears, 6, 6},     {M::insult, 24, 1}};

    // No city change and no modifiers: play goes on in Histiaia, and the battle location is taken
    // over from episode 2. northernBattle is not taken over and has to be set again.
    Episode e3 = episode("Histiaia", txt::athensEp3Title, txt::athensEp3Desc);
    e3.northernBattle = false;
    e3.goals = {Goal(G::farmNr, 4, txt::goal4Farms), Goal(G::authority, 15, txt::goal15Authority)};

    Episode e4 = returnEpisode("Athens", txt::athensEp4Title, txt::athensEp4Desc);
    // Same values as in episode 0. Since this episode is passed with the flag true, nothing is
    // copied, and a change to the Athens location must be made in both places.
    battleAt(e4, 10, 52, 0.2f);
    e4.canHaveFarms = false;
    e4.goals = {Goal(G::towerNr, 1, txt::goal1Tower), Goal(G::controlCity, 6, txt::goalRuleAndros)};
    // Mirrors the start of episode 2: back to the main city, row 5 becomes the colony, and 70
    // silver is deducted. Row 6, Andros, must be on the map because the controlCity goal names it.
    // Row 1 insults twice, at months 18 and 48, as two separate entries.
    e4.modifiers = {{M::cityAppearsG, -1, 6},     {M::returnToMainCity, -1, 0}, {M::setColony, -1, 5},
                    {M::changeTreasury, -1, -70}, {M::setHighOpinion, -1, 5},   {M::insult, 18, 1},
                    {M::insult, 48, 1},           {M::canBeAttacked, 72, 1}};

    Episode e5 = episode("Athens", txt::athensEp5Title, txt::athensEp5Desc);
    // Episode 4 only reaches this state through its entry at month 72. The flag starts as false in
    // a new Episode, so it is set here to hold from the first month.
    e5.canBeAttacked = true;
    e5.canHaveFarms = false;
    e5.goals = {Goal(G::largeTempleNr, 1, txt::goal1GrandTemple), Goal(G::theatreNr, 1, txt::goal1Theatre),
                Goal(G::populationSize, 12, txt::goal12Citizens)};

    // The flag is true exactly for the episodes given a battleAt above. Episode 1 thus inherits
    // from 0, episode 3 from 2 and episode 5 from 4.
    addEpisodes(camp, "athens", {{e0, true}, {e1, false}, {e2, true}, {e3, false}, {e4, true}, {e5, false}});
    camp.endText = completion(txt::athensEnd, txt::athensUnlocked);
    return camp;
}

// Four episodes, all in Sparta, with no colony and no return. The rows used by number are Messene
// 4 and Argos 5.
Campaign CampaignMaker::sparta() {
    Campaign camp = newCampaign("Sparta campaign", "campaign");
    setCities(camp, {
                        {.name = "Sparta",
                         .adjective = "spartan",
                         .x = -180,
                         .y = 8,
                         .status = cityStatus::own,
                         .opinion = 9,
                         .strength = 1,
                         .maxStrength = 5,
                         .sells = {"bronze", "weapon"},
                         .buys = {"lumber"},
                         .tribute = 2},
                        {.name = "Oetylos",
                         .adjective = "oetylan",
                         .x = -257,
                         .y = -245,
                         .status = cityStatus::independent,
                         .opinion = -1,
                         .strength = 4,
                         .maxStrength = 4,
                         .sells = {"marble", "wool"},
                         .buys = {"food"},
                         .tribute = 4},
                        {.name = "Troezen",
                         .adjective = "troezan",
                         .x = 207,
                         .y = 264,
                         .status = cityStatus::independent,
                         .opinion = 6,
                         .strength = 4,
                         .maxStrength = 4,
                         .sells = {"marble", "oil"},
                         .buys = {"sculpture"},
                         .tribute = 3,
                         .canTrade = true},
                        {.name = "Tegea",
                         .adjective = "tegean",
                         .x = -283,
                         .y = 275,
                         .status = cityStatus::independent,
                         .opinion = -1,
                         .strength = 3,
                         .maxStrength = 3,
                         .sells = {"lumber"},
                         .buys = {"weapon"},
                         .tribute = 4},
                        {.name = "Messene",
                         .adjective = "messenian",
                         .x = -453,
                         .y = 111,
                         .status = cityStatus::independent,
                         .opinion = 2,
                         .strength = 3,
                         .maxStrength = 3,
                         .sells = {"food"},
                         .buys = {"marble"},
                         .tribute = 4},
                        {.name = "Argos",
                         .adjective = "Argonian",
                         .x = -115,
                         .y = 379,
                         .status = cityStatus::independent,
                         .opinion = -3,
                         .strength = 5,
                         .maxStrength = 5,
                         .sells = {"food", "lumber"},
                         .buys = {"marble", "weapon"},
                         .tribute = 5,
                         .canTrade = false,
                         .towers = 1},
                    });

    Episode e0 = newCityEpisode("Sparta", txt::spartaEp0Title, txt::spartaEp0Desc,
                                {.silver = 100, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    e0.goals = {Goal(G::armySize, 15, txt::goal15Soldiers)};
    // Two insults from different cities: Messene at month 12 and Argos at month 36. Argos is
    // listed at month 36 again in the next two episodes, since the count restarts with each one.
    e0.modifiers = {{M::insult, 12, 4}, {M::insult, 36, 5}};

    Episode e1 = episode("Sparta", txt::spartaEp1Title, txt::spartaEp1Desc);
    // City 4 is Messene, the same city that insults in episode 0 and that the uprising modifiers
    // of the later episodes are named after.
    e1.goals = {Goal(G::controlCity, 4, txt::goalRuleMessene),
                Goal(G::populationSize, 8, txt::goal8Citizens)};
    e1.modifiers = {{M::insult, 36, 5}};

    Episode e2 = episode("Sparta", txt::spartaEp2Title, txt::spartaEp2Desc);
    e2.canBeAttacked = true;
    // The target counts ruled cities and does not say which ones; episode 3 raises it from 2 to 3.
    e2.goals = {Goal(G::conqueredCitiesNr, 2, txt::goalRuleOver2Cities),
                Goal(G::templeNr, 1, txt::goal1Temple)};
    e2.modifiers = {{M::messeneUprisingA, 14, 0}, {M::insult, 36, 5}};

    Episode e3 = episode("Sparta", txt::spartaEp3Title, txt::spartaEp3Desc);
    e3.canBeAttacked = true;
    e3.goals = {Goal(G::populationSize, 11, txt::goal11Citizens),
                Goal(G::conqueredCitiesNr, 3, txt::goalRuleOver3Cities)};
    // The second uprising kind, at month 6; the first belongs to month 14 of episode 2. They are
    // separate kinds and not one kind with two ids.
    e3.modifiers = {{M::messeneUprisingB, 6, 0}};

    // Goes through pointers so that the local episodes themselves are changed; a list of episodes
    // would hold constant copies. It has to run before the vector below is made, because the pairs
    // copy the episodes and later changes would not reach the campaign.
    for (Episode* e : {&e0, &e1, &e2, &e3}) {
        battleAt(*e, 11, -11, 0.2f);
        e->northernBattle = false;
    }
    // Every flag is true because the loop above gave each episode its location, so addEpisodes has
    // nothing to look up.
    std::vector<std::pair<Episode, bool>> eps = {{e0, true}, {e1, true}, {e2, true}, {e3, true}};
    addEpisodes(camp, "sparta", std::move(eps));
    camp.endText = completion(txt::spartaEnd, txt::spartaUnlocked);
    return camp;
}

// Five episodes: Corinth for 0 and 1, the colony Anaktorion for 2 and 3, then Corinth again.
// Anaktorion is row 5 and starts hidden, like the colonies in the Athens and Miletos tables.
Campaign CampaignMaker::corinth() {
    Campaign camp = newCampaign("Corinth campaign", "campaign");
    setCities(camp, {
                        {.name = "Corinth",
                         .adjective = "corinthian",
                         .x = 1,
                         .y = -31,
                         .status = cityStatus::own,
                         .opinion = 8,
                         .strength = 1,
                         .maxStrength = 5,
                         .sells = {"weapon"},
                         .buys = {"bronze"},
                         .tribute = 2,
                         .canTrade = true},
                        {.name = "Athens",
                         .adjective = "athenian",
                         .x = 286,
                         .y = -26,
                         .status = cityStatus::independent,
                         .opinion = 6,
                         .strength = 4,
                         .maxStrength = 5,
                         .sells = {"oil"},
                         .buys = {"food", "weapon"},
                         .tribute = 4,
                         .canTrade = true,
                         .towers = 1},
                        {.name = "Thebes",
                         .adjective = "theban",
                         .x = 152,
                         .y = 154,
                         .status = cityStatus::independent,
                         .opinion = 4,
                         .strength = 4,
                         .maxStrength = 4,
                         .sells = {"food", "wool"},
                         .buys = {"oil", "bronze"},
                         .tribute = 4},
                        {.name = "Sparta",
                         .adjective = "spartan",
                         .x = -108,
                         .y = -401,
                         .status = cityStatus::independent,
                         .opinion = 4,
                         .strength = 6,
                         .maxStrength = 7,
                         .sells = {"bronze", "weapon"},
                         .buys = {"marble"},
                         .tribute = 3,
                         .canTrade = false,
                         .towers = 1},
                        {.name = "Elis",
                         .adjective = "elisian",
                         .x = -496,
                         .y = -46,
                         .status = cityStatus::independent,
                         .opinion = 4,
                         .strength = 3,
                         .maxStrength = 3,
                         .sells = {"food", "lumber"},
                         .buys = {"marble"},
                         .tribute = 4},
                        {.name = "Anaktorion",
                         .adjective = "anaktorian",
                         .x = -688,
                         .y = 368,
                         .status = cityStatus::independent,
                         .opinion = 8,
                         .strength = 2,
                         .maxStrength = 2,
                         .sells = {"marble", "bronze"},
                         .buys = {"lumber"},
                         .tribute = 5,
                         .canTrade = true,
                         .towers = 0,
                         .visable = false},
                        {.name = "Delphi",
                         .adjective = "delphian",
                         .x = -122,
                         .y = 225,
                         .status = cityStatus::independent,
                         .opinion = 6,
                         .strength = 2,
                         .maxStrength = 2,
                         .sells = {},
                         .buys = {"marble", "sculpture"},
                         .tribute = 15,
                         .canTrade = true},
                        {.name = "Troezen",
                         .adjective = "troezan",
                         .x = 131,
                         .y = -204,
                         .status = cityStatus::independent,
                         .opinion = 3,
                         .strength = 4,
                         .maxStrength = 4,
                         .sells = {"marble", "oil"},
                         .buys = {"sculpture"},
                         .tribute = 3},
                    });

    Episode e0 = newCityEpisode("Corinth", txt::corinthEp0Title, txt::corinthEp0Desc,
                                {.silver = 110, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    battleAt(e0, -4, -10, 0.2f);
    e0.northernBattle = false;
    // Both goals belong to the first episode; the next one asks for a treasury of only 80, because
    // each episode has its own list and its own targets.
    e0.goals = {Goal(G::weaponSmithNr, 1, txt::goal1Weaponsmith), Goal(G::treasury, 100, txt::goal100Silver)};

    Episode e1 = episode("Corinth", txt::corinthEp1Title, txt::corinthEp1Desc);
    e1.canBeAttacked = true;
    // Repeated from episode 0, as addEpisodes copies the battle location but not this flag. The
    // two Anaktorion episodes leave it at the default true.
    e1.northernBattle = false;
    e1.goals = {Goal(G::palaceLv, 1, txt::goalLevel1Palace),
                Goal(G::treasury, 80, txt::goal80SilverForColony)};

    // The 80 silver here equals the treasury goal of episode 1 and the amount taken off at the
    // start of episode 4.
    Episode e2 = newCityEpisode("Anaktorion", txt::corinthEp2Title, txt::corinthEp2Desc,
                                {.silver = 80, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    battleAt(e2, 0, 71, 0.2f);
    e2.goals = {Goal(G::smelterNr, 1, txt::goal1BronzeSmelter), Goal(G::quarryNr, 1, txt::goal1MarbleQuarry),
                Goal(G::marbleStock, 10, txt::goal10Marble)};
    // The first three apply at the start: play moves to row 5, Anaktorion, and the opinion entry
    // names row 0, Corinth. The reminder is due at month 12.
    e2.modifiers = {{M::setNewPlayerCity, -1, 5},
                    {M::mainCityToMetr, -1, 0},
                    {M::setHighOpinion, -1, 0},
                    {M::lumberReminder, 12, 0}};

    Episode e3 = episode("Anaktorion", txt::corinthEp3Title, txt::corinthEp3Desc);
    // The marble target of 10 appears in episode 2 as well. It is a separate Goal with its own
    // current and achieved values.
    e3.goals = {Goal(G::templeNr, 1, txt::goal1Temple), Goal(G::bronzeStock, 10, txt::goal10Bronze),
                Goal(G::marbleStock, 10, txt::goal10Marble)};
    e3.modifiers = {{M::banditRaid, 20, 0}};

    Episode e4 = returnEpisode("Corinth", txt::corinthEp4Title, txt::corinthEp4Desc);
    e4.canBeAttacked = true;
    e4.northernBattle = false;
    e4.goals = {Goal(G::residenceNr, 2, txt::goal2Residences),
                Goal(G::populationSize, 12, txt::goal12Citizens),
                Goal(G::largeTempleNr, 1, txt::goal1GrandTemple)};
    // The first four apply at the start: back to Corinth, row 5 set as colony, 80 silver taken off
    // and the opinion entry for row 5. The delivery comes at month 3 and uses no city number, its
    // id being 0.
    e4.modifiers = {{M::returnToMainCity, -1, 0},
                    {M::setColony, -1, 5},
                    {M::changeTreasury, -1, -80},
                    {M::setHighOpinion, -1, 5},
                    {M::colonyDelivery, 3, 0}};

    // Episode 4 is a return and yet carries false, unlike the one in the Athens campaign, so the
    // Corinth location is written only once and found by the search.
    addEpisodes(camp, "corinth", {{e0, true}, {e1, false}, {e2, true}, {e3, false}, {e4, false}});
    camp.endText = completion(txt::corinthEnd, txt::corinthUnlocked);
    return camp;
}

// Three episodes, all in Naxos. It refers to no other city by number, so rows after the first can
// be reordered here without touching goals or modifiers.
Campaign CampaignMaker::naxos() {
    Campaign camp = newCampaign("Naxos campaign", "campaign");
    setCities(camp, {
                        {.name = "Naxos",
                         .adjective = "naxian",
                         .x = -142,
                         .y = -387,
                         .status = cityStatus::own,
                         .opinion = 9,
                         .strength = 1,
                         .maxStrength = 5,
                         .sells = {"marble"},
                         .buys = {"lumber"},
                         .tribute = 4},
                        {.name = "Athens",
                         .adjective = "athenian",
                         .x = -652,
                         .y = -57,
                         .status = cityStatus::independent,
                         .opinion = 5,
                         .strength = 4,
                         .maxStrength = 5,
                         .sells = {"oil"},
                         .buys = {"food", "weapon"},
                         .tribute = 4,
                         .canTrade = true,
                         .towers = 1},
                        {.name = "Miletos",
                         .adjective = "miletian",
                         .x = 396,
                         .y = -243,
                         .status = cityStatus::independent,
                         .opinion = 3,
                         .strength = 5,
                         .maxStrength = 5,
                         .sells = {"wool"},
                         .buys = {"oil", "marble"},
                         .tribute = 5,
                         .canTrade = false,
                         .towers = 1},
                        {.name = "Smyrna",
                         .adjective = "smyrnian",
                         .x = 370,
                         .y = 129,
                         .status = cityStatus::independent,
                         .opinion = 3,
                         .strength = 6,
                         .maxStrength = 7,
                         .sells = {"lumber"},
                         .buys = {"sculpture"},
                         .tribute = 5,
                         .canTrade = false,
                         .towers = 1},
                        {.name = "Herakleia",
                         .adjective = "herakleian",
                         .x = 230,
                         .y = 440,
                         .status = cityStatus::independent,
                         .opinion = 6,
                         .strength = 4,
                         .maxStrength = 4,
                         .sells = {"food", "lumber"},
                         .buys = {"marble"},
                         .tribute = 6,
                         .canTrade = true},
                        {.name = "Chalkis",
                         .adjective = "chalkian",
                         .x = -687,
                         .y = 125,
                         .status = cityStatus::independent,
                         .opinion = 4,
                         .strength = 7,
                         .maxStrength = 8,
                         .sells = {"bronze", "wool"},
                         .buys = {"oil", "sculpture"},
                         .tribute = 3},
                    });

    Episode e0 = newCityEpisode("Naxos", txt::naxosEp0Title, txt::naxosEp0Desc,
                                {.silver = 100, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    e0.goals = {Goal(G::quarryNr, 1, txt::goal1Quarry), Goal(G::populationSize, 6, txt::goal6Citizens)};
    // The only modifier of this campaign; episodes 1 and 2 have empty lists and depend on their
    // goals alone.
    e0.modifiers = {{M::lumberReminder, 12, 0}};

    Episode e1 = episode("Naxos", txt::naxosEp1Title, txt::naxosEp1Desc);
    e1.goals = {Goal(G::statueNr, 3, txt::goal3Monuments), Goal(G::residenceNr, 2, txt::goal2Residences)};

    Episode e2 = episode("Naxos", txt::naxosEp2Title, txt::naxosEp2Desc);
    e2.canBeAttacked = true;
    // The palace goal measures a level and not a number of buildings. With no completed palace the
    // measured value is noPalace, -2000, well below the 2 asked for.
    e2.goals = {Goal(G::palaceLv, 2, txt::goalLevel2Palace), Goal(G::templeNr, 1, txt::goal1Temple)};

    // Must come before the copies on the next line. northernBattle is left alone here, so it stays
    // true in all three episodes.
    for (Episode* e : {&e0, &e1, &e2}) battleAt(*e, -49, 10, 0.44f);
    std::vector<std::pair<Episode, bool>> eps = {{e0, true}, {e1, true}, {e2, true}};
    addEpisodes(camp, "naxos", std::move(eps));
    camp.endText = completion(txt::naxosEnd, txt::naxosUnlocked);
    return camp;
}

// Six episodes: Miletos for 0 and 1, the colony Abydos for 2 and 3, and Miletos for 4 and 5. Of
// the rows, Sardis is 2, Abydos 5 and Thrace 7. Thrace is the one city with status closed; it is
// also hidden and lies far above the others at y = 1000.
Campaign CampaignMaker::miletos() {
    Campaign camp = newCampaign("Miletos campaign", "campaign");
    setCities(camp, {
                        {.name = "Miletos",
                         .adjective = "milesian",
                         .x = 211,
                         .y = -401,
                         .status = cityStatus::own,
                         .opinion = 8,
                         .strength = 1,
                         .maxStrength = 5,
                         .sells = {"food"},
                         .buys = {"marble"},
                         .tribute = 4,
                         .canTrade = true},
                        {.name = "Smyrna",
                         .adjective = "smyrnian",
                         .x = 193,
                         .y = -92,
                         .status = cityStatus::independent,
                         .opinion = 5,
                         .strength = 4,
                         .maxStrength = 5,
                         .sells = {"lumber", "weapon"},
                         .buys = {"food", "sculpture"},
                         .tribute = 4,
                         .canTrade = true,
                         .towers = 1},
                        {.name = "Sardis",
                         .adjective = "sardian",
                         .x = 406,
                         .y = -42,
                         .status = cityStatus::independent,
                         .opinion = 0,
                         .strength = 5,
                         .maxStrength = 5,
                         .sells = {},
                         .buys = {"food", "marble"},
                         .tribute = 20,
                         .canTrade = false,
                         .towers = 2},
                        {.name = "Mytilene",
                         .adjective = "mytilenan",
                         .x = 31,
                         .y = 128,
                         .status = cityStatus::independent,
                         .opinion = 4,
                         .strength = 3,
                         .maxStrength = 4,
                         .sells = {"food", "marble"},
                         .buys = {"wool"},
                         .tribute = 5},
                        {.name = "Chalkis",
                         .adjective = "chalkian",
                         .x = -709,
                         .y = -86,
                         .status = cityStatus::independent,
                         .opinion = 4,
                         .strength = 4,
                         .maxStrength = 5,
                         .sells = {"bronze", "wool"},
                         .buys = {"oil", "sculpture"},
                         .tribute = 3},
                        {.name = "Abydos",
                         .adjective = "abydian",
                         .x = 12,
                         .y = 457,
                         .status = cityStatus::independent,
                         .opinion = 8,
                         .strength = 4,
                         .maxStrength = 4,
                         .sells = {"marble"},
                         .buys = {"lumber"},
                         .tribute = 4,
                         .canTrade = true,
                         .towers = 0,
                         .visable = false},
                        {.name = "Andros",
                         .adjective = "androsian",
                         .x = -396,
                         .y = -278,
                         .status = cityStatus::independent,
                         .opinion = 5,
                         .strength = 2,
                         .maxStrength = 2,
                         .sells = {"wool"},
                         .buys = {"food", "lumber"},
                         .tribute = 5,
                         .canTrade = true},
                        {.name = "Thrace",
                         .adjective = "thracian",
                         .x = 0,
                         .y = 1000,
                         .status = cityStatus::closed,
                         .opinion = 1,
                         .strength = 2,
                         .maxStrength = 2,
                         .sells = {"lumber"},
                         .buys = {"oil"},
                         .tribute = 5,
                         .canTrade = false,
                         .towers = 0,
                         .visable = false},
                    });

    Episode e0 = newCityEpisode("Miletos", txt::miletosEp0Title, txt::miletosEp0Desc,
                                {.silver = 100, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    battleAt(e0, 30, 48, 0.442f);
    e0.goals = {Goal(G::palaceLv, 1, txt::goalLevel1Palace), Goal(G::populationSize, 7, txt::goal7Citizens)};
    e0.modifiers = {{M::oracleBegins, 12, 0}};

    Episode e1 = episode("Miletos", txt::miletosEp1Title, txt::miletosEp1Desc);
    e1.goals = {Goal(G::templeNr, 1, txt::goal1Temple), Goal(G::treasury, 70, txt::goal70SilverForColony)};
    // City 2 is Sardis, which is also the id of both insults in episode 4.
    e1.modifiers = {{M::insult, 10, 2}};

    // Starts with 100 silver although the goal before it asks for 70 and episode 4 takes off 70.
    // In this campaign the three amounts are not all equal, so do not derive one from another.
    Episode e2 = newCityEpisode("Abydos", txt::miletosEp2Title, txt::miletosEp2Desc,
                                {.silver = 100, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    battleAt(e2, 1, -9, 0.442f);
    e2.northernBattle = false;
    e2.goals = {Goal(G::towerNr, 1, txt::goal1Tower), Goal(G::barracksNr, 1, txt::goal1Barrack),
                Goal(G::quarryNr, 1, txt::goal1MarbleQuarry)};
    // Moves play to row 5, Abydos, as in the other colony campaigns, but without a setHighOpinion
    // entry; that comes only in episode 4.
    e2.modifiers = {{M::setNewPlayerCity, -1, 5}, {M::mainCityToMetr, -1, 0}, {M::lumberReminder, 12, 0}};

    Episode e3 = episode("Abydos", txt::miletosEp3Title, txt::miletosEp3Desc);
    e3.canBeAttacked = true;
    e3.northernBattle = false;
    e3.goals = {Goal(G::armySize, 15, txt::goal15Soldiers)};
    // Both raids carry id 7, the row of Thrace, so that row must stay in the table even though the
    // player does not see it at the start. They are due at months 52 and 90 of this episode, and
    // the second is lost if the episode ends earlier.
    e3.modifiers = {{M::aiRaid, 52, 7}, {M::aiRaid, 90, 7}};

    Episode e4 = returnEpisode("Miletos", txt::miletosEp4Title, txt::miletosEp4Desc);
    e4.goals = {Goal(G::towerNr, 1, txt::goal1Tower), Goal(G::armySize, 20, txt::goal20Soldiers)};
    // The list is not sorted by month: the entry for month 50 stands before the insult at month
    // 30. Code that walks it must test each entry and not stop at the first one that is not yet
    // due.
    e4.modifiers = {{M::returnToMainCity, -1, 0}, {M::setColony, -1, 5}, {M::changeTreasury, -1, -70},
                    {M::setHighOpinion, -1, 5},   {M::insult, 10, 2},    {M::oracleFame, 18, 0},
                    {M::canBeAttacked, 50, 1},    {M::insult, 30, 2}};

    Episode e5 = episode("Miletos", txt::miletosEp5Title, txt::miletosEp5Desc);
    e5.canBeAttacked = true;
    // Palace targets grow over the campaign: level 1 in episode 0, level 3 here.
    e5.goals = {Goal(G::largeTempleNr, 1, txt::goal1GrandTemple),
                Goal(G::palaceLv, 3, txt::goalLevel3Palace)};
    e5.modifiers = {{M::scientificBreakthrough, 12, 0}};

    // Episode 4 returns to Miletos with the flag false, so the search passes over both Abydos
    // episodes and takes 30, 48 from episode 1. Episode 5 then finds the same location in episode
    // 4.
    addEpisodes(camp, "miletos",
                {{e0, true}, {e1, false}, {e2, true}, {e3, false}, {e4, false}, {e5, false}});
    camp.endText = completion(txt::miletosEnd, txt::miletosUnlocked);
    return camp;
}

// Makes a one-episode endless game from a finished campaign. The source is taken by value, so its
// cities can be moved out and the campaign it came from is not affected. sourceEp selects the
// episode whose city setup is kept, and playerCity is the row the player rules.
Campaign CampaignMaker::makeSandbox(const std::string& city, Campaign source, int sourceEp, int playerCity) {
    Campaign camp = newCampaign("", "sandbox");
    camp.campName = city + " sandbox";
    // The sandbox world shows every city of the campaign, none hostile and none ruled.
    camp.cities = std::move(source.cities);
    // Resets the status of every row, including the one the campaign marked as own. In the
    // Histiaia sandbox Athens thus becomes independent before row 5 is made the player's. Military
    // strength, towers, goods and canTrade stay as the campaign table has them.
    for (City& c : camp.cities) {
        c.status = cityStatus::independent;
        c.visable = true;
        // Only negative opinions change: Argos goes from -3 to 0, while a 4 stays 4.
        if (c.opinion < 0) c.opinion = 0;
    }
    // A row outside the table leaves the world without a city of the player's and writes nothing
    // out of bounds. The size is cast to int so that both comparisons are signed.
    if (playerCity >= 0 && playerCity < static_cast<int>(camp.cities.size()))
        camp.cities[playerCity].status = cityStatus::own;

    // Copies the chosen episode with its map, starting goods, battle location and the farm and
    // northernBattle flags. Moving the cities out above did not touch the episodes. A bad number
    // throws std::out_of_range here.
    Episode e = source.episodes.at(sourceEp);
    // The copy may carry another number, such as 2 for Histiaia. It becomes the only episode, so
    // it must match currentEpisodeIndex, which starts at 0.
    e.index = 0;
    // The ending marks the city as a sandbox one; withoutSandboxSuffix takes it off again to find
    // the map, model and camera place. The title below uses the plain name.
    e.cityName = city + " sandbox";
    e.epName = city;
    e.descText = "";
    // Replaces the campaign's goals, so none of the source episode's targets remain.
    e.goals = {Goal(G::endless, 0, "")};
    // The campaign's scheduled events must go, as they would still fire by month and refer to its
    // story and city roles.
    e.modifiers.clear();
    e.canBeAttacked = true;
    // Appended directly and not through addEpisodes, because the map name and battle location
    // already came with the copied episode.
    camp.episodes.push_back(std::move(e));
    camp.endText = "";
    return camp;
}

// The two numbers are the source episode and the player's row. The chosen episode should be one
// that founds its city, because only those set the starting goods.
Campaign CampaignMaker::neapolisSandbox() { return makeSandbox("Neapolis", neapolis(), 0, 0); }
Campaign CampaignMaker::athensSandbox() { return makeSandbox("Athens", athens(), 0, 0); }
// Histiaia is founded in episode 2 of the Athens campaign and is row 5 of its table. Inserting an
// episode or a row before these means changing the numbers here.
Campaign CampaignMaker::histiaiaSandbox() { return makeSandbox("Histiaia", athens(), 2, 5); }
Campaign CampaignMaker::spartaSandbox() { return makeSandbox("Sparta", sparta(), 0, 0); }
Campaign CampaignMaker::corinthSandbox() { return makeSandbox("Corinth", corinth(), 0, 0); }
// Episode 2 and row 5 again, this time counted in the Corinth campaign.
Campaign CampaignMaker::anaktorionSandbox() { return makeSandbox("Anaktorion", corinth(), 2, 5); }
Campaign CampaignMaker::naxosSandbox() { return makeSandbox("Naxos", naxos(), 0, 0); }
Campaign CampaignMaker::miletosSandbox() { return makeSandbox("Miletos", miletos(), 0, 0); }
// Episode 2 founds Abydos, row 5 of the Miletos table.
Campaign CampaignMaker::abydosSandbox() { return makeSandbox("Abydos", miletos(), 2, 5); }

// Fills out with the campaign for the key and returns true. For an unknown key it returns false
// and leaves out as it was, so callers have to test the result before using it.
bool CampaignMaker::build(const std::string& key, Campaign& out) {
    using Builder = Campaign (CampaignMaker::*)();
    // The keys equal the campName each builder sets, so a campaign's stored name can be used to
    // build it again. Keep both in step when adding or renaming one. The table is static and holds
    // only names and member function pointers, so nothing is built until a key matches.
    static const std::pair<const char*, Builder> builders[] = {
        {"Neapolis campaign", &CampaignMaker::neapolis},
        {"Athens campaign", &CampaignMaker::athens},
        {"Sparta campaign", &CampaignMaker::sparta},
        {"Corinth campaign", &CampaignMaker::corinth},
        {"Naxos campaign", &CampaignMaker::naxos},
        {"Miletos campaign", &CampaignMaker::miletos},
        {"Neapolis sandbox", &CampaignMaker::neapolisSandbox},
        {"Athens sandbox", &CampaignMaker::athensSandbox},
        {"Histiaia sandbox", &CampaignMaker::histiaiaSandbox},
        {"Sparta sandbox", &CampaignMaker::spartaSandbox},
        {"Corinth sandbox", &CampaignMaker::corinthSandbox},
        {"Anaktorion sandbox", &CampaignMaker::anaktorionSandbox},
        {"Naxos sandbox", &CampaignMaker::naxosSandbox},
        {"Miletos sandbox", &CampaignMaker::miletosSandbox},
        {"Abydos sandbox", &CampaignMaker::abydosSandbox},
    };
    for (const auto& [name, fn] : builders) {
        // Compares the full text, case included; "athens campaign" finds nothing.
        if (key != name) continue;
        // Only the matching builder runs. A sandbox key still builds its whole parent campaign
        // first, since makeSandbox works from that.
        out = (this->*fn)();
        return true;
    }
    return false;
}

// The lambda captures nothing, so the registered dump does not depend on this object staying
// alive.
void CampaignMaker::registerConsole(eng::Registry& reg) {
    // The catalogue has no state of its own; its builders are reached through GlobalScript.readCampaign.
    reg.dump("CampaignMaker", [] { return eng::Json::object(); });
}
