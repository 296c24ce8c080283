// Expeditions of the player's army and attacks on the player's city, and their outcomes.
#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/BattleScript.h"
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
#include "world/WorldScript.h"

namespace {
std::string str(int v) { return std::to_string(v); }
eng::Random& rnd() { return eng::Engine::r->random; }
eng::UiPanel& panel(const char* name) { return eng::Engine::r->ui.panel(name); }
// The no-conflict marker 99 fails this test as well as the attacks 0..3, so callers also use it to
// turn away an empty record.
bool defence(uint8_t type) { return type >= 4 && type <= 6; }
}  // namespace

// Scales the city's strength by a number of soldiers per point. With neither flag set the result
// is a fresh roll, so two calls may differ and a caller must store the number it means to keep;
// max wins if both flags are set. If the bounds were 4 and 6, strength 3 would give 12 for min and
// 18 for max. An unknown city gives 0.
int32_t WorldScript::getEnemySoldiers(uint8_t city, bool max, bool min) {
    City* c = cityAt(city);
    if (!c) return 0;
    int s = c->militaryStr;
    if (max) return s * maxNrAiSoldiers;
    if (min) return s * minNrAiSoldiers;
    return rnd().range(s * minNrAiSoldiers, s * maxNrAiSoldiers);
}

void WorldScript::resetConflict() { conflictData = ConflictData{}; }

// Tells the caller whether a panel was really up. goToBattle releases the clock only in that case,
// since these are the panels that are opened with the clock stopped.
bool WorldScript::dropStaleConflictPanels() {
    auto& ui = eng::Engine::r->ui;
    bool shown = false;
    for (const char* p : {"battleAnnouncement", "dispatchPanel"})
        if (ui.shown(p)) {
            ui.hide(p);
            shown = true;
        }
    return shown;
}

void WorldScript::endConflict() {
    resetConflict();
    // The army entry has nothing left to show: back to the player's city.
    if (currentCityIndex == 100) {
        // City 0 is the fallback when no city has the status own, so the index never stays on the
        // army entry once the record is gone.
        int own = 0;
        for (int i = 0; i < cityCount(); ++i)
            if (cityAt(i)->status == cityStatus::own) {
                own = i;
                break;
            }
        currentCityIndex = static_cast<uint8_t>(own);
        panelCityNr = static_cast<uint8_t>(own);
        if (eng::Engine::r->ui.shown("cityPanel")) openCityPanel(own);
    }
}

// Opens the panel for sending soldiers against the panel's city. The refusals all come before
// forcePause, so a refused call leaves the clock as it was. After that, either dispatch or
// cancelDispatch has to follow, because they hide the panel and call returnPausePlay.
void WorldScript::displayDispatchPanel(int32_t type) {
    City* c = panelCity();
    if (!c) return;
    if (InventoryScript::r->items.currentArmySize == 0) {
        UIScript::r->infoBox("No soldiers available!");
        return;
    }
    if (InventoryScript::r->items.authority <= 3) {
        UIScript::r->infoBox("Not enough authority!");
        return;
    }
    // A record that names this same city passes, so the panel can be opened again for the enemy it
    // has already marked.
    if (conflictData.running() && conflictData.enemyCity != panelCityNr) {
        eng::log("displayDispatchPanel: another conflict is running");
        return;
    }
    TimeScript::r->forcePause();
    eng::Engine::r->ui.show("dispatchPanel");
    // Marking the enemy makes running() true while battleType is still 99, which keeps customRaid
    // from starting a conflict while the player decides. cancelDispatch takes the mark back.
    if (conflictData.enemyCity == 99) conflictData.enemyCity = panelCityNr;
    // The city's status overrules the requested type: asking for 1 (conquer) against a rebel
    // colony gives 2 (quell). Only other cities keep the caller's choice. The result waits in
    // tempType until dispatch copies it into the record.
    if (c->status == cityStatus::overlord)
        tempType = 3;
    else if (c->status == cityStatus::rebelColony || c->status == cityStatus::rebelTributary)
        tempType = 2;
    else
        tempType = type;
    soldiersToDispatch = 0;
    eng::UiPanel& p = panel("dispatchPanel");
    p.label("soldiers").text = "Soldiers to send:  <size=53>0";
    eng::UiSlider& s = p.slider("soldiers");
    s.min = 0;
    s.max = static_cast<float>(InventoryScript::r->items.currentArmySize);
    s.value = 0;
    s.onChange = [this](float) { getNrSoldiers(); };
    p.button("send").visible = true;
    static const char* words[] = {"Raid ", "Conquer ", "Quell rebellion in ", "Break free from "};
    std::string word = tempType >= 0 && tempType <= 3 ? words[tempType] : "";
    // The two figures are the fixed lower and upper bounds, not rolls, so opening the panel again
    // doesn't change them. The real number is rolled in dispatch.
    std::string title = word + c->name + StandardColors::r->mediumGreyTxt +
                        "\n<size=30>They will have between  " +
                        str(getEnemySoldiers(panelCityNr, false, true)) + "  and  " +
                        str(getEnemySoldiers(panelCityNr, true, false)) + "  soldiers";
    if (c->towers == 1) title += "\nand one tower";
    if (c->towers == 2) title += "\nand two towers";
    p.label("title").text = title;
}

