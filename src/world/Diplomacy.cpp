// Diplomatic messages: gifts, requests, paid requests, independence and attack warnings.
#include <algorithm>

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
}  // namespace

// Queues a message from the player to the city shown in the panel. Nothing reaches the city here:
// checkWaitingInterractions picks the entry up a month later and dispatches on the same type
// string, so a new type needs a branch there too. Gifts are paid for by the caller beforehand,
// while the authority for breakFree is checked and spent here.
void WorldScript::addDipInter(const std::string& type) {
    City* c = panelCity();
    if (!c) {
        eng::log("addDipInter: no city in the panel");
        return;
    }
    uint8_t nr = panelCityNr;
    // Tested before anything is queued or changed, so a refusal leaves no trace. Exactly 4
    // authority is enough and leaves 0.
    if (type == "breakFree" && InventoryScript::r->items.authority < 4) {
        UIScript::r->infoBox("Not enough authority!");
        return;
    }
    int32_t m = TimeScript::r->totalMonths;
    // Sent in month 20, the entry carries arrival month 21.
    waitingInterractions.push_back(Interraction{type, m + 1, nr});
    // Meeting a request leaves lastInterraction as it was; gifts, demands and breakFree overwrite
    // it with the current month.
    if (type != "requestMet") c->lastInterraction = m;
    if (type == "breakFree") {
        InventoryScript::r->changeAuthority(-4, true);
        // Has to be set now: when the breakFree entry arrives, aiAttackWarning takes the attacker
        // from conflictData.enemyCity and not from the queued entry.
        conflictData.enemyCity = nr;
        // Breaking free also drops whatever this city was requesting, and the request panel is
        // hidden with it.
        c->requestAmount = 0;
        c->requestType.clear();
        c->requestDeadline = -1;
        eng::Engine::r->ui.hide("requestPanel");
        UIScript::r->announcement("Declared independance!");
    }
    // rfind with position 0 can only match at the start of the string, so it works as a prefix
    // test and covers gift0 to gift2 and demand0 to demand2. breakFree matches none of these
    // because it has announced itself above.
    if (type == "requestMet")
        UIScript::r->announcement("Request met!");
    else if (type.rfind("gift", 0) == 0)
        UIScript::r->announcement("Gift sent!");
    else if (type.rfind("demand", 0) == 0)
        UIScript::r->announcement("Request sent!");
    updateCityPanel(nr);
    GlobalScript::r->queueSave(0);
}

// Delivers the entries due this month. The match on arrivalMonth is exact, so this has to run in
// each month that totalMonths passes through; an entry whose month is skipped stays in the list
// undelivered.
void WorldScript::checkWaitingInterractions() {
    int32_t m = TimeScript::r->totalMonths;
    // From the last entry to the first; handlers may append new entries behind the walk.
    for (size_t k = waitingInterractions.size(); k-- > 0;) {
        // The index is tested again on each step because the handlers called below work on the
        // same vector.
        if (k >= waitingInterractions.size() || waitingInterractions[k].arrivalMonth != m) continue;
        // Copied and erased before its handler runs: a handler may push_back, which can reallocate
        // the vector and would leave a reference dangling. With entries A, B, C and k at 2, C is
        // erased, a new D lands at index 2, and the walk goes on with B at 1 without visiting D.
        Interraction in = waitingInterractions[k];
        waitingInterractions.erase(waitingInterractions.begin() + static_cast<long>(k));
        if (in.type == "gift0" || in.type == "gift1" || in.type == "gift2")
            sendGift(in.city, in.type);
        else if (in.type == "demand0" || in.type == "demand1" || in.type == "demand2")
            demand(in.city, in.type);
        else if (in.type == "requestMet")
            requestMetResponse(in.city);
        else if (in.type == "aiAttackWarning")
            aiAttackWarning(conflictData.battleType, false);
        else if (in.type == "breakFree") {
            // The breakFree message starts the overlord's invasion: type 6 with firstWarning set
            // fixes the battle month and queues the later reminder, which comes back through the
            // aiAttackWarning branch above.
            aiAttackWarning(6, true);
            changeOpinion(in.city, -5);
        } else
            eng::log("ERROR: interraction of type ' " + in.type + " ' does not exist");
    }
}

