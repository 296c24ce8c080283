#include "frontend/Looks.h"

#include <map>

namespace frontend {

namespace {

constexpr uint32_t kWall = 0xE8DCC0, kRoof = 0xB04A30, kMarble = 0xF2F0EA, kStone = 0x9A9488,
                   kWood = 0x8B5A2B, kGreen = 0x4C8A34, kDark = 0x2E5A22, kWheat = 0xD8C060, kBlue = 0x3A78C0;

std::vector<Part> house(float inset, float h, uint32_t wall, uint32_t roof) {
    return {{inset, inset, 1 - inset, 1 - inset, 0, h, wall},
            {inset - 0.03f, inset - 0.03f, 1.03f - inset, 1.03f - inset, h, h + 0.5f, roof, true}};
}

std::vector<Part> columns(float x0, float z0, float x1, float z1, float h, int n) {
    std::vector<Part> out;
    for (int i = 0; i < n; ++i) {
        float f = x0 + (x1 - x0) * (i + 0.5f) / n;
        out.push_back({f - 0.03f, z0, f + 0.03f, z0 + 0.06f, 0, h, kMarble});
        out.push_back({f - 0.03f, z1 - 0.06f, f + 0.03f, z1, 0, h, kMarble});
    }
    return out;
}

std::vector<Part> join(std::vector<Part> a, const std::vector<Part>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Part> make(int kind, int variant) {
    switch (kind) {
        case 0:
            return house(0.2f, 0.6f, variant ? 0xD8C8A8 : kWall, 0x9A6A40);  // Shack: small, thatch
        case 1:
            return house(0.1f, 0.9f, kWall, variant ? 0xA84028 : kRoof);  // Abode
        case 2:
            return join(house(0.05f, 1.3f, 0xF4ECDA, kRoof),
                        {{0.3f, 0.0f, 0.7f, 0.1f, 0, 0.8f, kMarble}});  // Residence
        case 3:
            return {{0.05f, 0.05f, 0.95f, 0.95f, 0, 0.05f, 0xC8B898},  // Market: stalls with awnings
                    {0.1f, 0.1f, 0.45f, 0.45f, 0, 0.6f, 0xC03030, true},
                    {0.55f, 0.1f, 0.9f, 0.45f, 0, 0.6f, 0x3050C0, true},
                    {0.1f, 0.55f, 0.45f, 0.9f, 0, 0.6f, 0xE0A020, true},
                    {0.55f, 0.55f, 0.9f, 0.9f, 0, 0.6f, 0x30A050, true}};
        case 4:
        case 26:
        case 27: {  // Palace, three levels
            float h = kind == 4 ? 1.2f : kind == 26 ? 1.6f : 2.0f;
            auto p = join({{0.1f, 0.1f, 0.9f, 0.9f, 0, 0.2f, kMarble},
                           {0.15f, 0.2f, 0.85f, 0.8f, 0.2f, h, 0xF0E6D0},
                           {0.12f, 0.17f, 0.88f, 0.83f, h, h + 0.6f, 0xC05A3A, true}},
                          columns(0.15f, 0.12f, 0.85f, 0.88f, h, kind == 27 ? 8 : 6));
            return p;
        }
        case 5:
            return {{0.3f, 0.3f, 0.7f, 0.7f, 0, 0.5f, kWood},
                    {0.1f, 0.1f, 0.9f, 0.9f, 0.5f, 1.6f, kGreen}};  // Tree
        case 6: {                                                   // Farm: furrows of wheat and a barn
            std::vector<Part> p{{0, 0, 1, 1, 0, 0.03f, 0x9A7A40}};
            for (int i = 0; i < 6; ++i)
                p.push_back({0.05f, 0.05f + i * 0.12f, 0.7f, 0.12f + i * 0.12f, 0, 0.15f,
                             variant ? 0xA8B840 : kWheat});
            return join(p, {{0.75f, 0.7f, 0.95f, 0.95f, 0, 0.6f, kWood},
                            {0.74f, 0.69f, 0.96f, 0.96f, 0.6f, 0.9f, kRoof, true}});
        }
        case 7: {  // Olive grove: rows of small grey-green trees
            std::vector<Part> p{{0, 0, 1, 1, 0, 0.03f, 0x8A7A50}};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    float x = 0.15f + i * 0.3f, z = 0.15f + j * 0.3f;
                    p.push_back({x - 0.03f, z - 0.03f, x + 0.03f, z + 0.03f, 0, 0.3f, kWood});
                    p.push_back({x - 0.11f, z - 0.11f, x + 0.11f, z + 0.11f, 0.3f, 0.7f, 0x7A9A60});
                }
            return p;
        }
        case 8:
            return {{0, 0, 1, 1, 0, 0.04f, 0x6AB04A},
                    {0.2f, 0.2f, 0.35f, 0.35f, 0, 0.9f, kDark},  // Park
                    {0.6f, 0.6f, 0.8f, 0.8f, 0, 1.1f, kDark},
                    {0.45f, 0.1f, 0.55f, 0.9f, 0, 0.06f, 0xD8CCA8}};
        case 9:
            return {{0.2f, 0.2f, 0.8f, 0.8f, 0, 0.3f, kStone},
                    {0.4f, 0.4f, 0.6f, 0.6f, 0.3f, 1.8f, kMarble}};  // Monument
        case 10:
            return join({{0.05f, 0.05f, 0.95f, 0.95f, 0, 1.0f, 0xC8A878}},
                        {{0.03f, 0.03f, 0.97f, 0.97f, 1.0f, 1.5f, 0x9A6A40, true}});  // Warehouse
        case 11:
        case 12: {  // Temples: marble with a colonnade and a red pediment
            float h = kind == 11 ? 1.6f : 2.2f;
            return join({{0.15f, 0.1f, 0.85f, 0.9f, 0, 0.25f, kMarble},
                         {0.25f, 0.2f, 0.75f, 0.8f, 0.25f, h, 0xF6F2E6},
                         {0.13f, 0.08f, 0.87f, 0.92f, h, h + 0.7f, 0xB84A32, true}},
                        columns(0.18f, 0.12f, 0.82f, 0.88f, h, kind == 11 ? 5 : 8));
        }
        case 13:
            return {{0.1f, 0.1f, 0.6f, 0.9f, 0, 0.8f, kWood},
                    {0.08f, 0.08f, 0.62f, 0.92f, 0.8f, 1.2f, 0x6A4020, true},  // Lumber mill
                    {0.65f, 0.2f, 0.95f, 0.35f, 0, 0.25f, 0xA07040},
                    {0.65f, 0.5f, 0.95f, 0.65f, 0, 0.25f, 0xA07040}};
        case 14:
            return {{0.05f, 0.05f, 0.95f, 0.95f, 0, 0.1f, 0xD0CCC4},
                    {0.1f, 0.5f, 0.5f, 0.9f, 0, 0.7f, kMarble},  // Marble quarry
                    {0.55f, 0.1f, 0.9f, 0.45f, 0, 0.4f, 0xE0DCD4},
                    {0.6f, 0.6f, 0.9f, 0.9f, 0, 0.9f, kWood}};
        case 15:
            return {{0.1f, 0.1f, 0.7f, 0.9f, 0, 0.9f, 0x7A5A40},
                    {0.75f, 0.6f, 0.9f, 0.75f, 0, 1.8f, 0x504040},  // Bronze smelter
                    {0.08f, 0.08f, 0.72f, 0.92f, 0.9f, 1.3f, 0x8A3A20, true}};
        case 16:
            return {{0.1f, 0.1f, 0.9f, 0.5f, 0, 0.7f, 0xD8C8A8},
                    {0.08f, 0.08f, 0.92f, 0.52f, 0.7f, 1.1f, 0x4A6A9A, true},  // Fishery
                    {0.4f, 0.5f, 0.6f, 1.0f, 0, 0.12f, kWood},
                    {0.2f, 0.7f, 0.35f, 0.9f, 0, 0.2f, kBlue}};
        case 17: {  // Herder: a fold with sheep
            std::vector<Part> p{{0, 0, 1, 1, 0, 0.04f, 0x8AB060},
                                {0.05f, 0.05f, 0.35f, 0.35f, 0, 0.6f, kWood},
                                {0.04f, 0.04f, 0.36f, 0.36f, 0.6f, 0.9f, 0x9A6A40, true}};
            for (int i = 0; i < 5; ++i) {
                float x = 0.45f + (i % 3) * 0.17f, z = 0.4f + (i / 3) * 0.25f;
                p.push_back({x, z, x + 0.1f, z + 0.07f, 0, 0.15f, 0xF4F4F0});
            }
            return p;
        }
        case 18:
            return join(house(0.1f, 1.0f, 0xEDE4D0, kRoof),
                        {{0.7f, 0.0f, 0.85f, 0.12f, 0, 0.7f, kMarble}});  // Sculptor
        case 19:
            return join(house(0.1f, 1.0f, 0xB0A090, 0x5A3A2A),
                        {{0.8f, 0.1f, 0.9f, 0.2f, 0, 1.8f, 0x404040}});  // Weaponsmith
        case 20:
            return {{0.05f, 0.05f, 0.95f, 0.7f, 0, 0.9f, 0xE0C898},
                    {0.03f, 0.03f, 0.97f, 0.72f, 0.9f, 1.3f, 0x3A6AA0, true},  // Trade station
                    {0.2f, 0.75f, 0.4f, 0.95f, 0, 0.4f, kWood},
                    {0.55f, 0.75f, 0.75f, 0.95f, 0, 0.4f, kWood}};
        case 21:
            return join(house(0.1f, 1.1f, 0xE0D0B8, 0x9A2A20),
                        {{0.4f, 0.4f, 0.6f, 0.6f, 1.6f, 2.4f, 0xC03020}});  // Fire station
        case 22: {                                                          // Theatre: tiers in a half circle
            std::vector<Part> p{{0.05f, 0.05f, 0.95f, 0.95f, 0, 0.05f, 0xD8D0C0}};
            for (int i = 0; i < 4; ++i)
                p.push_back({0.1f + i * 0.06f, 0.5f + i * 0.1f, 0.9f - i * 0.06f, 0.6f + i * 0.1f, 0,
                             0.3f + i * 0.25f, kMarble});
            p.push_back({0.35f, 0.15f, 0.65f, 0.35f, 0, 0.6f, 0xC8B898});
            return p;
        }
        case 23:
            return join(house(0.08f, 1.0f, 0xB8A888, 0x7A2A20),
                        {{0.45f, 0.0f, 0.55f, 0.1f, 0, 2.0f, 0x902020}});  // Barracks
        case 24:
            return {{0.15f, 0.15f, 0.85f, 0.85f, 0, 3.0f, kStone},
                    {0.1f, 0.1f, 0.9f, 0.9f, 3.0f, 3.3f, 0x8A8478}};  // Tower
        case 25:
            return {{0, 0, 1, 1, 0, 0.06f, 0xE4DCCC},
                    {0.4f, 0.4f, 0.6f, 0.6f, 0.06f, 0.3f, kMarble}};  // Square
        case 28:
            return {{0.3f, 0.3f, 0.7f, 0.7f, 0, 0.2f, kStone},
                    {0.4f, 0.4f, 0.6f, 0.6f, 0.2f, 2.2f, kMarble}};  // Column
        case 29:
            return {{0.1f, 0.1f, 0.9f, 0.9f, 0, 0.3f, kMarble},
                    {0.15f, 0.15f, 0.85f, 0.85f, 0.3f, 0.32f, kBlue},  // Fountain
                    {0.42f, 0.42f, 0.58f, 0.58f, 0.3f, 1.0f, kMarble}};
        case 30:
            return join(house(0.08f, 1.1f, 0xD8D0B8, 0x806020),
                        {{0.35f, 0.0f, 0.65f, 0.1f, 0, 0.5f, 0xD4AF37}});  // Mint
        default:
            return house(0.1f, 0.8f, kWall, kRoof);
    }
}

}  // namespace

const std::vector<Part>& buildingLook(int kind, int variant) {
    static std::map<int, std::vector<Part>> cache;
    int key = kind * 2 + (variant ? 1 : 0);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, make(kind, variant)).first;
    return it->second;
}

}  // namespace frontend
