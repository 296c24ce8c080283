// The text table: every text can be shown, and texts with values in them are filled right.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/Texts.h"

namespace {

// Why a text cannot be shown as written, or "" when it can.
std::string unusable(std::string_view t) {
    if (t.empty()) return "is empty";
    // Position of the '<' still waiting for its '>', or -1 outside a tag. Only the sign is tested,
    // so a '<' at index 0 counts as open.
    int tagOpen = -1;
    for (size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c >= 0x80) {
            // A UTF-8 sequence: a lead byte and the continuation bytes it announces.
            const int more = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
            // In "caf\xC3" the lead byte at index 3 announces one more, and 3 + 1 reaches the size
            // 4, so the text ends too early. The test for -1 comes first because adding it to the
            // unsigned i would wrap round and could pass as an earlier index.
            if (more < 0 || i + more >= t.size()) return "has a broken UTF-8 byte";
            for (int k = 1; k <= more; ++k)
                if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80)
                    return "has a broken UTF-8 sequence";
            // Skips the continuation bytes only; the loop's own step passes the lead byte.
            i += more;
            continue;
        }
        if (c < 0x20 && c != '\n') return "has a control character";
        if (c == '<') {
            if (tagOpen >= 0) return "opens a tag inside a tag";
            tagOpen = int(i);
        }
        // A '>' outside a tag is ordinary text, so an arrow such as "-->" passes.
        if (c == '>' && tagOpen >= 0) tagOpen = -1;
    }
    if (tagOpen >= 0) return "leaves a tag open";
    const int n = txt::placeholderCount(t);
    if (n < 0) return "has a brace that is no placeholder";
    // The count comes from the highest number, not from how many placeholders there are: "{0} and
    // {2}" gives 3, and the search for {1} finds the gap.
    for (int k = 0; k < n; ++k)
        if (t.find("{" + std::to_string(k) + "}") == std::string_view::npos)
            return "skips placeholder {" + std::to_string(k) + "}, so a value would be lost";
    return "";
}

TEST(Texts, EveryTextCanBeShownAndIsKeptOnce) {
    std::map<std::string_view, std::string_view> byText;
    for (const txt::Entry& e : txt::all) {
        EXPECT_EQ(unusable(e.text), "") << e.name;
        // One wording, one name: a second copy would be left behind by the next correction.
        auto [it, fresh] = byText.emplace(e.text, e.name);
        // On a repeated text emplace keeps the earlier entry, so it->second is the name that had
        // the wording first.
        EXPECT_TRUE(fresh) << e.name << " repeats " << it->second;
    }
}

TEST(Texts, TheCheckRefusesFaultyTexts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "is empty"},
        {"Line\tbreak", "has a control character"},
        {"<size=28 Extra tax", "leaves a tag open"},
        {"<b<i>x", "opens a tag inside a tag"},
        {"caf\xC3", "has a broken UTF-8 byte"},
        {"caf\xC3(", "has a broken UTF-8 sequence"},
        {"\xFFx", "has a broken UTF-8 byte"},
        {"{0} and {2}", "skips placeholder {1}, so a value would be lost"},
        {"{name}", "has a brace that is no placeholder"},
        {"open {0", "has a brace that is no placeholder"},
        {"closed 0}", "has a brace that is no placeholder"},
        {"caf\xC3\xA9 <b>{1}</b> {0}\n", ""},
        {"\xE2\x86\x92 {0}{0}", ""},
    };
    for (const auto& [text, why] : cases) EXPECT_EQ(unusable(text), why) << text;
}

TEST(Texts, PlaceholderCountIsOneMoreThanTheHighestNumber) {
    // Checked while compiling, so placeholderCount must stay constexpr and a wrong count stops the
    // build.
    static_assert(txt::placeholderCount("none") == 0);
    static_assert(txt::placeholderCount("{0} and {0}") == 1);
    static_assert(txt::placeholderCount("{1} before {0}") == 2);
    static_assert(txt::placeholderCount("{10}") == 11);
    static_assert(txt::placeholderCount("{}") == -1);
    static_assert(txt::placeholderCount("{x}") == -1);
    static_assert(txt::placeholderCount("}") == -1);
    EXPECT_EQ(txt::placeholderCount(txt::eventInsultText), 1);
}

TEST(Texts, FormatFillsEachPlaceholderWithItsValue) {
    // Both values exist in each case; only the count passed to format limits them. With a count of
    // 1, "{0} and {1}" must leave {1} as written although ab[1] is there.
    const std::string ab[] = {"A", "B"};
    struct Case {
        std::string_view text;
        size_t values;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"{0}, {1}!", 2, "A, B!"},
        {"{1} then {0}", 2, "B then A"},
        {"{0}{0}", 1, "AA"},
        {"no values", 0, "no values"},
        {"{0} and {1}", 1, "A and {1}"},  // a missing value shows as written
        {"{a} {", 2, "{a} {"},
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(txt::format(c.text, ab, c.values), c.want) << c.text;
}

TEST(Texts, FmtFillsNumbersAndWordsAsTheOldConcatenationDid) {
    EXPECT_EQ(txt::fmt<txt::palaceExpand>(140, 12),
              "Expand palace\n<size=28>-140 <sprite=8>     -12 <sprite=4>");
    // A byte-sized number must come out as digits, not as a character. opinion + 1 is promoted to
    // int and gives -2, while opinion itself goes in as int8_t and must read -3.
    const int8_t opinion = -3;
    const std::string grey = "<color=#999>";
    EXPECT_EQ(txt::fmt<txt::opinionLoweredEffect>(std::string("spartan"), grey, opinion + 1, opinion),
              "spartan opinion lowered by 1\n<color=#999>-2  -->  -3");
    EXPECT_EQ(txt::fmt<txt::eventRequestTitle>("Lamia", std::string_view("silver")), "Lamia requests silver");
    EXPECT_EQ(txt::fmt<txt::eventGainEffect>(uint8_t{200}, "wool", "<sprite=1>", "", -1, 0L),
              "+200 wool <sprite=1>\n-1  -->  0");
}

}  // namespace
