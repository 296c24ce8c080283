/*
 * Keeps the player's interface state and writes it into the engine's panels: messages, short-lived
 * boxes, inventory changes, popups over buildings and screenshot mode. Messages, boxes and
 * inventory changes are also sent out as JSON notices. A building popup is tracked in three places
 * that must change together: the activeBldPops list, the popIndex_ map from building id to list
 * position, and the popSlot number in the building's own record. Screen positions are computed
 * when a popup is placed and again by moveBldPops. The engine must exist before start() runs,
 * since that call fills panels and registers keys.
 */
#include "presentation/UIScript.h"

#include "ledger/InventoryScript.h"

#include <algorithm>
#include <cstdint>

#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "construction/LbArg.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/Texts.h"
#include "world/WorldScript.h"

UIScript* UIScript::r = nullptr;

UIScript::UIScript() { r = this; }
UIScript::~UIScript() {
    if (r == this) r = nullptr;
}

namespace {

// The engine pointer is used without a test, so nothing here that touches a panel may run before
// the engine exists.
eng::UiModel& ui() { return eng::Engine::r->ui; }

// Packs red into the top byte and a fixed opaque alpha into the lowest, so 255, 186, 162 gives
// 0xFFBAA2FF. Widening before the shift matters: a red of 128 or more would not fit a signed int
// when moved up 24 bits.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | 255u;
}

void playSound(void (SoundScript::*cue)()) {
    if (SoundScript::r) (SoundScript::r->*cue)();
}

std::string popPanelName(int32_t n) { return "bldPop" + std::to_string(n); }

// The panel name is taken by value because the routine runs on after its caller has returned, when
// a reference could dangle.
eng::Routine hideLater(std::string panel, double seconds, uint32_t shows) {
    co_await eng::wait(seconds);
    eng::UiPanel& p = ui().panel(panel);
    // A different count means the panel was shown again after this timer began, so the newer
    // showing is left alone.
    if (p.shows == shows) ui().show(p, false);
}

}  // namespace

// The handlers set here capture this object, so it must live as long as the buttons and keys can
// call them. The screenshot panel is filled but not shown; openScreenshotUI does that.
void UIScript::start() {
    auto& m = ui();
    m.panel(mainUiPanel).layer = "main";
    m.show(mainUiPanel);
    m.panel(screenshotPanel).layer = "screenshot";
    auto& s = m.panel(screenshotPanel);
    s.button("back").label = txt::wordBack;
    s.button("back").onClick = [this] { returnFromScreenshot(); };
    s.button("capture").label = txt::uiCapture;
    s.button("capture").onClick = [this] { takeScreenshot(); };
    s.button("capture2").label = txt::uiCaptureDataFolder;
    s.button("capture2").onClick = [this] { takeScreenshot2(); };
    s.button("capture3").label = txt::uiCaptureByName;
    s.button("capture3").onClick = [this] { takeScreenshot3(); };
    refreshMessageList();
    auto& in = eng::Engine::r->input;
    in.onKey("Escape", [this] { escapeKey(); });
    in.onKey("F12", [this] { quickScreenshot(); });
}

// ---- Keys ----

void UIScript::escapeKey() {
    // A building being placed is cancelled first, then the build menu or the world map closes,
    // otherwise the panel on top that has a close button.
    if (ConstructionScript* c = ConstructionScript::r) {
        // Each step returns once it has acted, so one key press undoes one thing: with a building
        // in hand and the build menu open, the first press just cancels the building.
        if (c->constructing) {
            c->cancelBld();
            return;
        }
        if (ui().shown("buildMenu")) {
            c->closeBldCatPanel(true);
            return;
        }
    }
    if (WorldScript::r && WorldScript::r->worldOpen) {
        WorldScript::r->openCity();
        return;
    }
    std::string top;
    int best = -1;
    for (auto& [name, p] : ui().panels()) {
        // Starting from -1 admits an order of 0. With closable panels of order 3, 7 and 5, the
        // second replaces the first and the third is skipped; of two equal orders the first found
        // is kept.
        if (!p.shown || p.order <= best) continue;
        auto b = p.buttons.find("close");
        if (b == p.buttons.end() || !b->second.visible || !b->second.enabled) continue;
        best = p.order;
        top = name;
    }
    // Pressing happens after the loop and with a copied name, because a close handler may change
    // the panels being walked through. It also runs the panel's own closing code instead of merely
    // hiding it.
    if (!top.empty()) ui().press(top, "close");
}

