// Beginning a campaign, applying its episodes, the scheduled modifiers and moving on.
#include <set>

#include "campaigns/CampaignMaker.h"
#include "citylife/WalkerScript.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/Texts.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

namespace {

eng::UiPanel& episodePanel() { return eng::Engine::r->ui.panel("episodePanel"); }

// A number outside the array gives a null pointer, which callers must test. Otherwise the pointer
// leads into the campaign's own vector, so writes through it change the campaign, and it is only
// good as long as that vector is neither replaced nor resized.
City* worldCity(Campaign& camp, int32_t nr) {
    if (nr < 0 || nr >= static_cast<int32_t>(camp.cities.size())) return nullptr;
    return &camp.cities[nr];
}

// With 3 before and 5 after, the text reads "3  -->  5", preceded by the light grey colour tag.
std::string oldToNew(int32_t before, int32_t after) {
    return StandardColors::r->lightGreyTxt + std::to_string(before) + "  -->  " + std::to_string(after);
}

// The effect line of an opinion that fell.
std::string opinionLine(const City& c, int32_t before) {
    // The new value is read from the city itself, so the opinion must already have been changed
    // when this is called; only the old value has to be kept by the caller.
    return txt::fmt<txt::opinionLoweredEffect>(c.adjective, StandardColors::r->lightGreyTxt, before,
                                               c.opinion);
}

void message(const std::string& title, const std::string& text, int32_t indicator,
             const std::string& effect) {
    UIScript::r->message(title, text, indicator, effect);
}

}  // namespace

// The campaign is built into a local copy and both the key and the episode number are checked
// before currentCampaign is touched. An unknown key or a number outside the list therefore only
// logs a line, and the running campaign stays as it was.
void GlobalScript::readCampaign(const std::string& campName, int32_t eNr) {
    settleSaves();
    Campaign camp;
    if (!CampaignMaker::r->build(campName, camp)) {
        eng::log("readCampaign: no campaign called '" + campName + "'");
        return;
    }
    if (eNr < 0 || eNr >= static_cast<int32_t>(camp.episodes.size())) {
        eng::log("readCampaign: '" + campName + "' has no episode " + std::to_string(eNr));
        return;
    }
    // The array check above has passed, so the running campaign can be replaced. The index must be
    // set before applyEpisode, which works on the current episode.
    currentCampaign = std::move(camp);
    currentCampaign.currentEpisodeIndex = static_cast<uint8_t>(eNr);
    applyEpisode(false);
    // Both slots are written once the episode is fully applied, so each holds the new campaign
    // from its first moment; nextEpisode later writes slot 1 only.
    save(0);
    save(1);
}

// Clears what belongs to the city being left: messages, popups, walkers, ships, the world view.
static void leaveCityViews() {
    eng::Engine::r->ui.hide(InventoryScript::detailsPanelName);
    UIScript::r->removeAllMessages();
    UIScript::r->removeAllBldPops();
    WalkerScript::r->removeAllWalkers();
    WalkerScript::r->loadShips();
    // The city view is opened only if the world view is showing.
    if (WorldScript::r->worldOpen) WorldScript::r->openCity();
}

// The sandbox suffix is removed first, so a sandbox city uses the same model and map as the
// campaign city of that name.
static void openCityTerrain(const std::string& cityName) {
    auto* cs = ConstructionScript::r;
    std::string city = withoutSandboxSuffix(cityName);
    cs->loadCityModel(city);
    cs->loadCityMap(city);
    cs->gridSetup();
}

// applyEpisode falls back on this when a city to return to has no readable save. It does not place
// the camera; the caller does that afterwards.
void GlobalScript::openEmptyCity(const std::string& cityName) {
    settleSaves();  // the city left behind is on disk before another one opens
    openCityTerrain(cityName);
    UIScript::r->removeAllMessages();
    UIScript::r->removeAllBldPops();
    WalkerScript::r->removeAllWalkers();
    eng::Engine::r->ui.hide(InventoryScript::detailsPanelName);
    ConstructionScript::r->resetValuesForNewCity();
}

