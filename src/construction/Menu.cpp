// The construction menu, the card of the selected building type, taps on buildings and
// resources, the selection frame and the building tints.
#include <algorithm>

#include "citylife/WalkerScript.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "tutorial/TutStep.h"
#include "tutorial/TutorialScript.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kIconIdle = 0xFFFFFF78;  // white at alpha 120

// Presses on a building longer than this are camera drags.
constexpr double kBldTapSeconds = 0.2;
// A resource gets half the time a building does: a press of 0.15 s still opens a building's panel
// but not a resource's.
constexpr double kResourceTapSeconds = 0.1;

eng::UiModel& ui() { return eng::Engine::r->ui; }

void setCornerButton(int nr, bool visible) {
    ui().panel("cornerButtons").button(std::string("b").append(std::to_string(nr))).visible = visible;
}

std::string num(int v) { return std::to_string(v); }

// Silver, lumber and marble are tested by name. A sculpture takes the last sprite, and so would
// any good not listed here, so a new priced good needs a line of its own.
const char* priceSprite(const std::string& good) {
    if (good == "silver") return "<sprite=8>";
    if (good == "lumber") return "<sprite=3>";
    if (good == "marble") return "<sprite=4>";
    return "<sprite=7>";
}

}  // namespace

// A category outside 0 to 3 gives an empty title instead of reading past the table. Templates use
// categories above 3 for buildings that get no menu button.
const char* ConstructionScript::catTitle(int cat) {
    static const char* titles[] = {"Housing", "Production", "Administration", "Culture"};
    return cat >= 0 && cat <= 3 ? titles[cat] : "";
}

Rgba ConstructionScript::catColor(int cat) {
    static const Rgba cols[] = {
        {195, 135, 105, 55}, {135, 195, 130, 60}, {195, 170, 75, 60}, {170, 135, 200, 60}};
    return cat >= 0 && cat <= 3 ? cols[cat] : Rgba{};
}

// Wires the menu, card and placement buttons to this object. The callbacks hold `this`, so the
// script has to outlive the panels. `bldTypes` must be filled before the call, because the button
// labels are read from it.
void ConstructionScript::setupMenu() {
    auto& menu = ui().panel("buildMenu");
    menu.label("catTitle").text = "";
    menu.image("catBackground");
    for (int c = 0; c <= 3; ++c) {
        auto& tab = menu.button("cat" + num(c));
        tab.label = catTitle(c);
        // `c` is captured by value: the tap comes long after the loop has ended, and each tab
        // needs its own number.
        tab.onClick = [this, c] { openCat(c); };
    }
    menu.button("build").label = "Build";
    menu.button("build").onClick = [this] { build(); };
    menu.button("close").onClick = [this] { closeBldCatPanel(true); };
    for (int type = 0; type < nrOfTemplates; ++type) {
        const BldTemplate& tpl = bldTemplate(type);
        // `bldIconPop` and `resetBldIconPop` test the same bound, because a type skipped here has
        // no icon whose tint they could change.
        if (tpl.category > 3) continue;
        auto& panel = ui().panel(catPanelName(tpl.category));
        auto& b = panel.button(catButtonName(tpl.position));
        b.label = bldTypes[static_cast<size_t>(type)].bldName;
        b.onClick = [this, type] {
            selectBld(type);
            bldIconPop(type);
        };
        // The icon goes by the same name as its button, so the template's category and position
        // are enough to find both again.
        panel.image(catButtonName(tpl.position)).sprite = "bldIcon:" + num(type);
        panel.image(catButtonName(tpl.position)).tint = kIconIdle;
    }
    auto& card = ui().panel("bldInfo");
    for (const char* l : {"title", "reqs", "description", "time"}) card.label(l).text = "";
    card.image("icon");
    auto& controls = ui().panel("buildControls");
    controls.button("rotate").label = "Rotate";
    controls.button("rotate").onClick = [this] { rotateBld(); };
    controls.button("confirm").label = "Confirm";
    controls.button("confirm").onClick = [this] { confirmBld(); };
    controls.button("cancel").label = "Cancel";
    controls.button("cancel").onClick = [this] { cancelBld(); };
    ui().panel("accessText").label("text").text = "";
    // Corner button 2 opens the menu; corner button 3 stands in its place while it is open.
    auto& corner = ui().panel("cornerButtons");
    corner.button("b2").onClick = [this] { openBldCatPanel(); };
    corner.button("b3").onClick = [this] { closeBldCatPanel(true); };
    corner.button("b3").visible = false;
}

