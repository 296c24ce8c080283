// The building kinds, by their index in the catalogue (ConstructionScript::bldTypes), which is
// also what a LocalBuilding's `type` and the save file hold.
#pragma once

namespace BldType {
enum Kind : int {
    shack = 0,
    abode = 1,
    residence = 2,
    market = 3,
    palace = 4,  // level 0; the upper levels are palaceLv1 and palaceLv2
    tree = 5,
    farm = 6,
    oliveGrove = 7,
    park = 8,
    monument = 9,
    warehouse = 10,
    modestTemple = 11,
    grandTemple = 12,
    lumberMill = 13,
    marbleQuarry = 14,
    bronzeSmelter = 15,
    fishery = 16,
    herder = 17,
    sculptor = 18,
    weaponsmith = 19,
    tradeStation = 20,
    fireStation = 21,
    theatre = 22,
    barracks = 23,
    tower = 24,
    square = 25,
    palaceLv1 = 26,
    palaceLv2 = 27,
    column = 28,
    fountain = 29,
    mint = 30,
    count = 31,
};
// The three levels of household.
inline bool household(int type) { return type >= shack && type <= residence; }
}  // namespace BldType
