// The palace and its advisors, the patron god, festivals and the extra tax.
#include <algorithm>

#include "campaigns/Campaign.h"
#include "citylife/WalkerScript.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"
#include "world/WorldScript.h"

namespace {
using Lb = std::shared_ptr<LocalBuilding>;

// Tints are packed as red, green, blue and alpha from the highest byte down. In kCurrentTint the
// blue byte B5 is 181, and 181 / 255 gives the 0.71 noted beside it.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kHiredTint = 0xF0F0F0FF;    // (0.94, 0.94, 0.94)
constexpr uint32_t kCurrentTint = 0xF0F0B5FF;  // (0.94, 0.94, 0.71)
constexpr uint32_t kFadedGod = 0xFFFFFF37;     // alpha 0.2157

// Type 12 is the grand temple. The size is checked first so that a shorter tally simply means
// there is none.
bool hasGrandTemple(const ConstructionScript& c) {
    return c.nrOfBldsCompl.size() > 12 && c.nrOfBldsCompl[12] > 0;
}
}  // namespace

// The slots hold advisor numbers, with 99 for an empty post. Asking for 99 would therefore find a
// vacancy, so callers pass real advisor numbers.
bool ConstructionScript::advisorHired(int32_t nr) const {
    return std::find(hiredAdvisors.begin(), hiredAdvisors.end(), uint8_t(nr)) != hiredAdvisors.end();
}

// A post counts as open only if the finished palace's level has unlocked it. An empty third slot
// beside a first-level palace gives false once the first is filled.
bool ConstructionScript::advisorPositionOpen() const {
    // The palace's level opens one, two or three posts.
    auto vacant = [&](size_t k) { return hiredAdvisors[k] == 99; };
    if (nrOfBldsComplOf(BldType::palace) > 0 && vacant(0)) return true;
    if (nrOfBldsComplOf(BldType::palaceLv1) > 0 && (vacant(0) || vacant(1))) return true;
    if (nrOfBldsComplOf(BldType::palaceLv2) > 0 && (vacant(0) || vacant(1) || vacant(2))) return true;
    return false;
}

// God 8 is Dionysos, who halves the wait between festivals from 24 months to 12.
int32_t ConstructionScript::festivalCooldownMonths() const { return choosenGod == 8 ? 12 : 24; }

// Whole-number arithmetic on top of updateExtraTaxAmount's base cost: 33 silver becomes 231 / 10,
// which gives 23.
int32_t ConstructionScript::festivalPrice() const {
    // Dionysos takes 30% off, the fraction dropped.
    return choosenGod == 8 ? festivalCost * 7 / 10 : festivalCost;
}

// Returns the first finished, unruined palace of any level. Staffing is not asked for, so an
// inactive palace still counts.
std::shared_ptr<LocalBuilding> ConstructionScript::workingPalace() const {
    for (const Lb& lb : placedLbs)
        if (isPalace(lb->type) && lb->constCompleted && !lb->ruins) return lb;
    return nullptr;
}

// ---- Palace ----

void ConstructionScript::openPalacePanel() {
    // The same call opens and closes the panel: if it is already shown, it is hidden and nothing
    // else happens.
    auto& ui = eng::Engine::r->ui;
    if (ui.shown("palacePanel")) {
        ui.hide("palacePanel");
        SoundScript::r->playClosePanel();
        return;
    }
    closeSpecialPanels();
    eng::UiPanel& p = ui.panel("palacePanel");
    p.button("expand").onClick = [this] { upgradePalace(); };
    p.button("extraTax").onClick = [this] { extraTax(); };
    // The slot number is captured by value, so each button keeps its own; a reference to pos would
    // be dead by the time of the click.
    for (int pos = 0; pos < 3; ++pos)
        p.button("advisor" + std::to_string(pos)).onClick = [this, pos] { openAdvisorPanel(pos); };
    ui.show("palacePanel");
    updatePalacePanel();
    SoundScript::r->playPalacePanel();
}