// With fromLoad set, the game state comes from a save: texts, terrain, views and world map are
// rebuilt, but starting values, starting inventory, start modifiers and the start month are left
// alone, since applying them again would overwrite or double what was saved.
void GlobalScript::applyEpisode(bool fromLoad) {
    Campaign& camp = currentCampaign;
    Episode& ep = currentEpisode();
    auto* cs = ConstructionScript::r;
    auto* ws = WorldScript::r;
    auto* ts = TimeScript::r;
    // The world works on the campaign's own city array.
    ws->cities = &camp.cities;

    // 1. The episode panel's texts.
    std::string title;
    // The episode index counts from zero, so index 0 is shown as episode 1. Anything other than a
    // campaign, such as a sandbox city, gets a title without an episode number.
    if (camp.campDesc == "campaign")
        title = txt::fmt<txt::campEpisode>(camp.campName, std::to_string(ep.index + 1),
                                           StandardColors::r->mediumGreyTxt, ep.epName);
    else
        title = camp.campName + StandardColors::r->mediumGreyTxt + "\n<size=58>" + ep.epName;
    std::string goalList;
    for (const Goal& g : ep.goals) goalList += g.desc + "\n";
    auto& panel = episodePanel();
    panel.label("title").text = title;
    panel.label("desc").text = ep.descText;
    panel.label("goals").text = goalList;

    // 2. A new city, or the city of a loaded game: terrain, views and camera.
    if (ep.newCity || fromLoad) {
        openCityTerrain(ep.cityName);
        leaveCityViews();
        if (!fromLoad) {
            cs->resetValuesForNewCity();
            for (City& c : camp.cities) c.lastInterraction = -1;
        }
        CameraScript::r->setStartCam(withoutSandboxSuffix(ep.cityName));
    }

    // 3. What happens when the episode begins.
    if (!fromLoad) {
        if (ep.returnEpisode) {
            // The city as it was last saved (loading clears the city being left first). Without
            // that file the fallback of a failed load would start the tutorial in the middle of
            // this episode: the city starts empty instead.
            const std::string cityFile = eng::Engine::r->prefs.getString(ep.cityName);
            // Stays false both when the file is missing and when reading it fails, so the two
            // cases share the empty city below and differ only in the logged line.
            bool loaded = false;
            if (!cityFile.empty() && eng::Engine::r->files.exists(cityFile)) {
                loaded = load(cityFile, false, true);
                if (!loaded)
                    eng::log("applyEpisode: '" + cityFile + "' could not be read; the city starts empty");
            } else {
                eng::log("applyEpisode: no save of '" + ep.cityName +
                         "' to return to; the city starts empty");
            }
            if (!loaded) openEmptyCity(ep.cityName);
            // The city's timers stood still while the player was away: since the episode that
            // founded the colony began.
            const Episode* founding = nullptr;
            // The search runs backwards and takes the nearest episode with a new city. If episodes
            // 0 and 2 found cities and episode 3 returns to the first one, it stops at episode 2,
            // whose start month is when the player left.
            for (int i = camp.currentEpisodeIndex; i >= 0; --i) {
                if (camp.episodes[i].newCity) {
                    founding = &camp.episodes[i];
                    break;
                }
            }
            if (founding)
                cs->modifyCooldowns(founding->epStartMonth);
            else
                eng::log("applyEpisode: no episode founded a city before '" + ep.epName +
                         "'; the city's timers are left as saved");
            cs->returnToCityValues();
            for (City& c : camp.cities) c.lastInterraction = -1;
            CameraScript::r->setStartCam(withoutSandboxSuffix(ep.cityName));
        } else if (ep.newCity) {
            // Only a new city receives the episode's starting stock; an episode that goes on in
            // the same city keeps what the player has.
            InventoryScript::r->setStartingInventory(ep);
        }
        // Month -1 marks a modifier that belongs to the start of the episode. These run after the
        // city and its stock are in place, so that changes to treasury or food act on the final
        // starting values.
        for (EpisodeModifier& em : ep.modifiers)
            if (em.month == -1) applyEpisodeModifier(em);
        // Later modifiers count their months from here, and a later return episode uses the month
        // of the founding episode to adjust the city's timers.
        ep.epStartMonth = ts->totalMonths;
    }

    // 4. The campaign-complete mark.
    if (camp.completed) {
        // Reached when a campaign that is already finished is applied again, for example from a
        // save.
        markCitiesDone();
        setComplInds();
        setCampaignCompleteMark(true);
    } else {
        // Switched off explicitly, as the mark may still be showing from a finished campaign that
        // was open before.
        setCampaignCompleteMark(false);
    }

    // 5. The world map.
    ws->setWorldMap(ep.worldMap);
    // This comes after the start modifiers, so the cities are created with any status or
    // visibility those have set.
    ws->createCities(camp.cities);

    // 6. A city entered afresh has no conflict and no messages under way.
    if ((ep.returnEpisode || ep.newCity) && !fromLoad) {
        // A loaded game keeps its conflict and waiting messages, and so does an episode that
        // continues in the same city.
        ws->conflictData = ConflictData();
        ws->waitingInterractions.clear();
        cs->updateTradeRoutes();
    }

    // 7. The buildings of a loaded city are not back yet: no progress is announced.
    loading_ = fromLoad;
    checkgoals();
    loading_ = false;
}

