/*
 * Turns the layout and words JSON into lookup tables and answers which spec, words or title a
 * panel or control gets. Each spec is parsed over a base, so an entry lists only what differs:
 * landscape panels build on the default, portrait ones on their landscape entry or else the
 * portrait default. Names ending in '*' are kept apart as prefixes and tried after exact names.
 * Loading comes before the lookups, which only read the tables.
 */
#include "frontend/ui/LayoutTable.h"

#include "engine/Files.h"
#include "engine/Log.h"

namespace frontend::ui {

namespace {

Anchor anchorOf(const std::string& s) {
    static const std::map<std::string, Anchor> names = {{"topLeft", Anchor::topLeft},
                                                        {"top", Anchor::top},
                                                        {"topRight", Anchor::topRight},
                                                        {"left", Anchor::left},
                                                        {"centre", Anchor::centre},
                                                        {"right", Anchor::right},
                                                        {"bottomLeft", Anchor::bottomLeft},
                                                        {"bottom", Anchor::bottom},
                                                        {"bottomRight", Anchor::bottomRight},
                                                        {"pointer", Anchor::pointer},
                                                        {"world", Anchor::world}};
    auto it = names.find(s);
    if (it != names.end()) return it->second;
    eng::log("ui: layout names an unknown anchor " + s);
    return Anchor::centre;
}

// Any unknown name quietly becomes a panel, whereas an unknown anchor is logged.
Layer layerOf(const std::string& s) {
    if (s == "hud") return Layer::hud;
    if (s == "modal") return Layer::modal;
    if (s == "popup") return Layer::popup;
    if (s == "tooltip") return Layer::tooltip;
    return Layer::panel;
}

// Anything but an array gives an empty list, so a key with a wrong type clears the inherited list
// instead of keeping it.
std::vector<std::string> strings(const eng::Json* j) {
    std::vector<std::string> out;
    if (j && j->isArray())
        for (auto& v : j->items()) out.push_back(v.asString());
    return out;
}

bool readJson(const std::string& path, eng::Json& out) {
    auto bytes = eng::Files::readAbsolute(path);
    if (!bytes) {
        eng::log("ui: no " + path + "; panels take their built-in places");
        return false;
    }
    std::string err;
    if (!eng::Json::parse(*bytes, out, &err)) {
        eng::log("ui: " + path + " is not valid JSON (" + err + ")");
        // Drops whatever the failed parse may have left, so the caller goes on with an empty
        // object and the defaults.
        out = eng::Json::object();
        return false;
    }
    return true;
}

}  // namespace

const char* layerName(Layer l) {
    switch (l) {
        case Layer::hud:
            return "hud";
        case Layer::panel:
            return "panel";
        case Layer::modal:
            return "modal";
        case Layer::popup:
            return "popup";
        case Layer::tooltip:
            return "tooltip";
    }
    return "panel";
}

// Starts from a copy of the base and overwrites just the keys present, so a missing key inherits.
// With a base width of 320, an entry holding only a height of 200 comes out as 320 by 200.
PanelSpec LayoutTable::parse(const eng::Json& j, const PanelSpec& base) {
    PanelSpec s = base;
    if (auto* v = j.find("layer")) s.layer = layerOf(v->asString());
    if (auto* v = j.find("anchor")) s.anchor = anchorOf(v->asString());
    if (auto* v = j.find("dock")) s.dock = v->asString();
    if (auto* v = j.find("form")) s.form = v->asString();
    if (auto* v = j.find("title")) s.title = v->asString();
    if (auto* v = j.find("with")) s.with = v->asString();
    if (auto* v = j.find("frame")) s.frame = v->asString();
    // An offset that does not have exactly two entries is ignored and the base's x and y stay.
    if (auto* v = j.find("offset"); v && v->size() == 2) {
        s.x = static_cast<float>(v->at(0).asDouble());
        s.y = static_cast<float>(v->at(1).asDouble());
    }
    if (auto* v = j.find("width")) s.width = static_cast<float>(v->asDouble());
    if (auto* v = j.find("height")) s.height = static_cast<float>(v->asDouble());
    if (auto* v = j.find("maxHeight")) s.maxHeight = static_cast<float>(v->asDouble());
    if (auto* v = j.find("hidden")) s.hidden = v->asBool();
    if (auto* v = j.find("sheet")) s.sheet = v->asBool();
    // Lists replace the base's whole list; nothing is appended to it.
    if (auto* v = j.find("order")) s.order = strings(v);
    if (auto* v = j.find("bars")) s.bars = strings(v);
    if (auto* v = j.find("skip")) s.skip = strings(v);
    if (auto* v = j.find("tabs")) s.tabs = strings(v);
    if (auto* v = j.find("closeOp")) s.closeOp = v->asString();
    if (auto* v = j.find("titlePicture")) s.titlePicture = v->asString();
    if (auto* v = j.find("titleLine")) s.titleLine = v->asString();
    if (auto* v = j.find("activeTab")) s.activeTab = v->asString();
    if (auto* v = j.find("columns"); v && v->isObject()) {
        s.columns.clear();
        for (auto& [label, list] : v->members()) s.columns.push_back({label, strings(&list)});
    }
    if (auto* v = j.find("iconSize")) s.iconSize = static_cast<float>(v->asDouble());
    if (auto* v = j.find("rank")) s.rank = static_cast<int>(v->asInt());
    // Three levels deep: a label maps to an array of groups, each an array of names. [["a", "b"],
    // ["c"]] gives that label two groups, the first with two names.
    if (auto* v = j.find("groups"); v && v->isObject()) {
        s.groups.clear();
        for (auto& [label, list] : v->members()) {
            std::vector<std::vector<std::string>> gs;
            for (auto& g : list.items()) gs.push_back(strings(&g));
            s.groups.push_back({label, gs});
        }
    }
    // Unlike the lists, icons merge by element: the base's icons stay unless this entry names the
    // same element.
    if (auto* v = j.find("icons"); v && v->isObject())
        for (auto& [k, i] : v->members()) s.icons[k] = i.asString();
    return s;
}

// The order matters, as each step is the base of a later one: default, panels, portrait default,
// portrait.
void LayoutTable::loadFrom(const eng::Json& layout, const eng::Json& words) {
    if (auto* m = layout.find("margin")) margin = static_cast<float>(m->asDouble());
    if (auto* d = layout.find("default")) default_ = parse(*d, PanelSpec{});
    // Stands in when the layout has no portraitDefault of its own.
    portraitDefault_ = default_;
    auto fill = [&](const eng::Json* from, std::map<std::string, PanelSpec>& exact,
                    std::vector<std::pair<std::string, PanelSpec>>& prefixes, const PanelSpec& base,
                    const std::map<std::string, PanelSpec>* landscape) {
        if (!from || !from->isObject()) return;
        for (auto& [name, v] : from->members()) {
            // "card*" is stored as the prefix "card"; a lone "*" becomes the empty prefix, which
            // matches every panel name.
            bool prefix = !name.empty() && name.back() == '*';
            std::string key = prefix ? name.substr(0, name.size() - 1) : name;
            const PanelSpec* start = &base;
            if (landscape) {
                // A portrait entry builds on the landscape entry of the same key. An exact name
                // does not pick up a landscape prefix: "card3" with only "card*" in landscape
                // starts from the portrait default.
                auto it = landscape->find(key);
                if (it != landscape->end()) start = &it->second;
                for (auto& [p, s] : prefixes_)
                    if (prefix && p == key) start = &s;
            }
            PanelSpec s = parse(v, *start);
            if (prefix)
                prefixes.push_back({key, s});
            else
                exact[key] = s;
        }
    };
    fill(layout.find("panels"), panels_, prefixes_, default_, nullptr);
    if (auto* d = layout.find("portraitDefault")) portraitDefault_ = parse(*d, default_);
    // Must follow the landscape pass, since it reads the finished panels_ and prefixes_.
    fill(layout.find("portrait"), portrait_, portraitPrefixes_, portraitDefault_, &panels_);
    if (auto* b = words.find("controls"); b && b->isObject())
        for (auto& [k, v] : b->members()) {
            ControlWords w;
            if (auto* x = v.find("label")) w.label = x->asString();
            if (auto* x = v.find("icon")) w.icon = x->asString();
            if (auto* x = v.find("tip")) w.tip = x->asString();
            words_[k] = w;
        }
    if (auto* t = words.find("titles"); t && t->isObject())
        for (auto& [k, v] : t->members()) titles_[k] = v.asString();
}

void LayoutTable::load(const std::string& assetDir) {
    // Both start as empty objects so that loadFrom can search them even when a file could not be
    // read.
    eng::Json layout = eng::Json::object(), words = eng::Json::object();
    readJson(assetDir + "/ui/layout.json", layout);
    readJson(assetDir + "/ui/words.json", words);
    loadFrom(layout, words);
}

// In portrait, the portrait entries are tried first, exact then prefix, so a portrait prefix beats
// an exact landscape name. A panel with neither uses its landscape entry before any default. Among
// prefixes the first stored match wins, not the longest. The result refers into the table and must
// not outlive it.
const PanelSpec& LayoutTable::spec(const std::string& panel, bool portrait) const {
    if (portrait) {
        auto it = portrait_.find(panel);
        if (it != portrait_.end()) return it->second;
        for (auto& [p, s] : portraitPrefixes_)
            if (panel.rfind(p, 0) == 0) return s;
    }
    auto it = panels_.find(panel);
    if (it != panels_.end()) return it->second;
    for (auto& [p, s] : prefixes_)
        if (panel.rfind(p, 0) == 0) return s;
    return portrait ? portraitDefault_ : default_;
}

// For panel "shop" and control "card3.close" this tries "shop.card3.close", then "*.close". A
// control without a dot is its own kind. Null means the table has no words for it.
const ControlWords* LayoutTable::words(const std::string& panel, const std::string& control) const {
    auto it = words_.find(panel + "." + control);
    if (it != words_.end()) return &it->second;
    // Numbered controls ("card3.close") share the words of their kind.
    std::string kind = control;
    if (auto dot = kind.rfind('.'); dot != std::string::npos) kind = kind.substr(dot + 1);
    it = words_.find("*." + kind);
    if (it != words_.end()) return &it->second;
    return nullptr;
}

// An empty string means no title was given for the panel.
std::string LayoutTable::panelTitle(const std::string& panel) const {
    auto it = titles_.find(panel);
    return it == titles_.end() ? std::string() : it->second;
}

}  // namespace frontend::ui