// Opens the menu at the category last used. The panel of a placed building is closed first, which
// also hides the selection frame and clears the zone display.
void ConstructionScript::openBldCatPanel() {
    closeBldPanel();
    ui().show("buildMenu");
    if (currentCat >= 0 && currentCat <= 3) ui().show(catPanelName(currentCat));
    ui().hide("resourcePanel");
    setCornerButton(1, false);
    setCornerButton(2, false);
    setCornerButton(3, true);
    // The card may have been filled a while ago and stock changes with time, so its price lines
    // are worked out again. 99 stands for no type selected yet.
    if (selectedBld != 99) updateBuildReqs(selectedBld);
    if (TutorialScript::r->indStep == 0) TutorialScript::r->listen(1);
    if (TutorialScript::r->indStep == 3 && TutorialScript::r->currentStep == TutStep::fireHazards)
        TutorialScript::r->listen(4);
}

// Does nothing, not even the sound, when the menu is already closed, so callers need not test
// first. `currentCat` is kept, and the next opening returns to it.
void ConstructionScript::closeBldCatPanel(bool withSound) {
    if (!ui().shown("buildMenu")) return;
    ui().hide("buildMenu");
    for (int c = 0; c <= 3; ++c) ui().hide(catPanelName(c));
    ui().hide("bldInfo");
    if (withSound) SoundScript::r->playClosePanel();
    // Corner button 1 comes back unless the tutorial is active and still at or before the trade
    // stations step; outside the tutorial it always returns.
    setCornerButton(
        1, !(TutorialScript::r->tutorialActive && TutorialScript::r->currentStep <= TutStep::tradeStations));
    setCornerButton(2, true);
    setCornerButton(3, false);
    TutorialScript::r->clearInds();
}

// Shows one category and hides the other three. Title, colour and `currentCat` are set even while
// the menu is closed, so `openBldCatPanel` finds them ready.
void ConstructionScript::openCat(int cat) {
    if (cat < 0 || cat > 3) return;
    // A category shows inside the menu: while the menu is closed it is only remembered.
    const bool menuOpen = ui().shown("buildMenu");
    for (int c = 0; c <= 3; ++c) ui().show(catPanelName(c), c == cat && menuOpen);
    // Only a real change of category hides the card and dims the lit icon. Tapping the tab that is
    // already open leaves the player's selection in view. The test must come before `currentCat`
    // is overwritten below.
    if (cat != currentCat) {
        bldInfoOnOff(false);
        resetBldIconPop();
    }
    auto& menu = ui().panel("buildMenu");
    menu.label("catTitle").text = catTitle(cat);
    menu.image("catBackground").tint = catColor(cat).packed();
    currentCat = cat;
    if (cat == 2 && TutorialScript::r->indStep == 4) TutorialScript::r->clearInds();
}