void UIScript::quickScreenshot() {
    // A picture of the screen as it is, interface and all, into the data folder.
    std::string path = captureScreen ? captureScreen("data", "") : std::string();
    if (path.empty()) eng::log("screenshot: no screen to capture");
    // Stored on failure too, so an empty lastScreenshot means that the latest attempt gave no
    // picture.
    lastScreenshot = path;
}

// ---- Messages ----

void UIScript::message(const std::string& title, const std::string& message, int32_t indicatorType,
                       const std::string& effect) {
    MessageCard c;
    // The number identifies the card for as long as it exists, whereas its place in the list
    // shifts with each newer message.
    c.card = nextCard_++;
    c.text = "<b>" + title + "</b><size=34>\n" + message;
    c.effect = "<b>" + effect;
    // Indicator 1 marks attention and 2 marks danger; other values, such as the console's default
    // 0, leave the card unmarked.
    c.attention = indicatorType == 1;
    c.danger = indicatorType == 2;
    messages.insert(messages.begin(), c);  // newest on top
    ++badges;
    refreshMessageList();

    eng::Json n = eng::Json::object();
    n.set("notice", "message");
    n.set("title", title);
    n.set("text", message);
    n.set("indicator", indicatorType);
    n.set("effect", effect);
    eng::Engine::r->notice(n);

    // Several messages within a second make one sound.
    double now = eng::Engine::r->scheduler.seconds();
    // The time is stored just when a sound plays, so silent messages do not extend the pause.
    // After a sound at 10.0 a message at 10.6 is silent, and one at 11.2 sounds because 1.2
    // seconds have passed.
    if (now - lastMessageTime > 1.0) {
        playSound(&SoundScript::playMessage);
        lastMessageTime = now;
    }
}

void UIScript::destroyMessage(int32_t card) {
    auto it = std::find_if(messages.begin(), messages.end(),
                           [card](const MessageCard& c) { return c.card == card; });
    // An unknown or already removed number changes nothing, so the badge count cannot drop twice
    // for one card.
    if (it == messages.end()) return;
    messages.erase(it);
    if (badges > 0) --badges;
    refreshMessageList();
}

// The card counter keeps running, so a number from before the clearing does not match a later
// card.
void UIScript::removeAllMessages() {
    messages.clear();
    badges = 0;
    refreshMessageList();
}

// Rebuilds the panel from the list instead of patching it, so call this after each change to
// messages or badges. Keys follow the position, card0 being the newest; without the clearing,
// entries of removed cards would remain.
void UIScript::refreshMessageList() {
    auto& p = ui().panel(messageListPanel);
    p.labels.clear();
    p.buttons.clear();
    p.images.clear();
    p.label("badges").text = std::to_string(badges);
    for (size_t i = 0; i < messages.size(); ++i) {
        const MessageCard& c = messages[i];
        std::string k = "card" + std::to_string(i);
        p.label(k).text = c.text;
        p.label(k + ".effect").text = c.effect;
        if (c.attention) p.image(k + ".attention").sprite = "attentionMarker";
        if (c.danger) p.image(k + ".danger").sprite = "dangerMarker";
        auto& b = p.button(k + ".close");
        b.label = "X";
        // The handler keeps its own copy of the card number. The loop's reference would be gone by
        // the time of the click, and the position may belong to another card by then.
        int32_t id = c.card;
        b.onClick = [this, id] { destroyMessage(id); };
    }
    if (!messages.empty())
        ui().show(messageListPanel);
    else
        ui().hide(messageListPanel);
}

// ---- Boxes and announcements ----

void UIScript::fingerPosition(float& x, float& y) const {
    const auto& in = eng::Engine::r->input;
    // A touch takes precedence over the mouse, and with several fingers down the first in the list
    // counts.
    if (!in.touches.empty()) {
        x = in.touches.front().x;
        y = in.touches.front().y;
    } else {
        x = in.mouseX;
        y = in.mouseY;
    }
}