// Rebuilds the labels and locks from the current state, so it must be called after anything that
// changes the palace level, the advisors or the extra tax.
void ConstructionScript::updatePalacePanel() {
    eng::UiPanel& p = eng::Engine::r->ui.panel("palacePanel");
    const int32_t tm = TimeScript::r->totalMonths;
    eng::UiButton& expand = p.button("expand");
    if (palaceLevel >= 2) {
        expand.label = "Palace has reached max level";
        expand.enabled = false;
    } else {
        expand.label = "Expand palace\n<size=28>-" + std::to_string(palaceUpgradeCostsMoney) +
                       " <sprite=8>     -" + std::to_string(palaceUpgradeCostsMarble) + " <sprite=4>";
        expand.enabled = true;
    }
    eng::UiButton& tax = p.button("extraTax");
    // Uses the same test as extraTax(), so the label and the refusal agree. With the last tax in
    // month 30, month 40 shows 14 months to go.
    if (tm < lastExtraTax + 24)
        tax.label = "Extra tax\n<size=28>" + StandardColors::r->mediumGreyTxt +
                    std::to_string(lastExtraTax + 24 - tm) + " months cooldown";
    else
        tax.label = "Extra tax\n<size=28>+" + std::to_string(extraTaxAmount) + " <sprite=8>     -" +
                    std::to_string(extraTaxCost) + " <sprite=10>";
    for (int pos = 0; pos < 3; ++pos) {
        eng::UiButton& b = p.button("advisor" + std::to_string(pos));
        eng::UiImage& lock = p.image("lock" + std::to_string(pos));
        const uint8_t a = hiredAdvisors[size_t(pos)];
        // The second post needs palace level 1 and the third level 2. openAdvisorPanel and
        // confirmAdvisor repeat this rule and have to change with it.
        const bool locked = (pos == 1 && palaceLevel < 1) || (pos == 2 && palaceLevel < 2);
        // Lock and button are reset first because the panel's widgets keep their state from the
        // previous refresh.
        lock.visible = false;
        b.enabled = true;
        // 99 stands for an empty post, and the second test keeps the index within the nine names.
        // A hired advisor is shown by name even when the post would count as locked.
        if (a != 99 && a < 9)
            b.label = advisorNames[a];
        else if (locked) {
            b.label = "Locked";
            lock.visible = true;
            b.enabled = false;
        } else
            b.label =
                StandardColors::r->goodGreenTxt + (pos == 0 ? "Vacant position" : "Position available!");
    }
}

// Replaces the palace with the type of the next level on the same ground. The refusals come before
// any payment, and a palace on fire or hit by an earthquake cannot be replaced.
void ConstructionScript::upgradePalace() {
    if (palaceLevel >= 2 || constructing) return;
    const Lb old = workingPalace();
    if (!old) return;
    if (inDanger(old)) return UIScript::r->infoBox("Not possible right now!");
    // Free mode skips both the checks and the payment. Otherwise both shortages are worked out
    // first, so that one message can name them together.
    if (!GlobalScript::r->freeMode) {
        const bool noSilver = InventoryScript::r->items.treasury < palaceUpgradeCostsMoney;
        const bool noMarble = InventoryScript::r->checkItem("marble") < palaceUpgradeCostsMarble;
        if (noSilver && noMarble) return UIScript::r->infoBox("Not enough silver & marble!");
        if (noSilver) return UIScript::r->infoBox("Not enough silver!");
        if (noMarble) return UIScript::r->infoBox("Not enough marble!");
        InventoryScript::r->changeStockpile("marble", -palaceUpgradeCostsMarble, true);
        InventoryScript::r->changeTreasury(-palaceUpgradeCostsMoney, true);
    }
    // The level goes up before the swap because the new type is chosen from it: level 1 places
    // type 26, level 2 type 27.
    ++palaceLevel;
    // With upDownGrading set the removal keeps the level and the advisors.
    Lb made = replaceBuilding(old, palaceLevel == 1 ? 26 : 27);
    // Closed because its labels and locks still show the former level; the new building's own
    // panel opens in its place.
    eng::Engine::r->ui.hide("palacePanel");
    if (made) displayBldPanel(made);
    SoundScript::r->playBldConstr();
    GlobalScript::r->queueSave(0);
}

