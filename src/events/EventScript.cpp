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
#include "presentation/UIScript.h"
#include "tutorial/TutStep.h"
#include "tutorial/TutorialScript.h"
#include "world/WorldScript.h"

// The one instance other scripts reach; the constructor sets it and the destructor clears it.
EventScript* EventScript::r = nullptr;

namespace {
std::string str(int v) { return std::to_string(v); }
eng::Random& rnd() { return eng::Engine::r->random; }
// The colour of a stock line's "before  -->  after".
const std::string& grey() { return StandardColors::r->lightGreyTxt; }

WorldScript* world() { return WorldScript::r; }

// A uniformly chosen city of the world, with its number; null when the world has none.
City* randomCity(uint8_t& nr) {
    // Without this check an empty world would ask for a number between 0 and -1.
    if (!world() || world()->cityCount() == 0) return nullptr;
    int k = rnd().range(0, world()->cityCount() - 1);
    // The number is narrowed to eight bits, so it matches k only while the world has at most 256
    // cities.
    nr = static_cast<uint8_t>(k);
    return world()->cityAt(k);
}

// Redraws the city panel only if it is open on this very city. Callers change the city first, so
// that the panel picks up the new values.
void refreshPanelFor(uint8_t nr) {
    if (world() && world()->currentCityIndex == nr && eng::Engine::r->ui.shown("cityPanel"))
        world()->updateCityPanel(nr);
}
}  // namespace

EventScript::EventScript() { r = this; }
EventScript::~EventScript() {
    // Destroying an older instance must not unregister a newer one.
    if (r == this) r = nullptr;
}

void EventScript::start() {}

// Succeeds when the random value is at most p. The chance is also kept for the console dump, where
// it shows the last roll made.
bool EventScript::roll(float p) {
    chance = p;
    return rnd().value() <= p;
}

void EventScript::chooseRandomEvent() {
    // An event that drops out before its roll leaves this at 0, which tells it apart in the dump
    // from one that rolled and failed.
    chance = 0;
    if (!TutorialScript::r->tutorialActive) {
        // One slot is drawn and tried. If its conditions fail no other slot is tried, so a call
        // may well bring nothing.
        tryEvent(rnd().range(0, nrOfRandomEvents - 1));
        return;
    }
    // While the tutorial runs only its marble gift can come.
    if (!TutorialScript::r->hasGottenMarbleGift && InventoryScript::r->checkItem("marble") < 20 &&
        ConstructionScript::r->nrOfBldsOf(BldType::modestTemple) == 0 && rnd().value() >= 0.5f)
        tutGift();
}

// The slot numbers are shared with the random draw in chooseRandomEvent and with the limits of the
// console command, so a new case has to be added in step with both. Any other number is only
// logged.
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

