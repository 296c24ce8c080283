// World cities month by month: requests, trade agreements, regrowth, rebellions, tribute,
// attacks on the player and the single entry points for opinion and strength.
#include "world/WorldScript.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleScript.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"

// The one instance that other code reaches; set by the constructor and null once that instance is
// gone.
WorldScript* WorldScript::r = nullptr;

namespace {
std::string str(int v) { return std::to_string(v); }
eng::Random& rnd() { return eng::Engine::r->random; }
// The two predicates cover different statuses: a subject in revolt counts as a rebel and no longer
// as a payer, which is how tribute stops during a rebellion.
bool isRebel(uint8_t s) { return s == cityStatus::rebelColony || s == cityStatus::rebelTributary; }
bool paysTribute(uint8_t s) { return s == cityStatus::colony || s == cityStatus::tributary; }
}  // namespace

WorldScript::WorldScript() { r = this; }
WorldScript::~WorldScript() {
    // Checked so that destroying an older instance does not clear the pointer of a newer one that
    // has already taken over.
    if (r == this) r = nullptr;
}

void WorldScript::start() { buildUi(); }

// ---------------------------------------------------------------- city access

City* WorldScript::cityAt(int nr) {
    // Uses the list given to createCities, or the current campaign's list before that. The
    // returned pointer goes into the vector, so it must not be kept across anything that resizes
    // or replaces it.
    std::vector<City>* arr = cities ? cities : (&GlobalScript::r->currentCampaign.cities);
    if (!arr || nr < 0 || nr >= static_cast<int>(arr->size())) return nullptr;
    return &(*arr)[static_cast<size_t>(nr)];
}

int WorldScript::cityCount() const {
    std::vector<City>* arr = cities ? cities : (&GlobalScript::r->currentCampaign.cities);
    return arr ? static_cast<int>(arr->size()) : 0;
}

// Undoes the city's half of a trade link only; the building's tradeCity is left as it is.
void WorldScript::releaseTradeCity(int city) {
    if (City* c = cityAt(city)) {
        c->lb = nullptr;
        c->trading = false;
    }
}

void WorldScript::markTrading(int city) {
    if (City* c = cityAt(city)) c->trading = true;
}

void WorldScript::renewTradeVolume(int city) {
    // Sets the volume to 12 rather than adding, so unused volume does not carry over.
    if (City* c = cityAt(city)) c->remainingTradeVol = 12;
}

// Matches by shared_ptr identity, so only cities that point to this very building lose it. Their
// trading flag is not touched.
void WorldScript::forgetTradeStation(const std::shared_ptr<LocalBuilding>& lb) {
    if (!lb) return;
    for (int i = 0; i < cityCount(); ++i)
        if (cityAt(i)->lb == lb) cityAt(i)->lb = nullptr;
}

// Compares addresses, not contents: the argument must be an element of the city list itself, as a
// copy would give 99, the number for no city.
int WorldScript::nrOf(const City& c) {
    for (int i = 0; i < cityCount(); ++i)
        if (cityAt(i) == &c) return i;
    return 99;
}

City* WorldScript::panelCity() {
    // Resolved anew on every call, so currentCity does not go stale when the city list changes.
    currentCity = cityAt(panelCityNr);
    return currentCity;
}

bool WorldScript::panelShows(const City& c) {
    // 100 stands for no city and is tested before the lookup, because a long enough list could
    // hold a real city 100.
    return currentCityIndex != 100 && cityAt(currentCityIndex) == &c;
}

void WorldScript::refreshIfShown(const City& c) {
    if (panelShows(c)) updateCityPanel(currentCityIndex);
}

void WorldScript::setOpinion(City& c, int8_t value) {
    // Sets an absolute value within -10..10, whereas changeOpinion adds to the present one.
    c.opinion = std::clamp<int8_t>(value, -10, 10);
    refreshIfShown(c);
}

// ---------------------------------------------------------------- setup