// Takes payment for a gift at once; the opinion gain follows when sendGift runs on arrival. Kind 2
// is silver, 0 and 1 are the goods the city buys, and other values do nothing.
void WorldScript::sendGiftInterraction(int32_t kind) {
    City* c = panelCity();
    if (!c) return;
    // Checked before payment, so nothing is spent on a city already at 10.
    if (c->opinion >= 10) {
        UIScript::r->infoBox("Max opinion reached!");
        return;
    }
    if (kind == 2) {
        if (InventoryScript::r->items.treasury >= savedGiftCostSilver) {
            // Payment comes before addDipInter, which refreshes the city panel and queues a save,
            // so both follow the deduction.
            InventoryScript::r->changeTreasury(-savedGiftCostSilver, true);
            addDipInter("gift2");
            SoundScript::r->playBuySell();
        } else {
            UIScript::r->infoBox("Not enough silver!");
        }
    } else if (kind == 0 || kind == 1) {
        const std::string& good = kind == 0 ? c->buyTypeA : c->buyTypeB;
        int32_t price = kind == 0 ? savedGiftCostResourceA : savedGiftCostResourceB;
        // No such need, or a good without a value: no gift is offered.
        if (good.empty() || price <= 0) return;
        if (InventoryScript::r->checkItem(good) >= price) {
            InventoryScript::r->changeStockpile(good, -price, true);
            addDipInter(kind == 0 ? "gift0" : "gift1");
        } else {
            UIScript::r->infoBox("Not enough resources!");
        }
    }
}

// Asks the panel city for goods (0 and 1) or silver (2). Asking costs nothing up front; the price
// is the opinion lost when demand handles the arrival.
void WorldScript::demandInterraction(int32_t kind) {
    if (TutorialScript::r->tutorialActive) {
        UIScript::r->infoBox("Can't do that in tutorial", -20, 0);
        return;
    }
    City* c = panelCity();
    if (!c) return;
    // Silver needs no such test, since it does not depend on what the city sells.
    if ((kind == 0 && c->sellTypeA.empty()) || (kind == 1 && c->sellTypeB.empty())) return;
    // The range check keeps the built string to demand0, demand1 or demand2, the names the
    // dispatcher knows.
    if (kind >= 0 && kind <= 2) addDipInter("demand" + str(kind));
}

float WorldScript::getDemandChance() {
    City* c = panelCity();
    return c ? getDemandChance(*c) : 0.0f;
}

// Chance that a demand is accepted, as a fraction. One point of military difference weighs as much
// as one point of opinion, 0.1 each. With strength 12 against 10 and opinion 2 the result is 0.2 +
// 0.15 + 0.2 = 0.55, or 0.65 if the city can trade. The result is not clamped and may fall below 0
// or rise above 1, so code that displays it must limit it.
float WorldScript::getDemandChance(const City& c) {
    float p = static_cast<float>(getPlayerMilStr());
    float chance =
        (p - static_cast<float>(c.militaryStr)) * 0.1f + 0.15f + static_cast<float>(c.opinion) * 0.1f;
    // Taking off a full 1.0 means a rebel agrees only if strength and opinion are strongly in the
    // player's favour.
    if (c.status == cityStatus::rebelColony || c.status == cityStatus::rebelTributary) chance -= 1.0f;
    if (c.status == cityStatus::tributary) chance += 0.1f;
    if (c.canTrade) chance += 0.1f;
    return chance;
}

void WorldScript::sendGift(uint8_t city, const std::string& type) {
    City* c = cityAt(city);
    if (!c) return;
    // Read before changeOpinion, because the message shows the old and the new value side by side.
    int before = c->opinion;
    changeOpinion(city, 1);
    refreshIfShown(*c);
    std::string good = type == "gift0" ? c->buyTypeA : (type == "gift1" ? c->buyTypeB : "silver");
    UIScript::r->message("Thanks from " + c->name + " for gift",
                         "The gift of " + good + " we recently sent to " + c->name +
                             " was greatly appriciated and has increased their opinion of us!",
                         0,
                         c->adjective + " opinion increased by 1\n" + StandardColors::r->lightGreyTxt +
                             str(before) + "  -->  " + str(c->opinion));
}