// A foreign city asks the player for silver or goods. The city's status and opinion set the chance
// and the tone, then the request is stored on the city as type, amount and deadline, and a message
// announces it.
void EventScript::request() {
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    City* player = world()->getPlayerCity();
    if (!player) return;
    if (c->status == cityStatus::own || c->status == cityStatus::closed || c->status == cityStatus::overlord)
        return;
    // A deadline of -1 means that no request is open, so a city has at most one at a time. The
    // first 36 months bring none.
    if (c->requestDeadline != -1 || !c->visable || TimeScript::r->totalMonths < 36) return;
    float p = 0;
    std::string tone;
    switch (c->status) {
        case cityStatus::independent:
            p = 0.2f;
            // For an independent city an opinion of -1 gives a demand, 0 to 4 a request, and 5 or
            // more a plea.
            tone = c->opinion < 0 ? "demand" : (c->opinion <= 4 ? "request" : "plea");
            break;
        case cityStatus::colony:
        case cityStatus::metropolis:
        case cityStatus::tributary:
            // Cities of these three statuses do not demand: an opinion of 0 or less gives a
            // request, 1 or more a plea.
            p = 0.1f;
            tone = c->opinion <= 0 ? "request" : "plea";
            break;
        case cityStatus::formerOverlord:
            // The highest chance of the three groups, and the tone stays a demand until opinion
            // reaches 9.
            p = 0.4f;
            tone = c->opinion < 9 ? "demand" : "request";
            break;
        default:
            return;  // rebelling cities ask nothing
    }
    // A passed roll can still end without a request, because the goods picked below may be ones
    // the city sells itself. Nothing has been written to the city by then.
    if (!roll(p)) return;
    std::string type, word;
    int amount = 0;
    // Silver comes up in about a quarter of cases, and whenever the player has no first sell type
    // to ask for.
    if (rnd().value() < 0.25f || player->sellTypeA.empty()) {
        type = "silver";
        word = "silver";
    } else {
        type = player->sellTypeA;
        // With two sell types each is picked about half the time; with one, the first stands.
        if (!player->sellTypeB.empty() && rnd().value() >= 0.5f) type = player->sellTypeB;
        word = "goods";
        // Nobody asks for what they make themselves.
        if (c->sellTypeA == type || c->sellTypeB == type) return;
    }
    // The amount depends on the kind: silver is asked for in tens, goods in a few units.
    amount = type == "silver" ? rnd().range(10, 29) : rnd().range(2, 4);
    int m = rnd().range(6, 11);
    // The deadline is a month number on the game's running count, not a duration: in month 40 with
    // m at 8 it is 48. The message gives the player m instead.
    c->requestDeadline = TimeScript::r->totalMonths + m;
    c->requestType = type;
    c->requestAmount = amount;
    // Comes after the three request fields are set, so an open panel is redrawn with the request
    // in place.
    refreshPanelFor(nr);
    std::string effect =
        "New request:  " + str(amount) + " " + UIScript::r->getTxtSprite(type) + " to " + c->name;
    const std::string& name = c->name;
    // The tone changes only the title and the wording. Amount, type, months and effect line are
    // the same in the three messages.
    if (tone == "plea")
        UIScript::r->message(
            name + " asks for help",
            "Our friends in " + name +
                " have gone through rough times lately. Because of the desperation this has led to they now humbly request " +
                str(amount) + " " + type + " within " + str(m) + " months, in order to ease their burden.",
            2, effect);
    else if (tone == "request")
        UIScript::r->message(
            name + " requests " + word,
            "The " + c->adjective +
                "s have apparently had some difficulty managing their city lately, and have sent us a message asking for help. Maybe the greatness of our city was enough to make them try their luck? In any case, they're asking for " +
                str(amount) + " " + type + " within " + str(m) + " months.",
            2, effect);
    else
        UIScript::r->message(
            name + " demands " + word,
            "The disresptectful thugs of " + name + " have sent us a absurd demand; " + str(amount) + " " +
                type + " within " + str(m) +
                " months. The messenger made clear that there 'will be consequences' if we were to refuse, their greed clearly knows no bounds!",
            2, effect);
}

// A friendly city sends some of its first sell type. The checks on status, opinion and stock come
// before the roll, and the stock changes only once the roll has passed.
void EventScript::gift() {
    if (TimeScript::r->totalMonths < 12) return;
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    if (c->status == cityStatus::own || c->status == cityStatus::formerOverlord ||
        c->status == cityStatus::closed || !c->visable)
        return;
    // A result of 0 means that no gift can be taken in, and the event ends before the roll.
    int n = InventoryScript::r->largestPossible(5, false);
    if (n == 0 || c->sellTypeA.empty() || c->opinion < 5) return;
    // The chance grows with opinion, by 0.04 a point: 5 gives 0.2 and 10 gives 0.4. The check
    // above keeps opinions under 5 from rolling.
    if (!roll(static_cast<float>(c->opinion) * 0.04f)) return;
    const std::string& good = c->sellTypeA;
    // Read before the stock changes, because the effect line shows the amounts before and after.
    int old = InventoryScript::r->checkItem(good);
    InventoryScript::r->changeStockpile(good, n, true);
    UIScript::r->message(
        "A gift from " + c->name,
        "We've received a generous gift of " + str(n) + " " + good + " from our friends in " + c->name +
            "! Apparently they had far too much of it and thought we might have some use for it.",
        0,
        std::string("+").append(str(n)) + " " + good + " " + UIScript::r->getTxtSprite(good) + "\n" + grey() +
            str(old) + "  -->  " + str(InventoryScript::r->checkItem(good)));
}

