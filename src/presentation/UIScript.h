#pragma once
// All feedback to the player: messages, info and help boxes, announcements, inventory change
// popups, building popups, and screenshot mode. Every notice also goes to the engine's notice
// sink the moment it happens (the console prints it).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Registry.h"
#include "engine/UiModel.h"

class LocalBuilding;

// A popup hanging over one building: a collect bubble and an alert sign.
class BldPop {
  public:
    std::string id;  // the building's id
    float x = 0;     // world anchor: centre of the footprint, at the building's height
    float z = 0;
    float y = 0;
    std::string tr;                      // the popup's panel in the UI model
    eng::UiPanel* panel = nullptr;       // that panel itself (stable until the popup goes)
    const LocalBuilding* key = nullptr;  // the record it was last found by
    // The collect part remembers its building; collecting goes through it.
    std::weak_ptr<LocalBuilding> lb;
    bool collectShown = false;
    std::string collectSprite;  // image of the output good
    int32_t collectAmount = 0;
    bool alertShown = false;
    float screenX = 0;  // where the camera sees the anchor
    float screenY = 0;
};

// A card in the message list.
class MessageCard {
  public:
    int32_t card = 0;  // handle for destroyMessage
    std::string text;
    std::string effect;
    bool attention = false;
    bool danger = false;
};

// An inventory change popup, living until the next day 15.
class InvChangePop {
  public:
    std::string text;
    float x = 0;
    float y = 0;
};

class UIScript {
  public:
    static UIScript* r;

    UIScript();
    ~UIScript();
    UIScript(const UIScript&) = delete;
    UIScript& operator=(const UIScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    // ---- State ----
    std::vector<BldPop> activeBldPops;
    double lastMessageTime = -2;        // seconds; the first message of a run always sounds
    std::vector<MessageCard> messages;  // newest first
    int32_t badges = 0;                 // counter badges in the badge row
    std::vector<InvChangePop> invChangePops;
    bool screenshotMode = false;
    std::string lastScreenshot;  // where the last capture went ("" when none)
    // The capture itself belongs to a front end with a screen; headless there is none.
    // Arguments: the folder kind ("cwd", "data", "bare") and the file name. Returns the path written, or "".
    std::function<std::string(const std::string& where, const std::string& name)> captureScreen;

    // UI model panels.
    static constexpr const char* messageListPanel = "messageList";
    static constexpr const char* infoBoxPanel = "infoBox";
    static constexpr const char* helpBoxPanel = "helpBox";
    static constexpr const char* announcementPanel = "announcement";
    static constexpr const char* invChangePanel = "invChange";
    static constexpr const char* mainUiPanel = "mainUI";
    static constexpr const char* screenshotPanel = "screenshotUI";

    // How long a box or an announcement stays before it has faded out, in seconds of real time:
    // they leave by themselves, also while the clock is paused.
    static constexpr double infoBoxSeconds = 2.5;
    static constexpr double helpBoxSeconds = 5;
    static constexpr double announcementSeconds = 3;

    // ---- Notices ----
    void message(const std::string& title, const std::string& message, int32_t indicatorType,
                 const std::string& effect);
    void destroyMessage(int32_t card);
    void removeAllMessages();
    void infoBox(const std::string& t, int32_t xAdj = 0, int32_t yAdj = 0);
    void helpBox(const std::string& t);
    void announcement(const std::string& t);
    void invChange(const std::string& typeA, int32_t amountA, bool beneficialA, const std::string& typeB,
                   int32_t amountB, bool beneficialB);
    // Day 15: the inventory change popups go.
    void monthlyEvents();

    // ---- Icons ----
    std::string getTxtSprite(const std::string& type) const;
    std::string getResourceSprite(const std::string& type) const;  // image name, "" for none

    // ---- Panels and the screen ----
    void openClose(const std::string& panel);
    // True when the screen point (pixels, origin bottom left) is over an interface element.
    bool overUI(float x, float y) const;
    // The same for this frame's pointer; a console tap has none, so it is never over it.
    bool pointerOverUI() const;

    // ---- Building popups ----
    // The reference holds until the next popup is made or removed.
    BldPop& getBldPop(const std::shared_ptr<LocalBuilding>& lb);
    BldPop* findBldPop(const std::string& id);
    void newCollectPop(const std::shared_ptr<LocalBuilding>& lb);
    void removeCollectPop(const std::shared_ptr<LocalBuilding>& lb);
    void newAlertPop(const std::shared_ptr<LocalBuilding>& lb);
    void removeAlertPop(const std::shared_ptr<LocalBuilding>& lb);
    void removeBldPops(const std::shared_ptr<LocalBuilding>& lb);  // its collect and alert popups
    void moveBldPops();
    void removeAllBldPops();
    // The city's own interface (corner controls, top bar, message list, building popups),
    // hidden while a battle or another full-screen view takes over and shown again after.
    void showCityInterface(bool on);

    // ---- Keys ----
    // Escape: cancels a placement, or closes the build menu, the world map or the top panel.
    void escapeKey();
    // F12: a screenshot of the screen as it is (with a screen; headless only a log line).
    void quickScreenshot();

    // ---- Screenshot mode ----
    void openScreenshotUI();
    void returnFromScreenshot();
    void takeScreenshot();
    void takeScreenshot2();
    void takeScreenshot3();

  private:
    int32_t nextCard_ = 1;
    int32_t nextPop_ = 1;
    // Where each building's popup sits in activeBldPops: thousands of popups stay cheap.
    std::unordered_map<std::string, size_t> popIndex_;
    // By the slot the record keeps: the monthly pass asks about every building.
    BldPop* popOf(const std::shared_ptr<LocalBuilding>& lb, size_t* index = nullptr);
    void setSlot(size_t i);
    void placePop(BldPop& p);
    eng::Json dumpFields() const;
    void fingerPosition(float& x, float& y) const;
    void showBox(const std::string& panel, const std::string& t, uint32_t colour, float x, float y);
    // Hides the panel once `seconds` have passed, unless it was shown again meanwhile.
    void hideAfter(const char* panel, double seconds);
    void destroyBldPop(size_t i);
    void capture(const std::string& where);
    void refreshMessageList();
};
