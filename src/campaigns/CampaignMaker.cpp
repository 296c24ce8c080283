#include "campaigns/CampaignMaker.h"

#include <initializer_list>
#include <utility>

#include "engine/Log.h"

CampaignMaker* CampaignMaker::r = nullptr;

CampaignMaker::CampaignMaker() { r = this; }
CampaignMaker::~CampaignMaker() {
    if (r == this) r = nullptr;
}

void CampaignMaker::start() {}

namespace {

const std::vector<uint8_t> realmColor = {95, 185, 255};

// One row of a world-city table. Fields the row does not give keep a new City's values.
struct CityRow {
    const char* name;
    const char* adjective;
    float x, y;
    uint8_t status;
    int8_t opinion;
    int8_t strength, maxStrength;
    std::initializer_list<const char*> sells;
    std::initializer_list<const char*> buys;
    int16_t tribute;
    bool canTrade = false;
    uint8_t towers = 0;
    bool visable = true;
};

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
    if (row.sells.size() > 0) c.sellTypeA = s[0];
    if (row.sells.size() > 1) c.sellTypeB = s[1];
    auto b = row.buys.begin();
    if (row.buys.size() > 0) c.buyTypeA = b[0];
    if (row.buys.size() > 1) c.buyTypeB = b[1];
    c.tributeAmount = row.tribute;
    c.canTrade = row.canTrade;
    c.towers = row.towers;
    c.visable = row.visable;
    return c;
}

Campaign newCampaign(const char* key, const char* kind) {
    Campaign c;
    c.campName = key;
    c.campDesc = kind;
    c.campaignColor = realmColor;
    return c;
}

void setCities(Campaign& camp, std::initializer_list<CityRow> rows) {
    camp.cities.clear();
    for (const auto& row : rows) camp.cities.push_back(makeCity(row));
    for (size_t i = 0; i < camp.cities.size(); ++i) camp.cities[i].index = static_cast<uint8_t>(i);
}

struct Start {
    uint8_t silver, lumber, food, marble, wool, oil;
};

Episode episode(const char* city, const char* title, std::string desc) {
    Episode e;
    e.cityName = city;
    e.epName = title;
    e.descText = std::move(desc);
    return e;
}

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

Episode returnEpisode(const char* city, const char* title, std::string desc) {
    Episode e = episode(city, title, std::move(desc));
    e.returnEpisode = true;
    return e;
}

void battleAt(Episode& e, int8_t x, int8_t z, float y) {
    e.battleLocX = x;
    e.battleLocZ = z;
    e.battleLocY = y;
}

// Appends the episodes in order. An episode whose battle location the tables leave out fights
// where the last earlier episode in the same city fought; the others share the campaign's map.
void addEpisodes(Campaign& camp, const char* worldMap, std::vector<std::pair<Episode, bool>>&& eps) {
    for (auto& [e, hasBattleLoc] : eps) {
        e.index = static_cast<uint8_t>(camp.episodes.size());
        e.worldMap = worldMap;
        if (!hasBattleLoc) {
            for (auto it = camp.episodes.rbegin(); it != camp.episodes.rend(); ++it) {
                if (it->cityName != e.cityName) continue;
                e.battleLocX = it->battleLocX;
                e.battleLocZ = it->battleLocZ;
                e.battleLocY = it->battleLocY;
                break;
            }
        }
        camp.episodes.push_back(std::move(e));
    }
}

std::string completion(const std::string& praise, const std::string& lastLine) {
    return praise + "\n\n\n" + lastLine;
}