void WorldScript::createCities(std::vector<City>& array) {
    // Stored before anything else because cityCount and cityAt below read it. The vector stays the
    // caller's and must outlive its use here.
    cities = &array;
    // Icons from an earlier call are removed first, so that each city's icon sits at the city's
    // own index in cityIcons; setIconMarkers and cityOnOff depend on that.
    for (auto& icon : cityIcons) eng::Engine::r->scene.destroy(icon.node);
    cityIcons.clear();
    eng::Scene& scene = eng::Engine::r->scene;
    uint32_t tint = GlobalScript::r->campaignTint();
    for (int i = 0; i < cityCount(); ++i) {
        City& c = *cityAt(i);
        WorldScriptLocal icon;
        icon.index = static_cast<uint8_t>(i);
        bool own = c.status == cityStatus::own;
        icon.node =
            scene.create(c.name, own ? "playerCity" : (c.culture == 0 ? "greekCity" : "nonGreekCity"));
        if (eng::SceneNode* n = scene.get(icon.node)) {
            n->layer = "world";
            n->pos = {c.xPos, c.yPos, 0};
            if (own) n->scale = {1.5f, 1.5f, 1};
            n->visible = c.visable;
        }
        // Highlight and markers are created with the city's node as parent.
        icon.highlight = scene.create(c.name + " highlight", "cityHighlight", icon.node);
        if (eng::SceneNode* n = scene.get(icon.highlight)) {
            n->layer = "world";
            n->visible = false;
        }
        for (int k = 0; k < 3; ++k) {
            icon.markers[k] =
                scene.create(c.name + " marker" + str(k + 1), "cityMarker" + str(k + 1), icon.node);
            if (eng::SceneNode* n = scene.get(icon.markers[k])) {
                n->layer = "world";
                n->tint = tint;
            }
        }
        // The icon must be in the list before setIconMarkers runs, since that returns early for an
        // index beyond cityIcons.
        cityIcons.push_back(icon);
        setIconMarkers(static_cast<uint8_t>(i));
    }
    // An index kept from a longer city list may no longer exist and falls back to city 0. 100 is
    // left alone, as it means that no city is shown.
    if (currentCityIndex != 100 && !cityAt(currentCityIndex)) currentCityIndex = 0;
    if (!cityAt(panelCityNr)) panelCityNr = 0;
    currentCity = cityAt(panelCityNr);
}

void WorldScript::setIconMarkers(uint8_t city) {
    City* c = cityAt(city);
    if (!c || city >= cityIcons.size()) return;
    eng::Scene& scene = eng::Engine::r->scene;
    // A range test that relies on the order of the cityStatus values; a status inserted between
    // colony and rebelTributary would also get subject markers.
    bool subject = c->status >= cityStatus::colony && c->status <= cityStatus::rebelTributary;
    bool own = c->status == cityStatus::own;
    const WorldScriptLocal& icon = cityIcons[city];
    // The player's own city shows three markers, a subject city the first two, and others none.
    for (int k = 0; k < 3; ++k)
        if (eng::SceneNode* n = scene.get(icon.markers[k])) n->visible = own || (k < 2 && subject);
}

void WorldScript::setWorldMap(const std::string& map) {
    // The path is kept in worldMap as well as in the image, so the dump can report it.
    worldMap = "world maps/" + map;
    eng::Engine::r->ui.panel("worldView").image("map").sprite = worldMap;
}

// ---------------------------------------------------------------- periodic passes

void WorldScript::monthlyEvents() {
    // Cities are updated before the conflict is looked at, so a battle or return this month starts
    // from this month's opinions, statuses and strengths.
    for (int i = 0; i < cityCount(); ++i) recurringCityStuff(*cityAt(i));
    if (eng::Engine::r->ui.shown("cityPanel")) updateCityPanel(currentCityIndex);
    int32_t m = TimeScript::r->totalMonths;
    // A battle month that has already passed is moved to now so that the battle still takes place:
    // scheduled for 40 and found in 42, it becomes 42 and the next line starts it. -1 means none
    // is scheduled.
    if (conflictData.battleMonth != -1 && conflictData.battleMonth < m) conflictData.battleMonth = m;
    if (conflictData.battleMonth == m) beforeBattle();
    // Matches the exact month, so this pass has to run once in every month.
    if (conflictData.returnMonth == m) armyReturns();
}