// Sets no timer of its own: the caller follows it with hideAfter, which needs the show count that
// results from this call.
void UIScript::showBox(const std::string& name, const std::string& t, uint32_t colour, float x, float y) {
    // Hiding first restarts the appearing animation and replaces an earlier box; showing puts it on top.
    ui().hide(name);
    auto& p = ui().panel(name);
    p.label("text").text = t;
    p.textColour = rgba(70, 70, 70);
    p.background = colour;
    p.x = x;
    p.y = y;
    ui().show(name);
}

// Call this after showing the panel, because it records the current show count and hideLater does
// nothing if the count has moved on.
void UIScript::hideAfter(const char* panel, double seconds) {
    auto& s = eng::Engine::r->scheduler;
    std::string name = std::string("UIScript.hide.") + panel;
    // The routine name contains the panel name, so this stops the earlier timer of the same panel
    // and leaves the other boxes' timers running. A box shown again thus gets its full time.
    s.stopAll(name);
    s.start(hideLater(panel, seconds, ui().panel(panel).shows), name);
}

void UIScript::infoBox(const std::string& t, int32_t xAdj, int32_t yAdj) {
    playSound(&SoundScript::playInfoBox);
    float x, y;
    fingerPosition(x, y);
    // The fixed 60 is added to the finger's y along with the caller's shift: a finger at 400, 300
    // with adjustments 10 and -20 puts the box at 410, 340.
    showBox(infoBoxPanel, t, rgba(255, 186, 162), x + float(xAdj), y + float(yAdj) + 60);
    hideAfter(infoBoxPanel, infoBoxSeconds);
    eng::Json n = eng::Json::object();
    n.set("notice", "infoBox");
    n.set("text", t);
    eng::Engine::r->notice(n);
}

void UIScript::helpBox(const std::string& t) {
    playSound(&SoundScript::playHelpBox);
    float x, y;
    fingerPosition(x, y);
    showBox(helpBoxPanel, t, rgba(220, 245, 255), x, y + 60);
    hideAfter(helpBoxPanel, helpBoxSeconds);
    eng::Json n = eng::Json::object();
    n.set("notice", "helpBox");
    n.set("text", t);
    eng::Engine::r->notice(n);
}

void UIScript::announcement(const std::string& t) {
    // The panel fades itself out; showing it again restarts that.
    ui().hide(announcementPanel);
    // Sets just the text, since an announcement does not follow the finger; position and colours
    // stay as the panel has them.
    ui().panel(announcementPanel).label("text").text = t;
    ui().show(announcementPanel);
    hideAfter(announcementPanel, announcementSeconds);
    eng::Json n = eng::Json::object();
    n.set("notice", "announcement");
    n.set("text", t);
    eng::Engine::r->notice(n);
}

// ---- Inventory change popups ----

namespace {

std::string invIcon(const std::string& type) {
    // The word list in getTxtSprite has the singular "soldier" at index 9, so the plural needs
    // this case to get the same icon. An unknown type yields no icon and no trailing space.
    if (type == "soldiers") return " <sprite=9>";
    std::string s = UIScript::r->getTxtSprite(type);
    return s.empty() ? std::string() : " " + s;
}

std::string invLine(const std::string& type, int32_t amount, bool beneficial) {
    const StandardColors& c = *StandardColors::r;
    // The colour follows the beneficial flag and not the sign, so a rise can be red. A plus is
    // added by hand since to_string writes only the minus; zero gets neither. The colour tag is
    // left open for the caller.
    return (beneficial ? c.lightGreenTxt : c.lightRedTxt) + (amount > 0 ? "+" : "") + std::to_string(amount) +
           invIcon(type);
}

}  // namespace