using G = GoalType;
using M = EpModType;

}  // namespace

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
    Episode e = newCityEpisode(
        "Neapolis", "Tutorial",
        "This is the Episode panel. Here you will see a description of your current episode and its goals.\n\nThe game automatically saves your progress.",
        {.silver = 255, .lumber = 70, .food = 50, .marble = 7, .wool = 0, .oil = 10});
    battleAt(e, 63, 46, 0.2f);
    e.goals = {Goal(G::finishTut, 0, "Finish tutorial")};
    addEpisodes(camp, "neapolis", {{e, true}});
    camp.endText = completion(
        "Thank you for taking the tutorial!\n\nYou can now continue to a regular campaign by pressing the button below.\n\nYou could also continue building Neapolis for a bit longer if you wish.",
        "<color=#67BA46>Neapolis is now available in sandbox mode");
    return camp;
}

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

    Episode e0 = newCityEpisode(
        "Athens", "A city for the ages",
        "A handful of families have settled in a valley of Attica, under a rock that is easy to defend. The hills are good for olive trees, but the thin soil will not carry crops, so our food must come from the sea.\n\nThe settlers ask for homes for six citizens, a government with some authority, and an olive grove to start the trade in oil.",
        {.silver = 110, .lumber = 70, .food = 16, .marble = 10, .wool = 4, .oil = 0});
    battleAt(e0, 10, 52, 0.2f);
    e0.canHaveFarms = false;
    e0.goals = {Goal(G::populationSize, 6, "6  Citizens"), Goal(G::authority, 10, "10  Authority"),
                Goal(G::groveNr, 1, "1  Olive grove")};

    Episode e1 = episode(
        "Athens", "Colonial expansion",
        "Athens is growing, and the fishermen can no longer feed it. The council wants a farming colony on the fertile island of Euboea, to the north.\n\nBefore the settlers can sail, house eight citizens, build a palace to govern from, and put aside 70 silver for the colony.");
    e1.canHaveFarms = false;
    e1.goals = {Goal(G::populationSize, 8, "8  Citizens"), Goal(G::palaceLv, 1, "Level 1 palace"),
                Goal(G::treasury, 70, "70  Silver for colony")};
    e1.modifiers = {{M::cityAppears, 6, 3}, {M::insult, 16, 1}, {M::spartanTension, 20, 0}};

    Episode e2 = newCityEpisode(
        "Histiaia", "Euboean outpost",
        "The settlers have landed at Histiaia, on the northern tip of Euboea. The plains here are rich, and Athens is counting on the harvest.\n\nBuild two farms to feed the colony and its mother city, and open trade with Lamia across the strait. Athens will send support while the colony finds its feet.",
        {.silver = 70, .lumber = 60, .food = 10, .marble = 10, .wool = 4, .oil = 0});
    battleAt(e2, -58, -10, 0.2f);
    e2.northernBattle = false;
    e2.goals = {Goal(G::farmNr, 2, "2  Farms"), Goal(G::openTrade, 3, "Lamia - trade partner")};
    e2.modifiers = {{M::setNewPlayerCity, -1, 5}, {M::mainCityToMetr, -1, 0}, {M::cityAppearsG, -1, 3},
                    {M::setHighOpinion, -1, 0},   {M::cityAppears, 6, 6},     {M::insult, 24, 1}};

    Episode e3 = episode(
        "Histiaia", "The wealth of Euboea",
        "Grain ships leave Histiaia for Athens every season, and the colony has become a town of its own.\n\nThe colonists ask for four farms in all and a firmer government with 15 authority before you hand the colony over and return home.");
    e3.northernBattle = false;
    e3.goals = {Goal(G::farmNr, 4, "4  Farms"), Goal(G::authority, 15, "15  Authority")};

    Episode e4 = returnEpisode(
        "Athens", "Turbulent times",
        "You are back in Athens. While you were away, relations with Sparta have soured, and the Spartans make no secret of their contempt.\n\nBuild a tower to defend the city, and take the island of Andros under our protection before Sparta does.");
    battleAt(e4, 10, 52, 0.2f);
    e4.canHaveFarms = false;
    e4.goals = {Goal(G::towerNr, 1, "1  Tower"), Goal(G::controlCity, 6, "Rule Andros")};
    e4.modifiers = {{M::cityAppearsG, -1, 6},     {M::returnToMainCity, -1, 0}, {M::setColony, -1, 5},
                    {M::changeTreasury, -1, -70}, {M::setHighOpinion, -1, 5},   {M::insult, 18, 1},
                    {M::insult, 48, 1},           {M::canBeAttacked, 72, 1}};

    Episode e5 = episode(
        "Athens", "The jewel of Attica",
        "Athens is safe, and its people want a city worthy of their goddess.\n\nThey ask for a grand temple to Athena, a theatre for the festivals, and room for twelve citizens.");
    e5.canBeAttacked = true;
    e5.canHaveFarms = false;
    e5.goals = {Goal(G::largeTempleNr, 1, "1  Grand temple"), Goal(G::theatreNr, 1, "1  Theatre"),
                Goal(G::populationSize, 12, "12  Citizens")};

    addEpisodes(camp, "athens", {{e0, true}, {e1, false}, {e2, true}, {e3, false}, {e4, true}, {e5, false}});
    camp.endText = completion(
        "From a few huts under the rock you have made Athens the jewel of Attica. Its temple shines over the valley, its theatre is full on every feast day, and its colony on Euboea keeps it fed.",
        "<color=#67BA46>Athens & Histiaia are now available in sandbox mode");
    return camp;
}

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

    Episode e0 = newCityEpisode(
        "Sparta", "Laying the foundations",
        "Our people have settled in the fertile valley of the Eurotas. The land is good, but the neighbours are hostile and watch us closely.\n\nThe elders ask for an army of fifteen soldiers, so that no one dares to raid our fields.",
        {.silver = 100, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    e0.goals = {Goal(G::armySize, 15, "15  Soldiers")};
    e0.modifiers = {{M::insult, 12, 4}, {M::insult, 36, 5}};

    Episode e1 = episode(
        "Sparta", "Western threat",
        "Messene, across the mountains to the west, is arming itself, and its leaders speak openly of war.\n\nStrike first: bring Messene under our rule, and grow the city to eight citizens to feed the army.");
    e1.goals = {Goal(G::controlCity, 4, "Rule Messene"), Goal(G::populationSize, 8, "8  Citizens")};
    e1.modifiers = {{M::insult, 36, 5}};

    Episode e2 = episode(
        "Sparta", "Expanding influence",
        "With Messene subdued, the other cities of the Peloponnese fear us, and some are looking for allies against us.\n\nConquer another city of your choice so that we rule over two, and build a temple to thank the gods for our victories.");
    e2.canBeAttacked = true;
    e2.goals = {Goal(G::conqueredCitiesNr, 2, "Rule over  2  cities"), Goal(G::templeNr, 1, "1  Temple")};
    e2.modifiers = {{M::messeneUprisingA, 14, 0}, {M::insult, 36, 5}};

    Episode e3 = episode(
        "Sparta", "Hegemony",
        "The people of Messene despise Spartan rule and wait for their moment. Our hold on the peninsula is not yet secure.\n\nExpand further: rule over three cities, and grow Sparta to eleven citizens.");
    e3.canBeAttacked = true;
    e3.goals = {Goal(G::populationSize, 11, "11  Citizens"),
                Goal(G::conqueredCitiesNr, 3, "Rule over  3  cities")};
    e3.modifiers = {{M::messeneUprisingB, 6, 0}};

    for (Episode* e : {&e0, &e1, &e2, &e3}) {
        battleAt(*e, 11, -11, 0.2f);
        e->northernBattle = false;
    }
    std::vector<std::pair<Episode, bool>> eps = {{e0, true}, {e1, true}, {e2, true}, {e3, true}};
    addEpisodes(camp, "sparta", std::move(eps));
    camp.endText = completion(
        "Sparta is the master of the Peloponnese. Its soldiers are feared from Messene to Argos, and the cities around it pay tribute to the valley of the Eurotas.",
        "<color=#67BA46>Sparta is now available in sandbox mode");
    return camp;
}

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

    Episode e0 = newCityEpisode(
        "Corinth", "The ideal location",
        "Corinth sits on the isthmus between two seas. The land is poor, but every ship and caravan between the Peloponnese and the north passes by our gates.\n\nBuy the raw materials we lack and sell what our workshops make: build a weaponsmith and save up 100 silver.",
        {.silver = 110, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    battleAt(e0, -4, -10, 0.2f);
    e0.northernBattle = false;
    e0.goals = {Goal(G::weaponSmithNr, 1, "1  Weaponsmith"), Goal(G::treasury, 100, "100  Silver")};

    Episode e1 = episode(
        "Corinth", "East and west",
        "Our manufacturers pay dearly for bronze and marble from abroad. They want a colony in the northwest, where these materials are plentiful.\n\nBuild a palace to organise the venture and put aside 80 silver for the colony.");
    e1.canBeAttacked = true;
    e1.northernBattle = false;
    e1.goals = {Goal(G::palaceLv, 1, "Level 1 palace"), Goal(G::treasury, 80, "80  Silver for colony")};

    Episode e2 = newCityEpisode(
        "Anaktorion", "Into the unknown",
        "The colonists have landed at Anaktorion, a rugged coast rich in copper and marble but poor in lumber and food.\n\nCorinth asks for a bronze smelter, a marble quarry and ten marble in store, ready to ship home.",
        {.silver = 80, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    battleAt(e2, 0, 71, 0.2f);
    e2.goals = {Goal(G::smelterNr, 1, "1  Bronze smelter"), Goal(G::quarryNr, 1, "1  Marble quarry"),
                Goal(G::marbleStock, 10, "10  Marble")};
    e2.modifiers = {{M::setNewPlayerCity, -1, 5},
                    {M::mainCityToMetr, -1, 0},
                    {M::setHighOpinion, -1, 0},
                    {M::lumberReminder, 12, 0}};

    Episode e3 = episode(
        "Anaktorion", "Time to deliver",
        "The tribes of the mountains have noticed the wealth of the colony and threaten our stores.\n\nBuild a temple so the gods watch over Anaktorion, and have ten bronze and ten marble in store for Corinth before you return home.");
    e3.goals = {Goal(G::templeNr, 1, "1  Temple"), Goal(G::bronzeStock, 10, "10  Bronze"),
                Goal(G::marbleStock, 10, "10  Marble")};
    e3.modifiers = {{M::banditRaid, 20, 0}};

    Episode e4 = returnEpisode(
        "Corinth", "A glorious city",
        "Corinth welcomes you back with a feast. With bronze and marble coming from the colony, nothing holds the city back.\n\nThe citizens ask for two fine residences, room for twelve citizens and a grand temple worthy of the richest city of Greece.");
    e4.canBeAttacked = true;
    e4.northernBattle = false;
    e4.goals = {Goal(G::residenceNr, 2, "2  Residences"), Goal(G::populationSize, 12, "12  Citizens"),
                Goal(G::largeTempleNr, 1, "1  Grand temple")};
    e4.modifiers = {{M::returnToMainCity, -1, 0},
                    {M::setColony, -1, 5},
                    {M::changeTreasury, -1, -80},
                    {M::setHighOpinion, -1, 5},
                    {M::colonyDelivery, 3, 0}};

    addEpisodes(camp, "corinth", {{e0, true}, {e1, false}, {e2, true}, {e3, false}, {e4, false}});
    camp.endText = completion(
        "Corinth has become the busiest market of Greece. Its workshops sell weapons and fine goods in every port, and its colony at Anaktorion sends the bronze and marble they need.",
        "<color=#67BA46>Corinth & Anaktorion are now available in sandbox mode");
    return camp;
}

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

    Episode e0 = newCityEpisode(
        "Naxos", "The island city",
        "Naxos is an island rich in marble and fish, but its terrain is rough and its soil poor.\n\nThe islanders ask for a marble quarry to put the mountains to use, and homes for six citizens.",
        {.silver = 100, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    e0.goals = {Goal(G::quarryNr, 1, "1  Quarry"), Goal(G::populationSize, 6, "6  Citizens")};
    e0.modifiers = {{M::lumberReminder, 12, 0}};

    Episode e1 = episode(
        "Naxos", "A touch of grandeur",
        "Marble from Naxos is sought after across the Aegean, yet our own people live in simple houses.\n\nThey ask for better housing, two residences, and three monuments of our own marble to show visitors what the island can do.");
    e1.goals = {Goal(G::statueNr, 3, "3  Monuments"), Goal(G::residenceNr, 2, "2  Residences")};

    Episode e2 = episode(
        "Naxos", "Splendid Naxos",
        "Naxos has grown into a proud city, and its fame draws envious eyes from across the sea.\n\nThe people ask for a level 2 palace worthy of their ruler and a temple to thank the gods for their fortune.");
    e2.canBeAttacked = true;
    e2.goals = {Goal(G::palaceLv, 2, "Level 2 palace"), Goal(G::templeNr, 1, "1  Temple")};

    for (Episode* e : {&e0, &e1, &e2}) battleAt(*e, -49, 10, 0.44f);
    std::vector<std::pair<Episode, bool>> eps = {{e0, true}, {e1, true}, {e2, true}};
    addEpisodes(camp, "naxos", std::move(eps));
    camp.endText = completion(
        "Naxos shines in the middle of the Aegean. Its monuments and palace of white marble are admired by every sailor who passes, and its people live well on their rocky island.",
        "<color=#67BA46>Naxos is now available in sandbox mode");
    return camp;
}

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

    Episode e0 = newCityEpisode(
        "Miletos", "A door to the east",
        "Miletos stands on a peninsula of the Anatolian coast, with a fine harbour facing the sea. The barbarians inland envy its riches.\n\nBuild a palace to govern the city and homes for seven citizens.",
        {.silver = 100, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    battleAt(e0, 30, 48, 0.442f);
    e0.goals = {Goal(G::palaceLv, 1, "Level 1 palace"), Goal(G::populationSize, 7, "7  Citizens")};
    e0.modifiers = {{M::oracleBegins, 12, 0}};

    Episode e1 = episode(
        "Miletos", "Looking outward",
        "The oracle asks for a modest temple where the god can be honoured. Meanwhile our merchants look north, to the straits of the Hellespont.\n\nBuild a temple and put aside 70 silver for a colony.");
    e1.goals = {Goal(G::templeNr, 1, "1  Temple"), Goal(G::treasury, 70, "70  Silver for colony")};
    e1.modifiers = {{M::insult, 10, 2}};

    Episode e2 = newCityEpisode(
        "Abydos", "Barbarian lands",
        "The colonists have founded Abydos on the Hellespont, where every ship to the Black Sea must pass. Sardis has grown jealous of our reach.\n\nPrepare the defences: a tower, a barrack and a marble quarry to build with.",
        {.silver = 100, .lumber = 75, .food = 10, .marble = 8, .wool = 5, .oil = 0});
    battleAt(e2, 1, -9, 0.442f);
    e2.northernBattle = false;
    e2.goals = {Goal(G::towerNr, 1, "1  Tower"), Goal(G::barracksNr, 1, "1  Barrack"),
                Goal(G::quarryNr, 1, "1  Marble quarry")};
    e2.modifiers = {{M::setNewPlayerCity, -1, 5}, {M::mainCityToMetr, -1, 0}, {M::lumberReminder, 12, 0}};

    Episode e3 = episode(
        "Abydos", "Defending the passage",
        "Thracian raiders are on the move across the straits, and the colonists fear for their homes.\n\nRaise an army of fifteen soldiers to defend the passage.");
    e3.canBeAttacked = true;
    e3.northernBattle = false;
    e3.goals = {Goal(G::armySize, 15, "15  Soldiers")};
    e3.modifiers = {{M::aiRaid, 52, 7}, {M::aiRaid, 90, 7}};

    Episode e4 = returnEpisode(
        "Miletos", "The Lydian threat",
        "You are back in Miletos. While you were away, relations with Sardis have worsened, and Lydian troops gather inland.\n\nShore up the defences with a tower and an army of twenty soldiers.");
    e4.goals = {Goal(G::towerNr, 1, "1  Tower"), Goal(G::armySize, 20, "20  Soldiers")};
    e4.modifiers = {{M::returnToMainCity, -1, 0}, {M::setColony, -1, 5}, {M::changeTreasury, -1, -70},
                    {M::setHighOpinion, -1, 5},   {M::insult, 10, 2},    {M::oracleFame, 18, 0},
                    {M::canBeAttacked, 50, 1},    {M::insult, 30, 2}};

    Episode e5 = episode(
        "Miletos", "The holy site",
        "Pilgrims come from all over Greece to hear the oracle, and the modest temple can no longer hold them.\n\nBuild a grand temple for the oracle and a level 3 palace as grand as the city has become.");
    e5.canBeAttacked = true;
    e5.goals = {Goal(G::largeTempleNr, 1, "1  Grand temple"), Goal(G::palaceLv, 3, "Level 3 palace")};
    e5.modifiers = {{M::scientificBreakthrough, 12, 0}};

    addEpisodes(camp, "miletos",
                {{e0, true}, {e1, false}, {e2, true}, {e3, false}, {e4, false}, {e5, false}});
    camp.endText = completion(
        "Miletos is the leading power of the Anatolian coast. Its oracle is known throughout Greece, its colony guards the Hellespont, and Sardis no longer dares to threaten it.",
        "<color=#67BA46>Miletos & Abydos are now available in sandbox mode");
    return camp;
}

Campaign CampaignMaker::makeSandbox(const std::string& city, Campaign source, int sourceEp, int playerCity) {
    Campaign camp = newCampaign("", "sandbox");
    camp.campName = city + " sandbox";
    // The sandbox world shows every city of the campaign, none hostile and none ruled.
    camp.cities = std::move(source.cities);
    for (City& c : camp.cities) {
        c.status = cityStatus::independent;
        c.visable = true;
        if (c.opinion < 0) c.opinion = 0;
    }
    if (playerCity >= 0 && playerCity < static_cast<int>(camp.cities.size()))
        camp.cities[playerCity].status = cityStatus::own;

    Episode e = source.episodes.at(sourceEp);
    e.index = 0;
    e.cityName = city + " sandbox";
    e.epName = city;
    e.descText = "";
    e.goals = {Goal(G::endless, 0, "")};
    e.modifiers.clear();
    e.canBeAttacked = true;
    camp.episodes.push_back(std::move(e));
    camp.endText = "";
    return camp;
}

Campaign CampaignMaker::neapolisSandbox() { return makeSandbox("Neapolis", neapolis(), 0, 0); }
Campaign CampaignMaker::athensSandbox() { return makeSandbox("Athens", athens(), 0, 0); }
Campaign CampaignMaker::histiaiaSandbox() { return makeSandbox("Histiaia", athens(), 2, 5); }
Campaign CampaignMaker::spartaSandbox() { return makeSandbox("Sparta", sparta(), 0, 0); }
Campaign CampaignMaker::corinthSandbox() { return makeSandbox("Corinth", corinth(), 0, 0); }
Campaign CampaignMaker::anaktorionSandbox() { return makeSandbox("Anaktorion", corinth(), 2, 5); }
Campaign CampaignMaker::naxosSandbox() { return makeSandbox("Naxos", naxos(), 0, 0); }
Campaign CampaignMaker::miletosSandbox() { return makeSandbox("Miletos", miletos(), 0, 0); }
Campaign CampaignMaker::abydosSandbox() { return makeSandbox("Abydos", miletos(), 2, 5); }

bool CampaignMaker::build(const std::string& key, Campaign& out) {
    using Builder = Campaign (CampaignMaker::*)();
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
        if (key != name) continue;
        out = (this->*fn)();
        return true;
    }
    return false;
}

void CampaignMaker::registerConsole(eng::Registry& reg) {
    // The catalogue has no state of its own; its builders are reached through GlobalScript.readCampaign.
    reg.dump("CampaignMaker", [] { return eng::Json::object(); });
}
