// Operations bound by signature: the console's arguments parsed as the member function's
// parameter types, range-checked, and its result returned.
#include <gtest/gtest.h>

#include "engine/Registry.h"

namespace {

// A stall of the market, named by its sign or by its row and place (two numbers), as a
// building is named by its id or by a tile it covers.
struct Stall {
    std::string sign;
    int row = 0, place = 0;
    int sold = 0;
};

struct Shop {
    static Shop* r;
    int32_t stock = 0;
    std::string last;
    std::vector<Stall> stalls{{"figs", 1, 2}, {"oil", 3, 4}};
    int calls = 0;  // how many bound operations ran

    void add(int32_t n, bool twice) {
        ++calls;
        stock += twice ? 2 * n : n;
    }
    void name(const std::string& s) {
        ++calls;
        last = s;
    }
    int32_t count() const { return stock; }
    float half(float f) { return f / 2; }
    uint8_t small(uint8_t v) { return v; }
    int8_t tiny(int8_t a, int8_t b) { return static_cast<int8_t>(a + b); }
    uint64_t big(uint64_t v) { return v / 2; }
    double precise(double d) { return d; }
    bool even(int64_t v) const { return v % 2 == 0; }
    int32_t sum(const std::vector<int32_t>& v) {
        int32_t s = 0;
        for (int32_t x : v) s += x;
        return s;
    }
    std::optional<int32_t> find(const std::string& sign) const {
        for (size_t i = 0; i < stalls.size(); ++i)
            if (stalls[i].sign == sign) return static_cast<int32_t>(i);
        return std::nullopt;
    }
    eng::Json report() const {
        eng::Json j = eng::Json::object();
        j.set("stock", stock);
        return j;
    }
    // A stall by reference: the sale must land on the shop's own stall, not on a copy.
    void sell(Stall& s, int32_t n) {
        ++calls;
        s.sold += n;
    }
    std::string signOf(const Stall& s) const { return s.sign; }
    void zone(int32_t kind, bool blink, bool loud) {
        ++calls;
        stock = kind * 100 + (blink ? 10 : 0) + (loud ? 1 : 0);
    }
    static std::string shout(const std::string& s) { return s + "!"; }
    std::string signAt(size_t i) const { return stalls[i].sign; }
};
Shop* Shop::r = nullptr;

}  // namespace

template <>
struct eng::ArgParser<Stall> {
    static Stall& parse(const Args& a, size_t& k) {
        std::vector<Stall>& all = Shop::r->stalls;
        if (a.raw(k).isString()) {
            const std::string sign = a.s(k++);
            for (Stall& s : all)
                if (s.sign == sign) return s;
            throw ArgError("no stall " + sign);
        }
        const int64_t row = a.i(k), place = a.i(k + 1);
        k += 2;
        for (Stall& s : all)
            if (s.row == row && s.place == place) return s;
        throw ArgError("no stall at " + std::to_string(row) + " " + std::to_string(place));
    }
};

namespace {

using eng::Json;

Json run(eng::Registry& reg, const char* op, std::vector<Json> args) {
    eng::Args a(std::move(args));
    return reg.call(op, a);
}

struct BindCase {
    const char* op;
    std::vector<Json> args;
    const char* result;  // the result as the console prints it, or nullptr when refused
    const char* error;   // the refusal's text
};

class RegistryBind : public ::testing::Test {
  protected:
    Shop shop;
    eng::Registry reg;

