#pragma once
// A diplomatic message under way to (or from) a foreign city.
#include <cstdint>
#include <string>

class Interraction {
  public:
    std::string type;
    int32_t arrivalMonth = -1;
    uint8_t city = 0;
};