void WorldScript::getNrSoldiers() {
    float v = panel("dispatchPanel").slider("soldiers").value;
    // The slider works in floats and soldiers are whole, so 7.9 sends 7.
    soldiersToDispatch = static_cast<int32_t>(std::trunc(v));
    panel("dispatchPanel").label("soldiers").text = "Soldiers to send:  <size=53>" + str(soldiersToDispatch);
}

// Turns the choice made in the panel into a running expedition. All checks come before the first
// change, so a refusal takes no soldiers and no authority and leaves the panel open.
void WorldScript::dispatch() {
    // The army may have shrunk since the slider was set: with 30 chosen and 25 left, 25 go.
    int32_t n = std::min(soldiersToDispatch, InventoryScript::r->items.currentArmySize);
    if (n <= 0) {
        UIScript::r->infoBox("Not enough soldiers!");
        return;
    }
    if (!cityAt(conflictData.enemyCity)) {
        eng::log("dispatch: no enemy city");
        return;
    }
    conflictData.playerSoldiers = n;
    // The soldiers leave the city's count now; armyReturns adds the survivors back.
    InventoryScript::r->changeCurrentArmySize(-n, true, false);
    conflictData.enemySoldiers = getEnemySoldiers(conflictData.enemyCity);
    // A departure in month 40 with a roll of 4 puts the battle in month 44.
    conflictData.battleMonth = TimeScript::r->totalMonths + rnd().range(3, 5);
    conflictData.armyHome = false;
    // From here on the record has a type, so cancelDispatch will no longer clear the enemy.
    conflictData.battleType = static_cast<uint8_t>(tempType);
    eng::Engine::r->ui.hide("dispatchPanel");
    eng::Engine::r->ui.hide("interractionPanel");
    // Goes with the test in displayDispatchPanel, which asks for more than 3 authority before the
    // panel opens.
    InventoryScript::r->changeAuthority(-4, true);
    UIScript::r->announcement("Army is marching!");
    SoundScript::r->playDispatch();
    TimeScript::r->returnPausePlay();
    // Queued last, when the record, the army and the authority all hold their new values.
    GlobalScript::r->queueSave(0);
}

// Closing the panel over an expedition already under way leaves its record alone, since battleType
// is then set.
void WorldScript::cancelDispatch() {
    // The panel named the enemy; nothing was sent, so no conflict remains.
    if (conflictData.battleType == 99) conflictData.enemyCity = 99;
    eng::Engine::r->ui.hide("dispatchPanel");
    TimeScript::r->returnPausePlay();
}

