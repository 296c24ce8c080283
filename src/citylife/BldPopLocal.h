#pragma once
// A collect popup over a building: tapping it moves the building's stored output into the city.
#include <memory>

class LocalBuilding;

class BldPopLocal {
  public:
    std::shared_ptr<LocalBuilding> lb;

    BldPopLocal() = default;
    explicit BldPopLocal(std::shared_ptr<LocalBuilding> b) : lb(std::move(b)) {}
    // The player's tap on the popup.
    void collect();
};