// Trades authority for silver, at most once in 24 months. The amount is the one last worked out by
// updateExtraTaxAmount.
void ConstructionScript::extraTax() {
    if (!workingPalace()) return;
    const int32_t tm = TimeScript::r->totalMonths;
    if (tm < lastExtraTax + 24) return UIScript::r->infoBox("Already collected an extra tax recently!");
    if (InventoryScript::r->items.authority < extraTaxCost)
        return UIScript::r->infoBox("Not enough authority!");
    InventoryScript::r->changeTreasury(extraTaxAmount, true);
    InventoryScript::r->changeAuthority(-extraTaxCost, true);
    // Recorded before the panel is redrawn, so that the button shows the cooldown at once.
    lastExtraTax = tm;
    SoundScript::r->playExtraTax();
    updatePalacePanel();
    GlobalScript::r->checkgoals();
    GlobalScript::r->queueSave(0);
}

// ---- Advisors ----

void ConstructionScript::setAdvisorTexts() {
    // The position in these three lists is the advisor's number, which is stored in hiredAdvisors
    // and tested in applyAdvisorEffect and produce(). Reordering one list would attach names and
    // texts to the wrong effects. The ninth, empty entry pads the lists to the nine that the a < 9
    // tests allow.
    advisorNames = {"Kleon the Minister",          "Lysandros the General",      "Kallias the Merchant",
                    "Theophrastos the Agronomist", "Hipponax the Tax collector", "Iktinos the Architect",
                    "Alkibiades the Diplomat",     "Dryas the Forester",         ""};
    advisorSummaries = {"<b>Minister</b><size=28>\nExtra authority",
                        "<b>General</b><size=28>\nHigher army morale",
                        "<b>Merchant</b><size=28>\nBetter trade prices",
                        "<b>Agronomist</b><size=28>\nBetter farms & olive groves",
                        "<b>Tax collector</b><size=28>\nHigher taxes",
                        "<b>Architect</b><size=28>\nCheaper buildings",
                        "<b>Diplomat</b><size=28>\nBetter opinion",
                        "<b>Forester</b><size=28>\nBetter lumber mills",
                        "<b></b><size=28>\n"};
    // These figures are plain text. The real ones stand in the effect code, such as the 8
    // authority in applyAdvisorEffect or the quarter chance in produce(), so both places must be
    // changed together.
    advisorDescriptions = {"<b>Minister</b><size=28>\n+8 Authority",
                           "<b>General</b><size=28>\n+1 army morale",
                           "<b>Merchant</b><size=28>\n-2 silver when buying",
                           "<b>Agronomist</b><size=28>\n+1 production for farms & olive groves",
                           "<b>Tax collector</b><size=28>\nRandomly increases tax income by 1",
                           "<b>Architect</b><size=28>\n25% silver discount on construction",
                           "<b>Diplomat</b><size=28>\n+1 opinion with other cities",
                           "<b>Forester</b><size=28>\n+2 production for lumber mills",
                           "<b></b><size=28>\n"};
}

void ConstructionScript::openAdvisorPanel(int32_t pos) {
    if (pos < 0 || pos > 2) return;
    if ((pos == 1 && palaceLevel < 1) || (pos == 2 && palaceLevel < 2))
        return UIScript::r->infoBox("Palace expansion needed!");
    SoundScript::r->playButtonPress();
    eng::UiPanel& p = eng::Engine::r->ui.panel("advisorPanel");
    for (int nr = 0; nr < 8; ++nr)
        p.button("entry" + std::to_string(nr)).onClick = [this, nr] { selectAdvisor(nr); };
    p.button("confirm").label = "Confirm";
    p.button("confirm").onClick = [this] { confirmAdvisor(); };
    eng::Engine::r->ui.show("advisorPanel");
    // Remembers which post is being filled, since confirmAdvisor gets no argument. The selection
    // is cleared so that an earlier choice cannot be confirmed by accident for another post.
    currentAdvisorSlot = pos;
    selectedAdvisor = -1;
    updateAdvisorPanel(pos);
}