// Would need months of treasury deficit counted, which nothing counts: it never happens.
void EventScript::debtHelp() {}

// Lowers one city's opinion of the player by 1. A city already at -10 or below is passed over, as
// are the player's own, closed and invisible ones.
void EventScript::insult() {
    if (TimeScript::r->totalMonths < 12) return;
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    if (c->status == cityStatus::own || c->status == cityStatus::closed || !c->visable || c->opinion <= -10)
        return;
    // A former overlord insults far more readily (0.6) than an independent city (0.1) or one of
    // the remaining statuses (0.05).
    float p = c->status == cityStatus::formerOverlord ? 0.6f
                                                      : (c->status == cityStatus::independent ? 0.1f : 0.05f);
    if (!roll(p)) return;
    world()->changeOpinion(nr, -1);
    refreshPanelFor(nr);
    // The effect line works out the old opinion from the new one, so it relies on the change
    // having been exactly 1: an opinion now at -3 is shown as -2 --> -3.
    UIScript::r->message(
        c->name + " insults us!",
        "At a recent gathering of prominent greek figures the leader of " + c->name +
            " took the oppertunity to repeatedly insult our city! What caused this shameful act is unknown, but it's clear that " +
            c->name + "'s opinion of us is not what it used to be.",
        0,
        c->adjective + " opinion lowered by 1\n" + grey() + str(c->opinion + 1) + "  -->  " +
            str(c->opinion));
}

// The counterpart of insult: raises one city's opinion by 1. Rebelling cities and a former
// overlord are left out here, although insult accepts them.
void EventScript::compliment() {
    if (TimeScript::r->totalMonths < 12) return;
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    uint8_t s = c->status;
    // At 10 or more there is nothing to raise, and the effect line below would show a step that
    // did not happen.
    if (s == cityStatus::own || s == cityStatus::rebelColony || s == cityStatus::rebelTributary ||
        s == cityStatus::formerOverlord || s == cityStatus::closed || !c->visable || c->opinion >= 10)
        return;
    // Cities under the player's rule praise twice as readily as the others.
    bool subject = s == cityStatus::colony || s == cityStatus::metropolis || s == cityStatus::tributary;
    if (!roll(subject ? 0.2f : 0.1f)) return;
    world()->changeOpinion(nr, 1);
    refreshPanelFor(nr);
    // The old opinion is again worked out backwards, here by taking 1 off: an opinion now at 5 is
    // shown as 4 --> 5.
    UIScript::r->message(
        c->name + " honors us",
        "During a local festival " + c->name +
            "'s leader held a long speech in front of the crowd where our city was mentioned again and again, held up as an example of a well-run city. Needless to say this has improved our reputation in " +
            c->name + " considerably!",
        0,
        c->adjective + " opinion increased by 1\n" + grey() + str(c->opinion - 1) + "  -->  " +
            str(c->opinion));
}

