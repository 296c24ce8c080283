#pragma once
// Retained UI model: panels with labels, buttons, sliders, toggles and images.
// The rules set its state; a front end draws it and routes clicks back to the buttons' actions.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/Json.h"

namespace eng {

struct UiLabel {
    std::string text;  // rich text: <b>, <size=N>, <color=#RRGGBB>, </color>, <space=emN>, <sprite=N>
    bool visible = true;
};

struct UiButton {
    std::string label;
    bool enabled = true;  // interactable
    bool visible = true;
    std::function<void()> onClick;
};

struct UiSlider {
    float value = 0, min = 0, max = 1;
    bool visible = true;
    bool enabled = true;
    std::function<void(float)> onChange;
};

struct UiToggle {
    bool on = false;
    bool visible = true;
    std::function<void(bool)> onChange;
};

struct UiImage {
    std::string sprite;
    uint32_t tint = 0xFFFFFFFF;
    bool visible = true;
    float fill = 1;  // fill amount for bars
};

struct UiPanel {
    bool shown = false;
    std::map<std::string, UiLabel> labels;
    std::map<std::string, UiButton> buttons;
    std::map<std::string, UiSlider> sliders;
    std::map<std::string, UiToggle> toggles;
    std::map<std::string, UiImage> images;
    float x = 0, y = 0;       // anchor position for panels that float (info box, popups)
    int order = 0;            // draw order; later panels on top
    uint32_t shows = 0;       // times shown; a front end restarts a panel's appearing animation when it grows
    float w = 0, h = 0;       // size in screen units, for hit tests (0: not hit-testable)
    std::string layer;        // interface layer: "main" for the main interface, "screenshot", "popups", ...
    uint32_t background = 0;  // RGBA of the panel's box (0: the front end's default)
    uint32_t textColour = 0;  // RGBA of its plain text (0: the front end's default)

    UiLabel& label(const std::string& n) { return labels[n]; }
    UiButton& button(const std::string& n) { return buttons[n]; }
    UiSlider& slider(const std::string& n) { return sliders[n]; }
    UiToggle& toggle(const std::string& n) { return toggles[n]; }
    UiImage& image(const std::string& n) { return images[n]; }
    Json toJson() const;
};

class UiModel {
  public:
    UiPanel& panel(const std::string& name) { return panels_[name]; }
    const UiPanel* find(const std::string& name) const;
    bool shown(const std::string& name) const;
    void show(const std::string& name, bool on = true);
    // The same for a panel already at hand (saves the look-up by name).
    void show(UiPanel& p, bool on = true);
    void hide(const std::string& name) { show(name, false); }
    void remove(const std::string& name) { panels_.erase(name); }
    const std::map<std::string, UiPanel>& panels() const { return panels_; }
    std::map<std::string, UiPanel>& panels() { return panels_; }

    // Presses a button by "panel.button"; false when it is missing, hidden, disabled or the panel is not
    // shown.
    bool press(const std::string& panel, const std::string& button, std::string* why = nullptr);

    // True when a shown panel of `layer` covers the screen point (origin bottom left). A front end
    // that knows better (its toolkit's own hit test) sets `hitTest`, which then decides.
    bool hits(const std::string& layer, float x, float y) const;
    std::function<bool(const std::string& layer, float x, float y)> hitTest;

    // Every shown panel, or one panel (shown or not) when a name is given.
    Json toJson(const std::string& only = {}) const;

  private:
    std::map<std::string, UiPanel> panels_;
    int nextOrder_ = 1;
};

}  // namespace eng
