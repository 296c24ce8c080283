// The benchmark runner: every benchmark in a temporary folder of its own, the game's log kept
// out of the output, a non-zero exit when a benchmark reports an error, and at the end the
// budgets of the house guide with this run's figures. The platform serializer is timed on the
// same graph in the same run when Mono is installed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& dirs() {
    static std::vector<std::string> d;
    return d;
}

// Every figure of the run, by benchmark name (the last repetition's or the median).
struct Figure {
    double realNs = 0;  // per iteration
    std::map<std::string, double> counters;
};

class Collector : public benchmark::ConsoleReporter {
  public:
    int errors = 0;
    std::map<std::string, Figure> figures;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) {
                ++errors;
                continue;
            }
            const bool aggregate = r.run_type == Run::RT_Aggregate;
            if (aggregate && r.aggregate_name != "median") continue;
            Figure f;
            f.realNs = r.GetAdjustedRealTime() * toNs(r.time_unit);
            for (auto& [k, c] : r.counters) f.counters[k] = c.value;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            if (!aggregate && figures.count(name)) continue;  // keep the median when there is one
            figures[name] = f;
        }
        ConsoleReporter::ReportRuns(runs);
    }

  private:
    static double toNs(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kSecond:
                return 1e9;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kMicrosecond:
                return 1e3;
            default:
                return 1;
        }
    }
};

std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// The platform serializer's encode and decode of the benchmark city, in ms; false without Mono.
bool monoTimes(double& encMs, double& decMs) {
    if (run("command -v mcs >/dev/null 2>&1 && command -v mono >/dev/null 2>&1 && echo yes").empty())
        return false;
    const std::string dir = bench::tempDir("mono");
    const std::string sav = dir + "/city2500.sav", exe = dir + "/Oikist.exe";
    if (!std::getenv("OIKIST_BENCH_SAVE_OUT")) return false;
    std::error_code ec;
    fs::copy_file(std::getenv("OIKIST_BENCH_SAVE_OUT"), sav, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    run("mcs -nologo -out:'" + exe + "' '" + std::string(OIKIST_SOURCE_DIR) +
        "/tests/interop/SaveInterop.cs' >/dev/null 2>&1");
    std::istringstream in(run("mono '" + exe + "' bench '" + sav + "' 20 2>/dev/null"));
    std::string k1, k2;
    return static_cast<bool>(in >> k1 >> encMs >> k2 >> decMs) && k1 == "encode_ms";
}

struct Row {
    std::string work, budget, figure;
    int met;  // 1 met, 0 not met, -1 not measured
};

void printBudgets(const std::map<std::string, Figure>& f) {
    auto has = [&](const char* n) { return f.count(n) > 0; };
    auto us = [&](const char* n) { return f.at(n).realNs / 1e3; };
    auto counter = [&](const char* n, const char* c) {
        auto it = f.at(n).counters.find(c);
        return it == f.at(n).counters.end() ? NAN : it->second;
    };
    auto fmt = [](const char* pattern, double v) {
        char b[64];
        std::snprintf(b, sizeof b, pattern, v);
        return std::string(b);
    };
    std::vector<Row> rows;
    auto add = [&](const std::string& work, const std::string& budget, bool measured, double v,
                   const char* pattern, bool met) {
        rows.push_back({work, budget, measured ? fmt(pattern, v) : "not measured", measured ? int(met) : -1});
    };
    const bool m25 = has("BM_CityLifeMonth/2500"), m16 = has("BM_CityLifeMonth/16000");
    add("month end, 2,500 buildings", "<= 60 us", m25, m25 ? us("BM_CityLifeMonth/2500") : 0, "%.1f us",
        m25 && us("BM_CityLifeMonth/2500") <= 60);
    const double growth =
        m25 && m16 ? (us("BM_CityLifeMonth/16000") / 16000) / (us("BM_CityLifeMonth/2500") / 2500) : 0;
    add("month end, cost per building 16,000 / 2,500", "<= 1.2x", m25 && m16, growth, "%.2fx", growth <= 1.2);
    const bool enc = has("BM_SaveEncode2500"), dec = has("BM_SaveDecode2500");
    add("save encode, 2,500 buildings", "<= 150 us", enc, enc ? us("BM_SaveEncode2500") : 0, "%.1f us",
        enc && us("BM_SaveEncode2500") <= 150);
    add("save decode, 2,500 buildings", "<= 300 us", dec, dec ? us("BM_SaveDecode2500") : 0, "%.1f us",
        dec && us("BM_SaveDecode2500") <= 300);
    double monoEnc = 0, monoDec = 0;
    const bool mono = (enc || dec) && monoTimes(monoEnc, monoDec);
    add("encode against the platform serializer", ">= 150x", mono && enc,
        enc && mono ? monoEnc * 1e3 / us("BM_SaveEncode2500") : 0, "%.0fx",
        enc && mono && monoEnc * 1e3 / us("BM_SaveEncode2500") >= 150);
    add("decode against the platform serializer", ">= 80x", mono && dec,
        dec && mono ? monoDec * 1e3 / us("BM_SaveDecode2500") : 0, "%.0fx",
        dec && mono && monoDec * 1e3 / us("BM_SaveDecode2500") >= 80);
    if (mono)
        std::printf("platform serializer (Mono) on the same graph: encode %.2f ms, decode %.2f ms\n", monoEnc,
                    monoDec);
    const bool disk = has("BM_SaveToDisk2500");
    const double share = disk ? counter("BM_SaveToDisk2500", "gameThreadCpuMs") : 0;
    const double shareWall = disk ? counter("BM_SaveToDisk2500", "gameThreadMs") : 0;
    add("save to disk: the game thread's share (CPU)", "<= 0.3 ms", disk, share, "%.3f ms", share <= 0.3);
    add("save to disk: the game thread's share (wall)", "<= 0.3 ms", disk, shareWall, "%.3f ms",
        shareWall <= 0.3);
    const bool p49 = has("BM_HeadlessPlayYear"), p500 = has("BM_HeadlessPlayYear500");
    const double y49 = p49 ? counter("BM_HeadlessPlayYear", "gameYears/s") : 0;
    const double y500 = p500 ? counter("BM_HeadlessPlayYear500", "gameYears/s") : 0;
    add("headless play with saves, 49 buildings", ">= 100 game years/s", p49, y49, "%.0f years/s",
        y49 >= 100);
    add("headless play with saves, 500 buildings", ">= 30 game years/s", p500, y500, "%.0f years/s",
        y500 >= 30);
    if (p49 && has("BM_HeadlessPlayYearNoFlush"))
        std::printf("headless play, 49 buildings, writes not flushed (anchor): %.0f years/s (%.2fx)\n",
                    counter("BM_HeadlessPlayYearNoFlush", "gameYears/s"),
                    y49 / counter("BM_HeadlessPlayYearNoFlush", "gameYears/s"));

    std::printf("\n%-46s %-22s %-16s %s\n", "budget", "target", "this run", "");
    for (const Row& r : rows)
        std::printf("%-46s %-22s %-16s %s\n", r.work.c_str(), r.budget.c_str(), r.figure.c_str(),
                    r.met < 0 ? "-" : (r.met ? "met" : "NOT MET"));
}

}  // namespace