void GlobalScript::markCitiesDone() {
    // Several episodes may play in one city; the set makes sure each name is written once, as a
    // key such as "Athens done".
    std::set<std::string> done;
    for (const Episode& e : currentCampaign.episodes) done.insert(e.cityName);
    for (const std::string& city : done) eng::Engine::r->prefs.setInt(city + " done", 1);
}

// One button serves three cases: a finished campaign leads to the campaign selection, unreached
// goals change nothing, and otherwise the next episode or the end of the campaign follows. Only
// the last case saves.
void GlobalScript::nextEpisode() {
    Campaign& camp = currentCampaign;
    auto* tut = TutorialScript::r;
    // 1. After the last episode the button offers a new campaign.
    if (camp.completed) {
        if (tut->tutorialActive) fromTut = true;
        openCampSelection();
        eng::Engine::r->ui.hide("mainPage");
        eng::Engine::r->ui.show("mainMenu");
        SoundScript::r->playButtonPress();
        return;
    }
    if (!epDone) {
        eng::log("nextEpisode: the goals of the episode are not all reached");
        return;
    }
    // Cleared before moving on, so that another press stops at the check above until the goals of
    // the new episode are reached.
    epDone = false;
    // With three episodes, index 1 moves on to index 2; at index 2 the test 3 < 3 fails and the
    // campaign ends. The index then stays on the last episode.
    if (camp.currentEpisodeIndex + 1 < static_cast<int>(camp.episodes.size())) {
        // 2. The next episode of the chain.
        camp.currentEpisodeIndex += 1;
        episodePanel().label("goalStates").text = "";
        applyEpisode(false);
    } else {
        // 3. The campaign is finished.
        camp.completed = true;
        // The completed flag is already set here, so the tutorial step and the hero challenge are
        // checked against a finished campaign.
        camp.campDuration = TimeScript::r->totalMonths;
        if (tut->tutorialActive) tut->checkStep();
        markCitiesDone();
        checkHeroChallange();
        setComplInds();
        setCampaignCompleteMark(true);
    }
    // 4. The panel in its start state (or its completed state), resuming play when closed.
    TimeScript::r->oldPlay = true;
    openEpisodePanel("start");
    SoundScript::r->playStartEpisode();
    save(1);
}

// Goals are checked before the modifiers, so they are judged on the state before this month's
// events change it.
void GlobalScript::monthlyEvents() {
    checkgoals();
    checkEpisodeModifiers();
    checkChallenges();
}

// Modifiers are left out on purpose of the half-month check: they match on the month number, which
// would be the same again, and an event could happen twice.
void GlobalScript::midMonthlyEvents() {
    checkgoals();
    checkChallenges();
}