// Resolves a demand on arrival. The opinion cost applies whether the city accepts or refuses, and
// it is taken before the chance is computed, so the roll uses the new opinion: if it drops from 2
// to 1, a chance of 0.55 becomes 0.45.
void WorldScript::demand(uint8_t city, const std::string& type) {
    City* c = cityAt(city);
    if (!c) return;
    changeOpinion(city, -1);
    refreshIfShown(*c);
    float draw = rnd().value();
    // A chance of 1 or more accepts any draw up to 1, and a negative one refuses any draw from 0
    // up.
    if (draw <= getDemandChance(*c)) {
        std::string title = c->name + " accepts our request";
        if (type == "demand0" || type == "demand1") {
            std::string good = type == "demand0" ? c->sellTypeA : c->sellTypeB;
            // The rolled amount passes through largestPossible before it is added; a result of 0
            // leads to the message about full storage.
            int amount =
                InventoryScript::r->largestPossible(static_cast<uint8_t>(3 + rnd().range(0, 6)), false);
            if (good.empty()) amount = 0;
            if (amount > 0) InventoryScript::r->changeStockpile(good, amount, true);
            if (amount >= 1) {
                // Read after the goods were added, so the old stock is found by subtraction: 12
                // now with 5 received is shown as 7 --> 12.
                int stock = InventoryScript::r->checkItem(good);
                UIScript::r->message(
                    title,
                    "The ruler of " + c->name + " has wisely complied with our request, sending " +
                        str(amount) + " " + good +
                        " to us. However, the request has naturally lowered their opinion of us.",
                    0,
                    "+" + str(amount) + " " + good + "\n" + StandardColors::r->lightGreyTxt +
                        str(stock - amount) + "  -->  " + str(stock));
            } else {
                UIScript::r->message(
                    title,
                    "The ruler of " + c->name +
                        " has wisely complied with our request. However, we could not accept their goods as our storage spaces are full!",
                    0, "");
            }
        } else {
            int silver = 10 + rnd().range(0, 29);
            InventoryScript::r->changeTreasury(silver, true);
            int t = InventoryScript::r->items.treasury;
            UIScript::r->message(
                title,
                "The ruler of " + c->name + " has wisely complied with our request, sending " + str(silver) +
                    " silver to us. However, the request has naturally lowered their opinion of us.",
                0,
                "+" + str(silver) + " silver\n" + StandardColors::r->lightGreyTxt + str(t - silver) +
                    "  -->  " + str(t));
        }
    } else {
        UIScript::r->message(
            c->name + " refuses our request",
            "The " + c->adjective +
                "s have refused our humble request, calling it an insult, this has naturally lowered their opinion of us. Their stupidity knows no bounds!",
            0, "");
    }
}

// Answers a request the player has met. An overlord treats it as tribute due and warms to the
// player only on a draw of 0.25 or less; a city of another status gets the opinion change each
// time.
void WorldScript::requestMetResponse(uint8_t city) {
    City* c = cityAt(city);
    if (!c) return;
    int before = c->opinion;
    std::string title, text;
    if (c->status == cityStatus::overlord) {
        if (rnd().value() <= 0.25f) {
            changeOpinion(city, 1);
            title = c->name + " trusts us more";
            text =
                "Our recent tribute payment to " + c->name +
                " seem to have given them the impression that we are loyal subjects, their opinion of us has therefore improved.";
        } else {
            UIScript::r->message(
                c->name + " acknowledges our tribute",
                "A message from " + c->name +
                    " states that our tribute has been received, and that they will expect the same tribute next year...",
                0, "");
            // Leaves early because opinion has not changed, so the shared message with its +1 line
            // must not be shown.
            return;
        }
    } else {
        changeOpinion(city, 1);
        title = c->name + " thinks higher of us";
        text = "The relation between our city and " + c->name +
               " has improved due to us meeting their request. Our generosity is quite impressive!";
    }
    refreshIfShown(*c);
    UIScript::r->message(title, text, 0,
                         "+1 opinion with " + c->name + "\n" + str(before) + "  -->  " + str(c->opinion));
}

