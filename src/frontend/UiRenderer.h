#pragma once
// The player's interface: our own renderer of the retained UI model. Each frame it lays every
// shown panel out by the layout table (assets/ui/layout.json), builds one draw list of textured
// quads (nine-slice frames and icons from the atlas, glyphs from the fonts, pictures), and keeps
// where every control stood for input and for the `layout` report. Dear ImGui is not involved.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "frontend/ui/DrawList.h"
#include "frontend/ui/LayoutTable.h"

namespace eng {
class UiModel;
struct UiPanel;
}  // namespace eng

namespace frontend {

namespace ui {
class Font;
class Skin;
class TextLayout;
class Batch;
struct TextBlock;
struct TextStyle;
}  // namespace ui

class UiRenderer {
  public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Loads fonts, art and the layout table from the asset folder; with `gl`, also the GL side.
    bool init(const std::string& assetDir, bool gl);

    float scale = 1.0f;      // the player's `uiScale` preference
    bool animate = true;     // appear and leave animations (off for fixed screenshots)
    bool developer = false;  // internal names in tooltips
    // World point to window pixel (origin top left); false when it is behind the camera.
    std::function<bool(float x, float y, float z, float& sx, float& sy)> project;
    // How many window pixels one world unit covers at the bubbles' depth (zoom), 0: unknown.
    std::function<float()> pixelsPerWorldUnit;
    // Collects a building's output, by the tile its record stands on.
    std::function<void(int x, int z)> collect;

    // Lays the frame out and builds its draw list (CPU only). `dt` drives animations.
    void build(eng::UiModel& ui, int width, int height, double dt);
    // Draws the backdrop, then the built frame, with GL.
    void render(int width, int height);
    // What a full-screen view (the world map) draws behind the panels this frame.
    ui::DrawList& backdrop() { return backdrop_; }
    // Drawing helpers for such views: an atlas icon, a line of text centred on x.
    void icon(ui::DrawList& d, const std::string& name, const ui::Rect& r, uint32_t tint);
    void label(ui::DrawList& d, const std::string& text, float x, float y, float size, uint32_t colour);
    float unit() const { return unit_; }
    // The `layout` report of the built frame.
    eng::Json layoutReport() const;
    // The draw list, for tests and benchmarks.
    const ui::DrawList& drawList() const { return draw_; }

    // Input in window pixels, origin top left. Each returns true when the interface took it
    // (so it never falls through onto the city).
    bool pointerMove(float x, float y);
    bool pointerDown(float x, float y);
    bool pointerUp(float x, float y);
    bool wheel(float x, float y, float dy);
    // Keyboard: Return presses the top modal's main button; Escape closes the top modal only
    // where the interface added its close, and is otherwise the game's.
    bool key(const std::string& name);
    // True while the point is over a drawn panel or control.
    bool over(float x, float y) const;
    bool pointerOverUi() const { return over(pointerX_, pointerY_); }
    // Where a control stands ("panel.button"), for the tutorial's arrows; false when not drawn.
    bool controlRect(const std::string& id, ui::Rect& out) const;
    // Frame-level pictures: a full-window dimmer, a fade.
    float fadeAlpha = 0;
    // The front end's own panel names, which the model holds but the report must not list as the rules'.
    double now() const { return clock_; }

    struct Button {
        std::string panel, name;
        ui::Rect rect;
        std::string label;  // plain words as drawn
        std::string tip;
        bool icon = false, enabled = true;
        bool scrolls = true;    // moves with its panel's scrolling (a header's close does not)
        bool ownClose = false;  // a close the interface adds where the rules give the panel none
        std::function<void()> action;
    };
    struct Picture {
        ui::Rect rect;
        std::string sprite;
        bool empty = false;
    };
    struct SliderHit {
        std::string panel, name;
        ui::Rect rect;
        float min = 0, max = 1;
    };
    struct Element;
    struct Built;

  private:
    std::unique_ptr<ui::Font> font_;
    std::unique_ptr<ui::Skin> skin_;
    std::unique_ptr<ui::TextLayout> text_;
    std::unique_ptr<ui::Batch> batch_;
    ui::LayoutTable table_;
    ui::DrawList draw_, backdrop_;
    std::vector<std::unique_ptr<Built>> built_;  // drawn this frame, back to front
    std::map<std::string, std::unique_ptr<Built>> leaving_;
    struct Anim {
        double since = -1;
        uint32_t shows = 0;
    };
    std::map<std::string, Anim> anims_;
    std::map<std::string, float> scroll_;
    int width_ = 0, height_ = 0;
    float unit_ = 1;  // window pixels per interface unit
    bool portrait_ = false;
    double clock_ = 0;
    float pointerX_ = -1, pointerY_ = -1;
    std::string pressed_;   // "panel.button" under a press
    std::string dragging_;  // slider being dragged
    std::string hoverId_;
    double hoverSince_ = 0;
    eng::UiModel* model_ = nullptr;

    // Building the frame.
    std::unique_ptr<Built> buildPanel(const std::string& name, eng::UiPanel& p, const ui::PanelSpec& spec);
    void buildBubbles(eng::UiModel& ui);
    void buildInvChanges(eng::UiModel& ui);
    void buildIndicators(eng::UiModel& ui);
    void buildTooltip();
    void buildMenuBackdrop();
    void place(Built& b, const ui::PanelSpec& spec, std::map<std::string, float>& dockY);
    void emit(const Built& b, float alpha, float dy);
    static void shift(Built& b, float dx, float dy);
    const Button* buttonAt(float x, float y) const;
    const SliderHit* sliderAt(float x, float y) const;
    void dragSlider(const SliderHit& s, float x);
    float u(float v) const { return v * unit_; }
};

}  // namespace frontend
