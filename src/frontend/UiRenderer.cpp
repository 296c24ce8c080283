/*
 * Turns the panels of the interface model into draw commands once a frame and answers the pointer
 * and the keys from the same result. build measures each shown panel into a Built whose elements
 * are relative to the panel, place gives it a window position and its scrolling, and emit writes
 * it to draw_, which render hands to the batch. built_ keeps the frame's panels from back to
 * front, so hit tests walk it backwards and input acts on what was last built. Clicks go back to
 * the model by panel and control name rather than by pointer. init must come first, because
 * building uses the font, skin, text layout and layout table it sets up.
 */
#include "frontend/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/UiModel.h"
#include "frontend/RichText.h"
#include "frontend/ui/Batch.h"
#include "frontend/ui/Font.h"
#include "frontend/ui/Skin.h"
#include "frontend/ui/Text.h"
#include "presentation/UIScript.h"

namespace frontend {

using ui::Anchor;
using ui::Face;
using ui::Layer;
using ui::Rect;

// Palette: marble and parchment surfaces, terracotta and Aegean-blue accents.
namespace colours {
// Colours are packed red, green, blue, alpha from the high byte down, so the last two digits are
// the opacity: dark ends in F0, 240 of 255, and dimmer in A0, 160 of 255. Code that must have an
// opaque colour forces it with | 0xFFu.
constexpr uint32_t ink = 0x2B2118FFu;      // text on light surfaces
constexpr uint32_t inkSoft = 0x5A4A3AFFu;  // captions
constexpr uint32_t light = 0xF5EEDFFFu;    // text on dark surfaces
constexpr uint32_t marble = 0xEDE6D6FFu;
constexpr uint32_t parchment = 0xE9D9B4FFu;
constexpr uint32_t dark = 0x2A2520F0u;
constexpr uint32_t terracotta = 0xB5553AFFu;
constexpr uint32_t aegean = 0x2F6FA3FFu;
constexpr uint32_t buttonFace = 0xD9CBB0FFu;
constexpr uint32_t dimmer = 0x000000A0u;
}  // namespace colours

// One thing to draw, with its rectangle measured from the panel's top left corner; emit adds the
// panel's position and scrolling. Elements are painted in list order. block points at a text
// layout owned elsewhere and must still be valid whenever emit runs, which for a panel that fades
// out is after the frame that built it.
struct UiRenderer::Element {
    enum Kind { frame, text, icon, image, fill, bar } kind = fill;
    Rect r;
    std::string name;  // frame or icon name
    uint32_t colour = 0xFFFFFFFFu;
    uint32_t fallback = colours::marble;
    const ui::TextBlock* block = nullptr;
    // Slot in the skin's picture list; below 0 emit draws a plain fill in its place.
    int picture = -1;
    float value = 0;      // a bar's fill, 0..1
    int button = -1;      // the control whose hover and press states this frame shows
    bool scrolls = true;  // moves with the panel's scrolling (headers and frames stay)
};

// One panel as measured for one frame. The elements stay relative to rect for good, while the
// buttons, sliders and pictures are turned into window coordinates by place, so code that moves a
// placed panel has to move those three lists too, as shift does.
struct UiRenderer::Built {
    std::string name;
    Layer layer = Layer::panel;
    Rect rect;
    std::vector<Element> els;
    std::vector<Button> buttons;  // rects relative until placed
    std::vector<SliderHit> sliders;
    std::vector<std::string> texts;
    std::vector<int> sprites;
    std::vector<Picture> pictures;
    float contentH = 0;  // height before any cut to the window's room
    float headerH = 0;   // the part that does not scroll
    // scrollMax is the height that did not fit: 900 pixels of content in a room of 600 give 300.
    // scrollY runs from 0 to scrollMax.
    float scrollY = 0, scrollMax = 0;
    bool placedAlready = false;  // bubbles and popups stand where the world puts them
    // On the renderer's clock: when the panel appeared, or, once it sits in leaving_, when it
    // began to fade out.
    double since = 0;
};

namespace {

bool idLike(const std::string& s) {
    // An internal name: one word in lower camel case or a letter and a number ("b3").
    if (s.empty() || s.find(' ') != std::string::npos || s.find('\n') != std::string::npos) return false;
    // The cast matters where char is signed: a byte of 0x80 or more would be negative, which the
    // ctype functions do not accept.
    if (!std::islower(static_cast<unsigned char>(s[0]))) return false;
    bool upper = false, digit = false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        upper = upper || std::isupper(static_cast<unsigned char>(c));
        digit = digit || std::isdigit(static_cast<unsigned char>(c));
    }
    // A plain lower-case word such as "build" counts as ordinary text and is not replaced;
    // "giftDemand" and "b3" count as ids.
    return upper || digit;
}

// "giftDemand" → "Gift demand": the last resort for a control the words table does not know.
std::string humanise(const std::string& id) {
    std::string out;
    for (char c : id) {
        if (c == '.' || c == '_') {
            out += ' ';
            continue;
        }
        // Digits are dropped, so "slot2" becomes "Slot", and an id made only of digits gives an
        // empty string.
        if (std::isdigit(static_cast<unsigned char>(c))) continue;
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) {
            out += ' ';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

// Cubic ease-out: fast at first, slow at the end, so t = 0.5 already gives 0.875. The clamp lets
// callers pass the time since a panel opened without a limit; long after the opening the result
// stays at 1.
float ease(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

// While the main menu is shown, build skips each panel that is not named here, both when it picks
// the top modal and when it builds the panels. A new page of the menu has to be added to this list
// to appear.
bool isMenuPage(const std::string& n) {
    return n == "mainPage" || n == "campPage" || n == "campConfirm" || n == "sandboxPage" ||
           n == "sandboxConfirm" || n == "challengePanel";
}

// Gives [x, y, w, h] in whole pixels, each value rounded on its own, so x + w can differ by a
// pixel from the rounded right edge.
eng::Json rectJson(const Rect& r) {
    eng::Json a = eng::Json::array();
    a.push(static_cast<int>(std::lround(r.x)));
    a.push(static_cast<int>(std::lround(r.y)));
    a.push(static_cast<int>(std::lround(r.w)));
    a.push(static_cast<int>(std::lround(r.h)));
    return a;
}

}  // namespace

// ---- Setting up ----

UiRenderer::UiRenderer() = default;
// Defined here, where Built and the ui types are complete, because std::unique_ptr needs the full
// type to delete what it holds.
UiRenderer::~UiRenderer() = default;

// Gives false only when the shaders do not build. Missing fonts are logged and the interface goes
// on without text. With gl false no batch is made: build, the layout report and input still work,
// and render draws nothing.
bool UiRenderer::init(const std::string& assetDir, bool gl) {
    font_ = std::make_unique<ui::Font>();
    // Candidate files per role (assets/ui/fonts.json): the Debian packages' paths first, then
    // copies under assets/ (relative paths), which a build without those packages ships.
    std::vector<std::string> roles[3] = {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                                         {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
                                         {"/usr/share/fonts/opentype/didot/GFSDidotBold.otf"}};
    if (auto bytes = eng::Files::readAbsolute(assetDir + "/ui/fonts.json")) {
        eng::Json j;
        if (eng::Json::parse(*bytes, j) && j.isObject()) {
            const char* names[3] = {"body", "bold", "title"};
            for (int i = 0; i < 3; ++i)
                if (const eng::Json* list = j.find(names[i]); list && list->isArray()) {
                    // A list in the file replaces the built-in path rather than adding to it, so
                    // an empty list leaves that role without a candidate. A role the file does not
                    // name keeps its default.
                    roles[i].clear();
                    for (auto& v : list->items()) {
                        std::string path = v.asString();
                        roles[i].push_back(!path.empty() && path[0] == '/' ? path : assetDir + "/" + path);
                    }
                }
        } else {
            eng::log("ui: assets/ui/fonts.json is not valid JSON; using the Debian fonts' paths");
        }
    }
    bool fonts = font_->load(roles[0], roles[1], roles[2]);
    if (!fonts)
        eng::log("ui: no font could be read; the interface draws no text (install fonts-dejavu-core)");
    skin_ = std::make_unique<ui::Skin>();
    skin_->load(assetDir);
    text_ = std::make_unique<ui::TextLayout>(*font_);
    table_.load(assetDir);
    if (gl) {
        batch_ = std::make_unique<ui::Batch>();
        if (!batch_->init()) {
            eng::log("ui: the interface's shaders did not build");
            return false;
        }
    }
    return true;
}

// ---- Panels: measuring and laying out their content ----

namespace {

// Lays one panel's content out top to bottom, inside its padding.
struct Form {
    UiRenderer::Built& b;
    ui::TextLayout& text;
    const ui::LayoutTable& table;
    float unit;
    float width;  // the panel's
    float pad;
    // Top of the next item. The helpers below do not move it; the caller adds each item's height
    // and the gap after it, which lets several elements share one row.
    float y;
    // surface is the colour handed to the text layout as the background behind the words. Code
    // that lays text on a card or a badge sets it first and puts the panel's own colour back
    // afterwards.
    uint32_t ink, surface;

    float inner() const { return width - 2 * pad; }
    float U(float v) const { return v * unit; }

    // Lays text out and returns the layout's own block. size is in interface units and is rounded
    // to whole pixels, so 15 at a unit of 1.25 gives 19, while maxW is already in pixels. A colour
    // of 0 stands for the panel's ink.
    const ui::TextBlock& block(const std::string& markup, float size, Face face, float maxW,
                               bool centre = false, uint32_t colour = 0, int maxLines = 0) {
        ui::TextStyle st;
        st.size = std::round(U(size));
        st.face = face;
        st.colour = colour ? colour : ink;
        st.background = surface;
        st.maxWidth = maxW;
        st.centre = centre;
        st.maxLines = maxLines;
        return text.layout(markup, st);
    }
    // Places a laid-out block and records its plain words and sprites for the layout report. The
    // element keeps the address of t, so pass the reference that block returned and not a local
    // copy.
    void addText(const ui::TextBlock& t, float x, float ty, bool scrolls = true) {
        UiRenderer::Element e;
        e.kind = UiRenderer::Element::text;
        e.r = {x, ty, t.width, t.height};
        e.block = &t;
        e.scrolls = scrolls;
        b.els.push_back(e);
        if (!t.plain.empty()) b.texts.push_back(t.plain);
        b.sprites.insert(b.sprites.end(), t.sprites.begin(), t.sprites.end());
    }
    // button is an index into b.buttons, through which emit finds the hover and press state.
    // Callers pass the list's size just before they push the button that belongs to the frame, so
    // the two steps must stay together with no other push between them.
    void frame(const std::string& name, Rect r, uint32_t fallback, int button = -1, bool scrolls = true,
               uint32_t tint = 0xFFFFFFFFu) {
        UiRenderer::Element e;
        e.kind = UiRenderer::Element::frame;
        e.r = r;
        e.name = name;
        e.fallback = fallback;
        e.button = button;
        e.scrolls = scrolls;
        e.colour = tint;
        b.els.push_back(e);
    }
    void icon(const std::string& name, Rect r, bool scrolls = true, uint32_t tint = 0xFFFFFFFFu) {
        UiRenderer::Element e;
        e.kind = UiRenderer::Element::icon;
        e.r = r;
        e.name = name;
        e.scrolls = scrolls;
        e.colour = tint;
        b.els.push_back(e);
    }
    // The value is clamped here, so callers may pass a fraction computed from a value outside its
    // range and the fill still stays within the track.
    void bar(Rect r, float value, uint32_t colour, const std::string& fillFrame = "barFill") {
        UiRenderer::Element e;
        e.kind = UiRenderer::Element::bar;
        e.name = fillFrame;
        e.r = r;
        e.value = std::clamp(value, 0.0f, 1.0f);
        e.colour = colour;
        b.els.push_back(e);
    }
};

}  // namespace

// Measures one panel and returns it with its own corner at 0, 0. spec.form picks the path: the
// clock, the HUD bars and the message cards each return early, and the other forms run down the
// column path, where grid, menuMap and banner change single steps. The panel's frame is added
// last, since its size is known only then, but goes in at the front of the elements so that it is
// painted first.
std::unique_ptr<UiRenderer::Built> UiRenderer::buildPanel(const std::string& name, eng::UiPanel& p,
                                                          const ui::PanelSpec& spec) {
    auto bp = std::make_unique<Built>();
    Built& b = *bp;
    auto U2 = [this](float v) { return v * unit_; };
    b.name = name;
    b.layer = spec.layer;
    bool darkSurface = spec.frame == "panelDark" || spec.frame == "banner";
    uint32_t ink = p.textColour ? p.textColour : (darkSurface ? colours::light : colours::ink);
    uint32_t surface = darkSurface
                           ? 0x2A2520FFu
                           : (spec.frame == "panelParchment" || spec.frame == "tooltip" ? colours::parchment
                                                                                        : colours::marble);
    // Only light frames take the panel's own background; its alpha is forced to opaque for the
    // text's surface. Dark frames keep their colour so that the light ink stays readable.
    if (p.background && !darkSurface) surface = p.background | 0xFFu;
    float width = u(spec.width);
    // In a portrait window a panel takes the full width between the margins, while a modal grows
    // by a quarter, 400 pixels to 500, up to the same limit. Bars keep the width they were given.
    if (portrait_ && (spec.layer == Layer::panel || spec.layer == Layer::modal) && spec.form != "bar")
        width = spec.layer == Layer::panel
                    ? static_cast<float>(width_) - 2 * u(table_.margin)
                    : std::min(width * 1.25f, static_cast<float>(width_) - 2 * u(table_.margin));
    width = std::min(width, static_cast<float>(width_) - 2 * u(table_.margin));
    bool hudForm = spec.form == "bar" || spec.form == "time" || spec.form == "topbar";
    Form f{b, *text_, table_, unit_, width, u(hudForm ? 6 : 14), u(hudForm ? 6 : 12), ink, surface};
    auto skipped = [&](const std::string& n) {
        return std::find(spec.skip.begin(), spec.skip.end(), n) != spec.skip.end();
    };
    // A slider the rules disabled is shown as a bar, and a bar gets no SliderHit, so it cannot be
    // dragged.
    auto isBar = [&](const std::string& n, const eng::UiSlider& s) {
        return !s.enabled || std::find(spec.bars.begin(), spec.bars.end(), n) != spec.bars.end();
    };

    // Resolves what a control shows: the rules' label, else the player's words, never its id.
    struct Face2 {
        std::string label, icon, tip;
    };
    // Runs twice for a control in the flowing rows, once in measureButton and once in addButton.
    // Both calls must give the same words and icon, or the control would not fit the room measured
    // for it.
    auto resolve = [&](const std::string& bn, const eng::UiButton& btn) {
        Face2 r;
        r.label = btn.label;
        const ui::ControlWords* w = table_.words(name, bn);
        // Words shared by a kind of control ("*.close") give an icon only where the rules give no words.
        bool shared = w && !table_.hasOwnWords(name, bn);
        if (w && shared && !r.label.empty() && r.label != "X") w = nullptr;
        if (w) {
            r.icon = w->icon;
            r.tip = w->tip;
            // The table's words replace a label that is empty, "X" or looks like an id once its
            // markup is removed. A label in proper words from the rules, such as "Build", stays as
            // it is.
            if (!w->label.empty() && (r.label.empty() || idLike(plainText(r.label)) || r.label == "X"))
                r.label = w->label;
        }
        if (r.label == "X") {
            r.label.clear();
            if (r.icon.empty()) r.icon = "close";
        }
        // The last resort: nothing gave words or an icon, so the id itself is made readable, and
        // the log names the control that lacks an entry.
        if (r.label.empty() && r.icon.empty()) {
            r.label = humanise(bn);
            eng::log("ui: no words for the control " + name + "." + bn);
        }
        // A tip that only repeats the label is held back by buildTooltip when the control shows no
        // icon.
        if (r.tip.empty()) r.tip = plainText(r.label);
        return r;
    };
    // Adds a control's frame, its icon or words, and its hit area. r is relative to the panel, and
    // place turns the copy in the hit into window coordinates. A frameName of "none" leaves the
    // control bare until the pointer is over it. A disabled control takes the disabled frame
    // whatever name was passed.
    auto addButton = [&](const std::string& bn, eng::UiButton& btn, Rect r, bool iconOnly,
                         bool scrolls = true, const std::string& frameName = "button") {
        Face2 fc = resolve(bn, btn);
        int index = static_cast<int>(b.buttons.size());
        Button hit;
        hit.panel = name;
        hit.name = bn;
        hit.rect = r;
        hit.enabled = btn.enabled;
        hit.scrolls = scrolls;
        hit.tip = fc.tip;
        std::string panelName = name;
        // The action keeps the names and looks the panel up when it runs. It may run after the
        // frame that built it, when the rules may have changed the panel's buttons, so it must not
        // hold a reference to btn.
        hit.action = [this, panelName, bn] {
            eng::UiPanel& q = model_->panel(panelName);
            if (q.shown) {
                model_->press(panelName, bn);
                return;
            }
            // Corner controls drawn with a screen of their own: pressed straight.
            auto it = q.buttons.find(bn);
            if (it != q.buttons.end() && it->second.enabled && it->second.onClick) {
                // Copied before the call, because the handler may change the map entry that holds
                // it.
                auto fn = it->second.onClick;
                fn();
            }
        };
        f.frame(btn.enabled ? frameName : "buttonDisabled", r,
                btn.enabled ? colours::buttonFace : 0xC8C2B8FFu, index, scrolls);
        // A control asked to show only its icon still falls back to words when it has no icon.
        bool showIcon = !fc.icon.empty() && (iconOnly || fc.label.empty());
        // At 48 units high the inset leaves 36, so the icon takes the cap of 28; at 36 units high
        // it would shrink to 24.
        float iconSize = std::min(r.h - U2(12), U2(28));
        if (showIcon && (iconOnly || fc.label.empty())) {
            f.icon(fc.icon, {r.x + (r.w - iconSize) / 2, r.y + (r.h - iconSize) / 2, iconSize, iconSize},
                   scrolls, btn.enabled ? 0xFFFFFFFFu : 0xFFFFFF80u);
            hit.icon = true;
        } else {
            float tx = r.x + U2(10), tw = r.w - U2(20);
            if (!fc.icon.empty()) {
                f.icon(fc.icon, {r.x + U2(8), r.y + (r.h - iconSize) / 2, iconSize, iconSize}, scrolls);
                // With an icon of 28 units the words start 30 further right and have 30 less room,
                // the same 30 that measureButton sets aside for a control with an icon.
                tx += iconSize + U2(2);
                tw -= iconSize + U2(2);
                hit.icon = true;
            }
            uint32_t ink2 = btn.enabled ? colours::ink : 0x6A6058FFu;
            const ui::TextBlock& t = f.block(fc.label, 15, Face::bold, tw, true, ink2);
            f.surface = colours::buttonFace;
            f.addText(t, tx, r.y + (r.h - t.height) / 2, scrolls);
            f.surface = surface;
            hit.label = t.plain;
            if (!t.icons.empty()) hit.icon = true;
        }
        b.buttons.push_back(hit);
    };
    // Gives the width and height a control wants, at least 48 units each way so that a finger can
    // hit it and at most maxW wide. A control without words is a 48-unit square.
    auto measureButton = [&](const std::string& bn, const eng::UiButton& btn, float maxW) {
        Face2 fc = resolve(bn, btn);
        if (fc.label.empty()) return std::pair<float, float>(U2(48), U2(48));
        const ui::TextBlock& t =
            f.block(fc.label, 15, Face::bold, maxW - U2(20) - (fc.icon.empty() ? 0 : U2(30)), true);
        // The text needs 20 units of side padding and gets 24. The 4 spare units keep the words
        // from wrapping differently when addButton lays them out again in the final width.
        float w = std::max(U2(48), t.width + U2(24) + (fc.icon.empty() ? 0 : U2(30)));
        float h = std::max(U2(48), t.height + U2(16));
        return std::pair<float, float>(std::min(w, maxW), h);
    };

    // Elements in the designed order first, the rest after.
    // No picture at all: the rules' placeholder counts only where the art gives it a picture.
    auto blank = [&](const std::string& sprite) {
        return sprite.empty() || sprite == "empty" ||
               (sprite == "placeholderSprite" && !skin_->isPicture(sprite));
    };
    auto title0 = [&](const ui::PanelSpec& sp, const std::string& n) {
        return sp.title.empty() ? table_.panelTitle(n) : sp.title;
    };
    // Gives the keys of any of the panel's maps: first those the layout orders, as far as the
    // panel has them, then the others in the map's own order. It returns copies of the names, and
    // callers look each one up again.
    auto ordered = [&](auto& m) {
        std::vector<std::string> names;
        for (auto& o : spec.order)
            if (m.count(o)) names.push_back(o);
        for (auto& [k, v] : m)
            if (std::find(names.begin(), names.end(), k) == names.end()) names.push_back(k);
        return names;
    };

    // ---- The clock: pause or play, the month over its day bar, the speed and what it is ----
    if (spec.form == "time") {
        float h = U2(48), top = f.pad, x = f.pad;
        bool playing = true;
        // The clock counts as running unless the rules show the image "paused"; a panel without
        // that image is taken as playing.
        if (auto it = p.images.find("paused"); it != p.images.end()) playing = !it->second.visible;
        // bn is the control that is pressed and key the state it shows: while the clock is stopped
        // the "pause" control takes the words and icon of "play" but still presses "pause".
        // Without a table entry the key itself is used as the icon's name.
        auto stateButton = [&](const std::string& bn, const std::string& key) {
            auto it = p.buttons.find(bn);
            if (it == p.buttons.end() || !it->second.visible) return;
            const ui::ControlWords* w = table_.words(name, key);
            Rect r{x, top, h, h};
            f.frame(it->second.enabled ? "button" : "buttonDisabled", r, colours::buttonFace,
                    static_cast<int>(b.buttons.size()));
            f.icon(w && !w->icon.empty() ? w->icon : key, r.inset(U2(10)));
            Button hit;
            hit.panel = name;
            hit.name = bn;
            hit.rect = r;
            hit.icon = true;
            hit.enabled = it->second.enabled;
            hit.tip = w ? w->tip : plainText(it->second.label);
            std::string pn = name;
            hit.action = [this, pn, bn] { model_->press(pn, bn); };
            b.buttons.push_back(hit);
            x += h + U2(8);
        };
        stateButton("pause", playing ? "pause" : "play");
        // count comes first because operator[] would add an empty "month" label to the model's
        // panel.
        std::string month = p.labels.count("month") ? p.labels["month"].text : "";
        const ui::TextBlock& mt = f.block("<b>" + month + "</b>", 17, Face::title, U2(110));
        f.addText(mt, x, top + U2(2));
        if (auto sl = p.sliders.find("day"); sl != p.sliders.end()) {
            // The lower limit of 1 avoids a division by zero when min equals max. With a range of
            // 0 to 30, day 15 fills half the bar.
            float v = (sl->second.value - sl->second.min) / std::max(1.0f, sl->second.max - sl->second.min);
            f.bar({x, top + U2(28), U2(100), U2(6)}, v, colours::aegean);
            char day[32];
            // The slider counts from 0 and the words from 1, so a value of 0 reads "Day 1".
            std::snprintf(day, sizeof day, "Day %d", static_cast<int>(sl->second.value) + 1);
            const ui::TextBlock& d = f.block(day, 11, Face::body, U2(100));
            f.addText(d, x, top + U2(35));
        }
        x += std::max(mt.width, U2(100)) + U2(10);
        auto sp = p.labels.find("speed");
        // The speed is read from the words of the label: the icon follows whether "Fast" occurs in
        // it, so a change of that word in the rules has to be made here as well.
        bool fast = sp != p.labels.end() && sp->second.text.find("Fast") != std::string::npos;
        stateButton("speed", fast ? "fast" : "normal");
        // What the clock does now, in words: stopped, or at which speed.
        std::string speedText = sp != p.labels.end() ? sp->second.text : "";
        const ui::TextBlock& st = f.block(playing ? speedText : "<b>Paused</b>", 13, Face::bold, U2(130),
                                          false, playing ? colours::light : 0xF08A6AFFu);
        f.addText(st, x - U2(2), top + (h - st.height) / 2);
        x += st.width + U2(4);
        // The clock is as wide as its content; the width from the layout is not used in this form.
        b.rect.w = x + f.pad;
        b.rect.h = h + 2 * f.pad;
        b.contentH = b.rect.h;
        UiRenderer::Element fr;
        fr.kind = UiRenderer::Element::frame;
        fr.r = {0, 0, b.rect.w, b.rect.h};
        fr.name = spec.frame;
        fr.fallback = colours::dark;
        fr.scrolls = false;
        // Elements are painted in list order, so the frame must come first. Inserting it now is
        // harmless to the frames' button numbers, which index b.buttons and not this list.
        b.els.insert(b.els.begin(), fr);
        if (!playing) {
            // The paused state shows on the frame too: a terracotta edge.
            UiRenderer::Element edge;
            edge.kind = UiRenderer::Element::fill;
            edge.r = {0, b.rect.h - U2(3), b.rect.w, U2(3)};
            edge.colour = colours::terracotta;
            edge.scrolls = false;
            b.els.push_back(edge);
        }
        return bp;
    }

    // ---- HUD bars: one row of icons, words, bars and controls ----
    if (hudForm) {
        // One pass from left to right with x as the running edge: labels, images, sliders, then
        // controls. Each part leaves its own gap after it, and the panel's width comes out of
        // where x ends.
        float x = f.pad, h = U2(48), top = f.pad;
        for (auto& ln : ordered(p.labels)) {
            auto& l = p.labels[ln];
            if (!l.visible || l.text.empty() || skipped(ln)) continue;
            if (auto ic = spec.icons.find(ln); ic != spec.icons.end()) {
                f.icon(ic->second, {x, top + (h - U2(26)) / 2, U2(26), U2(26)});
                x += U2(30);
            }
            const ui::TextBlock& t = f.block(l.text, 15, Face::bold, U2(220));
            f.addText(t, x, top + (h - t.height) / 2);
            x += t.width + U2(12);
        }
        for (auto& [in, im] : p.images) {
            if (!im.visible || im.sprite.empty() || skipped(in) || im.sprite == "placeholderSprite") continue;
            // A fill other than 1 marks the image as a meter, which is drawn as a bar; a full one
            // is an ordinary icon.
            if (im.fill != 1) {
                f.bar({x, top + h / 2 - U2(5), U2(80), U2(10)}, im.fill, colours::terracotta);
                x += U2(88);
                continue;
            }
            f.icon(im.sprite, {x, top + (h - U2(28)) / 2, U2(28), U2(28)}, true, im.tint);
            x += U2(32);
        }
        for (auto& [sn, s] : p.sliders) {
            if (!s.visible || skipped(sn)) continue;
            // The small lower limit keeps a slider whose min equals its max from dividing by zero,
            // and bar clamps whatever fraction comes out.
            float v = (s.value - s.min) / std::max(1e-3f, s.max - s.min);
            f.bar({x, top + h / 2 - U2(5), U2(100), U2(10)}, v, colours::aegean);
            x += U2(108);
        }
        for (auto& bn : ordered(p.buttons)) {
            auto& btn = p.buttons[bn];
            if (!btn.visible || skipped(bn)) continue;
            const ui::ControlWords* w = table_.words(name, bn);
            // In the HUD an icon in the words table is enough to drop the words and make the
            // control a square; elsewhere a label can stand beside the icon.
            bool iconOnly = w && !w->icon.empty();
            float bw = iconOnly ? h : measureButton(bn, btn, U2(200)).first;
            addButton(bn, btn, {x, top, bw, h}, iconOnly);
            x += bw + U2(6);
        }
        // The 6-unit gap after the last control is taken back before the padding is added, so both
        // ends of the bar have the same margin.
        b.rect.w = x - U2(6) + f.pad;
        b.rect.h = h + 2 * f.pad;
        if (spec.width > 0 && spec.form == "topbar") b.rect.w = std::max(b.rect.w, std::min(width, b.rect.w));
        b.contentH = b.rect.h;
        // The frame goes under everything drawn so far.
        UiRenderer::Element fr;
        fr.kind = UiRenderer::Element::frame;
        fr.r = {0, 0, b.rect.w, b.rect.h};
        fr.name = spec.frame;
        fr.fallback = colours::dark;
        fr.scrolls = false;
        b.els.insert(b.els.begin(), fr);
        return bp;
    }

    // ---- The message list: cards with a bold title, the text, the effect, markers and a close ----
    if (spec.form == "cards") {
        f.y = f.pad;
        const ui::TextBlock& t =
            f.block("<b>" + (title0(spec, name)) + "</b>", 20, Face::title, f.inner() - U2(60));
        f.addText(t, f.pad, f.y, false);
        // A count of "0" shows no badge. The badge is as wide as its number plus 14 units, but at
        // least 28, and stands 10 units after the title.
        if (auto it = p.labels.find("badges"); it != p.labels.end() && it->second.text != "0") {
            const ui::TextBlock& n =
                f.block("<b>" + it->second.text + "</b>", 13, Face::bold, U2(60), false, colours::light);
            float bw = std::max(U2(28), n.width + U2(14));
            Rect br{f.pad + t.width + U2(10), f.y + (t.height - U2(24)) / 2, bw, U2(24)};
            f.frame("badge", br, colours::terracotta, -1, false);
            f.surface = colours::terracotta;
            f.addText(n, br.x + (bw - n.width) / 2, br.y + (br.h - n.height) / 2, false);
            f.surface = surface;
        }
        f.y += t.height + U2(10);
        // Everything above this line stays in place while the cards scroll below it; emit cuts
        // scrolled elements off at this height.
        b.headerH = f.y;
        // Cards are numbered from 0 without gaps and the first missing number ends the list: with
        // card0, card1 and card3, the last one is not reached.
        for (int i = 0;; ++i) {
            std::string k = "card" + std::to_string(i);
            auto lt = p.labels.find(k);
            if (lt == p.labels.end()) break;
            // These two images act as flags: that they exist is what counts, and their visible
            // state is not read.
            bool attention = p.images.count(k + ".attention") > 0, danger = p.images.count(k + ".danger") > 0;
            // The text loses 10 units on each side and 40 on the right for the close control; a
            // marker on the left costs it another 30.
            float x = f.pad + U2(10), w = f.inner() - U2(20) - U2(40);
            if (attention || danger) {
                x += U2(30);
                w -= U2(30);
            }
            f.surface = 0xF4EEE2FFu;
            const ui::TextBlock& body = f.block(lt->second.text, 14, Face::body, w);
            const ui::TextBlock* effect = nullptr;
            if (auto e = p.labels.find(k + ".effect");
                e != p.labels.end() && plainText(e->second.text).size() > 0)
                effect = &f.block(e->second.text, 13, Face::bold, w, false, colours::aegean);
            // Padding of 10 above and below, and a gap of 4 before the effect. A body of 20 units
            // alone gives 40, which is raised to 56 so that the 48-unit close control, set 2 units
            // down, fits in the card.
            float h = U2(10) + body.height + (effect ? effect->height + U2(4) : 0) + U2(10);
            h = std::max(h, U2(56));
            Rect card{f.pad, f.y, f.inner(), h};
            // Danger wins when a card carries both flags, here and in the choice of marker.
            f.frame(danger      ? "cardDanger"
                    : attention ? "cardAttention"
                                : "card",
                    card,
                    danger      ? 0xF2D6CCFFu
                    : attention ? 0xF3E6C2FFu
                                : 0xF4EEE2FFu);
            if (attention || danger)
                f.icon(danger ? "dangerMarker" : "attentionMarker",
                       {card.x + U2(8), card.y + U2(10), U2(26), U2(26)});
            f.addText(body, x, card.y + U2(10));
            if (effect) f.addText(*effect, x, card.y + U2(14) + body.height);
            f.surface = surface;
            if (auto cb = p.buttons.find(k + ".close"); cb != p.buttons.end() && cb->second.visible)
                addButton(k + ".close", cb->second, {card.right() - U2(50), card.y + U2(2), U2(48), U2(48)},
                          true, true, "none");
            f.y += h + U2(6);
        }
        b.rect.w = width;
        // The last card left a gap of 6 units that no other card follows, so it is taken off
        // again.
        b.contentH = f.y + f.pad - U2(6);
        b.rect.h = b.contentH;
        UiRenderer::Element fr;
        fr.kind = UiRenderer::Element::frame;
        fr.r = {0, 0, b.rect.w, b.rect.h};
        fr.name = spec.frame;
        fr.fallback = colours::marble;
        fr.scrolls = false;
        b.els.insert(b.els.begin(), fr);
        return bp;
    }

    // ---- Columns: title, pictures, words, bars, controls ----
    std::string title = title0(spec, name);
    std::string titleLabel;
    // The first of these labels that is visible and not empty becomes the title and takes the
    // place of the one from the layout. Its name is kept in titleLabel so that the loop over the
    // words does not draw it a second time.
    for (const char* t : {"title", "catTitle", "header", "name"}) {
        auto it = p.labels.find(t);
        if (it != p.labels.end() && it->second.visible && !it->second.text.empty()) {
            titleLabel = t;
            title = it->second.text;
            break;
        }
    }
    // A label whose first line names the panel ("<b>Market</b>\n…"): that line is the title.
    std::string restOfTitleLine;
    if (!spec.titleLine.empty() && titleLabel.empty()) {
        auto it = p.labels.find(spec.titleLine);
        if (it != p.labels.end() && it->second.visible && !it->second.text.empty()) {
            size_t nl = it->second.text.find('\n');
            // Without a line break nl is npos, and substr then takes the whole text as the title
            // and leaves nothing for below.
            title = it->second.text.substr(0, nl);
            restOfTitleLine = nl == std::string::npos ? "" : it->second.text.substr(nl + 1);
            // Blank lines before the first word kept room under the old title: they go.
            std::string kept;
            bool inTag = false, started = false;
            // Tags are copied even before the first word, so formatting opened there still
            // applies, while line breaks are dropped until a word begins. A blank line, an opening
            // tag and then "Buy" become the opening tag and "Buy".
            for (char c : restOfTitleLine) {
                if (c == '<') inTag = true;
                if (!started && !inTag && c == '\n') continue;
                if (!inTag && c != '\n' && c != ' ' && c != '>') started = true;
                if (c == '>') inTag = false;
                kept += c;
            }
            restOfTitleLine = kept;
            titleLabel = spec.titleLine;
        }
    }
    eng::UiButton* closeBtn = nullptr;
    // Only a close control without words of its own, or with a bare "X", moves to the corner. One
    // the rules labelled "Cancel", say, stays among the rows of controls.
    if (auto it = p.buttons.find("close");
        it != p.buttons.end() && it->second.visible && (it->second.label.empty() || it->second.label == "X"))
        closeBtn = &it->second;
    // closeOp gives a corner close only where the rules have no "close" button at all, not even a
    // hidden one, so a panel does not get two.
    bool cornerClose = closeBtn || (!spec.closeOp.empty() && !p.buttons.count("close"));
    f.y = f.pad;
    if (!title.empty()) {
        float room = f.inner() - (cornerClose ? U2(52) : 0);
        // A plain title is bold on its first line; a second line reads as its subtitle.
        std::string marked = title;
        if (title.find('<') == std::string::npos) {
            // With a line break, only the first line is made bold and the rest is set in a size of
            // its own: "Market", break, "Athens" gives a bold "Market" over a plain "Athens". A
            // title that already holds markup is left alone.
            size_t nl = title.find('\n');
            marked = nl == std::string::npos
                         ? "<b>" + title + "</b>"
                         : "<b>" + title.substr(0, nl) + "</b><size=28>" + title.substr(nl);
        }
        const ui::TextBlock& t =
            f.block(marked, spec.form == "banner" ? 24 : 21, Face::title, room, spec.form == "banner");
        f.addText(t, f.pad, f.y, false);
        // Beside a corner close the title takes at least 40 units. The close ends 42 units below
        // the padding's edge, and the rule, 5 units above the new y, then starts at 43 and clears
        // it.
        f.y += std::max(t.height, cornerClose ? U2(40) : 0.0f) + U2(8);
        // A terracotta rule under the title.
        UiRenderer::Element rule;
        rule.kind = UiRenderer::Element::fill;
        rule.r = {f.pad, f.y - U2(5), f.inner(), std::max(1.0f, U2(2))};
        rule.colour = 0xB5553A90u;
        rule.scrolls = false;
        b.els.push_back(rule);
    }
    // Moved 6 units out into the padding, which keeps the full 48 units for a finger while taking
    // less room from the title.
    Rect closeRect{width - f.pad - U2(48) + U2(6), f.pad - U2(6), U2(48), U2(48)};
    if (closeBtn) {
        addButton("close", *closeBtn, closeRect, true, false);
    } else if (!spec.closeOp.empty() && !p.buttons.count("close")) {
        // The rules close this panel through an operation: the corner close calls it.
        int index = static_cast<int>(b.buttons.size());
        f.frame("button", closeRect, colours::buttonFace, index, false);
        f.icon("close", closeRect.inset(U2(10)), false);
        Button hit;
        hit.panel = name;
        hit.name = "close";
        hit.rect = closeRect;
        hit.icon = true;
        hit.tip = "Close (Esc)";
        hit.scrolls = false;
        // Marks this as the control the Escape key presses; key looks for this flag and not for
        // the name "close".
        hit.ownClose = true;
        std::string op = spec.closeOp;
        // The action holds a copy of the operation's name, since spec is not his to keep. An
        // ArgError from the operation is logged here and goes no further; other exceptions pass on
        // to whoever delivered the click.
        hit.action = [op] {
            eng::Args none(std::vector<eng::Json>{});
            try {
                eng::Engine::r->registry.call(op, none);
            } catch (const eng::ArgError& e) {
                eng::log("ui: " + op + ": " + e.what());
            }
        };
        b.buttons.push_back(hit);
    }
    // The title, its rule and the corner close are above this height and were added as not
    // scrolling; what follows scrolls.
    b.headerH = f.y;
    if (!restOfTitleLine.empty()) {
        const ui::TextBlock& t = f.block(restOfTitleLine, 15, Face::body, f.inner());
        if (!t.plain.empty()) {
            f.addText(t, f.pad, f.y);
            f.y += t.height + U2(8);
        }
    }

    // Pictures: shipped art at the panel's width.
    std::vector<std::pair<std::string, std::string>> pictures;
    if (!spec.titlePicture.empty() && !title.empty()) {
        std::string last = plainText(title);
        // The picture's name ends in the last line of the title, without markup or trailing
        // spaces: for "New building", break, "Market " the name is the layout's prefix followed by
        // "Market". If the skin has no such picture, nothing is added.
        if (auto nl = last.rfind('\n'); nl != std::string::npos) last = last.substr(nl + 1);
        while (!last.empty() && last.back() == ' ') last.pop_back();
        if (skin_->isPicture(spec.titlePicture + last))
            pictures.push_back({"title", spec.titlePicture + last});
    }
    for (auto& in : ordered(p.images)) {
        auto& im = p.images[in];
        if (!im.visible || blank(im.sprite) || skipped(in)) continue;
        // Only shipped pictures are gathered here. The other images come further down as icons or
        // bars, where the same isPicture test leaves these out.
        if (skin_->isPicture(im.sprite)) pictures.push_back({in, im.sprite});
    }
    for (auto& [in, sprite] : pictures) {
        eng::UiImage im;
        im.sprite = sprite;
        if (auto it = p.images.find(in); it != p.images.end()) im.tint = it->second.tint;
        if (spec.form == "grid" || spec.form == "menuMap") continue;
        int slot = skin_->picture(im.sprite);
        float w = f.inner(), h = w * 0.6f;
        if (slot >= 0) {
            auto& ps = skin_->pictures()[static_cast<size_t>(slot)];
            if (ps.width > 0) {
                // A picture keeps its proportions: capped in height, it narrows and is centred.
                const float ratio = static_cast<float>(ps.height) / static_cast<float>(ps.width);
                // With 400 units of room a picture of 200 by 100 becomes 400 by 200. A square one
                // would be 400 high, so it is cut to 220 by 220 and centred with 90 units on each
                // side.
                h = std::min(w * ratio, U2(220));
                w = h / ratio;
            }
        } else {
            h = U2(120);
        }
        Rect r{f.pad + (f.inner() - w) / 2, f.y, w, h};
        UiRenderer::Element e;
        e.kind = UiRenderer::Element::image;
        e.r = r;
        e.picture = slot;
        // The rules' tint is applied, but its alpha is forced to opaque.
        e.colour = im.tint | 0xFFu;
        b.els.push_back(e);
        f.frame("panelParchment", r.inset(-U2(2)), colours::parchment);
        std::swap(b.els[b.els.size() - 1], b.els[b.els.size() - 2]);  // the frame under the picture
        b.pictures.push_back({r, im.sprite, slot < 0});
        f.y += h + U2(10);
    }
    if (spec.form == "menuMap") {
        // The nine cities on a small map of the Greek world; the chosen one's marker stands out.
        static const float pos[9][2] = {{0.05f, 0.40f}, {0.55f, 0.52f}, {0.52f, 0.26f},
                                        {0.43f, 0.78f}, {0.45f, 0.55f}, {0.30f, 0.38f},
                                        {0.70f, 0.72f}, {0.90f, 0.62f}, {0.86f, 0.10f}};
        // pos, names and the model's images "marker0" to "marker8" share one index, so a change in
        // the order of one has to be made in all three.
        static const char* const names[9] = {"Neapolis",   "Athens", "Histiaia", "Sparta", "Corinth",
                                             "Anaktorion", "Naxos",  "Miletos",  "Abydos"};
        float w = f.inner(), h = w * 0.5f;
        Rect map{f.pad, f.y, w, h};
        f.frame("panelDark", map, 0x3A6E9AFFu);
        UiRenderer::Element sea;
        sea.kind = UiRenderer::Element::fill;
        sea.r = map.inset(U2(4));
        sea.colour = 0x3A6E9AFFu;
        b.els.push_back(sea);
        for (int i = 0; i < 9; ++i) {
            auto m = p.images.find("marker" + std::to_string(i));
            bool chosen = m != p.images.end() && m->second.visible;
            float s2 = chosen ? U2(34) : U2(24);
            // Positions are fractions of the map inside an inset, so markers and names stay off
            // its edge. On a map of 400 by 200 units Athens, at 0.55 and 0.52, lies 218 from the
            // left and 97.2 from the top.
            float cx = map.x + U2(20) + pos[i][0] * (w - U2(40)),
                  cy = map.y + U2(14) + pos[i][1] * (h - U2(40));
            f.icon(chosen ? "markerSelected" : "marker", {cx - s2 / 2, cy - s2 / 2, s2, s2});
            const ui::TextBlock& nm =
                f.block(chosen ? std::string("<b>") + names[i] + "</b>" : names[i], chosen ? 13 : 11,
                        chosen ? Face::bold : Face::body, U2(120), false, colours::light);
            // The name is centred under its marker and pushed inward where it would cross the edge
            // of the map, as with a city far to the left or right.
            f.addText(nm, std::clamp(cx - nm.width / 2, map.x + U2(4), map.right() - nm.width - U2(4)),
                      cy + s2 / 2);
        }
        f.y += h + U2(10);
    }

    // Names a special block has already dealt with. Labels, images, sliders and buttons share the
    // one set, and the general loops further down pass over whatever is in it, so a block that
    // draws an element must add its name.
    std::set<std::string> used;
    // Gives an empty string both for a missing label and for a hidden one, so callers need no test
    // of their own.
    auto visibleLabel = [&](const char* n) {
        auto it = p.labels.find(n);
        return it != p.labels.end() && it->second.visible ? it->second.text : std::string();
    };
    // A battle's two sides: each name over its soldiers and its morale, bars that show and cannot be dragged.
    if (p.labels.count("pName") && p.labels.count("eName")) {
        float colW = (f.inner() - U2(16)) / 2;
        float top = f.y, bottom = f.y;
        for (int side = 0; side < 2; ++side) {
            std::string k = side == 0 ? "p" : "e";
            float x = f.pad + static_cast<float>(side) * (colW + U2(16));
            float y = top;
            const ui::TextBlock& nm =
                f.block("<b>" + visibleLabel((k + "Name").c_str()) + "</b>", 17, Face::title, colW, false,
                        side == 0 ? 0x8FC3EBFFu : 0xF0A08AFFu);
            f.addText(nm, x, y);
            y += nm.height + U2(4);
            // Our side in Aegean blue, the enemy's in red: the art's own fills, untinted.
            auto row = [&](const char* what, const char* caption, const char* icon) {
                std::string bar = k + what + "Bar", value = k + what;
                if (!p.labels.count(value)) return;
                f.icon(icon, {x, y, U2(18), U2(18)});
                const ui::TextBlock& cap =
                    f.block(std::string(caption) + "  <b>" + visibleLabel(value.c_str()) + "</b>", 13,
                            Face::body, colW - U2(22));
                f.addText(cap, x + U2(22), y);
                auto sl = p.sliders.find(bar);
                if (sl != p.sliders.end()) {
                    float v = (sl->second.value - sl->second.min) /
                              std::max(1e-3f, sl->second.max - sl->second.min);
                    f.bar({x, y + U2(20), colW, U2(12)}, v, side == 0 ? colours::aegean : 0xFFFFFFFFu,
                          side == 0 ? "barFill" : "barFillRed");
                    used.insert(bar);
                }
                used.insert(value);
                y += U2(38);
            };
            row("Soldiers", "Soldiers", "soldier");
            row("Morale", "Morale", "authority");
            // Both sides start at the same top, and the longer one decides where the panel goes
            // on.
            bottom = std::max(bottom, y);
            used.insert(k + "Name");
        }
        f.y = bottom + U2(4);
    }
    std::optional<std::pair<float, float>> columnsAt;
    bool goalRows = p.labels.count("goals") && p.labels.count("goalStates");
    // Taken out of the ordinary words now, because the goal rows are drawn only after them;
    // otherwise the three labels would appear twice.
    if (goalRows) used.insert({"footer", "goals", "goalStates"});
    // Rows of controls: as many as fit side by side, stretched to share the row evenly.
    auto buttonRows = [&](const std::vector<std::string>& flow) {
        size_t i = 0;
        while (i < flow.size()) {
            std::vector<std::pair<std::string, float>> row;
            float taken = 0, rowH = 0;
            while (i < flow.size()) {
                auto& btn = p.buttons[flow[i]];
                auto [bw, bh] = measureButton(flow[i], btn, f.inner());
                // Prices under a name read best as a full-width row; a short two-line label keeps its size.
                if (btn.label.find('\n') != std::string::npos && bw > f.inner() * 0.45f) bw = f.inner();
                float need = taken + (row.empty() ? 0 : U2(8)) + bw;
                // The first control of a row is accepted whatever its width, so the loop always
                // moves on. With room for 400 units, controls of 150, 150 and 120 need 150, 308
                // and 436, and the third starts a new row.
                if (!row.empty() && need > f.inner() + 0.5f) break;
                row.push_back({flow[i], bw});
                taken = need;
                rowH = std::max(rowH, bh);
                ++i;
            }
            // What the row leaves free is shared out evenly: two controls of 150 with a gap of 8
            // leave 92 of 400, so each becomes 196 wide.
            float extra = (f.inner() - taken) / static_cast<float>(row.size());
            float x = f.pad;
            for (auto& [bn, bw] : row) {
                auto& btn = p.buttons[bn];
                const ui::ControlWords* w = table_.words(name, bn);
                bool iconOnly =
                    w && !w->icon.empty() && w->label.empty() && (btn.label.empty() || btn.label == "X");
                std::string frameName = "button";
                if (std::find(spec.tabs.begin(), spec.tabs.end(), bn) != spec.tabs.end()) {
                    auto at = p.labels.find(spec.activeTab);
                    // The active tab is found by its words: the label named in activeTab must read
                    // the same as the tab's own label once the markup is gone from both.
                    bool on = at != p.labels.end() && plainText(at->second.text) == plainText(btn.label);
                    frameName = on ? "tabActive" : "tab";
                } else if (bn == "build" || bn == "confirm" || bn == "start" || bn == "fight" ||
                           bn == "next") {
                    frameName = "buttonAccent";
                }
                addButton(bn, btn, {std::round(x), f.y, std::round(bw + extra), rowH}, iconOnly, true,
                          frameName);
                x += bw + extra + U2(8);
            }
            f.y += rowH + U2(8);
        }
    };
    // A label in parts, each followed by its own controls or icons (gifts under "Send gift").
    for (auto& [ln, groups] : spec.groups) {
        auto it = p.labels.find(ln);
        if (it == p.labels.end() || !it->second.visible || it->second.text.empty()) continue;
        // The text is split at blank lines, and a run of further line breaks counts as one split.
        // Parts with nothing but markup and spaces are dropped before they are numbered, so the
        // groups in the layout count only the parts that can be seen.
        std::vector<std::string> parts;
        const std::string& t = it->second.text;
        size_t a = 0;
        while (a < t.size()) {
            size_t b2 = t.find("\n\n", a);
            std::string part = t.substr(a, b2 == std::string::npos ? std::string::npos : b2 - a);
            if (plainText(part).find_first_not_of(" \n") != std::string::npos) parts.push_back(part);
            if (b2 == std::string::npos) break;
            a = b2;
            while (a < t.size() && t[a] == '\n') ++a;
        }
        for (size_t g = 0; g < parts.size(); ++g) {
            const ui::TextBlock& tb = f.block(parts[g], 15, Face::body, f.inner());
            f.addText(tb, f.pad, f.y);
            f.y += tb.height + U2(6);
            // There may be more parts than groups; the extra parts are words alone.
            if (g >= groups.size()) continue;
            std::vector<std::string> controls;
            float ix = f.pad;
            bool anyIcon = false;
            for (auto& el : groups[g]) {
                // Marked as used even when it is hidden or missing, so that the element belongs to
                // this group alone and the loops below leave it out.
                used.insert(el);
                if (auto bt = p.buttons.find(el); bt != p.buttons.end() && bt->second.visible)
                    controls.push_back(el);
                auto im = p.images.find(el);
                if (im != p.images.end() && im->second.visible && !im->second.sprite.empty() &&
                    im->second.sprite != "empty") {
                    f.icon(im->second.sprite, {ix, f.y, U2(30), U2(30)});
                    ix += U2(36);
                    anyIcon = true;
                }
            }
            // All icons of a group stand in one row, and the controls follow beneath it.
            if (anyIcon) f.y += U2(38);
            buttonRows(controls);
        }
        used.insert(ln);
    }

    // Columns of numbers, each line after its icon, where the first of them stands in the order.
    bool columnsDone = false;
    auto isColumn = [&](const std::string& ln) {
        for (auto& c : spec.columns)
            if (c.first == ln) return true;
        return false;
    };
    // Draws all the columns at once, when the loop over the words meets the first of their labels;
    // columnsDone keeps the later ones from drawing them again. Since a column label was met,
    // spec.columns is not empty and the division is sound. Each column starts at the same height,
    // and the panel goes on below the longest.
    auto drawColumns = [&] {
        columnsDone = true;
        float colW = f.inner() / static_cast<float>(spec.columns.size());
        float startY = f.y, endY = f.y;
        std::vector<std::pair<std::string, std::vector<std::string>>> cols;
        for (auto& c : spec.columns) cols.push_back(c);
        // The columns go where their first label stands in the order: after the labels before it.
        for (size_t c = 0; c < cols.size(); ++c) {
            auto it = p.labels.find(cols[c].first);
            used.insert(cols[c].first);
            if (it == p.labels.end() || !it->second.visible) continue;
            std::vector<std::string> lines;
            size_t a = 0;
            const std::string& t = it->second.text;
            // The test is <= so that the last line counts even when it is empty: "a", break, "b"
            // gives two lines, and an empty text gives one.
            while (a <= t.size()) {
                size_t e2 = t.find('\n', a);
                if (e2 == std::string::npos) e2 = t.size();
                lines.push_back(t.substr(a, e2 - a));
                a = e2 + 1;
            }
            float y = startY;
            for (size_t l = 0; l < lines.size(); ++l) {
                float x = f.pad + static_cast<float>(c) * colW;
                // Icons pair with lines by number. A line beyond the list has no icon but keeps
                // the same indent, so the numbers stay aligned.
                if (l < cols[c].second.size()) f.icon(cols[c].second[l], {x, y, U2(24), U2(24)});
                const ui::TextBlock& tb = f.block("<b>" + lines[l] + "</b>", 15, Face::bold, colW - U2(32));
                f.addText(tb, x + U2(30), y + (U2(24) - tb.height) / 2);
                y += U2(28);
            }
            endY = std::max(endY, y);
        }
        columnsAt = std::make_pair(startY, endY);
        f.y = endY + U2(6);
    };

    // Words.
    for (auto& ln : ordered(p.labels)) {
        if (isColumn(ln)) {
            if (!columnsDone) drawColumns();
            continue;
        }
        auto& l = p.labels[ln];
        // Leaves out whatever already has its place: the title, the names a special block took and
        // the ones the layout skips.
        if (!l.visible || l.text.empty() || ln == titleLabel || skipped(ln) || used.count(ln)) continue;
        float x = f.pad, w = f.inner();
        if (auto ic = spec.icons.find(ln); ic != spec.icons.end()) {
            f.icon(ic->second, {x, f.y, U2(22), U2(22)});
            x += U2(28);
            w -= U2(28);
        }
        const ui::TextBlock& t = f.block(l.text, 15, Face::body, w, spec.form == "banner");
        f.addText(t, x, f.y);
        f.y += t.height + U2(8);
    }
    // Episode goals as aligned rows: the goal, how far the city is, a tick or a cross.
    if (goalRows) {
        if (std::string head = visibleLabel("footer"); !head.empty()) {
            const ui::TextBlock& h = f.block("<b>" + head + "</b>", 17, Face::title, f.inner());
            f.addText(h, f.pad, f.y);
            f.y += h.height + U2(6);
        }
        auto lines = [](const std::string& t) {
            std::vector<std::string> out;
            size_t a = 0;
            while (a <= t.size()) {
                size_t b = t.find('\n', a);
                if (b == std::string::npos) b = t.size();
                out.push_back(t.substr(a, b - a));
                a = b + 1;
            }
            // Only blank lines at the end are dropped. One in the middle is kept, because goals
            // and states are matched by line number and would otherwise slip against each other.
            while (!out.empty() && plainText(out.back()).find_first_not_of(' ') == std::string::npos)
                out.pop_back();
            return out;
        };
        std::vector<std::string> goals = lines(visibleLabel("goals")),
                                 states = lines(visibleLabel("goalStates"));
        for (size_t i = 0; i < goals.size(); ++i) {
            std::string st = i < states.size() ? plainText(states[i]) : "";
            while (!st.empty() && st.back() == ' ') st.pop_back();
            std::string mark;
            // A final "o" or "x" is a mark only when it stands alone or after a space: "3/5 o"
            // becomes "3/5" with a tick, while a word such as "Tempo" keeps its last letter.
            if (!st.empty() && (st.back() == 'o' || st.back() == 'x') &&
                (st.size() == 1 || st[st.size() - 2] == ' ')) {
                mark = st.back() == 'o' ? "tick" : "cross";
                st.pop_back();
                while (!st.empty() && st.back() == ' ') st.pop_back();
            }
            Rect row{f.pad, f.y, f.inner(), U2(34)};
            UiRenderer::Element band;
            band.kind = UiRenderer::Element::fill;
            band.r = row;
            // Odd rows have no band and even rows a very faint one, which leads the eye from a
            // goal to its state.
            band.colour = i % 2 ? 0x00000000u : 0x0000000Du;
            b.els.push_back(band);
            // The goal may take 60 percent of the width and the state 30; the rest holds the mark
            // and the margins.
            const ui::TextBlock& g = f.block(goals[i], 15, Face::body, f.inner() * 0.6f);
            f.addText(g, row.x + U2(8), row.y + (row.h - g.height) / 2);
            const ui::TextBlock& v = f.block("<b>" + st + "</b>", 15, Face::bold, f.inner() * 0.3f);
            f.addText(v, row.right() - U2(44) - v.width, row.y + (row.h - v.height) / 2);
            if (!mark.empty())
                f.icon(mark, {row.right() - U2(34), row.y + U2(4), U2(26), U2(26)}, true,
                       mark == "tick" ? 0xFFFFFFFFu : 0xFFFFFFFFu);
            f.y += row.h + U2(2);
        }
        f.y += U2(8);
    }

    // Icons in a row (needs, produces, markers), bars with their fill.
    float ix = f.pad, iconRowH = 0;
    bool icons = false;
    for (auto& in : ordered(p.images)) {
        auto& im = p.images[in];
        if (!im.visible || im.sprite.empty() || im.sprite == "placeholderSprite" || skipped(in) ||
            used.count(in))
            continue;
        // Shipped pictures were drawn above, and images whose name starts with "marker" belong to
        // the map, so neither appears again as an icon.
        if (im.sprite == "empty" || skin_->isPicture(im.sprite) || in.rfind("marker", 0) == 0) continue;
        if (spec.form == "grid" && p.buttons.count(in)) continue;  // a card's picture
        if (im.fill != 1) {
            f.bar({f.pad, f.y, f.inner(), U2(12)}, im.fill,
                  im.tint == 0xFFFFFFFFu ? colours::terracotta : im.tint | 0xFFu);
            f.y += U2(20);
            continue;
        }
        float is = U2(spec.iconSize);
        // Starts a new row when the next icon would pass the padding. With 100 units of room and
        // icons of 30, the third would end at 102 and goes below.
        if (ix + is > width - f.pad) {
            ix = f.pad;
            f.y += is + U2(4);
        }
        f.icon(im.sprite, {ix, f.y, is, is}, true, im.tint | 0xFFu);
        ix += is + U2(6);
        iconRowH = std::max(iconRowH, is);
        icons = true;
    }
    // The loop moves y only when a row is full, so the height of the last row is added here.
    if (icons) f.y += iconRowH + U2(8);
    for (auto& sn : ordered(p.sliders)) {
        auto& s = p.sliders[sn];
        if (!s.visible || skipped(sn) || used.count(sn)) continue;
        float v = (s.value - s.min) / std::max(1e-3f, s.max - s.min);
        char val[48];
        std::snprintf(val, sizeof val, "%d", static_cast<int>(std::lround(s.value)));
        const ui::TextBlock& t = f.block(val, 15, Face::bold, U2(60));
        if (isBar(sn, s)) {
            f.bar({f.pad, f.y + U2(4), f.inner() - U2(56), U2(12)}, v, colours::aegean);
            f.addText(t, width - f.pad - t.width, f.y);
            f.y += U2(26);
        } else {
            // A slider the player drags: a track, its fill and a knob, 48 units tall to touch.
            Rect track{f.pad, f.y + U2(18), f.inner() - U2(56), U2(12)};
            f.frame("sliderTrack", track, 0xB8AE9CFFu);
            f.frame("sliderFill", {track.x, track.y, track.w * std::clamp(v, 0.0f, 1.0f), track.h},
                    colours::aegean);
            // The knob is 28 units across and is drawn from its corner, hence the 14 to the left;
            // 8 units above the track puts its middle on the middle of the 12-unit track.
            f.frame("sliderKnob",
                    {track.x + track.w * std::clamp(v, 0.0f, 1.0f) - U2(14), track.y - U2(8), U2(28), U2(28)},
                    colours::terracotta);
            f.addText(t, width - f.pad - t.width, f.y + U2(12));
            // The hit area has the track's own x and width, because dragSlider turns the pointer's
            // place in this rectangle into the value. Only its height is enlarged.
            b.sliders.push_back({name, sn, {track.x, f.y, track.w, U2(48)}, s.min, s.max});
            f.y += U2(52);
        }
    }
    for (auto& [tn, t] : p.toggles) {
        if (!t.visible || skipped(tn)) continue;
        const ui::TextBlock& tb = f.block(humanise(tn), 15, Face::body, f.inner() - U2(70));
        f.addText(tb, f.pad, f.y + U2(14));
        Rect r{width - f.pad - U2(60), f.y, U2(60), U2(48)};
        f.frame(t.on ? "toggleOn" : "toggleOff", r.inset(U2(8)), t.on ? colours::aegean : 0xB8AE9CFFu,
                static_cast<int>(b.buttons.size()));
        Button hit;
        hit.panel = name;
        hit.name = tn;
        hit.rect = r;
        hit.label = tb.plain;
        hit.icon = true;
        std::string pn = name, key = tn;
        // Finds the toggle by name when it is pressed, flips it first and then reports the new
        // state, so a handler that reads the model sees the same value it is given. The handler is
        // copied because it may change the toggle that holds it.
        hit.action = [this, pn, key] {
            auto& q = model_->panel(pn);
            auto it = q.toggles.find(key);
            if (it == q.toggles.end()) return;
            it->second.on = !it->second.on;
            if (it->second.onChange) {
                auto fn = it->second.onChange;
                fn(it->second.on);
            }
        };
        b.buttons.push_back(hit);
        f.y += U2(52);
    }

    // Controls: building cards in a grid, the rest flowing in rows. A building's card shows its
    // picture, its name, its prices marked payable or not, its main effect and its building time.
    if (spec.form == "grid") {
        // Two cards to a row with 8 units between them, all of one height, whatever each has to
        // show.
        float cw = (f.inner() - U2(8)) / 2, ch = U2(196), rowH = U2(20);
        constexpr uint32_t green = 0x2A6B2EFFu, red = 0xA8261CFFu;
        struct Piece {
            std::string text, icon;
            uint32_t colour;
            std::string mark;  // a tick or a cross before a price
        };
        // Mark, text, icon, piece after piece; a piece that does not fit starts the next row when
        // the row may wrap and is left out otherwise. Gives the top of the row after the last.
        auto pieces = [&](const std::vector<Piece>& row, float left, float y, float right, bool wrap) {
            // x runs along the row and goes back to left at a wrap, while y follows down. An icon
            // always comes after its piece's text, so a picture that should stand before words
            // needs a piece of its own.
            float x = left;
            bool any = false;
            for (const Piece& pc : row) {
                float maxW = std::max(right - left, U2(8));
                const ui::TextBlock* t =
                    pc.text.empty() ? nullptr : &f.block(pc.text, 12, Face::bold, maxW, false, pc.colour);
                float need = (pc.mark.empty() ? 0 : U2(15)) + (t ? t->width + U2(2) : 0) +
                             (pc.icon.empty() ? 0 : U2(19));
                if (x + need > right + 0.5f) {
                    // Two reasons to stop: the row may not wrap, or the piece is too wide even at
                    // the start of a row, where wrapping would gain nothing.
                    if (!wrap || x == left) break;
                    x = left;
                    y += rowH + U2(2);
                }
                if (!pc.mark.empty()) {
                    f.icon(pc.mark, {x, y + U2(3), U2(14), U2(14)});
                    x += U2(15);
                }
                if (t) {
                    f.addText(*t, x, y + (rowH - t->height) / 2);
                    x += t->width + U2(2);
                }
                if (!pc.icon.empty()) {
                    f.icon(pc.icon, {x, y + U2(1), U2(18), U2(18)});
                    x += U2(19);
                }
                x += U2(5);
                any = true;
            }
            // A row with nothing drawn takes no height, so the next one moves up into its place.
            return any ? y + rowH + U2(2) : y;
        };
        int col = 0;
        for (auto& bn : ordered(p.buttons)) {
            auto& btn = p.buttons[bn];
            if (!btn.visible || bn == "close" || skipped(bn)) continue;
            float x = f.pad + static_cast<float>(col) * (cw + U2(8));
            Rect card{x, f.y, cw, ch};
            auto im = p.images.find(bn);
            // The rules dim a building by lowering the alpha of its tint; anything under 200 of
            // 255 counts as dimmed and draws the picture at a fixed lower opacity.
            bool dimmed = im != p.images.end() && (im->second.tint & 255) < 200;
            int index = static_cast<int>(b.buttons.size());
            f.frame(btn.enabled ? "card" : "buttonDisabled", card, 0xF4EEE2FFu, index);
            // The picture keeps its proportions on the wide cards of an upright phone.
            float picW = std::min(card.w - U2(12), U2(150));
            Rect pic{card.x + (card.w - picW) / 2, card.y + U2(6), picW, U2(70)};
            int type = -1;
            if (im != p.images.end() && !im->second.sprite.empty()) {
                int slot = skin_->picture(im->second.sprite);
                UiRenderer::Element e;
                e.kind = UiRenderer::Element::image;
                e.r = pic;
                e.picture = slot;
                e.colour = dimmed ? 0xFFFFFF90u : 0xFFFFFFFFu;
                b.els.push_back(e);
                b.pictures.push_back({pic, im->second.sprite, slot < 0});
                // The building type is the number after the 8 characters of the prefix:
                // "bldIcon:7" gives 7. Other sprites leave it at -1, and the card then shows only
                // its picture and name.
                if (im->second.sprite.rfind("bldIcon:", 0) == 0)
                    type = std::atoi(im->second.sprite.c_str() + 8);
            }
            const ui::TextBlock& t = f.block("<b>" + btn.label + "</b>", 14, Face::bold, card.w - U2(12),
                                             true, btn.enabled ? colours::ink : 0x6A6058FFu, 1);
            f.addText(t, card.x + U2(6), pic.bottom() + U2(3));
            const ConstructionScript* cs = ConstructionScript::r;
            // The type indexes bldTypes, so it is checked against both ends of the list before
            // use.
            if (cs && type >= 0 && type < static_cast<int>(cs->bldTypes.size())) {
                const Building& bt = cs->bldTypes[static_cast<size_t>(type)];
                float left = card.x + U2(7), right = card.right() - U2(5), ry = pic.bottom() + U2(26);
                std::vector<Piece> price;
                const std::string note = cs->freeBuildNote(type);
                if (!note.empty()) price.push_back({note, "", green, ""});
                for (const PriceLine& pl : cs->priceLines(type))
                    price.push_back({std::to_string(pl.amount), pl.good, pl.affordable ? green : red,
                                     pl.affordable ? "tick" : "cross"});
                // Prices may wrap to a second row, and the height returned pushes the effect and
                // the building time down. Those two rows do not wrap and drop what does not fit.
                ry = pieces(price, left, ry, right, true);
                std::vector<Piece> effect;
                if (!bt.outputType.empty() && bt.outputAmount > 0) {
                    effect.push_back({std::to_string(bt.outputAmount), bt.outputType, colours::ink, ""});
                    if (bt.outputCooldown > 0)
                        effect.push_back(
                            {"/ " + std::to_string(bt.outputCooldown) + " m", "", colours::inkSoft, ""});
                }
                if (bt.workerSupply > 0)
                    effect.push_back({"+" + std::to_string(bt.workerSupply), "workers", green, ""});
                // A negative number brings its own minus sign, so only the plus has to be added.
                if (bt.authorityIncr != 0)
                    effect.push_back({(bt.authorityIncr > 0 ? "+" : "") + std::to_string(bt.authorityIncr),
                                      "authority", bt.authorityIncr > 0 ? green : red, ""});
                if (bt.storageIncr > 0)
                    effect.push_back({"+" + std::to_string(bt.storageIncr), "storage", green, ""});
                if (bt.maxArmySizeIncr > 0)
                    effect.push_back({"+" + std::to_string(bt.maxArmySizeIncr), "soldier", green, ""});
                if (bt.zoneType == "market")
                    effect.insert(effect.end(), {{"Sells", "food", colours::ink, ""},
                                                 {"", "wool", colours::ink, ""},
                                                 {"", "oil", colours::ink, ""}});
                if (effect.empty() && bt.zoneType == "fancy") effect.push_back({"Fancy area", "", green, ""});
                ry = pieces(effect, left, ry, right, false);
                // The clock icon is a piece by itself because pieces draws a text before its icon.
                pieces({{"", "time", colours::ink, ""},
                        {std::to_string(bt.constTime) + (bt.constTime == 1 ? " month" : " months"), "",
                         colours::inkSoft, ""}},
                       left - U2(1), ry, right, false);
            }
            Button hit;
            hit.panel = name;
            hit.name = bn;
            hit.rect = card;
            hit.label = t.plain;
            hit.enabled = btn.enabled;
            hit.tip = t.plain;
            std::string pn = name;
            hit.action = [this, pn, bn] { model_->press(pn, bn); };
            b.buttons.push_back(hit);
            // The height of a row is added once its second card is placed. An odd number of cards
            // leaves a half-filled row, whose height is added after the loop.
            if (++col == 2) {
                col = 0;
                f.y += ch + U2(8);
            }
        }
        if (col) f.y += ch + U2(8);
    }
    std::vector<std::string> flow;
    for (auto& bn : ordered(p.buttons)) {
        auto& btn = p.buttons[bn];
        // A close that already stands in the corner is left out, as is whatever a group has drawn;
        // in a grid the cards were the controls, so nothing flows.
        if (!btn.visible || skipped(bn) || (closeBtn && bn == "close") || spec.form == "grid" ||
            used.count(bn))
            continue;
        flow.push_back(bn);
    }
    // The confirming control closes the rows, unless the layout orders it.
    auto accent = [&](const std::string& bn) {
        bool ordered = std::find(spec.order.begin(), spec.order.end(), bn) != spec.order.end();
        return !ordered &&
               (bn == "confirm" || bn == "start" || bn == "fight" || bn == "next" || bn == "send");
    };
    // Moves the confirming control to the end and keeps the others in their order: confirm,
    // cancel, help becomes cancel, help, confirm.
    std::stable_partition(flow.begin(), flow.end(), [&](const std::string& bn) { return !accent(bn); });
    buttonRows(flow);
    b.rect.w = width;
    b.contentH = f.y + f.pad - U2(4);
    // The height in the layout is a minimum; longer content makes the panel taller, and place cuts
    // it to the window's room later.
    b.rect.h = spec.height > 0 ? std::max(u(spec.height), b.contentH) : b.contentH;
    UiRenderer::Element fr;
    fr.kind = UiRenderer::Element::frame;
    fr.r = {0, 0, b.rect.w, b.rect.h};
    fr.name = spec.frame;
    fr.fallback =
        darkSurface ? colours::dark : (surface == colours::parchment ? colours::parchment : colours::marble);
    if (p.background && !darkSurface) {
        fr.colour = p.background | 0xFFu;
        fr.fallback = p.background | 0xFFu;
    }
    fr.scrolls = false;
    b.els.insert(b.els.begin(), fr);
    return bp;
}

// ---- Placing panels in the window ----

void UiRenderer::place(Built& b, const ui::PanelSpec& spec, std::map<std::string, float>& dockY) {
    // dockY carries the frame's state from call to call: the free band between "top" and "bottom",
    // the next free height in "dockLeft" and "dockRight", and the number of the current column
    // under the same keys with "Col" added. Each call may use up some of that room, so the order
    // of the calls in build decides who gets it.
    float W = static_cast<float>(width_), H = static_cast<float>(height_), m = u(table_.margin);
    float top = dockY["top"], bottom = dockY["bottom"];
    // At least 80 units, even if the HUD leaves less between its two bands.
    float room = std::max(u(80), bottom - top);
    bool sheet = portrait_ && (spec.layer == Layer::panel || spec.layer == Layer::modal) &&
                 spec.form != "bar" && spec.anchor != Anchor::pointer && spec.anchor != Anchor::world;
    if (spec.maxHeight > 0) room = std::min(room, u(spec.maxHeight));
    // Portrait sheets leave the upper part of the city in view.
    if (sheet && spec.layer == Layer::panel) room = std::min(room, std::max(u(160), (bottom - top) * 0.55f));
    if (spec.layer == Layer::modal) room = H - 2 * m;  // a modal stands over everything
    // What does not fit becomes scrolling: 900 pixels of content in a room of 600 give a height of
    // 600 and a scrollMax of 300.
    if (b.rect.h > room) {
        b.scrollMax = b.rect.h - room;
        b.rect.h = room;
    }
    float w = b.rect.w, h = b.rect.h;
    float x = 0, y = 0;
    if (sheet) {
        // Portrait: panels rise from the bottom as sheets over the city, full width.
        x = (W - w) / 2;
        y = spec.layer == Layer::modal ? top + (bottom - top - h) / 2 : bottom - h;
        // Raises the lower edge of the free band, so the next sheet stacks above this one. A modal
        // is centred and leaves the band alone.
        if (spec.layer != Layer::modal) dockY["bottom"] = y - m;
    } else if (!spec.dock.empty() && spec.layer == Layer::panel) {
        bool left = spec.dock == "left";
        std::string key = left ? "dockLeft" : "dockRight";
        std::string colKey = key + "Col";
        if (!dockY.count(key)) dockY[key] = top;
        float col = dockY.count(colKey) ? dockY[colKey] : 0;
        y = dockY[key];
        // The second test keeps a panel that is too tall for a whole column from opening a new one
        // when the current one is still empty. With a band from 60 to 660 and the next free height
        // at 470, a panel 300 high would end at 770 and so starts a second column at 60.
        if (y + h > bottom && y > top + 1) {
            // The column is full: a second column beside it.
            col += 1;
            dockY[colKey] = col;
            y = top;
        }
        if (y + h > bottom) {
            // The panel keeps the height left above the lower edge, but at least 80 units, and the
            // part cut off is added to its scrolling.
            float cut = h - std::max(u(80), bottom - y);
            b.scrollMax += std::max(0.0f, cut);
            h = b.rect.h = h - std::max(0.0f, cut);
        }
        float colX = col * (w + m);
        x = left ? m + colX : W - m - w - colX;
        dockY[key] = y + h + m;
    } else {
        // Offsets point inward from the anchored edge: 10 at the right puts the panel 10 units
        // left of the window's right edge. For centred axes they are a plain shift to the right or
        // down.
        float ox = u(spec.x), oy = u(spec.y);
        switch (spec.anchor) {
            case Anchor::topLeft:
                x = ox, y = oy;
                break;
            case Anchor::top:
                x = (W - w) / 2 + ox, y = oy;
                break;
            case Anchor::topRight:
                x = W - w - ox, y = oy;
                break;
            case Anchor::left:
                x = ox, y = (H - h) / 2 + oy;
                break;
            case Anchor::right:
                x = W - w - ox, y = (H - h) / 2 + oy;
                break;
            case Anchor::bottomLeft:
                x = ox, y = H - h - oy;
                break;
            case Anchor::bottom:
                x = (W - w) / 2 + ox, y = H - h - oy;
                break;
            case Anchor::bottomRight:
                x = W - w - ox, y = H - h - oy;
                break;
            case Anchor::pointer:
            case Anchor::world:
                // build has already set the position from the pointer, so it is taken as it stands
                // and only kept inside the window below.
                x = b.rect.x, y = b.rect.y;
                break;
            case Anchor::centre:
                x = (W - w) / 2 + ox, y = (H - h) / 2 + oy;
                break;
        }
        if (spec.layer == Layer::panel && spec.anchor != Anchor::pointer && spec.anchor != Anchor::world) {
            // Panels stay in the band the HUD leaves free. When one is too tall for it the top
            // wins, so its title stays in view.
            y = std::max(y, top);
            if (y + h > bottom) y = std::max(top, bottom - h);
        }
    }
    // Always inside the window.
    x = std::clamp(x, 0.0f, std::max(0.0f, W - w));
    y = std::clamp(y, 0.0f, std::max(0.0f, H - h));
    // Whole pixels, set before the hit areas are moved, so that they match what is drawn.
    b.rect.x = std::round(x);
    b.rect.y = std::round(y);
    // Turns the rectangles into window coordinates. This adds the position each time it runs, so a
    // Built must be placed only once; later moves go through shift.
    for (auto& bt : b.buttons) {
        bt.rect.x += b.rect.x;
        bt.rect.y += b.rect.y;
    }
    for (auto& s : b.sliders) {
        s.rect.x += b.rect.x;
        s.rect.y += b.rect.y;
    }
    for (auto& pc : b.pictures) {
        pc.rect.x += b.rect.x;
        pc.rect.y += b.rect.y;
    }
    // The scroll position is kept by panel name, since the Built itself is made anew each frame.
    // It is clamped again because the content may have become shorter or the window taller since
    // the last wheel event.
    float& sc = scroll_[b.name];
    sc = std::clamp(sc, 0.0f, b.scrollMax);
    b.scrollY = sc;
    if (b.scrollY > 0) {
        // Hit areas have to move with what emit draws. Controls in the header stay where they are,
        // while sliders and pictures always lie in the scrolling part.
        for (auto& bt : b.buttons)
            if (bt.scrolls) bt.rect.y -= b.scrollY;
        for (auto& s : b.sliders) s.rect.y -= b.scrollY;
        for (auto& pc : b.pictures) pc.rect.y -= b.scrollY;
    }
}

// Moves a panel that place has already put in the window. The elements need no change, as emit
// reads them relative to rect.
void UiRenderer::shift(Built& b, float dx, float dy) {
    b.rect.x += dx;
    b.rect.y += dy;
    for (auto& bt : b.buttons) {
        bt.rect.x += dx;
        bt.rect.y += dy;
    }
    for (auto& sl : b.sliders) {
        sl.rect.x += dx;
        sl.rect.y += dy;
    }
    for (auto& pc : b.pictures) {
        pc.rect.x += dx;
        pc.rect.y += dy;
    }
}

// ---- The whole frame ----

void UiRenderer::build(eng::UiModel& ui, int width, int height, double dt) {
    // Kept after the frame, because clicks and drags that arrive before the next build go to this
    // model; it must live at least that long.
    model_ = &ui;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // A square window counts as landscape.
    portrait_ = height_ > width_;
    clock_ += dt;
    // Interface units grow with the window's shorter side, times the player's scale.
    float shortSide = static_cast<float>(std::min(width_, height_));
    // Moves in quarter steps between 1 and 3: a shorter side of 720 gives 1, 1000 gives 1.25 and
    // 1080 gives 1.5. The player's scale is limited on its own and multiplied in afterwards.
    float auto_ = std::clamp(std::floor(shortSide / 720.0f * 4.0f) / 4.0f, 1.0f, 3.0f);
    unit_ = std::clamp(scale, 0.5f, 3.0f) * auto_;
    draw_.clear();
    // The last frame's panels are held until the end, where the ones that are gone begin to fade
    // out.
    std::vector<std::unique_ptr<Built>> previous = std::move(built_);
    built_.clear();

    std::vector<std::pair<int, std::string>> order;
    for (auto& [name, p] : ui.panels())
        if (p.shown) order.push_back({p.order, name});
    // Sorted by the model's order, with the name deciding between equals, so panels do not change
    // places from one frame to the next.
    std::sort(order.begin(), order.end());
    bool menu = ui.shown("mainMenu");

    // The top modal only: the others wait behind it.
    std::string modal;
    // Each match overwrites the one before, so the modal with the highest order remains.
    for (auto& [o, name] : order) {
        const ui::PanelSpec& s = table_.spec(name, portrait_);
        if (s.layer == Layer::modal && !s.hidden && (!menu || isMenuPage(name))) modal = name;
    }
    if (menu) buildMenuBackdrop();

    std::vector<std::pair<const ui::PanelSpec*, std::unique_ptr<Built>>> made;
    for (auto& [o, name] : order) {
        eng::UiPanel& p = ui.panel(name);
        const ui::PanelSpec& spec = table_.spec(name, portrait_);
        // The excluded kinds are not laid out as panels: bubbles over buildings and inventory
        // notes come from buildBubbles and buildInvChanges.
        if (spec.hidden || spec.anchor == Anchor::world || spec.form == "popups") continue;
        if (menu && !isMenuPage(name)) continue;  // the menu covers the city's own panels
        if (spec.layer == Layer::modal && name != modal) continue;
        if (!spec.with.empty() && !ui.shown(spec.with)) continue;
        // Something to draw, not counting what the layout leaves out.
        auto kept = [&](const std::string& k) {
            return std::find(spec.skip.begin(), spec.skip.end(), k) == spec.skip.end();
        };
        bool any = false;
        // The badge count alone does not make a panel appear; it only accompanies a title.
        for (auto& [k, l] : p.labels) any = any || (l.visible && !l.text.empty() && k != "badges" && kept(k));
        for (auto& [k, b] : p.buttons) any = any || (b.visible && kept(k));
        for (auto& [k, v] : p.sliders) any = any || v.visible;
        for (auto& [k, v] : p.toggles) any = any || v.visible;
        for (auto& [k, v] : p.images)
            any = any || (v.visible && !v.sprite.empty() && v.sprite != "placeholderSprite" && kept(k));
        if (!any) continue;
        auto b = buildPanel(name, p, spec);
        if (spec.anchor == Anchor::pointer) {
            // By the pointer (the rules give where, origin bottom left), then clamped into the window.
            b->rect.x = p.x - b->rect.w / 2;
            // The model counts y upward from the bottom of the window and the renderer downward
            // from the top. In a window 800 high, a pointer at 300 and a panel of 200 give a top
            // of 300, so the panel ends at 500, just where the pointer is.
            b->rect.y = static_cast<float>(height_) - p.y - b->rect.h;
        }
        Anim& a = anims_[name];
        // A new value of shows means the panel was opened again, so its entrance plays once more
        // even if it was on screen in the frame before.
        if (a.since < 0 || a.shows != p.shows) {
            a.since = clock_;
            a.shows = p.shows;
        }
        b->since = a.since;
        made.push_back({&spec, std::move(b)});
    }
    // HUD first: the bands it takes at the top and bottom bound the docks.
    std::map<std::string, float> dockY;
    float m = u(table_.margin);
    dockY["top"] = m;
    dockY["bottom"] = static_cast<float>(height_) - m;
    std::vector<Built*> hud;
    for (auto& [spec, b] : made)
        if (spec->layer == Layer::hud) {
            // The HUD has to be placed before everything else, because the other panels read the
            // band it leaves in dockY.
            place(*b, *spec, dockY);
            // HUD pieces that meet move apart: down from the top band, up from the bottom one.
            bool upper = b->rect.y + b->rect.h / 2 < static_cast<float>(height_) / 2;
            // Each turn moves the piece past one it touches, always in the same direction, and
            // then looks again, as it may now touch another. The count stops the search after
            // eight moves.
            for (int guard = 0; guard < 8; ++guard) {
                Built* hit = nullptr;
                for (Built* q : hud)
                    if (q->rect.overlaps(b->rect)) hit = q;
                if (!hit) break;
                float to = upper ? hit->rect.bottom() + m : hit->rect.y - m - b->rect.h;
                shift(*b, 0, to - b->rect.y);
            }
            hud.push_back(b.get());
            // Judged after the moves: a piece in the upper half pushes the top of the free band
            // down, one in the lower half pulls the bottom up.
            if (b->rect.y < static_cast<float>(height_) / 2)
                dockY["top"] = std::max(dockY["top"], b->rect.bottom() + m);
            else
                dockY["bottom"] = std::min(dockY["bottom"], b->rect.y - m);
        }
    // Docks fill from the top band; the rest take their anchors.
    std::vector<size_t> rest;
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i].first->layer != Layer::hud) rest.push_back(i);
    // Sorts indices and not made itself, whose order still decides what is drawn over what. Panels
    // of equal rank are placed in that same order.
    std::stable_sort(rest.begin(), rest.end(),
                     [&](size_t a, size_t b) { return made[a].first->rank < made[b].first->rank; });
    for (size_t i : rest) place(*made[i].second, *made[i].first, dockY);

    // Draw in order: city-side panels, then the dimmer and the modal, popups and tips above.
    auto layerRank = [](Layer l) {
        // Larger numbers are drawn later and so lie on top: a popup covers the panels but stays
        // under a modal, and a tooltip lies over them all.
        switch (l) {
            case Layer::hud:
                return 0;
            case Layer::panel:
                return 1;
            case Layer::modal:
                return 3;
            case Layer::popup:
                return 2;
            case Layer::tooltip:
                return 4;
        }
        return 1;
    };
    // Must be stable, so that panels within one layer keep the model's order.
    std::stable_sort(made.begin(), made.end(), [&](auto& a, auto& b) {
        return layerRank(a.second->layer) < layerRank(b.second->layer);
    });
    // Bubbles and popups hang in the world, under the panels.
    buildBubbles(ui);
    buildInvChanges(ui);
    for (auto& bb : built_) emit(*bb, 1, 0);
    bool dimmed = false;
    for (auto& [spec, b] : made) {
        // The dimmer goes in just before the first modal, over what is already drawn, and fades in
        // with it. The main menu has its own backdrop and is not dimmed.
        if (b->layer == Layer::modal && !dimmed && !menu) {
            float t = animate ? ease(static_cast<float>((clock_ - b->since) / 0.2)) : 1;
            draw_.fill({0, 0, static_cast<float>(width_), static_cast<float>(height_)},
                       ui::fade(colours::dimmer, t));
            dimmed = true;
        }
        float t = animate ? ease(static_cast<float>((clock_ - b->since) / 0.2)) : 1;
        // Halfway through the 0.2 of the entrance the eased value is 0.875, so the panel is drawn
        // at that opacity and 1.25 units below its place. Its hit areas are at the final place
        // from the start.
        emit(*b, t, (1 - t) * u(10));
        // Panels are added in drawing order, which is what lets the hit tests find the front one
        // by walking backwards.
        built_.push_back(std::move(b));
    }
    // Panels that just went: a short fade out.
    std::set<std::string> now;
    for (auto& b : built_) now.insert(b->name);
    if (animate)
        for (auto& b : previous)
            if (!now.count(b->name) && b->layer != Layer::popup) {
                // since is used again as the start of the fade-out. From here the panel is drawn
                // from leaving_ and no longer appears in built_, so it takes no clicks.
                b->since = clock_;
                leaving_[b->name] = std::move(b);
            }
    for (auto it = leaving_.begin(); it != leaving_.end();) {
        float t = static_cast<float>((clock_ - it->second->since) / 0.15);
        // A panel that comes back during its fade is dropped here, or it would be drawn twice.
        if (t >= 1 || now.count(it->first) || !animate) {
            it = leaving_.erase(it);
            continue;
        }
        emit(*it->second, 1 - ease(t), 0);
        ++it;
    }
    // The arrows look up controls in built_, so they can be made only after the panels are in it.
    // The tooltip follows so that it covers everything but the fade below.
    buildIndicators(ui);
    buildTooltip();
    if (fadeAlpha > 0.01f)
        draw_.fill({0, 0, static_cast<float>(width_), static_cast<float>(height_)},
                   ui::fade(0x000000FFu, fadeAlpha));
    text_->endFrame();
}

void UiRenderer::buildMenuBackdrop() {
    // The main menu covers the city: a dusk sky over the sea and the game's name.
    float W = static_cast<float>(width_), H = static_cast<float>(height_);
    // Goes into the list before any panel, so the menu's pages lie on top. The sky takes the upper
    // 60 percent of the window and the sea the rest.
    draw_.gradient({0, 0, W, H * 0.6f}, 0x28406EFFu, 0xDC965AFFu);
    draw_.gradient({0, H * 0.6f, W, H * 0.4f}, 0x1E4678FFu, 0x0F2346FFu);
    ui::TextStyle st;
    st.size = std::round(u(72));
    st.face = Face::title;
    st.colour = 0xF5EBD2FFu;
    st.background = 0x28406EFFu;
    const ui::TextBlock& t = text_->layout("<b>OIKIST</b>", st);
    text_->draw(draw_, *skin_, t, (W - t.width) / 2 + u(3), H * 0.06f + u(3), 0.0f);
    // The shadow is the same word laid out in translucent black, drawn 3 units to the right and
    // down and before the light word that covers it.
    ui::TextStyle sh = st;
    sh.colour = 0x00000070u;
    const ui::TextBlock& s = text_->layout("<b>OIKIST</b>", sh);
    text_->draw(draw_, *skin_, s, (W - s.width) / 2 + u(3), H * 0.06f + u(3));
    text_->draw(draw_, *skin_, t, (W - t.width) / 2, H * 0.06f);
}

// Gathers the popups over buildings into bubbles at the places project gives, merges those that
// overlap, and then makes one Built with one button for each bubble. It draws nothing itself:
// build emits the results before the panels. Without the UI script or the project callback there
// are no bubbles.
void UiRenderer::buildBubbles(eng::UiModel& ui) {
    UIScript* us = UIScript::r;
    if (!us || !project) return;
    // Bubbles scale with the zoom, within what stays readable.
    float ppu = pixelsPerWorldUnit ? pixelsPerWorldUnit() : 0;
    // 24 pixels per world unit count as a zoom of 1. At 12 the result would be 0.5 and is held at
    // 0.7, at 48 it is held at 1.4. Without a usable value the zoom is 1.
    float zoom = ppu > 0 ? std::clamp(ppu / 24.0f, 0.7f, 1.4f) : 1;
    float size = u(40) * zoom;
    struct Bubble {
        Rect r;
        // Pointers into the script's own list, used only within this call. What a later click
        // needs is copied out as plain numbers further down.
        std::vector<const BldPop*> pops;
        std::string icon;
        int amount = 0;
        bool collect = false, alert = false;
    };
    std::vector<Bubble> bubbles;
    for (const BldPop& pop : us->activeBldPops) {
        if (!pop.collectShown && !pop.alertShown) continue;
        if (!ui.shown(pop.tr)) continue;
        float sx = 0, sy = 0;
        if (!project(pop.x, pop.y + 2.0f, pop.z, sx, sy)) continue;
        float w = pop.collectShown ? size * 1.9f : size;
        // The bubble is centred above the projected point with its lower edge on it. Bubbles
        // wholly outside the window are left out before any merging.
        Rect r{sx - w / 2, sy - size, w, size};
        if (r.right() < 0 || r.bottom() < 0 || r.x > static_cast<float>(width_) ||
            r.y > static_cast<float>(height_))
            continue;
        // Overlapping bubbles merge into one that counts them.
        Bubble* into = nullptr;
        // The test uses the rectangle of the popup that started the bubble, which does not grow as
        // others join, so the first popup in the list fixes where the merged bubble stands.
        for (auto& b : bubbles)
            if (b.r.overlaps(r)) {
                into = &b;
                break;
            }
        if (!into) {
            bubbles.push_back({r, {}, pop.collectSprite, 0, false, false});
            // Taken again after push_back and used only in this turn of the loop, because a later
            // push_back may move the vector's contents.
            into = &bubbles.back();
        }
        into->pops.push_back(&pop);
        if (pop.collectShown) {
            into->collect = true;
            if (into->icon.empty()) into->icon = pop.collectSprite;
            // Only amounts of the good on the bubble's icon are added up: 3 wool, 2 wool and 5 oil
            // show as 5 wool, while the badge counts three buildings.
            if (pop.collectSprite == into->icon) into->amount += pop.collectAmount;
        }
        into->alert = into->alert || pop.alertShown;
    }
    for (auto& bu : bubbles) {
        auto b = std::make_unique<Built>();
        b->name = bu.pops.front()->tr;
        b->layer = Layer::popup;
        int count = static_cast<int>(bu.pops.size());
        float w = bu.collect ? size * 1.9f : size;
        if (count > 1) w += size * 0.6f;
        // The extra width for the count is added evenly on both sides of the old centre, and the
        // whole is then kept inside the window.
        Rect r{bu.r.x + bu.r.w / 2 - w / 2, bu.r.y, w, size};
        r.x = std::clamp(r.x, 0.0f, static_cast<float>(width_) - w);
        r.y = std::clamp(r.y, 0.0f, static_cast<float>(height_) - size);
        b->rect = r;
        Form f{*b, *text_, table_, unit_, w, 0, 0, colours::ink, 0xFFFFFFFFu};
        // The bubble's tail points down at the building it hangs over.
        f.icon("bubbleTail", {w / 2 - size * 0.2f, size - size * 0.08f, size * 0.4f, size * 0.3f});
        f.frame("bubble", {0, 0, w, size}, 0xFBF6EAFFu, 0);
        float x = size * 0.15f;
        if (bu.collect) {
            f.icon(bu.icon, {x, size * 0.15f, size * 0.7f, size * 0.7f});
            x += size * 0.75f;
            const ui::TextBlock& t =
                f.block("<b>" + std::to_string(bu.amount) + "</b>", 15 * zoom, Face::bold, w);
            f.addText(t, x, (size - t.height) / 2);
            x += t.width + size * 0.1f;
        }
        if (bu.alert && !bu.collect)
            f.icon("alertSign", {size * 0.15f, size * 0.15f, size * 0.7f, size * 0.7f});
        if (count > 1) {
            const ui::TextBlock& n = f.block("<b>×" + std::to_string(count) + "</b>", 12 * zoom, Face::bold,
                                             w, false, colours::light);
            // The badge hangs over the upper right corner, partly above the bubble. That works
            // because emit does not clip popups to their rectangle.
            Rect br{w - n.width - size * 0.3f, -size * 0.2f, n.width + size * 0.25f, size * 0.45f};
            f.frame("badge", br, colours::terracotta);
            f.surface = colours::terracotta;
            f.addText(n, br.x + (br.w - n.width) / 2, br.y + (br.h - n.height) / 2);
        }
        Button hit;
        hit.panel = b->name;
        hit.name = "collect";
        // A finger needs 48 units even where the bubble is drawn smaller.
        float growW = std::max(0.0f, u(48) - r.w) / 2, growH = std::max(0.0f, u(48) - r.h) / 2;
        // The touch area is widened evenly about the bubble: at a zoom of 0.7 the bubble is 28
        // units high and gains 10 above and 10 below.
        hit.rect = {r.x - growW, r.y - growH, r.w + 2 * growW, r.h + 2 * growH};
        hit.icon = true;
        hit.tip = count > 1 ? "Collect all" : "Collect";
        // Copies the tiles rather than the popups, since the script's list may change before the
        // tap. A building that no longer exists fails to lock and is left out.
        std::vector<std::pair<int, int>> tiles;
        for (const BldPop* pop : bu.pops)
            if (pop->collectShown)
                if (auto lb = pop->lb.lock()) tiles.push_back({lb->xPos, lb->zPos});
        hit.action = [this, tiles] {
            // One collect per building, as a tap on each would.
            for (auto [x, z] : tiles)
                if (collect) collect(x, z);
        };
        // An alert has nothing to collect, so its action does nothing, but the tap still counts as
        // taken by the interface and does not reach the city.
        if (!bu.collect) hit.action = [] {};
        b->buttons.push_back(hit);
        b->placedAlready = true;
        built_.push_back(std::move(b));
    }
}

// Makes a small note for each inventory change while its panel is shown. The index in the name
// tells the notes apart.
void UiRenderer::buildInvChanges(eng::UiModel& ui) {
    UIScript* us = UIScript::r;
    if (!us || !ui.shown(UIScript::invChangePanel)) return;
    for (size_t i = 0; i < us->invChangePops.size(); ++i) {
        const InvChangePop& pop = us->invChangePops[i];
        auto b = std::make_unique<Built>();
        b->name = std::string(UIScript::invChangePanel) + std::to_string(i);
        b->layer = Layer::popup;
        Form f{*b, *text_, table_, unit_, u(160), u(8), u(6), colours::ink, colours::parchment};
        const ui::TextBlock& t = f.block(pop.text, 15, Face::bold, u(150));
        float w = t.width + u(16), h = t.height + u(12);
        f.frame("panelParchment", {0, 0, w, h}, colours::parchment);
        f.addText(t, u(8), u(6));
        // Centred on the given x and flipped from the model's upward y, then kept within the
        // window on all sides.
        b->rect = {std::clamp(pop.x - w / 2, 0.0f, static_cast<float>(width_) - w),
                   std::clamp(static_cast<float>(height_) - pop.y - h, 0.0f, static_cast<float>(height_) - h),
                   w, h};
        b->placedAlready = true;
        emit(*b, 1, 0);
        built_.push_back(std::move(b));
    }
}

void UiRenderer::buildIndicators(eng::UiModel& ui) {
    // Which control each of the tutorial's arrows points at.
    static const char* const targets[8] = {"cornerButtons.b2",      "bldCat0.pos3",    "buildMenu.build",
                                           "buildControls.confirm", "buildMenu.cat2",  "timeDisplay.pause",
                                           "timeDisplay.speed",     "cornerButtons.b1"};
    const eng::UiPanel* c = ui.find("indContainer");
    if (!c || !c->shown) return;
    // A sine of the clock moves the arrows 6 units up and down; one full swing takes about 1.26 on
    // the clock.
    float bob = u(6) * std::sin(static_cast<float>(clock_) * 5);
    // The image "ind" with a number pairs with the same place in targets: "ind3" points at
    // buildControls.confirm. A new arrow needs an entry there and a higher limit here.
    for (int k = 0; k < 8; ++k) {
        auto im = c->images.find("ind" + std::to_string(k));
        if (im == c->images.end() || !im->second.visible) continue;
        Rect at;
        // No arrow when the control is not on screen in this frame.
        if (!controlRect(targets[k], at)) continue;
        // Point down at the control, or up when it sits at the top of the window.
        bool below = at.y < u(80);
        float s = u(48);
        Rect r{at.x + at.w / 2 - s / 2, below ? at.bottom() + u(4) + bob : at.y - s - u(4) + bob, s, s};
        auto b = std::make_unique<Built>();
        b->name = "indContainer";
        b->layer = Layer::popup;
        b->rect = r;
        Form f{*b, *text_, table_, unit_, s, 0, 0, colours::ink, 0};
        f.icon(below ? "arrowUp" : "indicatorArrow", {0, 0, s, s});
        b->placedAlready = true;
        emit(*b, 1, 0);
        // The arrow has no buttons and is marked as placed, so buttonAt looks through it to the
        // control behind.
        built_.push_back(std::move(b));
    }
}

// Shows the words of the control under the pointer once it has rested there long enough. The timer
// is tied to the control's name and not to its address, which changes with each build, and starts
// again whenever the pointer reaches another control or none.
void UiRenderer::buildTooltip() {
    // A control's words after the pointer rests on it, in front of everything.
    const Button* b = buttonAt(pointerX_, pointerY_);
    std::string id = b ? b->panel + "." + b->name : "";
    if (id != hoverId_) {
        hoverId_ = id;
        hoverSince_ = clock_;
    }
    if (!b || b->tip.empty() || (clock_ - hoverSince_) < 0.45) return;
    // Words that already stand on the control are not repeated; with an icon the tip is shown even
    // if it equals the label.
    if (!b->icon && b->tip == b->label) return;
    auto tb = std::make_unique<Built>();
    tb->name = "tooltip";
    tb->layer = Layer::tooltip;
    std::string tip = developer ? b->tip + "  (" + id + ")" : b->tip;
    // Light words on the dark tip, which stands out on marble panels and on the city alike.
    Form f{*tb, *text_, table_, unit_, u(260), u(8), u(6), colours::light, 0x2A2520FFu};
    const ui::TextBlock& t = f.block(tip, 14, Face::body, u(240));
    float w = t.width + u(16), h = t.height + u(12);
    f.frame("tooltip", {0, 0, w, h}, colours::dark);
    f.addText(t, u(8), u(6));
    float x = std::clamp(pointerX_ + u(14), 0.0f, static_cast<float>(width_) - w);
    float y = pointerY_ + u(22);
    // Moves the tip above the pointer when it would pass the lower edge: in a window 800 high, a
    // pointer at 780 and a tip 30 high would end at 832, so the tip starts at 742.
    if (y + h > static_cast<float>(height_)) y = pointerY_ - h - u(8);
    tb->rect = {x, std::clamp(y, 0.0f, static_cast<float>(height_) - h), w, h};
    tb->placedAlready = true;
    emit(*tb, 1, 0);
    built_.push_back(std::move(tb));
}

// ---- Drawing the built panels into the list ----

void UiRenderer::emit(const Built& b, float alpha, float dy) {
    // dy shifts only the picture, for the entrance of a panel; the hit areas in b stay where place
    // put them. alpha is multiplied into each element on its own, as there is no layer for the
    // panel as a whole.
    float ox = b.rect.x, oy = b.rect.y + dy;
    const Rect full{ox, oy, b.rect.w, b.rect.h};
    const Rect body{ox, oy + b.headerH, b.rect.w, b.rect.h - b.headerH};
    for (const Element& e : b.els) {
        float sy = e.scrolls ? b.scrollY : 0;
        Rect r{ox + e.r.x, oy + e.r.y - sy, e.r.w, e.r.h};
        // Scrolling elements are cut to the part under the header, so they do not run over the
        // title. Popups are not cut at all, because the tail and badge of a bubble reach beyond
        // its rectangle.
        draw_.clip = (e.scrolls && b.scrollMax > 0)
                         ? body
                         : (b.layer == Layer::popup ? Rect{-1e6f, -1e6f, 2e6f, 2e6f} : full);
        if (b.layer == Layer::popup) draw_.clip = Rect{-1e6f, -1e6f, 2e6f, 2e6f};
        switch (e.kind) {
            case Element::frame: {
                std::string name = e.name;
                if (e.button >= 0 && static_cast<size_t>(e.button) < b.buttons.size()) {
                    const Button& bt = b.buttons[static_cast<size_t>(e.button)];
                    std::string id = bt.panel + "." + bt.name;
                    // The button's rectangle is already in window coordinates with the scrolling
                    // taken off, so the pointer is compared with it directly. A disabled control
                    // shows neither hover nor press.
                    bool hover = bt.enabled && bt.rect.contains(pointerX_, pointerY_);
                    // The pressed look needs the pointer to be still over the control that was
                    // pressed, which is also what pointerUp asks for before it acts.
                    if (bt.enabled && pressed_ == id && hover)
                        name = name == "card" ? "cardAttention" : (name == "bubble" ? name : "buttonPressed");
                    else if (hover && (name == "button" || name == "none"))
                        name = "buttonHover";
                    else if (hover && name == "buttonAccent")
                        name = "buttonAccentHover";
                    else if (hover && name == "tab")
                        name = "tabActive";
                    else if (hover && name == "card")
                        name = "cardAttention";
                }
                if (name != "none")  // a bare icon control shows a frame only under the pointer
                    skin_->frame(draw_, name, r, ui::fade(e.colour, alpha), unit_,
                                 ui::fade(e.fallback, alpha));
                break;
            }
            case Element::fill:
                draw_.fill(r, ui::fade(e.colour, alpha));
                break;
            case Element::text:
                text_->draw(draw_, *skin_, *e.block, r.x, r.y, alpha);
                break;
            case Element::icon:
                skin_->icon(draw_, e.name, r, ui::fade(e.colour, alpha));
                break;
            case Element::image:
                if (e.picture >= 0) {
                    // The picture covers its frame, cut to the frame's shape rather than stretched.
                    auto& ps = skin_->pictures()[static_cast<size_t>(e.picture)];
                    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
                    if (ps.width > 0 && ps.height > 0 && r.w > 0 && r.h > 0) {
                        float pa = static_cast<float>(ps.width) / static_cast<float>(ps.height),
                              ra = r.w / r.h;
                        if (pa > ra) {
                            // The picture is too wide: 200 by 100 in a square gives k = 0.5, and
                            // the middle from 0.25 to 0.75 of its width is shown.
                            float k = ra / pa;
                            u0 = (1 - k) / 2;
                            u1 = 1 - u0;
                        } else {
                            // The picture is too tall: 100 by 200 in a square keeps the middle
                            // half of its height.
                            float k = pa / ra;
                            v0 = (1 - k) / 2;
                            v1 = 1 - v0;
                        }
                    }
                    draw_.quad(r, u0, v0, u1, v1, ui::fade(e.colour, alpha), ui::Mode::texel, e.picture);
                } else
                    draw_.fill(r, ui::fade(0xD8CDB4FFu, alpha));
                break;
            case Element::bar: {
                // A bar shows a value; it has no knob and cannot be dragged.
                skin_->frame(draw_, "barTrack", r, ui::fade(0xFFFFFFFFu, alpha), unit_,
                             ui::fade(0x5A4E40FFu, alpha));
                Rect fill{r.x, r.y, r.w * e.value, r.h};
                // A fill narrower than one pixel is left out, so an empty bar shows only its
                // track.
                if (fill.w >= 1)
                    skin_->frame(draw_, e.name.empty() ? "barFill" : e.name, fill, ui::fade(e.colour, alpha),
                                 unit_, ui::fade(e.colour, alpha));
                break;
            }
        }
    }
    // The clip stays in the draw list until it is set again, so it is opened up here; otherwise
    // the dimmer, the fade or the thumb could be cut to the last element's area.
    draw_.clip = Rect{-1e6f, -1e6f, 2e6f, 2e6f};
    if (b.scrollMax > 0) {
        // A thumb shows there is more below.
        Rect track{ox + b.rect.w - u(6), oy + b.headerH + u(4), u(3), b.rect.h - b.headerH - u(8)};
        draw_.fill(track, ui::fade(0x00000022u, alpha));
        // The thumb's share is the part of the content in view: a track of 200 with 100 more to
        // scroll gives two thirds, about 133. At half of the scrolling it stands about 33 below
        // the top.
        float k = track.h / (track.h + b.scrollMax);
        Rect thumb{track.x, track.y + (track.h - track.h * k) * (b.scrollY / b.scrollMax), track.w,
                   track.h * k};
        draw_.fill(thumb, ui::fade(0xB5553AC0u, alpha));
    }
}

// The backdrop is drawn beneath the interface and then cleared, even without a batch, so it has to
// be filled again for each frame. draw_ stays until the next build.
void UiRenderer::render(int width, int height) {
    if (batch_) {
        if (!backdrop_.vertices.empty()) batch_->draw(backdrop_, *font_, *skin_, width, height);
        batch_->draw(draw_, *font_, *skin_, width, height);
    }
    backdrop_.clear();
}

void UiRenderer::icon(ui::DrawList& d, const std::string& name, const Rect& r, uint32_t tint) {
    skin_->icon(d, name, r, tint);
}

// x is the middle of the words and y their top. The shadow is laid out and drawn first, one pixel
// right and down, and the text in the asked colour goes over it.
void UiRenderer::label(ui::DrawList& d, const std::string& text, float x, float y, float size,
                       uint32_t colour) {
    ui::TextStyle st;
    st.size = std::round(u(size));
    st.face = Face::bold;
    st.colour = 0x000000C0u;
    st.background = 0x3A6E9AFFu;
    const ui::TextBlock& shadow = text_->layout(text, st);
    text_->draw(d, *skin_, shadow, x - shadow.width / 2 + 1, y + 1);
    st.colour = colour;
    const ui::TextBlock& t = text_->layout(text, st);
    text_->draw(d, *skin_, t, x - t.width / 2, y);
}

// ---- The `layout` report ----

eng::Json UiRenderer::layoutReport() const {
    // Describes what the last build left in built_, in window pixels and after scrolling. Panels
    // that are fading out are not part of it.
    eng::Json panels = eng::Json::array();
    // Merged bubbles are one popup; a panel built in parts (arrows) lists once per part.
    for (const auto& b : built_) {
        if (b->name == "tooltip" && b->layer == Layer::tooltip && b->texts.empty()) continue;
        eng::Json p = eng::Json::object();
        p.set("name", b->name);
        p.set("layer", ui::layerName(b->layer));
        p.set("rect", rectJson(b->rect));
        eng::Json texts = eng::Json::array();
        for (auto& t : b->texts) texts.push(t);
        p.set("texts", texts);
        eng::Json sprites = eng::Json::array();
        for (int s : b->sprites) sprites.push(s);
        p.set("sprites", sprites);
        eng::Json pics = eng::Json::array();
        for (auto& pc : b->pictures) {
            eng::Json q = eng::Json::object();
            q.set("rect", rectJson(pc.rect));
            q.set("sprite", pc.sprite);
            q.set("empty", pc.empty);
            pics.push(q);
        }
        p.set("pictures", pics);
        eng::Json buttons = eng::Json::array();
        for (auto& bt : b->buttons) {
            eng::Json q = eng::Json::object();
            q.set("name", bt.name);
            q.set("rect", rectJson(bt.rect));
            q.set("label", bt.label);
            q.set("icon", bt.icon);
            buttons.push(q);
        }
        p.set("buttons", buttons);
        panels.push(p);
    }
    eng::Json win = eng::Json::array();
    win.push(width_);
    win.push(height_);
    eng::Json j = eng::Json::object();
    j.set("window", win);
    j.set("scale", scale);
    j.set("panels", panels);
    return j;
}

// ---- Input ----

const UiRenderer::Button* UiRenderer::buttonAt(float x, float y) const {
    // Front to back: the last drawn wins.
    for (auto it = built_.rbegin(); it != built_.rend(); ++it) {
        // The button returned lives inside built_ and is gone with the next build, so callers keep
        // its name or a copy of its action and not the pointer.
        const Built& b = **it;
        if (b.layer == Layer::tooltip) continue;
        // Within a panel, too, the control added last is tested first.
        for (auto bt = b.buttons.rbegin(); bt != b.buttons.rend(); ++bt) {
            if (!bt->rect.contains(x, y)) continue;
            if (b.placedAlready) return &*bt;      // bubbles: their touch area may pass their picture
            if (!b.rect.contains(x, y)) continue;  // scrolled out of its panel
            if (bt->scrolls && b.scrollMax > 0 && y < b.rect.y + b.headerH) continue;  // under the header
            return &*bt;
        }
        if (b.rect.contains(x, y) && !b.placedAlready) return nullptr;  // a panel's face takes the click
    }
    return nullptr;
}

// Walks from the front, so the slider of the panel drawn last wins; null when none is under the
// point.
const UiRenderer::SliderHit* UiRenderer::sliderAt(float x, float y) const {
    for (auto it = built_.rbegin(); it != built_.rend(); ++it)
        for (auto& s : (*it)->sliders)
            if (s.rect.contains(x, y)) return &s;
    return nullptr;
}

// Tells the caller whether the pointer belongs to the interface rather than to the city behind it.
bool UiRenderer::over(float x, float y) const {
    for (auto& b : built_)
        if (b->layer != Layer::tooltip && b->rect.contains(x, y)) return true;
    // A modal over the dimmed city takes every click.
    for (auto& b : built_)
        if (b->layer == Layer::modal) return true;
    return false;
}

// id is the panel's and the control's name joined by a dot, as in "timeDisplay.pause". When
// nothing matches, out is left unchanged.
bool UiRenderer::controlRect(const std::string& id, Rect& out) const {
    for (auto& b : built_)
        for (auto& bt : b->buttons)
            if (bt.panel + "." + bt.name == id) {
                out = bt.rect;
                return true;
            }
    return false;
}

// Turns the pointer's x into a whole value along the track and passes it to the rules. A control
// that has gone or been disabled since the press is ignored.
void UiRenderer::dragSlider(const SliderHit& s, float x) {
    if (!model_) return;
    auto& p = model_->panel(s.panel);
    auto it = p.sliders.find(s.name);
    if (it == p.sliders.end() || !it->second.enabled) return;
    float t = std::clamp((x - s.rect.x) / std::max(1.0f, s.rect.w), 0.0f, 1.0f);
    // On a track from 100 that is 200 wide, with values from 0 to 50, a pointer at 150 gives 0.25
    // and 12.5, which rounds to 13.
    float v = std::round(s.min + t * (s.max - s.min));
    // Small movements within one step end here, so onChange runs only when the value really
    // changes.
    if (v == it->second.value) return;
    it->second.value = v;
    if (it->second.onChange) {
        auto fn = it->second.onChange;
        fn(v);
    }
}

bool UiRenderer::pointerMove(float x, float y) {
    pointerX_ = x;
    pointerY_ = y;
    // A drag holds the pointer even when it leaves the track or the panel. The slider is looked up
    // by name at each move, because builds in between replace the hit areas.
    if (!dragging_.empty()) {
        for (auto& b : built_)
            for (auto& s : b->sliders)
                if (s.panel + "." + s.name == dragging_) dragSlider(s, x);
        return true;
    }
    return over(x, y);
}

bool UiRenderer::pointerDown(float x, float y) {
    pointerX_ = x;
    pointerY_ = y;
    // Sliders come before buttons, and the value jumps to the pointer at once without waiting for
    // a move.
    if (const SliderHit* s = sliderAt(x, y)) {
        dragging_ = s->panel + "." + s->name;
        dragSlider(*s, x);
        return true;
    }
    const Button* b = buttonAt(x, y);
    // Kept as a name, since the frame may be built again before the release. An empty name means
    // that the press hit no control.
    pressed_ = b ? b->panel + "." + b->name : "";
    // Both tests are needed: the touch area of a small bubble reaches beyond the rectangle that
    // over looks at.
    return b || over(x, y);
}

bool UiRenderer::pointerUp(float x, float y) {
    pointerX_ = x;
    pointerY_ = y;
    // The end of a drag is not a click, so a button under the pointer at that moment is not
    // pressed.
    if (!dragging_.empty()) {
        dragging_.clear();
        return true;
    }
    const Button* b = buttonAt(x, y);
    bool took = b || over(x, y);
    // A click needs press and release on the same enabled control; sliding off before letting go
    // cancels it.
    if (b && b->enabled && pressed_ == b->panel + "." + b->name && b->action) {
        auto fn = b->action;  // the action may rebuild the panel that holds it
        pressed_.clear();
        fn();
        return true;
    }
    pressed_.clear();
    return took;
}

// One step moves the content by 48 units, a positive dy towards the top. The new position is
// stored by panel name and shows at the next build. The front panel takes the wheel even if it has
// nothing to scroll, so the step does not pass to what lies behind.
bool UiRenderer::wheel(float x, float y, float dy) {
    for (auto it = built_.rbegin(); it != built_.rend(); ++it) {
        Built& b = **it;
        if (!b.rect.contains(x, y)) continue;
        if (b.scrollMax > 0) {
            float& s = scroll_[b.name];
            s = std::clamp(s - dy * u(48), 0.0f, b.scrollMax);
        }
        return true;
    }
    return false;
}

// Handles Escape and Return for the front modal only and returns false when nothing was pressed,
// so the caller may use the key itself.
bool UiRenderer::key(const std::string& name) {
    if (name == "Escape") {
        for (auto it = built_.rbegin(); it != built_.rend(); ++it) {
            if ((*it)->layer != Layer::modal) continue;
            for (auto& bt : (*it)->buttons)
                if (bt.ownClose && bt.action) {
                    auto fn = bt.action;
                    fn();
                    return true;
                }
            return false;
        }
        return false;
    }
    if (name != "Return") return false;
    // Return presses the top modal's confirming control.
    for (auto it = built_.rbegin(); it != built_.rend(); ++it) {
        if ((*it)->layer != Layer::modal) continue;
        // The order of the names decides, not the order of the buttons: a modal with both "close"
        // and "confirm" confirms. A disabled control is passed over for the next name.
        for (const char* want : {"confirm", "continue", "start", "fight", "next", "close"})
            for (auto& bt : (*it)->buttons)
                if (bt.name == want && bt.enabled && bt.action) {
                    auto fn = bt.action;
                    fn();
                    return true;
                }
        return false;
    }
    return false;
}

}  // namespace frontend
