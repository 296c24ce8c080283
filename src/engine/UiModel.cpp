/*
 * Holds the behaviour of the UI panels: showing them, testing screen points, pressing buttons and
 * writing their state as JSON. Panels live in one map by name, and showing a hidden one gives it
 * the next draw order. A press checks the panel, then the button, and runs the button's action
 * only when both are usable.
 */
#include "engine/UiModel.h"

namespace eng {

Json UiPanel::toJson() const {
    Json j = Json::object();
    j.set("shown", shown);
    Json l = Json::object();
    // Hidden labels are left out, unlike hidden buttons below.
    for (auto& [k, v] : labels)
        if (v.visible) l.set(k, v.text);
    j.set("labels", l);
    Json b = Json::object();
    // Every button, hidden ones too: which controls stand where is part of the state.
    for (auto& [k, v] : buttons) {
        Json x = Json::object();
        x.set("label", v.label);
        x.set("enabled", v.enabled);
        x.set("shown", v.visible);
        b.set(k, x);
    }
    j.set("buttons", b);
    // The key is missing when the panel has no sliders, but holds an empty object when it has some
    // and they are hidden. Toggles and images work the same way.
    if (!sliders.empty()) {
        Json s = Json::object();
        for (auto& [k, v] : sliders) {
            if (!v.visible) continue;
            Json x = Json::object();
            x.set("value", v.value);
            x.set("min", v.min);
            x.set("max", v.max);
            s.set(k, x);
        }
        j.set("sliders", s);
    }
    if (!toggles.empty()) {
        Json t = Json::object();
        for (auto& [k, v] : toggles)
            if (v.visible) t.set(k, v.on);
        j.set("toggles", t);
    }
    if (!images.empty()) {
        Json im = Json::object();
        for (auto& [k, v] : images) {
            if (!v.visible) continue;
            Json x = Json::object();
            x.set("sprite", v.sprite);
            x.set("tint", v.tint);
            if (v.fill != 1) x.set("fill", v.fill);
            im.set(k, x);
        }
        j.set("images", im);
    }
    return j;
}

const UiPanel* UiModel::find(const std::string& name) const {
    auto it = panels_.find(name);
    return it == panels_.end() ? nullptr : &it->second;
}

bool UiModel::shown(const std::string& name) const {
    auto* p = find(name);
    return p && p->shown;
}

// The look-up creates a missing panel, so hiding an unknown name adds a hidden, empty one.
void UiModel::show(const std::string& name, bool on) { show(panels_[name], on); }

void UiModel::show(UiPanel& p, bool on) {
    // Only a change from hidden to shown moves the panel to the top and counts as a showing;
    // showing it again leaves its order alone.
    if (on && !p.shown) {
        p.order = nextOrder_++;
        ++p.shows;
    }
    p.shown = on;
}

bool UiModel::hits(const std::string& layer, float x, float y) const {
    if (hitTest) return hitTest(layer, x, y);
    for (const auto& [name, p] : panels_) {
        // A panel without a size is skipped. The edges count as inside.
        if (!p.shown || p.layer != layer || p.w <= 0 || p.h <= 0) continue;
        if (x >= p.x && x <= p.x + p.w && y >= p.y && y <= p.y + p.h) return true;
    }
    return false;
}

bool UiModel::press(const std::string& panel, const std::string& button, std::string* why) {
    auto it = panels_.find(panel);
    if (it == panels_.end() || !it->second.shown) {
        if (why) *why = "panel " + panel + " is not shown";
        return false;
    }
    auto b = it->second.buttons.find(button);
    if (b == it->second.buttons.end() || !b->second.visible) {
        if (why) *why = "no button " + button + " on " + panel;
        return false;
    }
    if (!b->second.enabled) {
        if (why) *why = "button " + button + " is disabled";
        return false;
    }
    // A button without an action still counts as pressed.
    if (b->second.onClick) {
        auto fn = b->second.onClick;  // the click may rebuild the panel
        fn();
    }
    return true;
}

Json UiModel::toJson(const std::string& only) const {
    Json j = Json::object();
    if (!only.empty()) {
        auto* p = find(only);
        // A name that is not found gives a default Json value under its key.
        j.set(only, p ? p->toJson() : Json());
        return j;
    }
    for (auto& [k, p] : panels_)
        if (p.shown) j.set(k, p.toJson());
    return j;
}

}  // namespace eng
