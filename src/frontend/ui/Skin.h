#pragma once
// The interface's art: the atlas of icons and nine-slice frames (assets/ui/atlas.png/.json)
// and the pictures table (assets/ui/pictures.json). Every name the art lacks draws as a plain
// coloured stand-in and is logged once, so the interface works before the art lands.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Png.h"
#include "frontend/ui/DrawList.h"

namespace frontend::ui {

struct Sprite {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float w = 0, h = 0;                // atlas pixels
    float l = 0, t = 0, r = 0, b = 0;  // nine-slice insets, atlas pixels
    bool sliced = false;
    // Where the sprite shows anything, in its own pixels, one texel wider on each side than its
    // last non-transparent texel (what linear filtering reaches): a drawn icon covers only this.
    float inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
};

struct PictureSlot {
    std::string path;  // under assets/
    eng::Image image;  // decoded, until the GL side has its texture
    int width = 0, height = 0;
    bool loaded = false, missing = false;
};

class Skin {
  public:
    // Reads assets/ui/atlas.json, atlas.png and pictures.json from `uiDir`; missing files are logged.
    void load(const std::string& assetDir);
    // An icon or frame by name ("icon:silver" and "sprite8" resolve to the good's icon); null when
    // the atlas lacks it.
    const Sprite* sprite(const std::string& name) const;
    // The picture slot for a picture sprite name, loading its PNG on first use; -1 when there is none.
    int picture(const std::string& name);
    bool isPicture(const std::string& name) const;
    std::vector<PictureSlot>& pictures() { return pictures_; }
    eng::Image& atlasImage() { return atlas_; }
    bool hasAtlas() const { return !atlas_.empty(); }
    bool atlasDirty = true;

    // Frames: a nine-slice of `frame` over r (atlas insets drawn at `unit` px per atlas px), or a
    // plain stand-in of `fallback` with a border.
    void frame(DrawList& d, const std::string& name, const Rect& r, uint32_t tint, float unit,
               uint32_t fallback) const;
    // An icon fitted into r; a stand-in disc of colour when missing. False when it was missing.
    bool icon(DrawList& d, const std::string& name, const Rect& r, uint32_t tint = 0xFFFFFFFF) const;

  private:
    std::string assetDir_;
    eng::Image atlas_;
    std::map<std::string, Sprite> sprites_;
    std::map<std::string, std::string> picturePaths_;
    std::map<std::string, int> pictureSlots_;
    std::vector<PictureSlot> pictures_;
    mutable std::set<std::string> reported_;
    void reportMissing(const std::string& what) const;
    void findInk(Sprite& sp, int x, int y) const;
};

// Where a nine-slice sprite drawn over r at `px` window pixels an atlas texel (its corners'
// scale) stretches its middle.
Stretch sliceStretch(const Sprite& s, const Rect& r, float px);

// Resolves the rules' icon names: "icon:oil" → "oil", "sprite2" → "oil", numbers of <sprite=N> → names.
std::string iconName(const std::string& name);
const char* spriteIconName(int n);

}  // namespace frontend::ui
