#pragma once
#include <algorithm>
#include <cmath>

#include "battle/BattleScript.h"
#include "engine/Engine.h"

namespace frontend {

// Full-screen fades: the battle's (its panel shows for the whole fade, darkest at the middle)
// and the world map's (a routine runs while the view goes dark, then the map fades in).
struct Fades {
    double battleSince = -1, worldSince = -1, worldEnded = -1;
    float alpha(eng::Engine& e) {
        double now = e.scheduler.seconds();
        float alpha = 0;
        if (e.ui.shown("fade")) {
            if (battleSince < 0) battleSince = now;
            double len = BattleScript::r ? BattleScript::r->fadeSeconds : 1.0;
            double t = std::clamp((now - battleSince) / std::max(0.01, len), 0.0, 1.0);
            alpha = static_cast<float>(1.0 - std::fabs(2 * t - 1));
        } else {
            battleSince = -1;
        }
        if (e.scheduler.countRunning("worldFade") > 0) {
            if (worldSince < 0) worldSince = now;
            alpha = std::max(alpha, static_cast<float>(std::clamp((now - worldSince) / 0.5, 0.0, 1.0)));
            worldEnded = -1;
        } else if (worldSince >= 0) {
            worldSince = -1;
            worldEnded = now;
        }
        if (worldEnded >= 0) {
            double t = (now - worldEnded) / 0.3;
            if (t >= 1)
                worldEnded = -1;
            else
                alpha = std::max(alpha, static_cast<float>(1 - t));
        }
        return alpha;
    }
};

}  // namespace frontend