void GlobalScript::checkEpisodeModifiers() {
    Episode& ep = currentEpisode();
    // An episode begun in month 24 has monthsIn 6 in month 30. The match below is exact, so a
    // modifier postponed from 6 to 9 comes up again in month 33.
    int32_t monthsIn = TimeScript::r->totalMonths - ep.epStartMonth;
    // By index: a modifier may postpone itself, but none adds or removes one.
    for (size_t i = 0; i < ep.modifiers.size(); ++i)
        if (ep.modifiers[i].month == monthsIn) applyEpisodeModifier(ep.modifiers[i]);
}

// The modifier is taken by reference because some cases postpone themselves by raising its month;
// on a copy the delay would be lost and the event would never return.
void GlobalScript::applyEpisodeModifier(EpisodeModifier& em) {
    Campaign& camp = currentCampaign;
    auto* inv = InventoryScript::r;
    auto* ws = WorldScript::r;
    ws->cities = &camp.cities;
    // A missing city is logged here, so the cases below only need to skip their work on null.
    auto city = [&](int32_t nr) -> City* {
        City* c = worldCity(camp, nr);
        if (!c)
            eng::log("episode modifier " + epModTypeName(em.type) + ": no world city " + std::to_string(nr));
        return c;
    };
    // Authority is read before and after the change, so the second number shown is what the
    // inventory really holds, not a sum worked out here.
    auto authorityGain = [&](int8_t amount, const std::string& title, const std::string& text) {
        int32_t before = inv->items.authority;
        inv->changeAuthority(amount, true);
        message(title, text, 0,
                txt::fmt<txt::campAuthority>(std::to_string(amount), oldToNew(before, inv->items.authority)));
    };

    // The meaning of em.id depends on the type: a world city number, an amount to add, or for
    // canBeAttacked a yes or no. Cases without a use for it ignore it.
    switch (em.type) {
        case EpModType::setNewPlayerCity:
            if (City* c = city(em.id)) {
                c->status = cityStatus::own;
                c->visable = true;
            }
            break;
        case EpModType::setColony:
            if (City* c = city(em.id)) c->status = cityStatus::colony;
            break;
        case EpModType::returnToMainCity:
            // The main city is world city 0 here, whatever em.id says.
            if (City* c = city(0)) c->status = cityStatus::own;
            break;
        case EpModType::mainCityToMetr:
            if (City* c = city(0)) c->status = cityStatus::metropolis;
            break;
        case EpModType::canBeAttacked:
            currentEpisode().canBeAttacked = em.id != 0;
            break;
        case EpModType::changeTreasury:
            inv->changeTreasury(em.id, true);
            break;
        case EpModType::changeFood:
            inv->changeStockpile("food", em.id, true);
            break;
        case EpModType::changeLumber:
            inv->changeStockpile("lumber", em.id, true);
            break;
        case EpModType::changeMarble:
            inv->changeStockpile("marble", em.id, true);
            break;
        case EpModType::insult:
            if (City* c = city(em.id)) {
                // Kept before the change, as the effect line needs the old opinion beside the new
                // one.
                int32_t before = c->opinion;
                ws->changeOpinion(static_cast<uint8_t>(em.id), -1);
                message(txt::fmt<txt::eventInsultTitle>(c->name),
                        txt::fmt<txt::campAtGatheringGreek>(c->name, c->adjective), 0,
                        opinionLine(*c, before));
            }
            break;
        case EpModType::cityAppears:
            // The check must come before the cast: a number such as -1 would otherwise turn into
            // 255.
            if (city(em.id)) ws->cityOnOff(true, static_cast<uint8_t>(em.id), true);
            break;
        case EpModType::cityAppearsG:
            if (city(em.id)) ws->cityOnOff(true, static_cast<uint8_t>(em.id), false);
            break;
        case EpModType::setHighOpinion:
            // The call takes a difference, not a target: an opinion of 5 gives +3, and one of 10
            // gives -2, so this can also lower it.
            if (City* c = city(em.id))
                ws->changeOpinion(static_cast<uint8_t>(em.id), static_cast<int8_t>(8 - c->opinion));
            break;
        case EpModType::aiRaid: {
            // An enemyCity of 99 means no conflict is under way. The raid also needs an existing
            // city with military strength above zero; if any of these fails, the modifier waits.
            // Even one set for month -1 is tried again, in month 2.
            City* c = city(em.id);
            if (c && ws->conflictData.enemyCity == 99 && c->militaryStr > 0)
                ws->customRaid(6, em.id);
            else
                em.month += 3;  // a conflict is under way: try again in three months
            break;
        }
        case EpModType::spartanTension:
            message(txt::campSpartanTension, txt::campSpartaNoLonger, 0, "");
            break;
        case EpModType::messeneUprisingA:
            // World city 4 must be a tributary, rebelling or not; under any other status the event
            // passes without effect and is not repeated.
            if (City* c = city(4);
                c && (c->status == cityStatus::tributary || c->status == cityStatus::rebelTributary)) {
                int32_t before = c->opinion;
                ws->changeOpinion(4, -1);
                message(txt::campUnrestMessene, txt::campPeopleMesseneGather, 0, opinionLine(*c, before));
            }
            break;
        case EpModType::messeneUprisingB:
            if (City* c = city(4)) {
                // An existing rebellion or an opinion above 4 puts the event off by a year, from
                // month 14 to 26 for example, and the test is then made afresh. A tributary at 4
                // or below revolts at once; with any other status nothing happens and nothing is
                // rescheduled.
                if (c->status == cityStatus::rebelTributary || c->opinion > 4) {
                    em.month += 12;
                } else if (c->status == cityStatus::tributary) {
                    ws->changeOpinion(4, -5);
                    c->status = cityStatus::rebelTributary;
                    // The maximum goes up before the strength, so that the added point fits under
                    // it.
                    c->maxMilitaryStr = static_cast<int8_t>(c->maxMilitaryStr + 1);
                    ws->changeMilStr(4, 1);
                    message(txt::campFullRebellionMessene, txt::campMesseneThrownOut, 2,
                            txt::fmt<txt::campRevolts>(c->name));
                }
            }
            break;
        case EpModType::banditRaid: {
            int32_t before = inv->checkItem("bronze");
            // The raid takes exactly 5 bronze, so with less in store it waits a year. This keeps
            // the fixed "-5 Bronze" in the message true.
            if (before < 5) {
                em.month += 12;
            } else {
                inv->changeStockpile("bronze", -5, true);
                message(txt::campStockpileRaided, txt::campBanditsFromMountains, 0,
                        "-5 Bronze\n" + oldToNew(before, inv->checkItem("bronze")));
            }
            break;
        }
        case EpModType::colonyDelivery:
            // The delivery is 10 bronze and 10 marble, hence room for 20. Without room it waits
            // three months at a time, but not forever: set for month 6, it tries again in 9, and
            // in 12 it arrives regardless of room.
            if (inv->largestPossible(20, false) >= 20 || em.month > 9) {
                inv->changeStockpile("bronze", 10, true);
                inv->changeStockpile("marble", 10, true);
                message(txt::campDeliveryFromAnaktorion, txt::campBronzeMarblePrepared, 0,
                        txt::campBronzeMarble);
            } else {
                em.month += 3;  // no room in the store yet
            }
            break;
        case EpModType::scientificBreakthrough:
            authorityGain(5, txt::campScientificBreakthroughs, txt::campThinkersFromAll);
            break;
        case EpModType::oracleBegins:
            authorityGain(3, txt::campDivineMessage, txt::campShepherdHeardVoice);
            break;
        case EpModType::oracleFame:
            authorityGain(5, txt::campProminentOracle, txt::campPilgrimsTravelFrom);
            break;
        case EpModType::lumberReminder:
            message(txt::campHelpfulMerchant, txt::campMerchantMarketRemarks, 0, "");
            break;
        default:
            // The type's name is logged, or its number if it has no name.
            eng::log("can't find " + (epModTypeName(em.type).empty()
                                          ? std::to_string(static_cast<int32_t>(em.type))
                                          : epModTypeName(em.type)));
            break;
    }
}