// Announces the battle and offers the choices that fit it. With testing set, the building in hand,
// the sound and the clock are left alone, but the panel and the record are still filled in. A
// record without a city or a type is cleared instead of shown.
void WorldScript::beforeBattle(bool testing) {
    City* e = cityAt(conflictData.enemyCity);
    if (!e || conflictData.battleType == 99) {
        eng::log("beforeBattle: no conflict to fight");
        endConflict();
        return;
    }
    eng::UiPanel& p = panel("battleAnnouncement");
    eng::Engine::r->ui.show("battleAnnouncement");
    if (!testing) {
        ConstructionScript::r->cancelBld();
        SoundScript::r->playBeginBattle();
        TimeScript::r->forcePause();
    }
    ConflictData& cd = conflictData;
    if (defence(cd.battleType)) {
        cd.northernBattle = GlobalScript::r->currentEpisode().northernBattle;
        // A defence rolls its enemy only now, while an attack keeps the number rolled in dispatch.
        cd.enemySoldiers = getEnemySoldiers(cd.enemyCity);
        // Eases larger ousters a little: 16 soldiers become 13, while 15 stay 15. This must come
        // before the bribe is priced, which goes by the reduced number.
        if (cd.battleType == 6 && cd.enemySoldiers > 15) cd.enemySoldiers -= 3;
        // Three silver a soldier plus a fixed part: 20 soldiers cost 65, or 85 when they come from
        // a former overlord.
        bribeAmount = cd.enemySoldiers * 3 + (e->status == cityStatus::formerOverlord ? 25 : 5);
        p.button("surrender").visible = true;
        p.button("bribe").visible = true;
        p.button("fight").visible = true;
        p.button("bribe").label = str(bribeAmount) + "  <sprite=8>";
        // Without an army only surrender and bribe remain. The fight button has to be switched off
        // after it was switched on above.
        if (InventoryScript::r->items.currentArmySize <= 0) {
            p.button("fight").visible = false;
            p.label("text").text = "Enemy spotted!<size=32>\n\nAn army of " + str(cd.enemySoldiers) +
                                   " soldiers from " + e->name +
                                   " is approaching our city, but without an army we stand defenseless!";
        } else {
            cd.playerSoldiers = InventoryScript::r->items.currentArmySize;
            p.label("text").text = "Enemy spotted!<size=32>\n\nAn army of " + str(cd.enemySoldiers) +
                                   " soldiers from " + e->name +
                                   " is approaching our city, what should we do?!";
        }
    } else {
        p.label("text").text =
            "Our army has arrived!<size=32>\n\n" + e->name +
            " is now only a short march away. But before we conquer it the enemy army will have to be defeated!";
        cd.northernBattle = true;
        // surrender and bribe do nothing in an attack, so their buttons are hidden; the panel may
        // still show them from an earlier defence.
        p.button("surrender").visible = false;
        p.button("bribe").visible = false;
        p.button("fight").visible = true;
    }
}

void WorldScript::goToBattle() {
    if (!cityAt(conflictData.enemyCity) || conflictData.battleType == 99) {
        eng::log("goToBattle: no conflict to fight");
        // The announcement held the clock: without its conflict nothing else would release it.
        if (dropStaleConflictPanels()) TimeScript::r->returnPausePlay();
        return;
    }
    // A defence leaves the world map at once, and the first one explains the battle, which prefs
    // remembers. An attack goes through BattleScript's fade instead.
    if (defence(conflictData.battleType)) {
        if (worldOpen) closeWorldNow();
        eng::Prefs& prefs = eng::Engine::r->prefs;
        if (prefs.getString("battleExpl") != "yes") {
            prefs.setString("battleExpl", "yes");
            TutorialScript::r->inGameBattleExplain();
        }
    } else {
        BattleScript::r->startFade();
    }
    eng::Engine::r->ui.hide("battleAnnouncement");
    // The city's panels and its interface make way for the battle.
    eng::Engine::r->ui.hide("bldPanel");
    ConstructionScript::r->closeSpecialPanels();
    UIScript::r->showCityInterface(false);
    SoundScript::r->playButtonPress();
    SoundScript::r->beginBattle();
    // Gets the record as beforeBattle or dispatch filled it, once the city's panels and interface
    // are out of the way.
    BattleScript::r->setupBattle(conflictData);
}