void WorldScript::midMonthlyEvents() {
    checkWaitingInterractions();
    ConstructionScript::r->updateTradeVolSlider();
}

void WorldScript::quarterlyEvents() { aiAggression(); }
void WorldScript::yearlyEvents() { checkTribute(); }

void WorldScript::recurringCityStuff(City& c) {
    // Order matters: a missed request lowers the opinion before trade and rebellion read it. An
    // independent city at opinion 5 that is let down drops to 4 and ends its trade agreement in
    // the same pass.
    checkRequests(c);
    openCloseTrade(c);
    milStrIncr(c);
    checkRebellion(c);
}

void WorldScript::checkRequests(City& c) {
    // Acts only in the deadline month itself. A city without a request holds -1, which no month
    // matches.
    if (c.requestDeadline != TimeScript::r->totalMonths) return;
    std::string effect;
    if (c.opinion > -10) {
        // Kept because changeOpinion alters this same city; afterwards c.opinion already holds the
        // new value, giving for example "3  -->  2".
        int old = c.opinion;
        changeOpinion(static_cast<uint8_t>(nrOf(c)), -1);
        effect = "-1 opinion with " + c.name + "\n" + str(old) + "  -->  " + str(c.opinion);
    } else {
        effect = "No change, already at lowest possible opinion (-10)";
    }
    std::string text;
    if (c.status == cityStatus::overlord)
        text = "We did not send the tribute of " + str(c.requestAmount) + " " + c.requestType + " that " +
               c.name +
               " had expected of us, and because of this their opinion of us has dropped significantly.";
    else
        text = "We did not send the " + str(c.requestAmount) + " " + c.requestType + " that " + c.name +
               " had requested of us, and because of this their opinion of us has dropped.";
    UIScript::r->message("Disappointment in " + c.name, text, 0, effect);
    // Cleared last, as the message text above still uses the amount and type. The deadline of -1
    // then closes the request for meetRequest as well.
    c.requestAmount = 0;
    c.requestType.clear();
    c.requestDeadline = -1;
}

void WorldScript::meetRequest() {
    City* c = panelCity();
    if (!c || c->requestDeadline == -1 || c->requestType.empty()) {
        eng::log("meetRequest: the city has no request");
        return;
    }
    // All or nothing: with too little in store nothing is taken and the request stays open.
    if (InventoryScript::r->checkItem(c->requestType) < c->requestAmount) {
        UIScript::r->infoBox("Don't have enough!");
        return;
    }
    // Silver lives in the treasury and every other good in the stockpile, so they are paid through
    // different calls.
    if (c->requestType == "silver")
        InventoryScript::r->changeTreasury(-c->requestAmount, true);
    else
        InventoryScript::r->changeStockpile(c->requestType, -c->requestAmount, true);
    c->requestAmount = 0;
    c->requestType.clear();
    // With the deadline gone, checkRequests can no longer charge the player for this request.
    c->requestDeadline = -1;
    addDipInter("requestMet");
    eng::Engine::r->ui.hide("requestPanel");
}

void WorldScript::openCloseTrade(City& c) {
    // For these cities canTrade is left exactly as it is, whatever the opinion.
    if (c.status == cityStatus::own || c.status == cityStatus::closed || !c.visable) return;
    // Colonies, tributaries and the overlord trade at any opinion; others, rebels included, need 5
    // or more. The branches below act only when this differs from canTrade, so a message appears
    // once per change and not every month.
    bool agree = c.opinion >= 5 || c.status == cityStatus::colony || c.status == cityStatus::tributary ||
                 c.status == cityStatus::overlord;
    if (agree && !c.canTrade) {
        c.canTrade = true;
        UIScript::r->message(
            "Trade agreement with " + c.name,
            "The rulers and merchants of " + c.name +
                " have finally understood the benefit of trading with our great city! If we assign them a trade station the commerce can begin.",
            0, "Can now trade with " + c.name);
        ConstructionScript::r->refreshTradePanels();
        refreshIfShown(c);
    } else if (!agree && c.canTrade) {
        c.trading = false;
        c.canTrade = false;
        if (c.lb) {
            // The station is freed before the panels refresh, so they no longer find this city on
            // it. The city's own pointer is reset last because it is needed to reach the station.
            c.lb->tradeCity = 99;
            ConstructionScript::r->refreshTradePanels();
            refreshIfShown(c);
            c.lb.reset();
        }
        UIScript::r->message(
            "Trade with " + c.name + " ends",
            "The " + c.adjective +
                "s no longer seem to be interested in trading with us. Their merchants will no longer visit our city.",
            2, "Can no longer trade with " + c.name);
    }
}