// Needs negative authority; at exactly 0 nothing is stolen. The good is picked after the roll, so
// a passed roll is wasted if the stock of that good is too small.
void EventScript::theft() {
    if (InventoryScript::r->items.authority >= 0) return;
    if (!roll(0.25f)) return;
    static const char* goods[] = {"food", "wool", "oil", "lumber", "marble", "bronze", "weapon", "sculpture"};
    // The bounds have to match the eight entries of the table above; a good added there is not
    // drawn until the upper one grows.
    std::string good = goods[rnd().range(0, 7)];
    int b = InventoryScript::r->checkItem(good);
    // Half of 0 or 1 rounds down to nothing, which would give a message about no loss.
    if (b < 2) return;
    // Integer division rounds in the player's favour: of 7 units 3 are lost and 4 stay.
    int lost = b / 2;
    InventoryScript::r->changeStockpile(good, -lost, true);
    UIScript::r->message(
        "Missing goods",
        "With our authority in more or less gone it has been difficult to keep track of all stored resources. The consequences of this became clear during a recent inventory check when " +
            str(lost) + " " + good +
            " were found missing. How it went missing is unknown, but theft seems likely.",
        0,
        "-" + str(lost) + " " + good + " " + UIScript::r->getTxtSprite(good) + "\n" + str(b) + "  -->  " +
            str(b - lost));
}

void EventScript::badFinances() {}

// Needs a finished theatre. Unlike in compliment the roll comes before the city is picked, so an
// unsuitable city wastes a passed roll and the dump still shows the chance of 0.1.
void EventScript::impressedVisitors() {
    if (ConstructionScript::r->nrOfBldsComplOf(BldType::theatre) == 0) return;
    if (!roll(0.1f)) return;
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    // Praise cannot lift an opinion that is already as high as it goes.
    if (c->status == cityStatus::own || !c->visable || c->opinion >= 10) return;
    // Saved first, so the effect line shows the real change whatever changeOpinion makes of the
    // request.
    int before = c->opinion;
    world()->changeOpinion(nr, 1);
    refreshPanelFor(nr);
    UIScript::r->message(
        "Impressed visitors",
        "Some upper class citizens from " + c->name +
            " recently visited our city, and during their stay they fell in love with a new play written by one of our citizens. Now they shower praise over both the writer and our city back home, calling it a 'city of theatre'",
        0, c->adjective + " opinion increased by 1\n" + grey() + str(before) + "  -->  " + str(c->opinion));
}

// Needs a finished theatre and a festival happiness of 0; any other value blocks the event.
void EventScript::theatreContest() {
    if (ConstructionScript::r->nrOfBldsComplOf(BldType::theatre) == 0 ||
        ConstructionScript::r->festivalHappiness != 0)
        return;
    if (!roll(0.1f)) return;
    int old = InventoryScript::r->items.authority;
    // The effect line writes its own 3, so both numbers have to be changed together. The before
    // and after values come from the ledger.
    InventoryScript::r->changeAuthority(3, true);
    UIScript::r->message(
        "A great spectacle",
        "A group of excellent plays have been performed at the theatre recently. Large parts of the populace have seen these great works of art and have come to be prouder of their city and more trusting towards the ones ruling it as a result.",
        0,
        std::string("+").append(str(3)) + " authority <sprite=10>\n" + grey() + str(old) + "  -->  " +
            str(InventoryScript::r->items.authority));
}

// Needs a finished theatre and a result above 0 from largestPossible for a single item. Both are
// checked before the roll.
void EventScript::generousDonation() {
    if (ConstructionScript::r->nrOfBldsComplOf(BldType::theatre) == 0 ||
        InventoryScript::r->largestPossible(1, false) == 0)
        return;
    if (!roll(0.1f)) return;
    int old = InventoryScript::r->checkItem("sculpture");
    InventoryScript::r->changeStockpile("sculpture", 1, true);
    UIScript::r->message(
        "A generous donation",
        "A wealthy citizen recently donated a new sculpture to the theatre. However, the theatre didn't have space to properly display it. A decision was finally made to replace an old sculpture with it, meaning that the old sculpture is now waiting for a new home.",
        0,
        "+1 sculpture\n" + grey() + str(old) + "  -->  " + str(InventoryScript::r->checkItem("sculpture")));
}

