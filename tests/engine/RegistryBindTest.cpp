// Operations bound by signature: the console's arguments parsed as the member function's
// parameter types, range-checked, and its result returned.
#include <gtest/gtest.h>

#include "engine/Registry.h"

namespace {

struct Shop {
    static Shop* r;
    int32_t stock = 0;
    std::string last;
    void add(int32_t n, bool twice) { stock += twice ? 2 * n : n; }
    void name(const std::string& s) { last = s; }
    int32_t count() const { return stock; }
    float half(float f) { return f / 2; }
    uint8_t small(uint8_t v) { return v; }
};
Shop* Shop::r = nullptr;

eng::Json run(eng::Registry& reg, const char* op, std::vector<eng::Json> args) {
    eng::Args a(std::move(args));
    return reg.call(op, a);
}

TEST(RegistryBind, ParsesArgumentsByTheParameterTypesAndReturnsTheResult) {
    Shop shop;
    Shop::r = &shop;
    eng::Registry reg;
    reg.bind("Shop.add", &Shop::add);
    reg.bind("Shop.name", &Shop::name);
    reg.bind("Shop.count", &Shop::count);
    reg.bind("Shop.half", &Shop::half);
    reg.bind("Shop.small", &Shop::small);

    EXPECT_TRUE(run(reg, "Shop.add", {eng::Json(3), eng::Json(true)}).isNull());
    EXPECT_EQ(shop.stock, 6);
    run(reg, "Shop.name", {eng::Json("olive")});
    EXPECT_EQ(shop.last, "olive");
    EXPECT_EQ(run(reg, "Shop.count", {}).asInt(), 6);
    EXPECT_DOUBLE_EQ(run(reg, "Shop.half", {eng::Json(3)}).asDouble(), 1.5);
    EXPECT_EQ(run(reg, "Shop.small", {eng::Json(255)}).asInt(), 255);

    // Wrong kinds, counts out of a parameter's range, missing and extra arguments: refused,
    // nothing called.
    const std::pair<const char*, std::vector<eng::Json>> refused[] = {
        {"Shop.add", {eng::Json("three"), eng::Json(true)}},
        {"Shop.add", {eng::Json(3)}},
        {"Shop.add", {eng::Json(3), eng::Json(true), eng::Json(1)}},
        {"Shop.small", {eng::Json(256)}},
        {"Shop.small", {eng::Json(-1)}},
    };
    for (const auto& [op, args] : refused) {
        EXPECT_THROW(run(reg, op, args), eng::ArgError) << op;
    }
    EXPECT_EQ(shop.stock, 6);
    EXPECT_EQ(shop.last, "olive");
    Shop::r = nullptr;
}

}  // namespace