void ConstructionScript::updateAdvisorPanel(int32_t pos) {
    if (pos < 0 || pos > 2) return;
    eng::UiPanel& p = eng::Engine::r->ui.panel("advisorPanel");
    p.label("title").text = "Hire a new advisor";
    for (int nr = 0; nr < 8; ++nr) {
        p.button("entry" + std::to_string(nr)).label = advisorSummaries[size_t(nr)];
        // Advisors hired in any post are tinted first; the one holding this post is tinted over
        // that further down, so the order of the two steps matters.
        p.image("entry" + std::to_string(nr)).tint = advisorHired(nr) ? kHiredTint : kWhite;
        p.image("mark" + std::to_string(nr)).visible = false;
    }
    const uint8_t cur = hiredAdvisors[size_t(pos)];
    if (cur != 99 && cur < 9) {
        p.label("title").text = "Replace " + advisorNames[cur];
        // There are only eight entries on the panel, so the padding entry 8 gets a title but no
        // tint.
        if (cur < 8) p.image("entry" + std::to_string(cur)).tint = kCurrentTint;
    }
    p.label("description").text = "";
    p.image("portrait").visible = false;  // until an advisor is chosen
}

// Only marks the choice and shows its text and portrait. Nothing is hired or paid before
// confirmAdvisor.
void ConstructionScript::selectAdvisor(int32_t nr) {
    if (nr < 0 || nr > 7) return;
    selectedAdvisor = nr;
    eng::UiPanel& p = eng::Engine::r->ui.panel("advisorPanel");
    for (int k = 0; k < 8; ++k) p.image("mark" + std::to_string(k)).visible = k == nr;
    p.label("description").text = advisorDescriptions[size_t(nr)];
    eng::UiImage& portrait = p.image("portrait");
    portrait.sprite = "advisor" + std::to_string(nr);
    portrait.visible = true;
}

// Checks the post again instead of relying on openAdvisorPanel, then hires for 10 silver. The
// refusals all come before the payment.
void ConstructionScript::confirmAdvisor() {
    const int32_t slot = currentAdvisorSlot;
    if (slot < 0 || slot > 2 || (slot == 1 && palaceLevel < 1) || (slot == 2 && palaceLevel < 2)) return;
    if (selectedAdvisor < 0 || selectedAdvisor > 7) return UIScript::r->infoBox("No advisor selected!");
    // Covers all the posts, so the same advisor cannot sit in two of them and have his effect
    // applied twice.
    if (advisorHired(selectedAdvisor)) return UIScript::r->infoBox("Already hired!");
    // The fee is 10, so a treasury of exactly 10 is enough.
    if (InventoryScript::r->items.treasury <= 9) return UIScript::r->infoBox("Not enough silver!");
    InventoryScript::r->changeTreasury(-10, true);
    const uint8_t old = hiredAdvisors[size_t(slot)];
    // The outgoing advisor's effect is taken back before the newcomer's is added, so the type
    // table holds only the effects of those in office.
    if (old != 99) reverseAdvisorEffect(old);
    applyAdvisorEffect(selectedAdvisor, false);
    hiredAdvisors[size_t(slot)] = uint8_t(selectedAdvisor);
    selectedAdvisor = -1;
    eng::Engine::r->ui.hide("advisorPanel");
    updatePalacePanel();
    if (panelOpenOn(nullptr)) displayBldPanel(currentLb);
    SoundScript::r->playHireAdvisor();
    GlobalScript::r->queueSave(0);
}

// Changes the type's output, so existing buildings of that type follow from their next production.
// The floor at 0 matters because the field is one unsigned byte: 1 minus 2 would otherwise be
// stored as 255.
void ConstructionScript::changeOutput(int type, int amount) {
    if (type < 0 || type >= int(bldTypes.size())) return;
    bldTypes[size_t(type)].outputAmount = uint8_t(std::max(0, bldTypes[size_t(type)].outputAmount + amount));
}

void ConstructionScript::opinionOfAll(int32_t amount) {
    if (auto* cs = &GlobalScript::r->currentCampaign.cities)
        for (size_t c = 0; c < cs->size(); ++c)
            WorldScript::r->changeOpinion(uint8_t(int32_t(c)), int8_t(amount));
}

