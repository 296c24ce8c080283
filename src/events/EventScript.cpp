// Random events once a quarter, and the reminders about a patron god and a vacant advisor.
#include "events/EventScript.h"

#include <string>

#include "battle/BattleScript.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/Texts.h"
#include "presentation/UIScript.h"
#include "tutorial/TutStep.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

EventScript* EventScript::r = nullptr;

namespace {
std::string str(int v) { return std::to_string(v); }
eng::Random& rnd() { return eng::Engine::r->random; }
// The colour of a stock line's "before  -->  after".
const std::string& grey() { return StandardColors::r->lightGreyTxt; }

WorldScript* world() { return WorldScript::r; }

// A uniformly chosen city of the world, with its number; null when the world has none.
City* randomCity(uint8_t& nr) {
    if (!world() || world()->cityCount() == 0) return nullptr;
    int k = rnd().range(0, world()->cityCount() - 1);
    nr = static_cast<uint8_t>(k);
    return world()->cityAt(k);
}

void refreshPanelFor(uint8_t nr) {
    if (world() && world()->currentCityIndex == nr && eng::Engine::r->ui.shown("cityPanel"))
        world()->updateCityPanel(nr);
}
}  // namespace

EventScript::EventScript() { r = this; }
EventScript::~EventScript() {
    if (r == this) r = nullptr;
}

void EventScript::start() {}

bool EventScript::roll(float p) {
    chance = p;
    return rnd().value() <= p;
}

void EventScript::chooseRandomEvent() {
    chance = 0;
    if (!TutorialScript::r->tutorialActive) {
        tryEvent(rnd().range(0, nrOfRandomEvents - 1));
        return;
    }
    // While the tutorial runs only its marble gift can come.
    if (!TutorialScript::r->hasGottenMarbleGift && InventoryScript::r->checkItem("marble") < 20 &&
        ConstructionScript::r->nrOfBldsOf(BldType::modestTemple) == 0 && rnd().value() >= 0.5f)
        tutGift();
}

void EventScript::tryEvent(int32_t k) {
    switch (k) {
        case 0:
            request();
            break;
        case 1:
            gift();
            break;
        case 2:
            debtHelp();
            break;
        case 3:
            insult();
            break;
        case 4:
            compliment();
            break;
        case 5:
            theft();
            break;
        case 6:
            badFinances();
            break;
        case 7:
            impressedVisitors();
            break;
        case 8:
            theatreContest();
            break;
        case 9:
            generousDonation();
            break;
        case 10:
            slums();
            break;
        case 11:
            losingFace();
            break;
        case 12:
            financialRelief();
            break;
        case 13:
            authorityRelief();
            break;
        default:
            eng::log("tryEvent: no event slot " + str(k));
            break;
    }
}

void EventScript::request() {
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    City* player = world()->getPlayerCity();
    if (!player) return;
    if (c->status == cityStatus::own || c->status == cityStatus::closed || c->status == cityStatus::overlord)
        return;
    if (c->requestDeadline != -1 || !c->visable || TimeScript::r->totalMonths < 36) return;
    float p = 0;
    std::string tone;
    switch (c->status) {
        case cityStatus::independent:
            p = 0.2f;
            tone = c->opinion < 0 ? "demand" : (c->opinion <= 4 ? "request" : "plea");
            break;
        case cityStatus::colony:
        case cityStatus::metropolis:
        case cityStatus::tributary:
            p = 0.1f;
            tone = c->opinion <= 0 ? "request" : "plea";
            break;
        case cityStatus::formerOverlord:
            p = 0.4f;
            tone = c->opinion < 9 ? "demand" : "request";
            break;
        default:
            return;  // rebelling cities ask nothing
    }
    if (!roll(p)) return;
    std::string type, word;
    int amount = 0;
    if (rnd().value() < 0.25f || player->sellTypeA.empty()) {
        type = "silver";
        word = txt::eventRequestSilverWord;
    } else {
        type = player->sellTypeA;
        if (!player->sellTypeB.empty() && rnd().value() >= 0.5f) type = player->sellTypeB;
        word = txt::eventRequestGoodsWord;
        // Nobody asks for what they make themselves.
        if (c->sellTypeA == type || c->sellTypeB == type) return;
    }
    amount = type == "silver" ? rnd().range(10, 29) : rnd().range(2, 4);
    int m = rnd().range(6, 11);
    c->requestDeadline = TimeScript::r->totalMonths + m;
    c->requestType = type;
    c->requestAmount = amount;
    refreshPanelFor(nr);
    std::string effect = txt::fmt<txt::eventRequestEffect>(amount, UIScript::r->getTxtSprite(type), c->name);
    const std::string& name = c->name;
    if (tone == "plea")
        UIScript::r->message(txt::fmt<txt::eventPleaTitle>(name),
                             txt::fmt<txt::eventPleaText>(name, amount, type, m), 2, effect);
    else if (tone == "request")
        UIScript::r->message(txt::fmt<txt::eventRequestTitle>(name, word),
                             txt::fmt<txt::eventRequestText>(c->adjective, amount, type, m), 2, effect);
    else
        UIScript::r->message(txt::fmt<txt::eventDemandTitle>(name, word),
                             txt::fmt<txt::eventDemandText>(name, amount, type, m), 2, effect);
}