// Runs twice for one attack. The first call sets the battle up in conflictData and queues a
// reminder; the second, made when that reminder arrives, only shows a message. Type 4 is a raid, 5
// a conquest that makes us a tributary, 6 an overlord's invasion to remove the player.
void WorldScript::aiAttackWarning(int32_t type, bool firstWarning) {
    City* e = cityAt(conflictData.enemyCity);
    // If the enemy city cannot be found, the first call schedules nothing, and a reminder ends
    // quietly.
    if (!e) {
        if (firstWarning) eng::log("aiAttackWarning: no enemy city");
        return;
    }
    const std::string& name = e->name;
    int32_t m = TimeScript::r->totalMonths;
    if (firstWarning) {
        int a = rnd().range(3, 5);
        // Stored because the reminder is dispatched with conflictData.battleType as its type.
        conflictData.battleType = static_cast<uint8_t>(type);
        conflictData.battleMonth = m + a + 1;
        lastAiAttack = conflictData.battleMonth;
        // The reminder falls one month before the battle. In month 20 with a drawn as 3, it
        // arrives in month 23, the battle is set for month 24, and the text says 4 months.
        waitingInterractions.push_back(Interraction{"aiAttackWarning", m + a, conflictData.enemyCity});
        std::string months = str(a + 1);
        if (type == 6)
            UIScript::r->message(
                name + " seek to oust you from power!",
                "Tired of your insubordinate behaviour " + name +
                    " will launch an invasion to remove you from power, its army will arrive in " + months +
                    " months! If we loose it will mean the end of your rule!",
                1, "");
        else if (type == 5)
            UIScript::r->message(
                name + " prepares to invade us!",
                "Word has reached us that " + name +
                    " is planning to conquer our city, making us their tributary! We must prepare a defense within " +
                    months + " months!",
                1, "");
        else if (type == 4)
            UIScript::r->message(
                name + " wish to raid our city!",
                "Rumour has it that " + name +
                    " is preparing to raid our city! We should shore up our defenses as the enemy army is expected to arrive in " +
                    months + " months!",
                1, "");
        return;
    }
    if (type == 6)
        UIScript::r->message("Enemy army will soon arrive!",
                             "The " + e->adjective +
                                 " army will arrive in just one month! Their aim is to oust you from power!",
                             1, "");
    else if (type == 5)
        UIScript::r->message(
            "Enemy army will soon arrive!",
            "The " + e->adjective +
                " army will arrive in just one month! They desire to subjugate our beloved city!",
            1, "");
    else if (type == 4)
        UIScript::r->message(
            "Enemy army will soon arrive!",
            "The army from " + name + " will arrive in just one month! They seek to raid our fair city!", 1,
            "");
}

// ---------------------------------------------------------------- interaction panel