// Needs two finished shacks and negative authority, besides enough silver.
void EventScript::slums() {
    // The limit of 40 is twice the cost, so paying leaves at least 20 in the treasury.
    if (ConstructionScript::r->nrOfBldsComplOf(BldType::shack) < 2 ||
        InventoryScript::r->items.authority >= 0 || InventoryScript::r->items.treasury < 40)
        return;
    if (!roll(0.25f)) return;
    int old = InventoryScript::r->items.treasury;
    InventoryScript::r->changeTreasury(-20, true);
    UIScript::r->message(
        "Slums",
        "The shacks in our city have degraded to a shamefull state, creating messy slums. The citizens, angry with the situation and with no strong authority to stop them, have now forced us to improve the living conditions there, regardless of the cost.",
        0, "-20 <sprite=8>\n" + grey() + str(old) + "  -->  " + str(InventoryScript::r->items.treasury));
}

// With negative authority at home a foreign city's opinion falls by 1. The city is drawn before
// the authority is looked at, so a random number is used up even when the event cannot happen.
void EventScript::losingFace() {
    uint8_t nr = 0;
    City* c = randomCity(nr);
    if (!c) return;
    // Opinions below -5 are spared, so this event can take a city down to -6 at the lowest,
    // whereas insult goes on further.
    if (c->status == cityStatus::own || c->status == cityStatus::closed || c->opinion < -5 || !c->visable ||
        InventoryScript::r->items.authority >= 0)
        return;
    if (!roll(0.25f)) return;
    world()->changeOpinion(nr, -1);
    refreshPanelFor(nr);
    // As in insult, the old opinion is the new one plus 1.
    UIScript::r->message(
        "Losing face",
        "With our waning authority at home it's no wonder that foreign cities start loosing respect of us. This is exactly what seems to have happened in " +
            c->name +
            " where it has become all too obvious that our city's reputation has taken a serious hit.",
        0,
        c->adjective + " opinion decreased by 1\n" + grey() + str(c->opinion + 1) + "  -->  " +
            str(c->opinion));
}

// There is no roll: once the slot is drawn, three low months are enough. It happens once per
// campaign.
void EventScript::financialRelief() {
    // A reference, so setting it below marks the campaign itself; a copy would let the help come
    // again.
    bool& given = GlobalScript::r->currentCampaign.gottenSilverHelp;
    if (given || InventoryScript::r->items.treasuryLowMonths < 3) return;
    int old = InventoryScript::r->items.treasury;
    InventoryScript::r->changeTreasury(20, true);
    given = true;
    UIScript::r->message(
        "Financial relief",
        "Our citizens have seen the sorry state of our current finances, and have decided to help the government by donating some silver. They expect you to use their contribution wisely for the benefit of the city.",
        0,
        std::string("+").append(str(20)) + " silver <sprite=8>\n" + grey() + str(old) + "  -->  " +
            str(InventoryScript::r->items.treasury));
}

// Works like financialRelief, with authority in place of silver. It has its own flag and its own
// count of low months, so a campaign can get both kinds of help.
void EventScript::authorityRelief() {
    bool& given = GlobalScript::r->currentCampaign.gottenAuthorityHelp;
    if (given || InventoryScript::r->items.authorityLowMonths < 3) return;
    int old = InventoryScript::r->items.authority;
    InventoryScript::r->changeAuthority(3, true);
    given = true;
    UIScript::r->message(
        "Renewed trust",
        "Your authority is not what it used to be, and it's starting to become a problem. Luckily your most devoted supporters have managed to convince some people that you are in fact quite enlightened, thus increasing the people's trust in you as their ruler.",
        0,
        std::string("+").append(str(3)) + " authority <sprite=10>\n" + grey() + str(old) + "  -->  " +
            str(InventoryScript::r->items.authority));
}

