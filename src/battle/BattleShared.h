// What the battle's simulation, its view and its console bindings share: the battle screen's
// panels, the field's constants and small geometry helpers. Only the battle's own files include it.
#pragma once

#include <cmath>
#include <string>

#include "engine/Engine.h"

namespace bt {

inline eng::Engine& engine() { return *eng::Engine::r; }
inline eng::Scene& scene() { return eng::Engine::r->scene; }
inline eng::UiModel& ui() { return eng::Engine::r->ui; }

// Panels of the battle screen.
const char* const battlePanel = "battlePanel";       // title, text, start and return buttons
const char* const battleHud = "battleHud";           // morale bars and the flee button
const char* const stancePicture = "stancePicture";   // the enemy's stance: "attack", "open"
const char* const responseGroup = "responseGroup";   // five answer buttons and the countdown
const char* const feedbackPanel = "battleFeedback";  // "success" or "failure"
const char* const fadePanel = "fade";                // the full-screen fade

constexpr float soldierSpeed = 2.5f;
constexpr float arrowSpeed = 35.0f;
constexpr int32_t ticksPerTurn = 120;
constexpr int32_t stanceTicks = 50;
constexpr float towerRange = 45;
constexpr int32_t fallenLoc = -100;

inline float dist(eng::Vec3 a, eng::Vec3 b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Moves `p` straight towards `to` by at most `step`, never past it.
inline eng::Vec3 stepTowards(eng::Vec3 p, eng::Vec3 to, float step) {
    float d = dist(p, to);
    if (d <= step || d == 0) return to;
    float k = step / d;
    return {p.x + (to.x - p.x) * k, p.y + (to.y - p.y) * k, p.z + (to.z - p.z) * k};
}

inline std::string capitalised(const char* w) {
    std::string s = w;
    if (!s.empty()) s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

}  // namespace bt