void UIScript::invChange(const std::string& typeA, int32_t amountA, bool beneficialA,
                         const std::string& typeB, int32_t amountB, bool beneficialB) {
    ui().show(invChangePanel);
    ui().hide(invChangePanel);  // to the front
    ui().show(invChangePanel);
    std::string text = invLine(typeA, amountA, beneficialA);
    // An amountB of 0 means there is no second change. Food -5, not beneficial, with silver 20,
    // beneficial, gives a red -5 with sprite 0 and, after the first colour is closed, a green +20
    // with sprite 8.
    if (amountB != 0) text += "</color>\n" + invLine(typeB, amountB, beneficialB);
    InvChangePop pop;
    pop.text = text;
    fingerPosition(pop.x, pop.y);
    pop.y += 60;
    invChangePops.push_back(pop);
    // The key comes from the size after the push, so the first entry is pop0 and the next pop1.
    ui().panel(invChangePanel).label("pop" + std::to_string(invChangePops.size() - 1)).text = text;

    eng::Json n = eng::Json::object();
    n.set("notice", "invChange");
    n.set("text", text);
    n.set("typeA", typeA);
    n.set("amountA", amountA);
    n.set("beneficialA", beneficialA);
    n.set("typeB", typeB);
    n.set("amountB", amountB);
    n.set("beneficialB", beneficialB);
    eng::Engine::r->notice(n);
}

// List and labels are emptied together because the label keys derive from the list size; the next
// change starts again at pop0.
void UIScript::monthlyEvents() {
    invChangePops.clear();
    ui().panel(invChangePanel).labels.clear();
}

// ---- Icons ----

std::string UIScript::getTxtSprite(const std::string& type) const {
    static const char* const words[] = {"food",   "wool",   "oil",       "lumber", "marble",
                                        "bronze", "weapon", "sculpture", "silver", "soldier"};
    // The position in the list is the sprite number, so marble gives 4. Reordering words changes
    // icons, and a new word also needs a higher loop bound.
    for (int i = 0; i < 10; ++i)
        if (type == words[i]) return "<sprite=" + std::to_string(i) + ">";
    return {};
}

std::string UIScript::getResourceSprite(const std::string& type) const {
    // The text sprite lookup serves as the test for a known resource: wool gives icon:wool, an
    // unlisted type an empty string.
    return getTxtSprite(type).empty() ? std::string() : "icon:" + type;
}

// ---- Panels and the screen ----

void UIScript::openClose(const std::string& panel) {
    if (ui().shown(panel)) {
        ui().hide(panel);
        playSound(&SoundScript::playClosePanel);
    } else {
        ui().show(panel);
        playSound(&SoundScript::playButtonPress);
    }
}

// Asks about the main layer alone, so building popups and the screenshot panel do not count as
// interface here.
bool UIScript::overUI(float x, float y) const { return ui().hits("main", x, y); }

bool UIScript::pointerOverUI() const {
    const eng::Input& in = eng::Engine::r->input;
    if (!in.touches.empty()) return overUI(in.touches[0].x, in.touches[0].y);
    // The release frame counts as well, because the button is no longer held when a click ends.
    // With no touch, press or release the answer is false, even when the mouse rests on a panel.
    if (in.mouseButton[0] || in.mouseUpThisFrame[0]) return overUI(in.mouseX, in.mouseY);
    return false;
}

// ---- Building popups ----

BldPop* UIScript::findBldPop(const std::string& id) {
    // The returned pointer leads into a vector, so it must not be kept across the creation or
    // removal of a popup.
    auto it = popIndex_.find(id);
    return it == popIndex_.end() ? nullptr : &activeBldPops[it->second];
}

namespace {
constexpr uint32_t kAlertBit = kPopAlertBit;
}

BldPop* UIScript::popOf(const std::shared_ptr<LocalBuilding>& lb, size_t* index) {
    // The slot is the list position plus one, with 0 for no popup, and shares its number with the
    // alert bit, which is masked off first. Slot 3 therefore means activeBldPops[2].
    const uint32_t slot = lb->popSlot & ~kAlertBit;
    if (slot == 0 || slot > activeBldPops.size()) return nullptr;
    BldPop& p = activeBldPops[slot - 1];
    // A copied record, or one at a reused address, is another building.
    if (p.key != lb.get() || p.lb.expired()) return nullptr;
    if (index) *index = slot - 1;
    return &p;
}