// Fills the card from the type's current values and then remembers the type for `build`.
// Affordability is only displayed here, not enforced. It is also called to refresh the card after
// a placement, and by `place` with the menu closed.
void ConstructionScript::selectBld(int type) {
    if (type < 0 || type >= static_cast<int>(bldTypes.size())) return;
    const Building& t = bldTypes[static_cast<size_t>(type)];
    const std::string green = StandardColors::r->goodGreenTxt, red = StandardColors::r->badRedTxt,
                      grey = StandardColors::r->lightGreyTxt;
    const std::string end = "</color>";
    // The size tag opened at the end of the name stays open, so the lines appended below it are
    // set in the smaller size.
    std::string title = "<b>" + t.bldName + "</b><size=29>";
    if (type == BldType::shack) {
        // The shack's authority figure is in red and the residence's below in green, without a
        // test of the sign. Other types pick the colour by the sign and leave out a zero.
        title += green + "\n" + num(t.workerSupply) + "  worker      " + end + red + num(t.authorityIncr) +
                 "  authority" + end;
    } else if (type == BldType::residence) {
        title += green + "\n" + num(t.workerSupply) + "  worker      " + num(t.authorityIncr) +
                 "  authority" + end + grey + "\nNeeds fancy area" + end;
    } else {
        if (t.zoneType == "fancy") title += green + "\nCreates a fancy area" + end;
        if (t.workerSupply > 0) title += green + "\n" + num(t.workerSupply) + "  worker" + end;
        if (t.authorityIncr > 0) title += green + "\n" + num(t.authorityIncr) + "  authority" + end;
        // The number brings its own minus sign, so -2 reads "-2  authority".
        if (t.authorityIncr < 0) title += red + "\n" + num(t.authorityIncr) + "  authority" + end;
        if (t.storageIncr > 0) title += green + "\n" + num(t.storageIncr) + "  stockpile capacity" + end;
        // Types 0 to 2 are the ones that consume goods, as the description below shows. Their army
        // figure is left off the card.
        if (type > 2 && t.maxArmySizeIncr > 0)
            title += green + "\n+" + num(t.maxArmySizeIncr) + "  army capacity" + end;
    }
    auto& card = ui().panel("bldInfo");
    card.label("title").text = title;
    // The type is passed on directly because `selectedBld` still holds the previous selection
    // until the end of this method.
    updateBuildReqs(type);

    std::string desc;
    switch (type) {
        case BldType::market:
            desc = "Distributes food, wool, & oil";
            break;
        case BldType::palace:
            desc = "Enables advisors & increases tax income";
            break;
        case BldType::tree:
        case BldType::square:
        case BldType::column:
            desc = "Decoration";
            break;
        case BldType::modestTemple:
            desc = "Enables festivals & unlocks some gods";
            break;
        case BldType::grandTemple:
            desc = "Enables festivals & unlocks all gods";
            break;
        case BldType::tradeStation:
            // The number of cities is taken at the moment of selection; it stays on the card until
            // the type is selected again.
            desc = "Enables trade with foreign cities (" + num(getAvailTradeCities()) + " available)";
            break;
        case BldType::fireStation:
            desc = "Prevents fires.\nNeeds  " + num(t.workerDemand) + "  worker";
            break;
        case BldType::theatre:
            desc = "Allows theatre events to occur";
            break;
        case BldType::tower:
            desc = "Shoots arrows at invading armies";
            break;
        default:
            // A type that makes nothing and has no case above keeps an empty description.
            if (t.outputType.empty()) break;
            // Manual production shows what goes in and what comes out. With 2 of A, none of B and
            // 1 out it reads "2 A --> 1 C"; the second input appears only when its amount is above
            // zero.
            if (t.manualProd) {
                desc = num(t.inputAmountA) + " " + UIScript::r->getTxtSprite(t.inputTypeA);
                if (t.inputAmountB > 0)
                    desc += "  " + num(t.inputAmountB) + " " + UIScript::r->getTxtSprite(t.inputTypeB);
                desc += "   -->    " + num(t.outputAmount) + " " + UIScript::r->getTxtSprite(t.outputType);
            } else {
                desc = num(t.outputAmount) + " " + UIScript::r->getTxtSprite(t.outputType);
            }
            // Above type 2 the rate is followed by the workers needed: a cooldown of 3 and a
            // demand of 1 give "/ 3 m" and "Needs 1 worker". Types 0 to 2 list what they consume
            // instead.
            if (type > 2) {
                desc += " / " + num(t.outputCooldown) + " m\nNeeds  " + num(t.workerDemand) + "  worker" +
                        (t.workerDemand == 1 ? "" : "s");
            } else {
                desc += " / " + num(t.outputCooldown) + " m\n<size=29>Consumes  1  <sprite=0>";
                if (type == BldType::residence) desc += "  1 <sprite=1>  1 <sprite=2>";
                if (type == BldType::abode) desc += "  1 <sprite=1>";
            }
    }
    card.label("description").text = desc;
    card.label("time").text = num(t.constTime) + "\nmonth" + (t.constTime == 1 ? "" : "s");
    card.image("icon").sprite = "bldIcon:" + num(type);
    // Shown only after every text is set, so the card does not appear with the previous type's
    // words.
    bldInfoOnOff(true);
    selectedBld = type;
    if (type == BldType::market) TutorialScript::r->listen(2);
}