void EventScript::gift() {
    if (TimeScript::r->totalMonths < 12) return;
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    if (c->status == cityStatus::own || c->status == cityStatus::formerOverlord ||
        c->status == cityStatus::closed || !c->visable)
        return;
    int n = InventoryScript::r->largestPossible(5, false);
    if (n == 0 || c->sellTypeA.empty() || c->opinion < 5) return;
    if (!roll(static_cast<float>(c->opinion) * 0.04f)) return;
    const std::string& good = c->sellTypeA;
    int old = InventoryScript::r->checkItem(good);
    InventoryScript::r->changeStockpile(good, n, true);
    UIScript::r->message(txt::fmt<txt::eventGiftTitle>(c->name),
                         txt::fmt<txt::eventGiftText>(n, good, c->name), 0,
                         txt::fmt<txt::eventGainEffect>(n, good, UIScript::r->getTxtSprite(good), grey(), old,
                                                        InventoryScript::r->checkItem(good)));
}

// Would need months of treasury deficit counted, which nothing counts: it never happens.
void EventScript::debtHelp() {}

void EventScript::insult() {
    if (TimeScript::r->totalMonths < 12) return;
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    if (c->status == cityStatus::own || c->status == cityStatus::closed || !c->visable || c->opinion <= -10)
        return;
    float p = c->status == cityStatus::formerOverlord ? 0.6f
                                                      : (c->status == cityStatus::independent ? 0.1f : 0.05f);
    if (!roll(p)) return;
    world()->changeOpinion(nr, -1);
    refreshPanelFor(nr);
    UIScript::r->message(
        txt::fmt<txt::eventInsultTitle>(c->name), txt::fmt<txt::eventInsultText>(c->name), 0,
        txt::fmt<txt::opinionLoweredEffect>(c->adjective, grey(), c->opinion + 1, c->opinion));
}

void EventScript::compliment() {
    if (TimeScript::r->totalMonths < 12) return;
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    uint8_t s = c->status;
    if (s == cityStatus::own || s == cityStatus::rebelColony || s == cityStatus::rebelTributary ||
        s == cityStatus::formerOverlord || s == cityStatus::closed || !c->visable || c->opinion >= 10)
        return;
    bool subject = s == cityStatus::colony || s == cityStatus::metropolis || s == cityStatus::tributary;
    if (!roll(subject ? 0.2f : 0.1f)) return;
    world()->changeOpinion(nr, 1);
    refreshPanelFor(nr);
    UIScript::r->message(
        txt::fmt<txt::eventComplimentTitle>(c->name), txt::fmt<txt::eventComplimentText>(c->name), 0,
        txt::fmt<txt::opinionRaisedEffect>(c->adjective, grey(), c->opinion - 1, c->opinion));
}

