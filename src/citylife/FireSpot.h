#pragma once
// A burning building. The record is the same one `placedLbs` holds, never a copy.
#include <cstdint>
#include <memory>

class LocalBuilding;

class FireSpot {
  public:
    std::shared_ptr<LocalBuilding> lb;
    int16_t duration = 15;  // fire advances left before the building burns out

    FireSpot() = default;
    explicit FireSpot(std::shared_ptr<LocalBuilding> b) : lb(std::move(b)), duration(15) {}
};
