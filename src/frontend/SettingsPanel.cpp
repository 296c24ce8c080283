/*
 * Connects the buttons of the settings window to the engine's screen, the interface scale, the
 * preferences and the host. setUp() installs the handlers; each setter changes its value and then
 * calls refresh(), which rebuilds labels and button states from the current values. The sound
 * switches keep no state here: they borrow label and handler from another panel.
 */
#include "frontend/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "presentation/SoundScript.h"

namespace frontend {

void SettingsPanel::setUp() {
    // The handlers capture this, so the object must stay alive and in place as long as the panels
    // can call them.
    auto& open = e_.ui.panel("settingsButton");
    open.button("open").onClick = [this] { toggle(); };
    e_.ui.show("settingsButton");
    auto& p = e_.ui.panel("windowSettings");
    p.button("scaleDown").onClick = [this] { setScale(ui_.scale - 0.25f); };
    p.button("scaleUp").onClick = [this] { setScale(ui_.scale + 0.25f); };
    p.button("qualityDown").onClick = [this] { setQuality(e_.screen.qualityLevel - 1); };
    p.button("qualityUp").onClick = [this] { setQuality(e_.screen.qualityLevel + 1); };
    p.button("fullscreen").onClick = [this] { setFullscreen(!fullscreen()); };
    p.button("music").onClick = [this] { pressSound("music"); };
    p.button("sound").onClick = [this] { pressSound("ui"); };
    p.button("close").onClick = [this] { e_.ui.hide("windowSettings"); };
    refresh();
}

void SettingsPanel::toggle() {
    // Done before showing, so that changes made elsewhere, such as the host leaving full screen,
    // are picked up.
    refresh();
    e_.ui.show("windowSettings", !e_.ui.shown("windowSettings"));
}

void SettingsPanel::refresh() {
    auto& p = e_.ui.panel("windowSettings");
    p.label("scale").text =
        "Interface size  <b>" + std::to_string(static_cast<int>(std::lround(ui_.scale * 100))) + "%</b>";
    p.label("quality").text = "Picture quality  <b>" + std::to_string(e_.screen.qualityLevel) + "</b> of 5";
    p.button("fullscreen").label = fullscreen() ? "Full screen: on" : "Full screen: off";
    // Scales move in steps of 0.25, so these limits sit just inside 0.75 and 2.0 and leave room
    // for float error.
    p.button("scaleDown").enabled = ui_.scale > 0.76f;
    p.button("scaleUp").enabled = ui_.scale < 1.99f;
    p.button("qualityDown").enabled = e_.screen.qualityLevel > 0;
    p.button("qualityUp").enabled = e_.screen.qualityLevel < 5;
    // The music and sound switches are the sound manager's own buttons, shown when it has them.
    const eng::UiPanel* sound = e_.ui.find(SoundScript::settingsPanel);
    for (auto [mine, theirs] : {std::pair<const char*, const char*>{"music", "music"}, {"sound", "ui"}}) {
        auto& b = p.button(mine);
        bool has = false;
        if (sound) {
            auto it = sound->buttons.find(theirs);
            // An entry without a handler counts as missing, which hides the switch instead of
            // showing a dead one.
            has = it != sound->buttons.end() && it->second.onClick;
            if (has)
                b.label = it->second.label.empty() ? (std::string(mine) == "music" ? "Music" : "Sounds")
                                                   : it->second.label;
        }
        b.visible = has;
    }
}

void SettingsPanel::setScale(float s) {
    // Snaps to the nearest quarter: 1.1 becomes 4.4, then 4, then 1.0, which is stored as 100
    // percent.
    ui_.scale = std::clamp(std::round(s * 4) / 4, 0.75f, 2.0f);
    e_.prefs.setInt("uiScale", static_cast<int>(std::lround(ui_.scale * 100)));
    refresh();
}

void SettingsPanel::setQuality(int q) {
    e_.screen.qualityLevel = std::clamp(q, 0, 5);
    refresh();
}

void SettingsPanel::setFullscreen(bool on) {
    requestFullscreen_(on);
    refresh();
}

void SettingsPanel::pressSound(const char* which) {
    auto* sound = e_.ui.find(SoundScript::settingsPanel);
    if (!sound) return;
    auto it = sound->buttons.find(which);
    if (it != sound->buttons.end() && it->second.onClick) {
        // Called through a copy, so the function stays alive even if it replaces its own button's
        // handler.
        auto fn = it->second.onClick;
        fn();
    }
    refresh();
}

}  // namespace frontend