// Changes to the type table are made in both cases, but authority and opinion move only when
// initial is false. The load path passes true, so these one-off gains are not granted a second
// time. Numbers without a case here have no effect of this kind; the tax collector, number 4, is
// read directly in produce().
void ConstructionScript::applyAdvisorEffect(int32_t nr, bool initial) {
    switch (nr) {
        case 0:
            if (!initial) InventoryScript::r->changeAuthority(8, true);
            break;
        case 3:
            // Types 6 and 7 are the farms and olive groves. Demeter and Athena change the same
            // fields, and because each effect is a plain addition, a god and an advisor can come
            // and go in any order.
            changeOutput(6, 1);
            changeOutput(7, 1);
            break;
        case 5:
            // The undiscounted prices are kept so that a dismissal restores them exactly.
            architectBasePrices.clear();
            // The prices are kept in the order of the type table, which lets reverseAdvisorEffect
            // put them back by position. Rounding cannot be undone by multiplying: 30 becomes
            // 22.5, and neither 22 nor 23 times 1.3333 rounds back to 30.
            for (Building& b : bldTypes) {
                architectBasePrices.push_back(b.constMoney);
                b.constMoney = int16_t(eng::roundHalfEven(b.constMoney * 0.75));
            }
            break;
        case 6:
            if (!initial) opinionOfAll(1);
            break;
        case 7:
            changeOutput(13, 2);
            break;
        default:
            break;
    }
}

// Mirrors applyAdvisorEffect case by case; a new effect there needs its counterpart here, or
// replacing the advisor would leave it in force.
void ConstructionScript::reverseAdvisorEffect(int32_t nr) {
    switch (nr) {
        case 0:
            InventoryScript::r->changeAuthority(-8, true);
            break;
        case 3:
            changeOutput(6, -1);
            changeOutput(7, -1);
            break;
        case 5:
            // A type without a kept price is scaled back by about four thirds, which can be off by
            // a little because of the rounding.
            for (size_t i = 0; i < bldTypes.size(); ++i)
                bldTypes[i].constMoney = i < architectBasePrices.size()
                                             ? architectBasePrices[i]
                                             : int16_t(eng::roundHalfEven(bldTypes[i].constMoney * 1.3333));
            // Emptied so that old prices cannot be restored a second time.
            architectBasePrices.clear();
            break;
        case 6:
            opinionOfAll(-1);
            break;
        case 7:
            changeOutput(13, -2);
            break;
        default:
            break;
    }
}

// ---- Temple and gods ----

void ConstructionScript::setGodTexts() {
    // The position is the god's number, kept in choosenGod and tested throughout: 0 to 4 need the
    // grand temple, and 8 brings the festival discount.
    GodNames = {"Zeus",      "Demeter", "Poseidon",   "Athena",  "Apollo",
                "Aphrodite", "Ares",    "Hephaistos", "Dionysos"};
    // The texts contain a closing colour tag without an opening one, so they are meant to stand
    // behind a colour prefix, as in updateTemplePanel and selectGod.
    godDescriptions = {
        "<b>Zeus</b></color><size=28>\n+5 Authority\nTributaries & colonies will never rebel",
        "<b>Demeter</b></color><size=28>\n+2 food from farms",
        "<b>Poseidon</b></color><size=28>\n+2 food from fisheries",
        "<b>Athena</b></color><size=28>\n+2 olive oil from olive groves",
        "<b>Apollo</b></color><size=28>\n+4 authority from residences",
        "<b>Aphrodite</b></color><size=28>\n+1 opinion with other cities",
        "<b>Ares</b></color><size=28>\n+2 army morale",
        "<b>Hephaistos</b></color><size=28>\n-3 production time for smelters\n-1 production time for weaponsmiths",
        "<b>Dionysos</b></color><size=28>\n+5 authority from theatres\n-30% festival cost"};
}