// Tells the record of popup i where its popup now is.
void UIScript::setSlot(size_t i) {
    BldPop& p = activeBldPops[i];
    // Writes to the record only while it is alive and still the one the popup was keyed to. The
    // whole number is rebuilt, so the alert bit is taken from alertShown.
    if (auto lb = p.lb.lock(); lb && lb.get() == p.key)
        lb->popSlot = uint32_t(i + 1) | (p.alertShown ? kAlertBit : 0);
}

// Looks up by slot first, then by building id, and creates a popup when both fail. The building
// must not be null, and the reference returned holds until the list next changes.
BldPop& UIScript::getBldPop(const std::shared_ptr<LocalBuilding>& lb) {
    if (BldPop* p = popOf(lb)) return *p;
    if (BldPop* p = findBldPop(lb->id)) {
        // The same building under a new record (a reload): the popup follows the new one.
        p->lb = lb;
        p->key = lb.get();
        setSlot(static_cast<size_t>(p - activeBldPops.data()));
        return *p;
    }
    BldPop p;
    p.id = lb->id;
    // Anchors the popup at the middle of the footprint: xPos 10 with width 3 gives 11.5.
    p.x = float(lb->xPos) + float(lb->width) * 0.5f;
    p.z = float(lb->zPos) + float(lb->depth) * 0.5f;
    p.y = lb->yPos;
    // The panel name uses a running counter and not the list position, because destroyBldPop moves
    // entries to other positions.
    p.tr = popPanelName(nextPop_++);
    p.lb = lb;
    auto& panel = ui().panel(p.tr);
    // This pointer is used for as long as the popup exists, so its panel should be removed
    // together with the popup, as destroyBldPop does.
    p.panel = &panel;
    panel.layer = "popups";
    panel.label("building").text = lb->id;
    activeBldPops.push_back(p);
    // The index is stored after the push, and setSlot below depends on the key having been set, or
    // it would leave the record untouched.
    popIndex_[p.id] = activeBldPops.size() - 1;
    activeBldPops.back().key = lb.get();
    setSlot(activeBldPops.size() - 1);
    return activeBldPops.back();
}

void UIScript::newCollectPop(const std::shared_ptr<LocalBuilding>& lb) {
    if (!lb) return;
    BldPop& p = getBldPop(lb);
    // The amount is compared too, so a building whose stored produce has changed gets its label
    // updated.
    if (p.collectShown && p.collectAmount == lb->storedProduce) return;  // already showing this
    std::string good;
    if (ConstructionScript::r)
        if (const Building* t = ConstructionScript::r->typeOf(*lb)) good = t->outputType;
    p.collectShown = true;
    p.collectSprite = getResourceSprite(good);
    p.collectAmount = lb->storedProduce;
    auto& panel = *p.panel;
    panel.image("collect").sprite = p.collectSprite;
    panel.image("collect").visible = true;
    panel.label("collect").text = std::to_string(p.collectAmount);
    panel.label("collect").visible = true;
    ui().show(panel);
    placePop(p);
}

void UIScript::newAlertPop(const std::shared_ptr<LocalBuilding>& lb) {
    if (!lb) return;
    BldPop& p = getBldPop(lb);
    if (p.alertShown) return;  // already showing
    p.alertShown = true;
    // Repeats alertShown in the record, because removeAlertPop decides from this bit alone whether
    // there is anything to do.
    lb->popSlot |= kAlertBit;
    auto& panel = *p.panel;
    panel.image("alert").sprite = "alertSign";
    panel.image("alert").visible = true;
    ui().show(panel);
    placePop(p);
}

void UIScript::destroyBldPop(size_t i) {
    // The panel, the id entry and the record's slot must be cleared first, since the move below
    // overwrites the entry that names them.
    ui().remove(activeBldPops[i].tr);
    popIndex_.erase(activeBldPops[i].id);
    if (auto lb = activeBldPops[i].lb.lock(); lb && lb.get() == activeBldPops[i].key) lb->popSlot = 0;
    // The last popup takes the freed place; their order means nothing.
    if (i + 1 != activeBldPops.size()) {
        // With five popups, destroying position 1 moves the entry from position 4 there, and
        // setSlot gives its record slot 2. Any index or reference held by the caller may now mean
        // another building.
        activeBldPops[i] = std::move(activeBldPops.back());
        popIndex_[activeBldPops[i].id] = i;
        setSlot(i);
    }
    activeBldPops.pop_back();
}

