// The world map view as UI-model state: opening and closing, the selection and the city panel.
#include <cstdlib>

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
// Keeps the world map's state in the UI model. buildUi ties the buttons to WorldScript's methods,
// openWorld and closeWorldNow switch what is visible and start a half-second routine that finishes
// the change, and a selection runs through openCityPanel into updateCityPanel, which writes the
// texts, prices and buttons. The number 100 stands for the marching army and has no City behind
// it. currentCityIndex outlives a closed map, so the next opening shows the same selection, and
// pressTime is shared by opening and closing, so a press soon after either one is dropped.
std::string str(int v) { return std::to_string(v); }
eng::UiPanel& panel(const char* name) { return eng::Engine::r->ui.panel(name); }
constexpr double fadeSeconds = 0.5;
constexpr float debounceSeconds = 0.7f;

// Both directions share this routine and the scheduler name "worldFade". It holds a raw pointer
// across the wait, so the WorldScript must outlive it or the routine must be stopped first.
eng::Routine fadeThen(WorldScript* w, bool opening) {
    co_await eng::wait(fadeSeconds);
    if (opening)
        w->open();
    else
        w->close();
}
}  // namespace

// The handlers capture this, so the panels must not fire them once this WorldScript is gone.
void WorldScript::buildUi() {
    eng::UiPanel& view = panel("worldView");
    view.image("background1").visible = false;
    view.image("background2").visible = false;
    view.label("content").visible = false;
    // The corner controls: the world map button here, the back-to-city button while the map is open.
    eng::UiPanel& corner = panel(cornerPanel);
    corner.button(worldButton).onClick = [this] { openWorld(); };
    corner.button(backToCityButton).onClick = [this] { openCity(); };
    corner.button(backToCityButton).visible = false;
    // 100 passes openCityPanel's check without a city lookup.
    view.button("army").onClick = [this] { openCityPanel(100); };
    view.button("army").visible = false;
    eng::UiPanel& cp = panel("cityPanel");
    cp.button("attack").onClick = [this] { openInterraction("attack"); };
    cp.button("attack").label = "Attack";
    cp.button("giftDemand").onClick = [this] { openInterraction("giftDemand"); };
    for (const char* l : {"title", "actionLine", "opinion", "captions", "tradePartner"}) cp.label(l);
    for (const char* im : {"slot1", "slot2", "slot3", "slot4"}) cp.image(im);
    eng::UiPanel& ip = panel("interractionPanel");
    ip.label("text");
    ip.button("raid").onClick = [this] { displayDispatchPanel(0); };
    ip.button("attack").onClick = [this] { displayDispatchPanel(1); };
    ip.button("declare").onClick = [this] { addDipInter("breakFree"); };
    // k is captured by value because the handlers run long after the loop. Numbers 0 and 1 are the
    // city's two goods and 2 is silver, matching the labels updateCityPanel writes.
    for (int k = 0; k < 3; ++k) {
        ip.button("gift" + str(k)).onClick = [this, k] { sendGiftInterraction(k); };
        ip.button("demand" + str(k)).onClick = [this, k] { demandInterraction(k); };
    }
    ip.button("close").onClick = [] { eng::Engine::r->ui.hide("interractionPanel"); };
    eng::UiPanel& rp = panel("requestPanel");
    rp.label("text");
    rp.button("meet").onClick = [this] { meetRequest(); };
    eng::UiPanel& dp = panel("dispatchPanel");
    dp.button("send").onClick = [this] { dispatch(); };
    dp.button("cancel").onClick = [this] { cancelDispatch(); };
    // The slider's new value is dropped here; getNrSoldiers takes no argument and has to find the
    // number itself.
    dp.slider("soldiers").onChange = [this](float) { getNrSoldiers(); };
    eng::UiPanel& bp = panel("battleAnnouncement");
    bp.label("text");
    bp.button("fight").onClick = [this] { goToBattle(); };
    bp.button("surrender").onClick = [this] { surrender(); };
    bp.button("bribe").onClick = [this] { bribe(); };
}