void WorldScript::openInterraction(const std::string& kind) {
    // Fills the shared interaction panel for either attack or giftDemand. It is shown only at the
    // very end, so the early returns for the tutorial and for an unknown kind do not open it.
    City* c = panelCity();
    if (!c) return;
    eng::UiPanel& p = panel("interractionPanel");
    // Buttons keep their visibility between openings, so all are hidden first and each branch
    // below turns on just what applies.
    for (const char* b : {"raid", "attack", "declare"}) p.button(b).visible = false;
    for (const char* b : {"gift0", "gift1", "gift2", "demand0", "demand1", "demand2"})
        p.button(b).visible = false;
    p.label("giftGroup").visible = false;
    p.label("requestGroup").visible = false;
    const std::string& grey = StandardColors::r->lightGreyTxt;
    uint8_t nr = panelCityNr;
    const ConflictData& cd = conflictData;
    if (kind == "attack") {
        if (TutorialScript::r->tutorialActive) {
            UIScript::r->infoBox("Can't do that in tutorial", -20, 0);
            return;
        }
        // Against an overlord the attack page becomes the declaration of independence.
        if (c->status == cityStatus::overlord) {
            std::string t = "<size=35><b>Declare independance</b>\n<size=30>" + grey;
            // Battle types below 4 are treated as the player's own campaigns, while 4 to 6 are
            // attacks on us. This test precedes the armyHome one so that the player reads the
            // message naming this city rather than the general one.
            if (cd.enemyCity == nr && cd.battleType < 4)
                t += "Your army is already maching towards " + c->name + "!";
            else if (!cd.armyHome)
                t += "The army is already away on campaign!";
            else if (!cd.running()) {
                p.button("declare").visible = true;
                // The 4 shown here must match the authority that addDipInter checks and deducts
                // for breakFree.
                t += "-4 <sprite=10>\n\nBecome an independent state again. This will cause " + c->name +
                     " to attack us for one conclusive battle.";
            } else
                t += "We cannot do that now, a hostile army is marching towards our city!";
            p.label("text").text = t;
        } else {
            std::string t = "<b>Attack</b>\n<size=30>" + grey;
            // Looks through all cities, since having any overlord rules out attacking this one,
            // rebels included.
            bool hasOverlord = false;
            for (int i = 0; i < cityCount(); ++i)
                if (cityAt(i)->status == cityStatus::overlord) hasOverlord = true;
            if (cd.enemyCity == nr && cd.battleType < 4)
                t += "Your army is already marching towards " + c->name + "!";
            else if (!cd.armyHome)
                t += "The army is already away on campaign!";
            else if (!cd.running()) {
                uint8_t s = c->status;
                if (hasOverlord)
                    t += "You must be independent in order to attack another city!";
                else if (s == cityStatus::independent || s == cityStatus::formerOverlord ||
                         s == cityStatus::closed) {
                    t += "-4 <sprite=10>\n\nIf successful this city will become your tributary";
                    p.button("attack").visible = true;
                    p.button("attack").label = "<b>Attack!";
                    p.button("raid").label = "<b>Raid";
                } else if (s == cityStatus::colony)
                    t += "You can only attack a colony if it's rebelling!";
                else if (s == cityStatus::metropolis)
                    t += "You cannot attack your metropolis!";
                else if (s == cityStatus::tributary)
                    t += "You can only attack a vassal if it's rebelling!";
                else if (s == cityStatus::rebelColony || s == cityStatus::rebelTributary) {
                    t += "-4 <sprite=10>\n\nQuell the rebellion in " + c->name;
                    // The same attack button serves conquest and quelling a rebellion, so each
                    // branch sets its label anew.
                    p.button("attack").visible = true;
                    p.button("attack").label = "<size=37>Quell rebellion!";
                }
            } else
                t += "We cannot attack now, a hostile army is marching towards our city!";
            p.label("text").text = t;
        }
    } else if (kind == "giftDemand") {
        // Clamped for display only: 0.55 shows as 55, -0.85 as 0 and 1.3 as 100. The figure uses
        // the current opinion, before the loss that demand applies ahead of its roll.
        int pct = std::clamp(eng::roundHalfEven(static_cast<double>(getDemandChance(*c) * 100.0f)), 0, 100);
        p.label("text").text = "<b>Send gift</b><size=32>\n" + grey +
                               "Improves opinion\n\n\n\n\n<size=40></color><b>Request</b><size=32>\n" + grey +
                               "Lowers opinion\n" + str(pct) + "% success chance";
        p.label("giftGroup").visible = true;
        p.label("requestGroup").visible = true;
        p.button("gift2").visible = true;
        p.button("demand2").visible = true;
        // Mirrors the condition under which sendGiftInterraction returns without a word, so a
        // button that would do nothing stays hidden. The demand buttons below follow
        // demandInterraction in the same way.
        p.button("gift0").visible = !c->buyTypeA.empty() && savedGiftCostResourceA > 0;
        p.button("gift1").visible = !c->buyTypeB.empty() && savedGiftCostResourceB > 0;
        p.button("demand0").visible = !c->sellTypeA.empty();
        p.button("demand1").visible = !c->sellTypeB.empty();
    } else {
        eng::log("openInterraction: unknown kind " + kind);
        return;
    }
    eng::Engine::r->ui.show("interractionPanel");
}