void EventScript::theft() {
    if (InventoryScript::r->items.authority >= 0) return;
    if (!roll(0.25f)) return;
    static const char* goods[] = {"food", "wool", "oil", "lumber", "marble", "bronze", "weapon", "sculpture"};
    std::string good = goods[rnd().range(0, 7)];
    int b = InventoryScript::r->checkItem(good);
    if (b < 2) return;
    int lost = b / 2;
    InventoryScript::r->changeStockpile(good, -lost, true);
    UIScript::r->message(
        txt::eventTheftTitle, txt::fmt<txt::eventTheftText>(lost, good), 0,
        txt::fmt<txt::eventLossEffect>(lost, good, UIScript::r->getTxtSprite(good), b, b - lost));
}

void EventScript::badFinances() {}

void EventScript::impressedVisitors() {
    if (ConstructionScript::r->nrOfBldsComplOf(BldType::theatre) == 0) return;
    if (!roll(0.1f)) return;
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    // Praise cannot lift an opinion that is already as high as it goes.
    if (c->status == cityStatus::own || !c->visable || c->opinion >= 10) return;
    int before = c->opinion;
    world()->changeOpinion(nr, 1);
    refreshPanelFor(nr);
    UIScript::r->message(txt::eventVisitorsTitle, txt::fmt<txt::eventVisitorsText>(c->name), 0,
                         txt::fmt<txt::opinionRaisedEffect>(c->adjective, grey(), before, c->opinion));
}

void EventScript::theatreContest() {
    if (ConstructionScript::r->nrOfBldsComplOf(BldType::theatre) == 0 ||
        ConstructionScript::r->festivalHappiness != 0)
        return;
    if (!roll(0.1f)) return;
    int old = InventoryScript::r->items.authority;
    InventoryScript::r->changeAuthority(3, true);
    UIScript::r->message(
        txt::eventContestTitle, txt::eventContestText, 0,
        txt::fmt<txt::eventAuthorityEffect>(3, grey(), old, InventoryScript::r->items.authority));
}

void EventScript::generousDonation() {
    if (ConstructionScript::r->nrOfBldsComplOf(BldType::theatre) == 0 ||
        InventoryScript::r->largestPossible(1, false) == 0)
        return;
    if (!roll(0.1f)) return;
    int old = InventoryScript::r->checkItem("sculpture");
    InventoryScript::r->changeStockpile("sculpture", 1, true);
    UIScript::r->message(
        txt::eventDonationTitle, txt::eventDonationText, 0,
        txt::fmt<txt::eventDonationEffect>(grey(), old, InventoryScript::r->checkItem("sculpture")));
}

void EventScript::slums() {
    if (ConstructionScript::r->nrOfBldsComplOf(BldType::shack) < 2 ||
        InventoryScript::r->items.authority >= 0 || InventoryScript::r->items.treasury < 40)
        return;
    if (!roll(0.25f)) return;
    int old = InventoryScript::r->items.treasury;
    InventoryScript::r->changeTreasury(-20, true);
    UIScript::r->message(txt::eventSlumsTitle, txt::eventSlumsText, 0,
                         txt::fmt<txt::eventSlumsEffect>(grey(), old, InventoryScript::r->items.treasury));
}

void EventScript::losingFace() {
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    if (c->status == cityStatus::own || c->status == cityStatus::closed || c->opinion < -5 || !c->visable ||
        InventoryScript::r->items.authority >= 0)
        return;
    if (!roll(0.25f)) return;
    world()->changeOpinion(nr, -1);
    refreshPanelFor(nr);
    UIScript::r->message(
        txt::eventLosingFaceTitle, txt::fmt<txt::eventLosingFaceText>(c->name), 0,
        txt::fmt<txt::eventOpinionDecreasedEffect>(c->adjective, grey(), c->opinion + 1, c->opinion));
}

void EventScript::financialRelief() {
    bool& given = GlobalScript::r->currentCampaign.gottenSilverHelp;
    if (given || InventoryScript::r->items.treasuryLowMonths < 3) return;
    int old = InventoryScript::r->items.treasury;
    InventoryScript::r->changeTreasury(20, true);
    given = true;
    UIScript::r->message(
        txt::eventReliefTitle, txt::eventReliefText, 0,
        txt::fmt<txt::eventSilverEffect>(20, grey(), old, InventoryScript::r->items.treasury));
}