void WorldScript::openWorld() {
    float now = static_cast<float>(eng::Engine::r->scheduler.seconds());
    // pressTime starts at -1, so even a press at second 0 passes: 0 - (-1) = 1, which is above
    // 0.7.
    if (now - pressTime < debounceSeconds) return;
    worldOpen = true;
    eng::UiModel& ui = eng::Engine::r->ui;
    ui.show("worldView");
    eng::UiPanel& view = panel("worldView");
    view.image("background1").visible = true;
    view.image("background2").visible = true;
    showCornerControls(true);
    // An army on the march, ours or the enemy's, has its own entry.
    view.button("army").visible =
        !conflictData.armyHome || (conflictData.battleType >= 4 && conflictData.battleType <= 6);
    ConstructionScript::r->closeSpecialPanels();
    // The flag is set only if the panel was really showing, so closing the map does not bring up a
    // panel the player had not opened.
    if (eng::Engine::r->ui.shown(InventoryScript::detailsPanelName)) {
        eng::Engine::r->ui.hide(InventoryScript::detailsPanelName);
        detailsPanelWasOpen = true;
    }
    // Passing the number already selected refills the panel from current data and sets its
    // highlight again.
    openCityPanel(currentCityIndex);
    // Stamped for accepted presses only; dropped ones return earlier and do not lengthen the wait.
    pressTime = now;
    TutorialScript::r->clearInds();
    // A closing fade still running would end in close() and hide the backgrounds just shown.
    eng::Engine::r->scheduler.stopAll("worldFade");
    eng::Engine::r->scheduler.start(fadeThen(this, true), "worldFade");
}

// The button's way out, with the repeat check; closeWorldNow holds the closing itself and can be
// called without that check.
void WorldScript::openCity() {
    float now = static_cast<float>(eng::Engine::r->scheduler.seconds());
    if (now - pressTime < debounceSeconds) return;
    closeWorldNow();
}

void WorldScript::closeWorldNow() {
    worldOpen = false;
    eng::UiPanel& view = panel("worldView");
    // The content has to be off before the next opening, because open() turns it on only when that
    // fade ends.
    view.label("content").visible = false;
    showCornerControls(false);
    eng::UiModel& ui = eng::Engine::r->ui;
    // The side panel and the city panel go at once; only the background fades out.
    for (const char* p : {"worldView", "cityPanel", "interractionPanel", "requestPanel"}) ui.hide(p);
    if (detailsPanelWasOpen) {
        eng::Engine::r->ui.show(InventoryScript::detailsPanelName);
        // Cleared after use, or a later closing would show the details panel again without cause.
        detailsPanelWasOpen = false;
    }
    // Stamped here rather than in openCity, so every way of closing holds back an immediate
    // reopening.
    pressTime = static_cast<float>(eng::Engine::r->scheduler.seconds());
    // An opening fade still waiting would otherwise end in open() and turn the content on after
    // the map had closed.
    eng::Engine::r->scheduler.stopAll("worldFade");
    eng::Engine::r->scheduler.start(fadeThen(this, false), "worldFade");
}

// The last step of opening, run by fadeThen after its wait.
void WorldScript::open() { panel("worldView").label("content").visible = true; }

// The last step of closing. closeWorldNow has already dealt with the content and the panels, so
// just the two images remain.
void WorldScript::close() {
    eng::UiPanel& view = panel("worldView");
    view.image("background1").visible = false;
    view.image("background2").visible = false;
}

void WorldScript::showCornerControls(bool mapOpen) {
    eng::UiPanel& corner = panel(cornerPanel);
    corner.button(backToCityButton).visible = mapOpen;
    // Back in the city each control is as the city left it: the tutorial keeps the world map
    // button back until its step, and an open build menu shows its close control instead.
    const bool menu = eng::Engine::r->ui.shown("buildMenu");
    corner.button(worldButton).visible = !mapOpen && !TutorialScript::r->holdsWorldButton();
    // With the map closed exactly one of the build and close controls is visible; with it open,
    // neither is.
    corner.button(buildButton).visible = !mapOpen && !menu;
    corner.button(buildCloseButton).visible = !mapOpen && menu;
}

// Refuses a bad number before touching anything, so the old selection stays whole. The steps after
// that compare with the old currentCityIndex, which updateCityPanel overwrites, so that call must
// come last.
void WorldScript::openCityPanel(int32_t i) {
    if (i != 100 && !cityAt(i)) {
        eng::log("openCityPanel: no city " + str(i));
        return;
    }
    eng::UiModel& ui = eng::Engine::r->ui;
    ui.show("cityPanel");
    // Selecting the same city again leaves an open interraction or request panel for
    // updateCityPanel to judge; another city's panels must not stay up.
    if (i != currentCityIndex) {
        ui.hide("interractionPanel");
        ui.hide("requestPanel");
    }
    eng::Scene& scene = eng::Engine::r->scene;
    // The old highlight goes off before the new one comes on. For the same city the reverse order
    // would leave it dark. The size check covers a city number that has no icon.
    if (currentCityIndex != 100 && currentCityIndex < cityIcons.size())
        if (eng::SceneNode* n = scene.get(cityIcons[currentCityIndex].highlight)) n->visible = false;
    if (i != 100 && i < static_cast<int>(cityIcons.size()))
        if (eng::SceneNode* n = scene.get(cityIcons[static_cast<size_t>(i)].highlight)) n->visible = true;
    updateCityPanel(i);
}

