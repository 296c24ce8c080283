#pragma once
// The designed place of every panel (assets/ui/layout.json) and the player's words for every
// control the rules leave unlabelled or label by id (assets/ui/words.json).
#include <map>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace frontend::ui {

enum class Anchor {
    topLeft,
    top,
    topRight,
    left,
    centre,
    right,
    bottomLeft,
    bottom,
    bottomRight,
    pointer,
    world
};
enum class Layer { hud, panel, modal, popup, tooltip };
const char* layerName(Layer l);

struct PanelSpec {
    Layer layer = Layer::panel;
    Anchor anchor = Anchor::right;
    std::string dock;  // "left" or "right": docked panels stack and never overlap
    std::string form = "column";
    std::string title;  // the player's title when the rules give none
    std::string with;   // drawn only while this panel is shown too (a menu's parts)
    std::string frame = "panelMarble";
    float x = 0, y = 0;                        // offset from the anchor, interface units
    float width = 320, height = 0;             // interface units; 0 height: as tall as its content
    float maxHeight = 0;                       // 0: the window's room
    bool hidden = false;                       // containers and states drawn elsewhere
    bool sheet = false;                        // portrait: a full-width sheet from the bottom
    std::vector<std::string> order;            // element names drawn first, in this order
    std::vector<std::string> bars;             // sliders shown as bars that cannot be dragged
    std::vector<std::string> skip;             // elements never drawn (ids, anchors)
    std::map<std::string, std::string> icons;  // element → icon drawn before it
    // A label split at its blank lines, each part followed by its own group of controls or icons.
    std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> groups;
    // Labels of one number a line, set side by side, each line after its icon (the goods in store).
    std::vector<std::pair<std::string, std::vector<std::string>>> columns;
    float iconSize = 30;  // icons in a row, interface units
    int rank = 50;        // order within a dock: lower stands higher
    std::vector<std::string>
        tabs;  // controls drawn as tabs; the one whose words match `activeTab`'s text is on
    std::string activeTab;
    std::string closeOp;
    // A picture named by the title's last line after this prefix ("episode:" + the episode's name).
    std::string titlePicture;
    std::string titleLine;  // a label whose first line is the panel's title  // the operation a corner close
                            // calls where the rules give the panel no close
};

struct ControlWords {
    std::string label, icon, tip;
};

class LayoutTable {
  public:
    // Reads layout.json and words.json from assets/ui; a missing or bad file logs and keeps the built-in
    // defaults.
    void load(const std::string& assetDir);
    void loadFrom(const eng::Json& layout, const eng::Json& words);
    const PanelSpec& spec(const std::string& panel, bool portrait) const;
    // Words for a control: "panel.button", then "*.button", then the label as the rules give it.
    const ControlWords* words(const std::string& panel, const std::string& control) const;
    bool hasOwnWords(const std::string& panel, const std::string& control) const {
        return words_.count(panel + "." + control) > 0;
    }
    std::string panelTitle(const std::string& panel) const;
    float margin = 8;

  private:
    std::map<std::string, PanelSpec> panels_, portrait_;
    std::vector<std::pair<std::string, PanelSpec>> prefixes_, portraitPrefixes_;
    PanelSpec default_, portraitDefault_;
    std::map<std::string, ControlWords> words_;
    std::map<std::string, std::string> titles_;
    static PanelSpec parse(const eng::Json& j, const PanelSpec& base);
};

}  // namespace frontend::ui