// Settles a defence as a lost battle. The type has to be noted before handleBattleOutcome runs,
// because that call clears the record of a defence and the ouster could no longer be told from the
// rest.
void WorldScript::surrender() {
    if (!defence(conflictData.battleType)) return;
    // Giving in to an ouster ends the game, whose panel keeps the clock stopped.
    bool ousted = conflictData.battleType == 6;
    eng::Engine::r->ui.hide("battleAnnouncement");
    conflictData.playerWon = false;
    handleBattleOutcome();
    SoundScript::r->playBattleLoose();
    endConflict();
    if (!ousted) TimeScript::r->returnPausePlay();
}

void WorldScript::bribe() {
    if (!defence(conflictData.battleType)) return;
    if (InventoryScript::r->items.treasury < bribeAmount) {
        UIScript::r->infoBox("Not enough silver!");
        return;
    }
    // Clearing the record first keeps the later handleBattleOutcome from applying a win or a loss:
    // it finds type 99, falls to the default case and goes on to refresh the city panel. The price
    // survives because bribeAmount is not part of the record.
    endConflict();
    eng::Engine::r->ui.hide("battleAnnouncement");
    InventoryScript::r->changeTreasury(-bribeAmount, true);
    SoundScript::r->playBuySell();
    UIScript::r->message("Enemy bribed!", "Our deep coffers have saved the day!", 0, "");
    handleBattleOutcome();
    TimeScript::r->returnPausePlay();
}

// Applies the result to the enemy city by battle type and playerWon. cd refers to the live record,
// so its fields fall back to their defaults once endConflict has run. Expeditions keep theirs,
// because armyReturns still needs the type, the losses and the city.
void WorldScript::handleBattleOutcome() {
    ConflictData& cd = conflictData;
    City* e = cityAt(cd.enemyCity);
    uint8_t nr = cd.enemyCity;
    if (e) {
        const std::string& name = e->name;
        switch (cd.battleType) {
            case 0:
                // A raid costs the same opinion won or lost; the loot is handed over later, in
                // armyReturns.
                changeOpinion(nr, -5);
                break;
            case 1:
                if (!cd.playerWon) {
                    changeOpinion(nr, -5);
                } else {
                    setOpinion(*e, 1);
                    e->status = cityStatus::tributary;
                    UIScript::r->message(
                        name + " conquered!",
                        "Our victorious army managed to conquer " + name +
                            " thanks to your brilliant leadership! " + name +
                            " must now pay us an annual tribute, further empowering our city!",
                        0, "");
                    setIconMarkers(nr);
                }
                break;
            case 2:
                if (cd.playerWon) {
                    setOpinion(*e, 1);
                    // Each kind of rebel goes back to what it was, a colony or a tributary; other
                    // statuses stay as they are.
                    if (e->status == cityStatus::rebelColony) e->status = cityStatus::colony;
                    if (e->status == cityStatus::rebelTributary) e->status = cityStatus::tributary;
                    e->rebellionMonths = 0;
                    UIScript::r->message(
                        "Rebellion in " + name + " quelled!",
                        "The pathetic uprising in " + name +
                            " has come to an end thanks to our superior army! We can now expect our tribute to arrive as it used to.",
                        0, "");
                } else {
                    UIScript::r->message(
                        "Rebellion in " + name + " continues!",
                        "Somehow the rebel scum in " + name +
                            " managed to defeat our army. It would seem like the uprising will continue there for quite some time.",
                        2, "");
                    // A lost attempt changes only the opinion; the status and rebellionMonths
                    // stay, so the rebellion goes on.
                    changeOpinion(nr, -2);
                }
                break;
            case 3:
                if (!cd.playerWon) {
                    changeOpinion(nr, -5);
                } else {
                    changeOpinion(nr, -1);
                    e->status = cityStatus::independent;
                    UIScript::r->message("Independance!", "", 0, "");
                }
                break;
            case 4:
                if (cd.playerWon)
                    UIScript::r->message(
                        "Raid averted!",
                        "Our city has been spared! The enemy army was turned back, getting none of our valuable resources!",
                        0, "");
                else
                    raidOnPlayer(*e);
                break;
            case 5:
                if (cd.playerWon) {
                    UIScript::r->message("Conquest averted!",
                                         "The enemy army was turned back, thus halting " + name +
                                             "'s ambition for more land to call its own.",
                                         0, "");
                } else {
                    // There may be only one overlord. The old one steps down before the new one is
                    // named, or the loop would demote the conqueror too.
                    for (int i = 0; i < cityCount(); ++i)
                        if (cityAt(i)->status == cityStatus::overlord)
                            cityAt(i)->status = cityStatus::formerOverlord;
                    e->status = cityStatus::overlord;
                    // Only a negative opinion is lifted to 1; a conqueror who already liked us
                    // keeps the better value.
                    if (e->opinion < 0) setOpinion(*e, 1);
                    City* p = getPlayerCity();
                    if (!p) p = cityAt(0);
                    // Tribute is paid in the city's first selling good, or in silver when it has
                    // none.
                    std::string g = p->sellTypeA.empty() ? "silver" : p->sellTypeA;
                    UIScript::r->message(
                        "Defeat!",
                        "The army from " + name +
                            " has conquered our city! We must now pay them an annual tribute of " +
                            str(p->tributeAmount) + " " + g + " " + UIScript::r->getTxtSprite(g) +
                            " Oh the shame!",
                        0, "");
                    GlobalScript::r->checkgoals();
                }
                break;
            case 6:
                if (!cd.playerWon) {
                    GlobalScript::r->gameOver(0);
                } else {
                    UIScript::r->message(
                        "Independance gained!",
                        "We sent our old overlord marching back to their city defeated and humiliated. They have therefore been forced to accept our city as independent once more!",
                        0, "");
                    e->status = cityStatus::independent;
                }
                break;
            default:
                break;
        }
    }
    // An expedition's record lives on until the army is home.
    if (defence(cd.battleType)) endConflict();
    // Comes after endConflict, which may have moved currentCityIndex from the army entry to the
    // player's city.
    if (eng::Engine::r->ui.shown("cityPanel")) updateCityPanel(currentCityIndex);
}