    void SetUp() override {
        Shop::r = &shop;
        const eng::Param kind = eng::named("kind").within(0, 3).orByName([](const std::string& n) -> int64_t {
            if (n == "figs") return 1;
            throw eng::ArgError("unknown kind " + n);
        });
        reg.bind("Shop.add", &Shop::add);
        reg.bind("Shop.addOnce", &Shop::add, {eng::named("amount"), eng::orElse(false)});
        reg.bind("Shop.name", &Shop::name);
        reg.bind("Shop.count", &Shop::count);
        reg.bind("Shop.half", &Shop::half);
        reg.bind("Shop.small", &Shop::small);
        reg.bind("Shop.smallNamed", &Shop::small, {eng::named("amount")});
        reg.bind("Shop.tiny", &Shop::tiny);
        reg.bind("Shop.big", &Shop::big);
        reg.bind("Shop.precise", &Shop::precise);
        reg.bind("Shop.even", &Shop::even);
        reg.bind("Shop.sum", &Shop::sum);
        reg.bind("Shop.find", &Shop::find);
        reg.bind("Shop.report", &Shop::report);
        reg.bind("Shop.sell", &Shop::sell);
        reg.bind("Shop.signOf", &Shop::signOf);
        reg.bind("Shop.zone", &Shop::zone, {kind, eng::orElse(false), eng::orElse(true)});
        reg.bind("Shop.shout", &Shop::shout);
        reg.bind(
            "Shop.signAt", &Shop::signAt,
            {eng::named("stall").within(0, [this] { return static_cast<int64_t>(shop.stalls.size()) - 1; })});
        reg.bind("Shop.restock", [this](int32_t n) {
            shop.stock = n;
            return shop.stock * 2;
        });
    }
    void TearDown() override { Shop::r = nullptr; }
};

TEST_F(RegistryBind, ArgumentsParsedByParameterTypeAndRefusedWithTheirReasons) {
    const BindCase cases[] = {
        // Whole numbers: range-checked to the parameter's type, reals only when whole.
        {"Shop.small", {255}, "255", nullptr},
        {"Shop.small", {256}, nullptr, "argument 1 must be within 0..255"},
        {"Shop.small", {-1}, nullptr, "argument 1 must be within 0..255"},
        {"Shop.smallNamed", {300}, nullptr, "amount must be within 0..255"},
        {"Shop.small", {Json(7.0)}, "7", nullptr},
        {"Shop.small", {Json(7.5)}, nullptr, "argument 1 must be a whole number"},
        {"Shop.small", {"7"}, nullptr, "argument 1 must be a whole number"},
        {"Shop.tiny", {-128, 127}, "-1", nullptr},
        {"Shop.tiny", {1, 128}, nullptr, "argument 2 must be within -128..127"},
        {"Shop.big", {INT64_MAX}, "4611686018427387903", nullptr},
        {"Shop.big", {-1}, nullptr, "argument 1 must be within 0..9223372036854775807"},
        // The first bad argument is the one reported.
        {"Shop.tiny", {"x", 999}, nullptr, "argument 1 must be a whole number"},
        // Booleans: true, false, 1 or 0.
        {"Shop.add", {3, 1}, "null", nullptr},
        {"Shop.add", {3, 2}, nullptr, "argument 2 must be true or false"},
        {"Shop.add", {3, "yes"}, nullptr, "argument 2 must be true or false"},
        // Reals: any number a float can hold.
        {"Shop.half", {3}, "1.5", nullptr},
        {"Shop.half", {Json(1e300)}, nullptr, "argument 1 is out of range"},
        {"Shop.half", {"x"}, nullptr, "argument 1 must be a number"},
        {"Shop.precise", {Json(0.1)}, "0.1", nullptr},
        // Strings: a number is taken as its text, nothing else is.
        {"Shop.shout", {"olive"}, "\"olive!\"", nullptr},
        {"Shop.shout", {12}, "\"12!\"", nullptr},
        {"Shop.shout", {true}, nullptr, "argument 1 must be a string"},
        // The rest of the arguments as a list, each element checked.
        {"Shop.sum", {}, "0", nullptr},
        {"Shop.sum", {1, 2, 3}, "6", nullptr},
        {"Shop.sum", {1, 2, "three"}, nullptr, "argument 3 must be a whole number"},
        // Missing and extra arguments.
        {"Shop.add", {3}, nullptr, "missing argument 2"},
        {"Shop.add", {}, nullptr, "missing argument 1"},
        {"Shop.add", {3, true, 1}, nullptr, "takes 2 arguments, not 3"},
        {"Shop.name", {"a", "b"}, nullptr, "takes 1 argument, not 2"},
        {"Shop.count", {1}, nullptr, "takes 0 arguments, not 1"},
        // Defaults stand in for arguments left out, never for mistyped ones.
        {"Shop.addOnce", {4}, "null", nullptr},
        {"Shop.addOnce", {4, "x"}, nullptr, "argument 2 must be true or false"},
        {"Shop.addOnce", {}, nullptr, "missing argument 1"},
        // A number also given by name, in a narrower range than its type.
        {"Shop.zone", {"figs"}, "null", nullptr},
        {"Shop.zone", {3, true, false}, "null", nullptr},
        {"Shop.zone", {4}, nullptr, "kind must be within 0..3"},
        {"Shop.zone", {"dates"}, nullptr, "unknown kind dates"},
        // An index into a list that changes: its range is asked at each call.
        {"Shop.signAt", {1}, "\"oil\"", nullptr},
        {"Shop.signAt", {2}, nullptr, "stall must be within 0..1"},
        // An argument of the subsystem's own type: one or two arguments, then the next parameter.
        {"Shop.sell", {"oil", 5}, "null", nullptr},
        {"Shop.sell", {1, 2, 5}, "null", nullptr},
        {"Shop.sell", {"dates", 5}, nullptr, "no stall dates"},
        {"Shop.sell", {9, 9, 5}, nullptr, "no stall at 9 9"},
        {"Shop.sell", {1}, nullptr, "missing argument 2"},
        {"Shop.sell", {1, 2}, nullptr, "missing argument 3"},
        {"Shop.sell", {1, 2, 5, 6}, nullptr, "takes 3 arguments, not 4"},
        {"Shop.signOf", {3, 4}, "\"oil\"", nullptr},
        // Results: bool, an empty or a full optional, JSON as it is, a lambda's value.
        {"Shop.even", {4}, "true", nullptr},
        {"Shop.find", {"oil"}, "1", nullptr},
        {"Shop.find", {"dates"}, "null", nullptr},
        {"Shop.restock", {21}, "42", nullptr},
        {"Shop.restock", {Json(2147483648.0)}, nullptr, "argument 1 must be within -2147483648..2147483647"},
    };
    for (const BindCase& c : cases) {
        std::string line = c.op;
        for (const Json& a : c.args) line += " " + a.dump();
        SCOPED_TRACE(line);
        const int calls = shop.calls;
        if (c.result) {
            EXPECT_EQ(run(reg, c.op, c.args).dump(), c.result);
        } else {
            try {
                run(reg, c.op, c.args);
                ADD_FAILURE() << "accepted";
            } catch (const eng::ArgError& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            EXPECT_EQ(shop.calls, calls) << "a refused call runs nothing";
        }
    }
}

TEST_F(RegistryBind, CallsReachTheManagerWithTheParsedValues) {
    run(reg, "Shop.add", {3, true});
    EXPECT_EQ(shop.stock, 6);
    EXPECT_EQ(run(reg, "Shop.count", {}).asInt(), 6);
    run(reg, "Shop.addOnce", {4});
    EXPECT_EQ(shop.stock, 10) << "the default false: added once";
    EXPECT_EQ(run(reg, "Shop.report", {}).dump(), "{\"stock\":10}");
    run(reg, "Shop.name", {"olive"});
    EXPECT_EQ(shop.last, "olive");

    run(reg, "Shop.zone", {"figs"});
    EXPECT_EQ(shop.stock, 101) << "figs is kind 1; blink defaults to false, loud to true";
    run(reg, "Shop.zone", {2, true, false});
    EXPECT_EQ(shop.stock, 210);

    run(reg, "Shop.sell", {"oil", 5});
    run(reg, "Shop.sell", {3, 4, 2});
    run(reg, "Shop.sell", {1, 2, 1});
    EXPECT_EQ(shop.stalls[1].sold, 7) << "both sales reached the shop's own oil stall";
    EXPECT_EQ(shop.stalls[0].sold, 1);

    shop.stalls.push_back({"wine", 5, 6});
    EXPECT_EQ(run(reg, "Shop.signAt", {2}).dump(), "\"wine\"") << "the range grew with the list";
    shop.stalls.clear();
    EXPECT_THROW(run(reg, "Shop.signAt", {0}), eng::ArgError) << "nothing to pick from an empty list";
}

TEST_F(RegistryBind, MoreNotesThanParametersIsAMistakeFoundAtStart) {
    EXPECT_THROW(reg.bind("Shop.count", &Shop::count, {eng::named("x")}), std::logic_error);
    EXPECT_THROW(reg.bind("Shop.name", &Shop::name, {{}, eng::orElse(1)}), std::logic_error);
}

}  // namespace