void UIScript::removeCollectPop(const std::shared_ptr<LocalBuilding>& lb) {
    if (!lb) return;
    size_t i = 0;
    if (BldPop* found = popOf(lb, &i)) {
        BldPop& p = *found;
        if (!p.collectShown) return;
        p.collectShown = false;
        // Produce and alert share one panel, which goes away once neither is shown; otherwise just
        // the produce half is hidden. The reference p must not be used after the destruction.
        if (!p.alertShown) {
            destroyBldPop(i);
        } else {
            auto& panel = *p.panel;
            panel.image("collect").visible = false;
            panel.label("collect").visible = false;
        }
        return;
    }
}

void UIScript::removeBldPops(const std::shared_ptr<LocalBuilding>& lb) {
    // If there is no alert, this first call may destroy the popup and set the slot to 0; the
    // second then finds the alert bit clear and returns.
    removeCollectPop(lb);
    removeAlertPop(lb);
}

void UIScript::removeAlertPop(const std::shared_ptr<LocalBuilding>& lb) {
    // The common case in the monthly pass: nothing to hide, known from the record alone.
    if (!lb || !(lb->popSlot & kAlertBit)) return;
    size_t i = 0;
    if (BldPop* found = popOf(lb, &i)) {
        BldPop& p = *found;
        if (!p.alertShown) return;
        p.alertShown = false;
        // Clears the bit but keeps the slot, so a popup that stays for its produce can still be
        // found.
        lb->popSlot &= ~kAlertBit;
        if (!p.collectShown)
            destroyBldPop(i);
        else
            p.panel->image("alert").visible = false;
        return;
    }
}

void UIScript::placePop(BldPop& p) {
    Vec2f s{0, 0};
    // Without a camera the popup lands at 0, 0 until it is placed again.
    if (CameraScript::r) s = CameraScript::r->worldToScreen({p.x, p.y, p.z});
    p.screenX = s.x;
    p.screenY = s.y;
    auto& panel = *p.panel;
    panel.x = s.x;
    panel.y = s.y;
}

void UIScript::moveBldPops() {
    // Has to run after the camera moves, since the popups keep the screen position of their last
    // placing.
    for (auto& p : activeBldPops) placePop(p);
}

void UIScript::showCityInterface(bool on) {
    for (const char* name : {"cornerButtons", InventoryScript::topBarPanel, messageListPanel})
        ui().show(name, on);
    // Switching the interface back on brings back just the popups that have produce or an alert to
    // show.
    for (auto& p : activeBldPops)
        if (p.panel) ui().show(*p.panel, on && (p.collectShown || p.alertShown));
}

void UIScript::removeAllBldPops() {
    for (auto& p : activeBldPops) ui().remove(p.tr);
    // Building records can outlive their popups, so live ones get slot 0 before the list is
    // emptied; otherwise they would keep a slot and alert bit for popups that are gone.
    for (size_t i = 0; i < activeBldPops.size(); ++i)
        if (auto lb = activeBldPops[i].lb.lock(); lb && lb.get() == activeBldPops[i].key) lb->popSlot = 0;
    activeBldPops.clear();
    popIndex_.clear();
}

// ---- Screenshot mode ----

void UIScript::openScreenshotUI() {
    ui().hide(mainUiPanel);
    ui().show(screenshotPanel);
    // The mode flag changes together with the two panels here and in returnFromScreenshot, so use
    // this pair instead of showing the panels directly.
    screenshotMode = true;
    playSound(&SoundScript::playButtonPress);
}

void UIScript::returnFromScreenshot() {
    ui().hide(screenshotPanel);
    ui().show(mainUiPanel);
    screenshotMode = false;
}

void UIScript::capture(const std::string& where) {
    // The screenshot layer stays out of its own picture.
    ui().hide(screenshotPanel);
    std::string path = captureScreen ? captureScreen(where, "test123.png") : std::string();
    if (path.empty())
        eng::log("screenshot: no screen to capture");
    else
        eng::log("screenshot written to " + path);
    lastScreenshot = path;
    // Shown again whether or not the capture worked, so the player keeps the button that leads
    // back.
    ui().show(screenshotPanel);
    playSound(&SoundScript::playButtonPress);
}