// Takes all the silver and the whole stock of a single good. Food sets the mark to beat, and each
// dearer good then competes with its stock times its weight.
void WorldScript::raidOnPlayer(City& enemy) {
    // A treasury below zero counts as 0; otherwise taking a negative sum would pay off the debt.
    int silver = std::max(0, InventoryScript::r->items.treasury);
    std::string good = "nothing";
    int amount = 0;
    if (InventoryScript::r->checkItem("food") > 0) {
        good = "food";
        amount = InventoryScript::r->checkItem("food");
    }
    // Dearer goods are worth taking even in smaller amounts.
    static const std::pair<const char*, double> weighted[] = {
        {"wool", 1.1},   {"oil", 1.2},    {"lumber", 1.3},   {"marble", 1.4},
        {"bronze", 1.6}, {"weapon", 2.0}, {"sculpture", 2.2}};
    for (const auto& [g, f] : weighted) {
        int stock = InventoryScript::r->checkItem(g);
        // The weighted stock is held against the plain amount chosen so far. With 100 food, 95
        // wool counts as 104.5 and wins with amount 95; then 80 oil counts as 96 and wins in turn.
        if (stock * f > amount) {
            good = g;
            amount = stock;
        }
    }
    InventoryScript::r->changeTreasury(-silver, true);
    if (amount > 0) InventoryScript::r->changeStockpile(good, -amount, true);
    UIScript::r->message("Raid!",
                         "The army from " + enemy.name + " has raided our city, stealing " + str(silver) +
                             " silver and " + str(amount) + " " + good +
                             " from us! We must do our best to recover from this terrible setback!",
                         0, "");
}