// The marble gift of the tutorial, which comes only during the temples step. chooseRandomEvent
// checks the stock, the temples and the flag beforehand; a call from the console skips those
// checks.
void EventScript::tutGift() {
    if (TutorialScript::r->currentStep != TutStep::temples) return;
    // The giver is fixed as city number 2 rather than drawn at random.
    City* giver = world() ? world()->cityAt(2) : nullptr;
    if (!giver) return;
    int n = InventoryScript::r->largestPossible(20, false);
    // Leaves the flag unset, so the gift can still come on a later try.
    if (n == 0) return;
    int old = InventoryScript::r->checkItem("marble");
    InventoryScript::r->changeStockpile("marble", n, true);
    // Set only after the marble has been handed over; from then on chooseRandomEvent stops
    // offering it.
    TutorialScript::r->hasGottenMarbleGift = true;
    UIScript::r->message(
        "A gift from " + giver->name,
        "We've received a generous gift of " + str(n) + " marble from our friends in " + giver->name +
            "! Apparently they had far too much of it and thought we might have some use for it.",
        0,
        std::string("+").append(str(n)) + " " + giver->sellTypeA + " " + UIScript::r->getTxtSprite("marble") +
            "\n" + grey() + str(old) + "  -->  " + str(InventoryScript::r->checkItem("marble")));
}

// Two independent counters, one for a missing patron god and one for a vacant advisor. Each counts
// the calls in a row for which its condition holds, falls back to 0 when it does not, and goes to
// -1 once its message has been sent, after which this method leaves it alone.
void EventScript::checkReminders() {
    if (godReminderWait != -1) {
        bool temple = ConstructionScript::r->nrOfBldsComplOf(BldType::modestTemple) > 0 ||
                      ConstructionScript::r->nrOfBldsComplOf(BldType::grandTemple) > 0;
        // 99 stands for no god chosen. With no finished temple, or with a god chosen, the count
        // begins anew.
        if (!temple || ConstructionScript::r->choosenGod != 99) {
            // A reset to 0, not -1, keeps the reminder available should the condition return.
            godReminderWait = 0;
        } else if (++godReminderWait > 3) {
            UIScript::r->message(
                "Impatient populace",
                "Although the temple has been ready for a long time no patron god has been choosen for the city. The people have grown impatient and implore you to choose one as soon as possible!",
                2, "");
            godReminderWait = -1;
        }
    }
    if (advisoReminderWait != -1) {
        // The same count for the advisor: filling the position before the fourth call puts it back
        // to 0.
        if (!ConstructionScript::r->advisorPositionOpen()) {
            advisoReminderWait = 0;
        } else if (++advisoReminderWait > 3) {
            UIScript::r->message(
                "Vacant position in the palace",
                "The people urges you to take advantage of the palace's facilities and hire an advisor, as this will help you in governing the city.",
                2, "");
            advisoReminderWait = -1;
        }
    }
}

// Makes the events callable by name from the console and publishes the counters. The registered
// functions hold this object's pointer, so it has to outlive their use.
void EventScript::registerConsole(eng::Registry& reg) {
    const std::string e = "EventScript.";
    // The helper captures by reference because it is used only within this call. The function it
    // registers runs later, so that one holds its own copies of this and fn.
    auto op = [&](const std::string& name, void (EventScript::*fn)()) {
        reg.op(e + name, [this, fn](eng::Args&) {
            (this->*fn)();
            return eng::Json();
        });
    };
    // Calling an event by name skips the draw of a slot, but not the event's own conditions and
    // roll, so a command may change nothing.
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
    // The limits 0 and 13 match the first and last case in tryEvent and have to move with them.
    reg.op(e + "tryEvent", [this](eng::Args& a) {
        tryEvent(static_cast<int32_t>(a.i(0, 0, 13, "slot")));
        return eng::Json();
    });
    // The values are read when the dump is asked for, not at registration, so it shows the current
    // counts.
    reg.dump("EventScript", [this] {
        eng::Json j = eng::Json::object();
        j.set("nrOfRandomEvents", nrOfRandomEvents);
        j.set("chance", chance);
        j.set("godReminderWait", godReminderWait);
        j.set("advisoReminderWait", advisoReminderWait);
        return j;
    });
}