void WorldScript::milStrIncr(City& c) {
    // While any battle is scheduled no city regrows.
    if (!(conflictData.battleMonth < TimeScript::r->totalMonths)) return;
    // Leaves a chance of about 5 percent a month for one point of strength.
    if (rnd().value() < 0.95f) return;
    bool subject = paysTribute(c.status) || isRebel(c.status);
    // Subject cities, loyal or in revolt, stop one point short: with a maximum of 6 they regrow to
    // 5, an independent city to 6. A city already above its limit is not reduced.
    int limit = subject ? c.maxMilitaryStr - 1 : c.maxMilitaryStr;
    if (c.militaryStr < limit) ++c.militaryStr;
}

void WorldScript::checkRebellion(City& c) {
    // The draw comes after the cheap tests, so only a paying city with a negative opinion uses up
    // a random number; reordering would change the random sequence. The chance is about 7 percent
    // a month.
    if (paysTribute(c.status) && c.opinion < 0 && rnd().value() < 0.07f &&
        ConstructionScript::r->choosenGod != 0) {
        c.status = c.status == cityStatus::colony ? cityStatus::rebelColony : cityStatus::rebelTributary;
        UIScript::r->message(
            c.name + " revolts!",
            "Due to perceived mistreatment " + c.name +
                " has risen up in rebellion against us. They are refusing to pay tribute and will break free from our rule in two years, unless we manage to raise their opinion to 3 or crush the rebellion militarily.",
            1, "");
        refreshIfShown(c);
    }
    // A city that has just revolted passes this test too, so the month of the revolt counts as the
    // first rebellion month.
    if (!isRebel(c.status)) return;
    if (c.opinion <= 2 && ConstructionScript::r->choosenGod != 0) {
        // The counter stops at 255. It can run well past 24, because a city that is the current
        // conflict's enemy is held back below until that conflict is over.
        if (c.rebellionMonths < 255) ++c.rebellionMonths;
        int nr = nrOf(c);
        if (c.rebellionMonths >= 24 && nr != conflictData.enemyCity) {
            c.rebellionMonths = 0;
            c.status = cityStatus::independent;
            UIScript::r->message(
                c.name + " breaks free",
                "With our authority now completely gone from " + c.name +
                    " both its own inhabitants and other city states consider it an independant entity.",
                2, c.name + " is now an independant city");
            refreshIfShown(c);
            // Markers follow from the status, so they are set again after the city has become
            // independent.
            setIconMarkers(static_cast<uint8_t>(nr));
        }
    } else {
        // Reached when the opinion is 3 or higher, or when choosenGod is 0, in which case the
        // rebellion ends at any opinion. The counter restarts, so a later revolt gets its full
        // term.
        c.rebellionMonths = 0;
        c.status = c.status == cityStatus::rebelColony ? cityStatus::colony : cityStatus::tributary;
        UIScript::r->message(
            "Rebellion in " + c.name + " ends peacefully",
            "Thanks to our skilled diplomacy the people of " + c.name +
                " have realized the error of their ways and given up on their fruitless rebellion, becoming loyal to us once again.",
            0, "");
        refreshIfShown(c);
    }
}