// Closes an expedition: reports the losses, hands over any loot, puts the survivors back into the
// army and frees the record. With 40 sent and 12 lost, 28 return.
void WorldScript::armyReturns() {
    ConflictData& cd = conflictData;
    int sent = cd.playerSoldiers;
    int lost = cd.playerLosses;
    if (cd.playerWon)
        UIScript::r->message("Victorious soldiers return!",
                             "Our glorious army is back. It suffered " + str(lost) +
                                 " casualties in the great battle, so " + str(sent - lost) +
                                 " out of the original " + str(sent) + " soldiers have returned.",
                             0, "");
    else
        UIScript::r->message("Defeated soldiers return!",
                             "Our humbled army has come back. It suffered " + str(lost) +
                                 " casualties in the disastrous battle, so " + str(sent - lost) +
                                 " out of the original " + str(sent) + " soldiers have returned.",
                             0, "");
    // Only a won raid brings loot, and it must be handed out while the record still names the
    // city.
    if (cd.battleType == 0 && cd.playerWon)
        if (City* raided = cityAt(cd.enemyCity)) raidLoot(*raided);
    // Survivors come home even beyond the army's capacity.
    InventoryScript::r->changeCurrentArmySize(std::max(0, sent - lost), true, false);
    // Last, because the steps above read the record; after this another conflict may start.
    endConflict();
}

// Draws up to two goods and some silver for a won raid. The goods are those the raided city sells,
// and an empty type is skipped with its amount left at 0.
void WorldScript::raidLoot(City& raided) {
    int amounts[2] = {0, 0};
    const std::string* goods[2] = {&raided.sellTypeA, &raided.sellTypeB};
    for (int k = 0; k < 2; ++k) {
        if (goods[k]->empty()) continue;
        // The answer of largestPossible, not the roll, is what gets added and later named in the
        // message.
        amounts[k] = InventoryScript::r->largestPossible(static_cast<uint8_t>(rnd().range(5, 14)), false);
        if (amounts[k] > 0) InventoryScript::r->changeStockpile(*goods[k], amounts[k], true);
    }
    int silver = rnd().range(20, 49);
    // Makes up for a poor haul of goods: with 3 of one and none of the other, a roll of 30 silver
    // becomes 90.
    if (amounts[0] <= 4 && amounts[1] <= 4) silver *= 3;
    InventoryScript::r->changeTreasury(silver, true);
    std::vector<std::string> parts;
    for (int k = 0; k < 2; ++k)
        if (amounts[k] > 0) parts.push_back(str(amounts[k]) + " " + *goods[k]);
    std::string silverPart = str(silver) + " silver";
    std::string list;
    // Gives "12 wool, 8 oil, and 30 silver" for two goods, "12 wool and 30 silver" for one, and
    // the silver alone for none.
    if (parts.size() == 2)
        list = parts[0] + ", " + parts[1] + ", and " + silverPart;
    else if (parts.size() == 1)
        list = parts[0] + " and " + silverPart;
    else
        list = silverPart;
    UIScript::r->message("Raided loot arrives!",
                         "Our triumphant army has brought with them " + list +
                             " which was taken by force from " + raided.name + ".",
                         0, "");
}

// Schedules a raid by the given city, unless another conflict holds the record. In month 10 with
// months = 3, the warning is due in month 13 and the battle in month 14, which the message
// announces as 4 months away.
void WorldScript::customRaid(int32_t months, int32_t city) {
    City* c = cityAt(city);
    if (!c) {
        eng::log("customRaid: no city " + str(city));
        return;
    }
    if (conflictData.running()) {
        eng::log("customRaid: a conflict is running");
        return;
    }
    int32_t m = TimeScript::r->totalMonths;
    // Setting the enemy and the type at once makes running() true through the waiting months, so a
    // second raid can't overwrite this one.
    conflictData.enemyCity = static_cast<uint8_t>(city);
    conflictData.battleType = 4;
    conflictData.battleMonth = m + months + 1;
    // Holds the month of the coming battle, not the month in which the raid was ordered.
    lastAiAttack = conflictData.battleMonth;
    waitingInterractions.push_back(Interraction{"aiAttackWarning", m + months, static_cast<uint8_t>(city)});
    UIScript::r->message(
        "Raiders from " + c->name,
        "Rumour has it that a group of " + c->adjective +
            "s is preparing to raid our city! We should shore up our defenses as the enemy army is expected to arrive in " +
            str(months + 1) + " months!",
        0, "");
}