void UIScript::takeScreenshot() { capture("cwd"); }
void UIScript::takeScreenshot2() { capture("data"); }
void UIScript::takeScreenshot3() { capture("bare"); }

// ---- Console ----

eng::Json UIScript::dumpFields() const {
    using eng::Json;
    // Panel pointers and building references are left out; the panel name in tr identifies each
    // popup instead.
    Json j = Json::object();
    Json pops = Json::array();
    for (const auto& p : activeBldPops) {
        Json b = Json::object();
        b.set("id", p.id);
        b.set("x", p.x);
        b.set("z", p.z);
        b.set("y", p.y);
        b.set("tr", p.tr);
        b.set("collectShown", p.collectShown);
        b.set("collectSprite", p.collectSprite);
        b.set("collectAmount", p.collectAmount);
        b.set("alertShown", p.alertShown);
        pops.push(b);
    }
    j.set("activeBldPops", pops);
    j.set("lastMessageTime", lastMessageTime);
    Json ms = Json::array();
    for (const auto& m : messages) {
        Json c = Json::object();
        c.set("card", m.card);
        c.set("text", m.text);
        c.set("effect", m.effect);
        c.set("attention", m.attention);
        c.set("danger", m.danger);
        ms.push(c);
    }
    j.set("messages", ms);
    j.set("badges", badges);
    Json inv = Json::array();
    for (const auto& p : invChangePops) inv.push(p.text);
    j.set("invChangePops", inv);
    j.set("screenshotMode", screenshotMode);
    j.set("lastScreenshot", lastScreenshot);
    return j;
}

void UIScript::registerConsole(eng::Registry& reg) {
    using U = UIScript;
    // An empty entry in the lists below leaves a parameter without a default, so message needs a
    // title and a text, while the indicator falls back to 0 and the effect to an empty string.
    const eng::Param number = eng::named("number").orElse(0), yes = eng::orElse(true),
                     empty = eng::orElse("");
    reg.bind("UIScript.message", &U::message, {{}, {}, number, empty});
    reg.bind("UIScript.destroyMessage", &U::destroyMessage, {number});
    reg.bind("UIScript.removeAllMessages", &U::removeAllMessages);
    reg.bind("UIScript.infoBox", &U::infoBox, {{}, number, number});
    reg.bind("UIScript.helpBox", &U::helpBox);
    reg.bind("UIScript.announcement", &U::announcement);
    // With amountB defaulting to 0, a call that names one resource produces a single line.
    reg.bind("UIScript.invChange", &U::invChange, {{}, number, yes, empty, number, yes});
    reg.bind("UIScript.monthlyEvents", &U::monthlyEvents);
    reg.bind("UIScript.getTxtSprite", &U::getTxtSprite);
    reg.bind("UIScript.getResourceSprite", &U::getResourceSprite);
    reg.bind("UIScript.openClose", &U::openClose);
    reg.bind("UIScript.overUI", &U::overUI);
    reg.bind("UIScript.newCollectPop", &U::newCollectPop);
    reg.bind("UIScript.removeCollectPop", &U::removeCollectPop);
    reg.bind("UIScript.newAlertPop", &U::newAlertPop);
    reg.bind("UIScript.removeAlertPop", &U::removeAlertPop);
    reg.bind("UIScript.getBldPop",
             [this](const std::shared_ptr<LocalBuilding>& lb) { return getBldPop(lb).tr; });
    reg.bind("UIScript.moveBldPops", &U::moveBldPops);
    reg.bind("UIScript.removeAllBldPops", &U::removeAllBldPops);
    reg.bind("UIScript.openScreenshotUI", &U::openScreenshotUI);
    reg.bind("UIScript.returnFromScreenshot", &U::returnFromScreenshot);
    reg.bind("UIScript.takeScreenshot", &U::takeScreenshot);
    reg.bind("UIScript.takeScreenshot2", &U::takeScreenshot2);
    reg.bind("UIScript.takeScreenshot3", &U::takeScreenshot3);
    reg.dump("UIScript", [this] { return dumpFields(); });
}