void WorldScript::checkTribute() {
    for (int i = 0; i < cityCount(); ++i) {
        City& c = *cityAt(i);
        // A city without a first selling good pays in silver.
        std::string good = c.sellTypeA.empty() ? "silver" : c.sellTypeA;
        if (paysTribute(c.status) || c.status == cityStatus::metropolis) {
            int amount = c.tributeAmount;
            // A metropolis sends a fixed 5 silver, whatever its tributeAmount and goods say.
            if (c.status == cityStatus::metropolis) {
                amount = 5;
                good = "silver";
            }
            int received = 0;
            std::string shortfall;
            if (good == "silver") {
                InventoryScript::r->changeTreasury(amount, true);
                received = amount;
            } else {
                // Goods are limited by storage space. With 10 sent and room for 6, only 6 are
                // added and the message mentions the shortfall; silver above is credited in full.
                received = InventoryScript::r->largestPossible(
                    static_cast<uint8_t>(std::clamp(amount, 0, 255)), false);
                InventoryScript::r->changeStockpile(good, received, true);
                if (received < amount) shortfall = "<b>However, we did not have enough space for it all.</b>";
            }
            // Read after the goods were added, so subtracting what was received gives the earlier
            // stock: 8 held after receiving 6 is shown as "2  -->  8".
            int holding = InventoryScript::r->checkItem(good);
            std::string effect = "+" + str(received) + " " + UIScript::r->getTxtSprite(good) +
                                 StandardColors::r->lightGreyTxt + "\n" + str(holding - received) +
                                 "  -->  " + str(holding);
            if (c.status == cityStatus::metropolis)
                UIScript::r->message(c.name + " sends support",
                                     "Our metropolis " + c.name + " has sent their annual support of " +
                                         str(5) + " " + "silver" + ". " + shortfall + " Let's use it wisely!",
                                     0, effect);
            else
                UIScript::r->message(
                    c.name + " sends tribute",
                    std::string(c.status == cityStatus::colony ? "Our colony " : "Our tributary ") + c.name +
                        " has sent their annual tribute of " + str(c.tributeAmount) + " " + good + ". " +
                        shortfall + " Their contribution will help glorify our city!",
                    0, effect);
        } else if (isRebel(c.status)) {
            UIScript::r->message(c.name + " refuses to pay tribute",
                                 "Due to the ongoing rebellion in " + c.name +
                                     " its leaders have decided to withhold the regular tribute.",
                                 0, "");
        } else if (c.status == cityStatus::overlord) {
            // At war with the overlord: the year's tribute pass stops here.
            if (i == conflictData.enemyCity) return;
            // What the player owes is defined by the player's own city: its first selling good, or
            // silver, and its tributeAmount. City 0 stands in if no city has the status own, and
            // it exists because this loop is already visiting a city.
            City* p = getPlayerCity();
            if (!p) p = cityAt(0);
            std::string owed = p->sellTypeA.empty() ? "silver" : p->sellTypeA;
            c.requestType = owed;
            c.requestAmount = p->tributeAmount;
            // A demand made in month 48 falls due in 51, when checkRequests applies the penalty
            // unless meetRequest has cleared it. It overwrites a request this city may still have
            // open.
            c.requestDeadline = TimeScript::r->totalMonths + 3;
            refreshIfShown(c);
            UIScript::r->message(
                "Overlord demands tribute",
                c.name + " expects us to send them " + str(p->tributeAmount) + " " + owed + " " +
                    UIScript::r->getTxtSprite(owed) +
                    " in tribute within 3 months. If we fail to comply it will sour the relations between our cities greatly!",
                2, "");
        }
    }
}

