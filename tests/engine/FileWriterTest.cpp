#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>

#include "engine/FileWriter.h"

namespace {

// Each write records its key and bytes; the first one can be held until the test lets it go.
struct Log {
    std::mutex m;
    std::vector<std::string> written;
    eng::FileWriter::WriteFn into(const std::string& key, bool ok = true) {
        return [this, key, ok](const std::string& bytes, std::string& why) {
            std::lock_guard<std::mutex> lock(m);
            written.push_back(key + "=" + bytes);
            if (!ok) why = "disk full";
            return ok;
        };
    }
};

TEST(FileWriter, KeepsOnlyTheNewestWaitingWriteOfAFileAndNeverReorders) {
    eng::FileWriter w;
    Log log;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    w.submit("busy", "0", [gate](const std::string&, std::string&) {
        gate.wait();
        return true;
    });
    const uint64_t a1 = w.submit("A", "1", log.into("A"));
    const uint64_t b1 = w.submit("B", "1", log.into("B", false));
    const uint64_t a2 = w.submit("A", "2", log.into("A"));
    EXPECT_LT(a1, b1);
    EXPECT_LT(b1, a2);
    release.set_value();
    w.wait(a1);  // a dropped write is settled by the one that replaced it
    w.waitIdle();
    EXPECT_EQ(log.written, (std::vector<std::string>{"B=1", "A=2"}));
    EXPECT_EQ(w.dropped(), 1u);
    const auto results = w.takeResults();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].key, "busy");
    EXPECT_EQ(results[1].key, "B");
    EXPECT_FALSE(results[1].ok);
    EXPECT_EQ(results[1].why, "disk full");
    EXPECT_EQ(results[2].ticket, a2);
    EXPECT_TRUE(results[2].ok);
    EXPECT_TRUE(w.takeResults().empty()) << "results are handed out once";
}

TEST(FileWriter, WritesWhatIsStillWaitingBeforeItStops) {
    Log log;
    {
        eng::FileWriter w;
        for (int i = 0; i < 20; ++i) w.submit("K" + std::to_string(i % 4), std::to_string(i), log.into("K"));
    }
    // The last write of each of the four files got to disk, whatever was dropped on the way.
    ASSERT_GE(log.written.size(), 4u);
    std::vector<std::string> last(log.written.end() - 4, log.written.end());
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, (std::vector<std::string>{"K=16", "K=17", "K=18", "K=19"}));
}

}  // namespace