namespace bench {

std::string tempDir(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / ("oikist-bench-" + name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a temporary folder for %s\n", name.c_str());
        std::exit(2);
    }
    dirs().push_back(pattern);
    return pattern;
}

}  // namespace bench

int main(int argc, char** argv) {
    // The game's log would interleave with the results; a benchmark that fails says so itself.
    // OIKIST_BENCH_LOG=1 keeps it, to see why a benchmark failed.
    if (!std::getenv("OIKIST_BENCH_LOG")) eng::setLogSink([](const std::string&) {});
    const std::string saveOut = bench::tempDir("graph") + "/city2500.sav";
    if (!std::getenv("OIKIST_BENCH_SAVE_OUT")) ::setenv("OIKIST_BENCH_SAVE_OUT", saveOut.c_str(), 0);
    // Repetitions of different benchmarks run in a shuffled order: a ratio of two of them (the
    // month at 16,000 buildings over the month at 2,500) then compares figures taken under the
    // same load, not one taken before a neighbour's build started and one after.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given |= std::string(argv[i]).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    if (!given) args.insert(args.begin() + 1, interleave.data());
    args.push_back(nullptr);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printBudgets(reporter.figures);
    benchmark::Shutdown();
    for (const std::string& d : dirs()) {
        std::error_code ec;
        fs::remove_all(d, ec);
    }
    if (reporter.errors) std::fprintf(stderr, "%d benchmark(s) reported an error\n", reporter.errors);
    return reporter.errors ? 1 : 0;
}
