#pragma once
// One city of the world map. Its position in the campaign's city array is its number
// everywhere (conflicts, interactions, goals, trade stations). Field order is the save order.
#include <cstdint>
#include <memory>
#include <string>

class LocalBuilding;

class City {
  public:
    uint8_t index = 0;
    std::string name = "Placeholder";
    std::string adjective = "Placeholderian";
    float xPos = 100;
    float yPos = 100;
    uint8_t culture = 0;  // 0 = Greek
    bool trading = false;
    bool canTrade = false;
    std::shared_ptr<LocalBuilding> lb;  // assigned trade station, not owned
    std::string sellTypeA;
    std::string sellTypeB;
    std::string buyTypeA;
    std::string buyTypeB;
    uint8_t buyingA = 0;
    uint8_t buyingB = 0;
    uint8_t sellingA = 0;
    uint8_t sellingB = 0;
    uint8_t remainingTradeVol = 0;
    std::string requestType;
    int32_t requestAmount = 0;
    int32_t requestDeadline = -1;  // month the request expires; -1 = none
    int16_t tributeAmount = 100;
    uint8_t rebellionMonths = 0;
    int8_t opinion = 1;  // -10..10
    uint8_t status = 1;
    int8_t militaryStr = 1;  // 1..maxMilitaryStr
    int8_t maxMilitaryStr = 5;
    uint8_t towers = 0;
    int32_t lastInterraction = -1;
    bool visable = true;
};

// Relation of a city to the player.
namespace cityStatus {
constexpr uint8_t own = 0;
constexpr uint8_t independent = 1;
constexpr uint8_t colony = 2;
constexpr uint8_t metropolis = 3;
constexpr uint8_t tributary = 4;
constexpr uint8_t rebelColony = 5;
constexpr uint8_t rebelTributary = 6;
constexpr uint8_t formerOverlord = 7;
constexpr uint8_t closed = 9;
constexpr uint8_t overlord = 10;
}  // namespace cityStatus