// One line for each good the type costs, with whether the city has enough. The list is empty for a
// free building as well as for a number out of range, so `updateBuildReqs` asks `freeBuildNote`
// first.
std::vector<PriceLine> ConstructionScript::priceLines(int bldType) const {
    std::vector<PriceLine> lines;
    if (bldType < 0 || bldType >= static_cast<int>(bldTypes.size()) || !freeBuildNote(bldType).empty())
        return lines;
    const Building& t = bldTypes[static_cast<size_t>(bldType)];
    auto line = [&](int price, int have, const char* good) {
        // A good with price zero gets no line. Having exactly the price counts as enough, which
        // agrees with `priceRefusal`, where only a smaller stock refuses.
        if (price > 0) lines.push_back({price, good, have >= price});
    };
    line(t.constMoney, InventoryScript::r->items.treasury, "silver");
    line(t.constLumber, InventoryScript::r->checkItem("lumber"), "lumber");
    line(t.constMarble, InventoryScript::r->checkItem("marble"), "marble");
    line(t.constSculptures, InventoryScript::r->checkItem("sculpture"), "sculpture");
    return lines;
}

// An empty note means the normal price applies. The warehouse is tested first, so the first one
// keeps its own note even in free mode. `build` and `confirmBld` test the same two conditions
// themselves; a new kind of free building must be added there too.
std::string ConstructionScript::freeBuildNote(int bldType) const {
    if (bldType == BldType::warehouse && !hasBuiltWarehouse) return "First one is free";
    if (GlobalScript::r->freeMode) return "Free mode!";
    return {};
}

// Rewrites only the price part of the card, so it can be called whenever stock or selection
// changes. It does not change which type is selected.
void ConstructionScript::updateBuildReqs(int bldType) {
    if (bldType < 0 || bldType >= static_cast<int>(bldTypes.size())) return;
    std::string text = "Construction";
    const std::string note = freeBuildNote(bldType);
    if (!note.empty()) {
        // The note on the first warehouse stays in the label's normal colour; the note for free
        // mode is set in green.
        text += "\n<size=28>" +
                (bldType == BldType::warehouse && !hasBuiltWarehouse ? std::string()
                                                                     : StandardColors::r->goodGreenTxt) +
                note;
    } else {
        for (const PriceLine& p : priceLines(bldType)) {
            // Only the mark in front is coloured: the tag closes before the amount, which keeps
            // the label's own colour.
            text += p.affordable ? StandardColors::r->goodGreenTxt + "\n•  </color>"
                                 : StandardColors::r->badRedTxt + "\nx  </color>";
            text += num(p.amount) + "  " + priceSprite(p.good);
        }
    }
    ui().panel("bldInfo").label("reqs").text = text;
}

void ConstructionScript::bldInfoOnOff(bool on) {
    auto& card = ui().panel("bldInfo");
    for (const char* l : {"title", "reqs", "description", "time"}) card.label(l).visible = on;
    card.image("icon").visible = on;
    // The labels are switched in any case, but the card itself appears only inside an open menu.
    // This lets `selectBld` run with the menu closed without a stray card.
    ui().show("bldInfo", on && ui().shown("buildMenu"));
}

void ConstructionScript::bldIconPop(int icon) {
    // Only one lit icon is remembered, so the old one must be dimmed before `selectedBldImage` is
    // overwritten; otherwise it would stay white.
    resetBldIconPop();
    const BldTemplate& tpl = bldTemplate(icon);
    if (tpl.category > 3) return;
    selectedBldImage = icon;
    ui().panel(catPanelName(tpl.category)).image(catButtonName(tpl.position)).tint = kWhite;
}

void ConstructionScript::resetBldIconPop() {
    const BldTemplate& tpl = bldTemplate(selectedBldImage);
    if (selectedBldImage != 99 && tpl.category <= 3)
        ui().panel(catPanelName(tpl.category)).image(catButtonName(tpl.position)).tint = kIconIdle;
    // 99 means no icon is lit, so a second call changes no tint.
    selectedBldImage = 99;
}

