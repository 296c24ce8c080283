// Building records made while playing come from slabs of the thread that makes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "construction/LbSlabs.h"
#include "gameflow/SaveJson.h"

namespace {

// More than fit in one slab, so that records of several slabs are in play.
constexpr int kMany = 2000;

std::vector<LbPtr> makeRecords(int n) {
    std::vector<LbPtr> v;
    for (int i = 0; i < n; ++i) v.push_back(newLocalBuilding());
    return v;
}

}  // namespace

// A new record holds the record's own defaults, also where the memory held other buildings
// before (their slabs were given back and taken again).
TEST(LbSlabs, NewRecordsHoldTheDefaults) {
    const std::string defaults = saves::toJson(LocalBuilding()).dump();
    for (int round = 0; round < 3; ++round) {
        std::vector<LbPtr> v = makeRecords(kMany);
        for (size_t i = 0; i < v.size(); ++i) {
            ASSERT_EQ(saves::toJson(*v[i]).dump(), defaults) << "round " << round << ", record " << i;
            ASSERT_EQ(v[i]->popSlot, 0u);
            // Leave every byte of this round's records changed for the next round to find.
            LocalBuilding& lb = *v[i];
            lb.type = lb.variant = lb.xPos = lb.zPos = lb.tradeCity = lb.unhappy = 0xAB;
            lb.placed = lb.constCompleted = lb.ruins = lb.onFire = lb.financeUnhappy = true;
            lb.employed = lb.active = false;
            lb.constructionCompletionMonth = lb.nextProduction = lb.lastTradePartnerSelection = 12345;
            lb.yPos = 7.5f;
            lb.popSlot = 99;
            lb.id = "a building id too long for the string to keep inline";
        }
    }
}

// The month walks every record and reads only its first kLbMonthBytes: those must never cross a
// cache line, in any slab, wherever in the slab the record lies.
TEST(LbSlabs, MonthFieldsOfEveryRecordLieInOneCacheLine) {
    std::vector<LbPtr> v = makeRecords(kMany);
    for (size_t i = 0; i < v.size(); ++i) {
        const auto at = reinterpret_cast<uintptr_t>(v[i].get());
        ASSERT_LE(at % 64 + kLbMonthBytes, 64u) << "record " << i;
    }
}

// Records made on a thread that has ended stay whole, and are dropped on other threads one at
// a time or all together (the sanitizer build checks the memory).
TEST(LbSlabs, RecordsOutliveTheThreadThatMadeThem) {
    std::vector<LbPtr> v;
    std::thread maker([&] {
        v = makeRecords(kMany);
        for (size_t i = 0; i < v.size(); ++i) v[i]->id = "building " + std::to_string(i);
    });
    maker.join();
    LbPtr first = v.front(), last = v.back();
    std::thread dropper([list = std::move(v)]() mutable { list.clear(); });
    dropper.join();
    EXPECT_EQ(first->id, "building 0");
    EXPECT_EQ(last->id, "building " + std::to_string(kMany - 1));
    first->id = "changed after the others were freed";
    first.reset();
    last->storedProduce = 3;
    std::thread lastDropper([l = std::move(last)]() mutable {
        EXPECT_EQ(l->storedProduce, 3);
        l.reset();
    });
    lastDropper.join();
    // This thread goes on making records after all that.
    std::vector<LbPtr> more = makeRecords(kMany);
    EXPECT_EQ(more.back()->tradeCity, 99);
}