void ConstructionScript::openTemplePanel() {
    auto& ui = eng::Engine::r->ui;
    if (ui.shown("templePanel")) {
        ui.hide("templePanel");
        SoundScript::r->playClosePanel();
        return;
    }
    closeSpecialPanels();
    eng::UiPanel& p = ui.panel("templePanel");
    p.button("god").onClick = [this] { openGodPanel(); };
    p.button("festival").onClick = [this] { holdFestival(); };
    updateTemplePanel();
    ui.show("templePanel");
    ui.hide("godPanel");
    SoundScript::r->playTemplePanel();
}

void ConstructionScript::updateTemplePanel() {
    eng::UiPanel& p = eng::Engine::r->ui.panel("templePanel");
    eng::UiButton& god = p.button("god");
    eng::UiImage& pic = p.image("godPicture");
    // 99 means no god has been chosen. The second test also keeps an out-of-range number away from
    // the nine descriptions.
    if (choosenGod == 99 || choosenGod > 8) {
        god.label = "Choose\ngod";
        pic.visible = false;
    } else {
        god.label = StandardColors::r->standardGreyTxt + godDescriptions[choosenGod];
        pic.sprite = "god" + std::to_string(choosenGod);
        pic.visible = true;
    }
    const int32_t tm = TimeScript::r->totalMonths;
    // The wait depends on the present god, so a change of god can lengthen or shorten a running
    // cooldown. With a festival in month 30, month 35 shows 7 months under Dionysos and 19 under
    // another god.
    const int32_t w = festivalCooldownMonths();
    eng::UiButton& fest = p.button("festival");
    if (tm < lastFestival + w)
        fest.label = "Hold festival<size=30>\n" + StandardColors::r->lightGreyTxt +
                     std::to_string(lastFestival + w - tm) + " months cooldown";
    else
        fest.label = "Hold festival<size=30>\n" + StandardColors::r->badRedTxt + "-" +
                     std::to_string(festivalPrice()) + " <sprite=8>     " + StandardColors::r->goodGreenTxt +
                     "+6 <sprite=10>";
}

// Fills the list of gods and prepares the box that asks before a change. The buttons get their
// handlers again on each opening.
void ConstructionScript::openGodPanel() {
    auto& ui = eng::Engine::r->ui;
    eng::UiPanel& p = ui.panel("godPanel");
    const bool grand = hasGrandTemple(*this);
    for (int nr = 0; nr < 9; ++nr) {
        p.button("god" + std::to_string(nr)).label = GodNames[size_t(nr)];
        p.button("god" + std::to_string(nr)).onClick = [this, nr] { selectGod(nr); };
        p.image("mark" + std::to_string(nr)).visible = false;
        // Gods 0 to 4 are only faded without a grand temple. They can still be clicked and read
        // about; the refusal comes in confirmGod.
        p.image("god" + std::to_string(nr)).tint = (nr <= 4 && !grand) ? kFadedGod : kWhite;
    }
    p.label("description").text = "";
    p.button("confirm").label = choosenGod == 99 ? "Choose" : "Change";
    // The argument tells the two confirm buttons apart: true comes from the god panel, false from
    // the box that asks again before a change.
    p.button("confirm").onClick = [this] { confirmGod(true); };
    eng::UiPanel& box = ui.panel("godChangeConfirm");
    box.button("confirm").onClick = [this] { confirmGod(false); };
    box.button("cancel").onClick = [] { eng::Engine::r->ui.hide("godChangeConfirm"); };
    ui.show("godPanel");
    // Clears the choice from an earlier visit, so confirming without picking a god is refused.
    selectedGodTemp = -1;
}

void ConstructionScript::selectGod(int32_t nr) {
    if (nr < 0 || nr > 8) return;
    selectedGodTemp = nr;
    eng::UiPanel& p = eng::Engine::r->ui.panel("godPanel");
    for (int k = 0; k < 9; ++k) p.image("mark" + std::to_string(k)).visible = k == nr;
    p.label("description").text = StandardColors::r->standardGreyTxt + godDescriptions[size_t(nr)];
}