void ConstructionScript::closeBldPanel() {
    // The frame's node is kept and only made invisible; `displayBldInd` uses it again for the next
    // building.
    if (eng::SceneNode* frame = eng::Engine::r->scene.get(selectionFrame)) frame->visible = false;
    ui().hide("bldPanel");
    ui().hide("takeWorkerPanel");
    closeSpecialPanels();
    clearZone();
}

// Puts the one selection frame around `currentLb`. The node is made on first use, and again if the
// scene no longer has it.
void ConstructionScript::displayBldInd() {
    if (!currentLb) return;
    auto& scene = eng::Engine::r->scene;
    if (!scene.get(selectionFrame)) {
        selectionFrame = scene.create("selectionFrame", "selectionFrame");
        scene.get(selectionFrame)->layer = "overlay";
    }
    eng::SceneNode* frame = scene.get(selectionFrame);
    const LocalBuilding& lb = *currentLb;
    float x = lb.xPos, z = lb.zPos, w = lb.width, d = lb.depth;
    // A building with a margin is framed one tile in on each side: 4 tiles wide at x 10 becomes 2
    // wide at x 11.
    if (hasMargin(lb.type)) {
        x += 1;
        z += 1;
        w -= 2;
        d -= 2;
    }
    if (lb.type == BldType::fishery) {
        // The fishery's frame takes in its jetty.
        w = d = 2;
        // The frame grows toward the water. At rotation 0 that is the lower z and at rotation 1
        // the lower x, so the origin moves back a tile: z 20 becomes 19. At rotations 2 and 3 the
        // water is on the higher side and the origin stays. `resourceCheck` uses the same
        // directions.
        if (lb.rotation == 1) x -= 1;
        if (lb.rotation == 0) z -= 1;
    }
    frame->pos = {x, lb.yPos + 0.15f, z};
    frame->scale = {w, 1, d};
    frame->visible = true;
    scene.touch();
}

// Gives finished buildings their plain look again, with the material telling active from inactive.
// It relies on `placedLbs` and `bldRenderers` matching index by index, so both lists must be
// changed together.
void ConstructionScript::normalizeBldMaterials() {
    auto& scene = eng::Engine::r->scene;
    for (size_t i = 0; i < placedLbs.size() && i < bldRenderers.size(); ++i) {
        const auto& lb = placedLbs[i];
        // Buildings under construction and ruins are skipped, since the plain material would hide
        // their state.
        if (!lb->constCompleted || lb->ruins) continue;
        if (eng::SceneNode* node = scene.get(bldRenderers[i])) {
            node->material = lb->active ? "normal" : "inactive";
            node->tint = kWhite;
        }
    }
}

// Notes only which building was pressed and when; `bldPressUp` decides whether it was a tap.
void ConstructionScript::bldPressDown(const std::shared_ptr<LocalBuilding>& lb) {
    if (!lb || !lb->placed || UIScript::r->pointerOverUI()) return;
    pressedLb = lb;
    bldPressTime = eng::Engine::r->scheduler.seconds();
}

void ConstructionScript::bldPressUp(const std::shared_ptr<LocalBuilding>& lb) {
    // The release must be on the building that was pressed. A finger that slid onto another one
    // opens nothing.
    if (!lb || !lb->placed || pressedLb != lb) return;
    // Forgotten before the remaining tests, so a press that turns out to be a drag cannot be
    // completed by a later release.
    pressedLb = nullptr;
    if (UIScript::r->pointerOverUI() || constructing) return;
    if (eng::Engine::r->scheduler.seconds() - bldPressTime > kBldTapSeconds) return;
    SoundScript::r->playBldSelection(lb);
    displayBldPanel(lb);
}

// A resource press is remembered by type name, not by tile, so releasing over another tile of the
// same type still matches.
void ConstructionScript::resourcePressDown(const std::string& type) {
    if (UIScript::r->pointerOverUI()) return;
    pressedRes = type;
    resPressTime = eng::Engine::r->scheduler.seconds();
}

void ConstructionScript::resourcePressUp(const std::string& type) {
    if (pressedRes != type) return;
    pressedRes.clear();
    // While a building is being placed, taps on the ground belong to the placement and open no
    // panel.
    if (UIScript::r->pointerOverUI() || constructing) return;
    if (eng::Engine::r->scheduler.seconds() - resPressTime > kResourceTapSeconds) return;
    displayResourcePanel(type);
}