void EventScript::authorityRelief() {
    bool& given = GlobalScript::r->currentCampaign.gottenAuthorityHelp;
    if (given || InventoryScript::r->items.authorityLowMonths < 3) return;
    int old = InventoryScript::r->items.authority;
    InventoryScript::r->changeAuthority(3, true);
    given = true;
    UIScript::r->message(
        txt::eventTrustTitle, txt::eventTrustText, 0,
        txt::fmt<txt::eventAuthorityEffect>(3, grey(), old, InventoryScript::r->items.authority));
}

void EventScript::tutGift() {
    if (TutorialScript::r->currentStep != TutStep::temples) return;
    City* giver = world() ? world()->cityAt(2) : nullptr;
    if (!giver) return;
    int n = InventoryScript::r->largestPossible(20, false);
    if (n == 0) return;
    int old = InventoryScript::r->checkItem("marble");
    InventoryScript::r->changeStockpile("marble", n, true);
    TutorialScript::r->hasGottenMarbleGift = true;
    UIScript::r->message(
        txt::fmt<txt::eventGiftTitle>(giver->name), txt::fmt<txt::eventGiftText>(n, "marble", giver->name), 0,
        txt::fmt<txt::eventGainEffect>(n, giver->sellTypeA, UIScript::r->getTxtSprite("marble"), grey(), old,
                                       InventoryScript::r->checkItem("marble")));
}

void EventScript::checkReminders() {
    if (godReminderWait != -1) {
        bool temple = ConstructionScript::r->nrOfBldsComplOf(BldType::modestTemple) > 0 ||
                      ConstructionScript::r->nrOfBldsComplOf(BldType::grandTemple) > 0;
        if (!temple || ConstructionScript::r->choosenGod != 99) {
            godReminderWait = 0;
        } else if (++godReminderWait > 3) {
            UIScript::r->message(txt::eventGodReminderTitle, txt::eventGodReminderText, 2, "");
            godReminderWait = -1;
        }
    }
    if (advisoReminderWait != -1) {
        if (!ConstructionScript::r->advisorPositionOpen()) {
            advisoReminderWait = 0;
        } else if (++advisoReminderWait > 3) {
            UIScript::r->message(txt::eventAdvisorReminderTitle, txt::eventAdvisorReminderText, 2, "");
            advisoReminderWait = -1;
        }
    }
}

void EventScript::registerConsole(eng::Registry& reg) {
    const std::string e = "EventScript.";
    auto op = [&](const std::string& name, void (EventScript::*fn)()) { reg.bind(e + name, fn); };
    op("chooseRandomEvent", &EventScript::chooseRandomEvent);
    op("checkReminders", &EventScript::checkReminders);
    op("request", &EventScript::request);
    op("gift", &EventScript::gift);
    op("debtHelp", &EventScript::debtHelp);
    op("insult", &EventScript::insult);
    op("compliment", &EventScript::compliment);
    op("theft", &EventScript::theft);
    op("badFinances", &EventScript::badFinances);
    op("impressedVisitors", &EventScript::impressedVisitors);
    op("theatreContest", &EventScript::theatreContest);
    op("generousDonation", &EventScript::generousDonation);
    op("slums", &EventScript::slums);
    op("losingFace", &EventScript::losingFace);
    op("financialRelief", &EventScript::financialRelief);
    op("authorityRelief", &EventScript::authorityRelief);
    op("tutGift", &EventScript::tutGift);
    reg.bind(e + "tryEvent", &EventScript::tryEvent, {eng::named("slot").within(0, 13)});
    reg.dump("EventScript", [this] {
        eng::Json j = eng::Json::object();
        j.set("nrOfRandomEvents", nrOfRandomEvents);
        j.set("chance", chance);
        j.set("godReminderWait", godReminderWait);
        j.set("advisoReminderWait", advisoReminderWait);
        return j;
    });
}