// A first god is accepted straight away and costs nothing. A change takes two calls: the one with
// true only opens the box, and the one with false pays 15 authority and 50 food.
void ConstructionScript::confirmGod(bool initial) {
    const int32_t g = selectedGodTemp;
    if (g < 0 || g > 8) return UIScript::r->infoBox("No god selected!");
    if (g == choosenGod) return UIScript::r->infoBox("This is already your city god!");
    if (g <= 4 && !hasGrandTemple(*this)) return UIScript::r->infoBox("Requires grand temple!");
    auto& ui = eng::Engine::r->ui;
    if (choosenGod != 99) {
        if (initial) {
            ui.show("godChangeConfirm");
            return;
        }
        // Both costs are checked before anything is undone, so a refusal leaves the present god
        // and his effects untouched.
        if (InventoryScript::r->items.authority <= 14) return UIScript::r->infoBox("Not enough authority!");
        if (InventoryScript::r->checkItem("food") < 50) return UIScript::r->infoBox("Not enough food!");
        // Must run while choosenGod still holds the old number. Leaving Zeus also takes back his 5
        // authority, on top of the price of the change.
        reverseGodEffect(choosenGod);
        InventoryScript::r->changeAuthority(-15, true);
        InventoryScript::r->changeStockpile("food", -50, true);
        ui.hide("godChangeConfirm");
    }
    // Stored before the panels are redrawn, because updateTemplePanel reads the picture, the text
    // and the festival terms from it.
    choosenGod = uint8_t(g);
    applyGodEffect(g, false);
    ui.hide("godPanel");
    updateTemplePanel();
    if (panelOpenOn(nullptr)) displayBldPanel(currentLb);
    SoundScript::r->playChooseGod();
    GlobalScript::r->queueSave(0);
}

// Counts the finished, active, unruined buildings of a type, which are the ones whose authority is
// adjusted when a god comes or goes.
int32_t ConstructionScript::appliedCount(int type) const {
    int32_t n = 0;
    for (const Lb& lb : placedLbs)
        if (lb->type == type && lb->constCompleted && lb->active && !lb->ruins) ++n;
    return n;
}

void ConstructionScript::changeAuthorityIncr(int type, int amount) {
    if (type < 0 || type >= int(bldTypes.size())) return;
    bldTypes[size_t(type)].authorityIncr = int8_t(bldTypes[size_t(type)].authorityIncr + amount);
}

// Kept at 1 or more: with a cooldown of 0, produce() would leave the due month where it is, and
// the monthly pass would not meet it again.
void ConstructionScript::changeCooldown(int type, int amount) {
    if (type < 0 || type >= int(bldTypes.size())) return;
    bldTypes[size_t(type)].outputCooldown =
        uint8_t(std::max(1, bldTypes[size_t(type)].outputCooldown + amount));
}

// Works like applyAdvisorEffect: the table changes are made also with initial true, while
// authority and opinion move only for a fresh choice. God 6 has no case, so choosing Ares changes
// nothing at this point.
void ConstructionScript::applyGodEffect(int32_t nr, bool initial) {
    switch (nr) {
        case 0:
            if (!initial) InventoryScript::r->changeAuthority(5, true);
            break;
        case 1:
            changeOutput(6, 2);
            break;
        case 2:
            changeOutput(16, 2);
            break;
        case 3:
            changeOutput(7, 2);
            break;
        case 4:
            // The table change serves residences that are occupied from now on. With three already
            // lived in, the line below adds 12 authority at once.
            changeAuthorityIncr(2, 4);
            // Residences already lived in carry the old figure: they get the difference now.
            if (!initial) InventoryScript::r->changeAuthority(4 * appliedCount(2), true);
            break;
        case 5:
            if (!initial) opinionOfAll(1);
            break;
        case 7:
            // Types 15 and 19 are the smelters and weaponsmiths. The new cooldown counts from the
            // next due month that is set; dates already fixed stay as they are.
            changeCooldown(15, -3);
            changeCooldown(19, -1);
            break;
        case 8:
            changeAuthorityIncr(22, 5);
            if (!initial) InventoryScript::r->changeAuthority(5 * appliedCount(22), true);
            break;
        default:
            break;
    }
}

