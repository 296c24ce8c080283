#pragma once
// A placed building as a console argument: its id string ("12 40"), or two numbers, the tile it
// covers. Operations taking a building bind by signature once this is included.
#include <memory>

#include "engine/Registry.h"

class LocalBuilding;

namespace eng {
template <>
struct ArgParser<std::shared_ptr<LocalBuilding>> {
    static std::shared_ptr<LocalBuilding> parse(const Args& a, size_t& k);
};
}  // namespace eng