void WorldScript::pressCityIcon(int32_t i) {
    openCityPanel(i);
    SoundScript::r->playCitySelection();
}

// Rewrites the panel from the current state. The army and our own city return early, and the rest
// handles foreign cities. Whatever the previous selection left behind has to be reset on each
// path.
void WorldScript::updateCityPanel(int32_t i) {
    eng::UiPanel& cp = panel("cityPanel");
    eng::UiModel& ui = eng::Engine::r->ui;
    const ConflictData& cd = conflictData;
    int32_t m = TimeScript::r->totalMonths;
    // The action flag covers the attack and gift buttons together with the waiting text, since
    // they share one condition.
    auto setParts = [&](bool slots, bool action, bool captions) {
        for (const char* im : {"slot1", "slot2", "slot3", "slot4"}) cp.image(im).visible = slots;
        cp.button("attack").visible = action;
        cp.button("giftDemand").visible = action;
        cp.label("actionLine").visible = action;
        cp.label("captions").visible = captions;
        cp.label("tradePartner").visible = captions;
    };
    // The army changes currentCityIndex but not currentCity or panelCityNr, which keep the last
    // real city.
    if (i == 100) {
        setParts(false, false, false);
        cp.label("opinion").text.clear();
        currentCityIndex = 100;
        std::string t = std::string("<size=50><b>") + StandardColors::r->standardGreyTxt;
        City* e = cityAt(cd.enemyCity);
        // Tested before our own return, so an approaching enemy army takes precedence in the text.
        if (cd.battleType >= 4 && cd.battleType <= 6)
            t +=
                (e ? e->adjective : std::string()) + " army</color></b><size=32>\nMarching towards our city!";
        else if (m < cd.returnMonth)
            t += cd.playerWon ? "Our army</color></b><size=32>\nMarching triumphantly back home"
                              : "Our army</color></b><size=32>\nMarching back home, defeated and ashamed";
        else
            t += "Our army</color></b><size=32>\nMarching towards " + (e ? e->name : std::string());
        cp.label("title").text = t;
        return;
    }
    City* c = cityAt(i);
    if (!c) {
        eng::log("updateCityPanel: no city " + str(i));
        return;
    }
    currentCityIndex = static_cast<uint8_t>(i);
    panelCityNr = static_cast<uint8_t>(i);
    currentCity = c;
    setParts(false, false, true);
    std::string head =
        std::string("<size=64><b>") + StandardColors::r->standardGreyTxt + c->name + "</color></b></size>\n";
    // Our own city has neither diplomacy nor goods here. The caption labels stay visible, so their
    // texts are emptied, and the strength comes from getPlayerMilStr instead of the city's field.
    if (c->status == cityStatus::own) {
        cp.label("title").text = head + "Our city!";
        cp.label("opinion").text = "Military  <size=36>" + str(getPlayerMilStr());
        cp.label("captions").text.clear();
        cp.label("tradePartner").text.clear();
        ui.hide("requestPanel");
        return;
    }
    setParts(true, true, true);
    // Put back for each city, because an overlord changes the label to "Break free" further down.
    cp.button("attack").label = "Attack";
    // -1 means no diplomat is out. After one sent in month 10, months 10 to 12 are blocked and 13
    // is free; month 11 shows 10 - 11 + 3 = 2 months remaining.
    if (c->lastInterraction == -1 || m >= c->lastInterraction + 3) {
        cp.label("actionLine").text.clear();
    } else {
        ui.hide("interractionPanel");
        cp.button("attack").visible = false;
        cp.button("giftDemand").visible = false;
        cp.label("actionLine").text =
            "Waiting for diplomat to return\n\n" + str(c->lastInterraction - m + 3) + " months remaining";
    }
    // Tribute is shown in the city's first sold good, or in silver if it has none.
    std::string g = c->sellTypeA.empty() ? "silver" : c->sellTypeA;
    std::string line;
    switch (c->status) {
        case cityStatus::independent:
            line = "Independent city";
            break;
        case cityStatus::colony:
        case cityStatus::tributary:
            line = "Pays   " + str(c->tributeAmount) + "  " + UIScript::r->getTxtSprite(g) + "   in tribute";
            break;
        case cityStatus::metropolis:
            line = "Sends  5  " + UIScript::r->getTxtSprite("silver") + "  in support";
            break;
        case cityStatus::rebelColony:
            line = "Colony - rebelling!";
            break;
        case cityStatus::rebelTributary:
            line = "Tributary - rebelling!";
            break;
        case cityStatus::overlord:
            line = "Overlord";
            cp.button("attack").label = "Break free";
            break;
        default:
            break;
    }
    cp.label("title").text = head + line;

    // The price rises with distance from a neutral opinion, in either direction: 0 costs 15
    // silver, while 4 and -4 both cost 35.
    savedGiftCostSilver = 15 + 5 * std::abs(static_cast<int>(c->opinion));
    eng::UiPanel& ip = panel("interractionPanel");
    ip.button("gift2").label = str(savedGiftCostSilver) + " <sprite=8>";
    // Sprites and goods buttons are reset first, or a city lacking a good would show the previous
    // city's.
    for (const char* im : {"slot1", "slot2", "slot3", "slot4"}) cp.image(im).sprite = "empty";
    for (const char* b : {"gift0", "gift1", "demand0", "demand1"}) ip.button(b).visible = false;
    // Whole division plus one, so the goods are worth more than the silver price: 35 silver at
    // value 10 gives 4 units, and 40 gives 5. A value of 0 or less yields 0, which avoids the
    // division and keeps the button hidden.
    auto giftPrice = [&](const std::string& good) {
        int32_t val = InventoryScript::r->items.getResourceVal(good);
        return val > 0 ? savedGiftCostSilver / val + 1 : 0;
    };
    savedGiftCostResourceA = c->buyTypeA.empty() ? 0 : giftPrice(c->buyTypeA);
    savedGiftCostResourceB = c->buyTypeB.empty() ? 0 : giftPrice(c->buyTypeB);
    if (!c->buyTypeA.empty()) {
        cp.image("slot1").sprite = UIScript::r->getResourceSprite(c->buyTypeA);
        if (savedGiftCostResourceA > 0) {
            ip.button("gift0").visible = true;
            ip.button("gift0").label =
                str(savedGiftCostResourceA) + " " + UIScript::r->getTxtSprite(c->buyTypeA);
        }
    }
    if (!c->buyTypeB.empty()) {
        cp.image("slot2").sprite = UIScript::r->getResourceSprite(c->buyTypeB);
        if (savedGiftCostResourceB > 0) {
            ip.button("gift1").visible = true;
            ip.button("gift1").label =
                str(savedGiftCostResourceB) + " " + UIScript::r->getTxtSprite(c->buyTypeB);
        }
    }
    if (!c->sellTypeA.empty()) {
        cp.image("slot3").sprite = UIScript::r->getResourceSprite(c->sellTypeA);
        ip.button("demand0").visible = true;
        ip.button("demand0").label = UIScript::r->getTxtSprite(c->sellTypeA);
    }
    if (!c->sellTypeB.empty()) {
        cp.image("slot4").sprite = UIScript::r->getResourceSprite(c->sellTypeB);
        ip.button("demand1").visible = true;
        ip.button("demand1").label = UIScript::r->getTxtSprite(c->sellTypeB);
    }
    ip.button("demand2").label = UIScript::r->getTxtSprite("silver");
    cp.label("opinion").text =
        "Opinion  <size=36>" + str(c->opinion) + "</size>       Military  <size=36>" + str(c->militaryStr);
    cp.label("captions").text = c->canTrade ? "Buys\n\nSells" : "Needs\n\nProduces";
    cp.label("tradePartner").text = c->canTrade ? "Trade partner" : "";
    // -1 means the city has no open request.
    if (c->requestDeadline == -1) {
        ui.hide("requestPanel");
    } else {
        // With a deadline in month 12, month 11 reads "1 month left" and month 12 "0 months left".
        int left = c->requestDeadline - m;
        panel("requestPanel").label("text").text = "Requesting\n<size=40>" + str(c->requestAmount) + " " +
                                                   UIScript::r->getTxtSprite(c->requestType) + "</size>\n" +
                                                   str(left) + (left == 1 ? " month" : " months") + " left";
        ui.show("requestPanel");
    }
}