// Undoes applyGodEffect with the opposite amounts, so the two must be changed together.
void ConstructionScript::reverseGodEffect(int32_t nr) {
    switch (nr) {
        case 0:
            InventoryScript::r->changeAuthority(-5, true);
            break;
        case 1:
            changeOutput(6, -2);
            break;
        case 2:
            changeOutput(16, -2);
            break;
        case 3:
            changeOutput(7, -2);
            break;
        case 4:
            changeAuthorityIncr(2, -4);
            // Uses the number of residences now, not when the god was chosen. Those occupied since
            // then came in with the raised figure, so they have the 4 to give back as well.
            InventoryScript::r->changeAuthority(-4 * appliedCount(2), true);
            break;
        case 5:
            opinionOfAll(-1);
            break;
        case 7:
            changeCooldown(15, 3);
            changeCooldown(19, 1);
            break;
        case 8:
            changeAuthorityIncr(22, -5);
            InventoryScript::r->changeAuthority(-5 * appliedCount(22), true);
            break;
        default:
            break;
    }
}

// Needs a finished temple of type 11 or 12, the end of the cooldown, enough silver and a city god.
// All of this is settled before the silver is spent.
void ConstructionScript::holdFestival() {
    if (nrOfBldsCompl.size() <= 12 || nrOfBldsCompl[11] + nrOfBldsCompl[12] <= 0) return;
    const int32_t tm = TimeScript::r->totalMonths;
    if (tm < lastFestival + festivalCooldownMonths())
        return UIScript::r->infoBox("Already held a festival recently!");
    const int32_t c = festivalPrice();
    if (InventoryScript::r->items.treasury < c) return UIScript::r->infoBox("Not enough silver!");
    if (choosenGod == 99) return UIScript::r->infoBox("Must have a city god first!");
    InventoryScript::r->changeTreasury(-c, true);
    InventoryScript::r->changeAuthority(6, true);
    // Set before updateTemplePanel, so that the button changes to the cooldown straight away.
    lastFestival = tm;
    SoundScript::r->playFestival();
    for (const Lb& lb : placedLbs)
        if (isHousehold(lb->type) && lb->active) UIScript::r->removeAlertPop(lb);
    updateTemplePanel();
    GlobalScript::r->checkgoals();
    GlobalScript::r->queueSave(0);
}

// Called by the palace and temple panels before they show themselves, which keeps the special
// panels from lying over one another. It must come before the show call, because the list includes
// those two panels as well.
void ConstructionScript::closeSpecialPanels() {
    auto& ui = eng::Engine::r->ui;
    for (const char* p : {"templePanel", "godPanel", "godChangeConfirm", "palacePanel", "advisorPanel",
                          "resourcePanel", "tradeRoutesPanel", "throwPanel"})
        ui.hide(p);
}

// Puts the god's and the advisors' changes back into the type table. The effects are added to
// whatever the table holds, so it must be at its base values, and a second call would count them
// twice.
void ConstructionScript::loadGodAndAdvisorEffects() {
    if (choosenGod != 99) applyGodEffect(choosenGod, true);
    for (uint8_t a : hiredAdvisors)
        if (a != 99) applyAdvisorEffect(a, true);
}

// Moves the stored dates along when the calendar jumps from month m to the present one, so that
// the remaining waits stay the same. From month 40 to month 0 the shift is -40, and an output due
// in month 43 is then due in month 3.
void ConstructionScript::modifyCooldowns(int32_t m) {
    const int32_t d = TimeScript::r->totalMonths - m;
    for (const Lb& lb : placedLbs) {
        // An idle workshop stays idle.
        if (lb->nextProduction != -1) lb->nextProduction += d;
        // Only unfinished buildings still need their completion month, which the monthly pass has
        // to meet exactly.
        if (!lb->constCompleted) lb->constructionCompletionMonth += d;
    }
    // Far enough back that extra tax and festival are available at once: even in month 0, -100
    // plus the longest wait of 24 lies in the past.
    lastExtraTax = -100;
    lastFestival = -100;
    // Shifted like the building dates, so the time elapsed since the last disaster is preserved
    // and not reset.
    lastDisasterTime += d;
}