void WorldScript::aiAggression() {
    int32_t m = TimeScript::r->totalMonths;
    // No attack comes before month 36, during a running conflict, or within 96 months of the last
    // one: after an attack in month 40 the next is possible from 136.
    if (!GlobalScript::r->currentEpisode().canBeAttacked || conflictData.running() || m < 36 ||
        m < lastAiAttack + 96)
        return;
    // Found in a pass of its own because the overlord may stand later in the list than a city that
    // wants to attack.
    bool hasOverlord = false;
    for (int i = 0; i < cityCount(); ++i)
        if (cityAt(i)->status == cityStatus::overlord) hasOverlord = true;
    for (int i = 0; i < cityCount(); ++i) {
        City& c = *cityAt(i);
        // A former overlord is a candidate at any opinion; other cities only at -2 or lower.
        bool former = c.status == cityStatus::formerOverlord;
        if (!(former || c.opinion <= -2)) continue;
        float draw = rnd().value();
        // With an avoidChance of 0.8 a normal candidate needs a draw above 0.8, a former overlord
        // one above 0.7. The city must also be strong enough: strength 4 at a minimum of 20
        // soldiers per point gives 80, so a player army of 81 deters it.
        bool attacks = draw > conflictData.avoidChance - (former ? 0.1f : 0.0f) && c.militaryStr >= 2 &&
                       c.militaryStr * minNrAiSoldiers >= InventoryScript::r->items.currentArmySize;
        if (!attacks) continue;
        if (c.status == cityStatus::overlord) {
            // The enemy is recorded before the warning, which receives only the battle type and a
            // flag. Returning at once limits a pass to one attack, with lower city numbers tried
            // first.
            conflictData.enemyCity = static_cast<uint8_t>(i);
            aiAttackWarning(6, true);
            return;
        }
        // While an overlord exists other cities hold back, but the loop goes on, as the overlord
        // itself may still come later.
        if (!hasOverlord) {
            conflictData.enemyCity = static_cast<uint8_t>(i);
            aiAttackWarning(5, true);
            return;
        }
    }
}

// ---------------------------------------------------------------- entry points

void WorldScript::changeOpinion(uint8_t city, int8_t amount) {
    City* c = cityAt(city);
    if (!c) {
        eng::log("changeOpinion: no city " + str(city));
        return;
    }
    // The sum is formed as int and clamped before narrowing, so 10 + 127 gives 10 instead of
    // wrapping to a negative opinion.
    c->opinion = static_cast<int8_t>(std::clamp(c->opinion + amount, -10, 10));
    // Rewrites just this label rather than rebuilding the panel through updateCityPanel.
    if (panelShows(*c))
        eng::Engine::r->ui.panel("cityPanel").label("opinion").text = "Opinion  <size=36>" + str(c->opinion) +
                                                                      "</size>       Military  <size=36>" +
                                                                      str(c->militaryStr);
}

void WorldScript::changeMilStr(uint8_t city, int8_t amount) {
    City* c = cityAt(city);
    if (!c) {
        eng::log("changeMilStr: no city " + str(city));
        return;
    }
    // Strength never falls below 1 here. The inner max keeps the upper bound from dropping under
    // the lower one, which std::clamp does not allow, if maxMilitaryStr is less than 1.
    c->militaryStr =
        static_cast<int8_t>(std::clamp(c->militaryStr + amount, 1, std::max<int>(1, c->maxMilitaryStr)));
    refreshIfShown(*c);
}

// Returns the first city with the status own, or null if there is none, so callers must check.
City* WorldScript::getPlayerCity() {
    for (int i = 0; i < cityCount(); ++i)
        if (cityAt(i)->status == cityStatus::own) return cityAt(i);
    return nullptr;
}

int32_t WorldScript::getPlayerMilStr() {
    // Soldiers per strength point, taken as the middle of the range used for other cities: 10 and
    // 20 give 15, and an army of 100 then counts as 6.67, rounded to 7. The check below prevents a
    // division by zero.
    int per = (maxNrAiSoldiers + minNrAiSoldiers) / 2;
    if (per <= 0) return 0;
    return eng::roundHalfEven(static_cast<double>(InventoryScript::r->items.currentArmySize) / per);
}

void WorldScript::cityOnOff(bool on, uint8_t city, bool showMessage) {
    City* c = cityAt(city);
    if (!c) {
        eng::log("cityOnOff: no city " + str(city));
        return;
    }
    // The flag is set even if the city has no icon yet; createCities reads it when it builds one,
    // and openCloseTrade skips cities where it is off.
    c->visable = on;
    if (city < cityIcons.size())
        if (eng::SceneNode* n = eng::Engine::r->scene.get(cityIcons[city].node)) n->visible = on;
    if (!showMessage) return;
    if (on)
        UIScript::r->message(
            c->name + " discovered!",
            "We've gotten knowledge of a city called '" + c->name +
                "'. It would be wise for us to learn more about this foreign place, as it might benefit us in the future.",
            0, "");
    else
        UIScript::r->message(c->name + " disappears!", "", 0, "");
}
