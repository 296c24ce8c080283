#pragma once
// The one armed conflict that can run at a time. A fresh record means no conflict.
#include <cstdint>

class ConflictData {
  public:
    float avoidChance = 0.95f;
    uint8_t enemyCity = 99;  // 99 = none
    int32_t playerSoldiers = 0;
    int32_t enemySoldiers = 0;
    uint8_t battleType = 99;  // 0..3 the player attacks, 4..6 the player defends, 99 = none
    bool playerWon = false;
    bool armyHome = true;
    int32_t battleMonth = -1;
    int32_t returnMonth = -1;
    int32_t playerLosses = 0;
    int32_t enemyLosses = 0;
    bool northernBattle = false;

    // Both markers must be clear before another conflict may start.
    bool running() const { return enemyCity != 99 || battleType != 99; }
};
