#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "Ratio.h"

namespace Kovra::Bench {
namespace {

struct RatioLine {
    std::string label;
    std::string measured;
    std::string baseline;
    std::optional<double> goal;
};

std::vector<RatioLine>& RatioLines() {
    static std::vector<RatioLine> lines;
    return lines;
}

struct FigureLine {
    std::string label;
    std::function<double()> measure;
    std::optional<double> goal;
};

std::vector<FigureLine>& FigureLines() {
    static std::vector<FigureLine> lines;
    return lines;
}

struct Spread {
    double median;
    double min;
    double max;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    const double median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {median, values.front(), values.back()};
}

/// Keeps the time of every run, in the order of the rounds, and prints a summary at the end.
class RoundsReporter : public benchmark::ConsoleReporter {
public:
    RoundsReporter() : ConsoleReporter(OO_None) {}

    bool ReportContext(const Context& context) override {
        return std::exchange(m_hasContext, true) || ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                m_failed = true;
                ConsoleReporter::ReportRuns({run});
            } else if (run.run_type == Run::RT_Iteration) {
                Record(run);
            }
        }
    }

    void Finalize() override {}

    /// Every benchmark that has run, by its full name, in the order of the first round.
    const std::vector<std::string>& Instances() const { return m_instances; }
    bool Failed() const { return m_failed; }
    /// Whether a ratio lacked one of its benchmarks.
    bool HasMissingRatio() const { return m_hasMissingRatio; }

    void PrintSummary() const {
        std::printf("\n%-60s %12s %27s\n", "Benchmark", "median", "range over the rounds");
        for (const auto& [name, times] : m_times) {
            const Spread spread = SpreadOf(times.seconds);
            const double unit = benchmark::GetTimeUnitMultiplier(times.unit);
            std::printf("%-60s %12.1f %12.1f to %-12.1f %s\n", name.c_str(), spread.median * unit, spread.min * unit,
                        spread.max * unit, benchmark::GetTimeUnitString(times.unit));
        }
        std::printf("\n%-88s %8s %17s %6s\n", "Measured / baseline, in the same round", "median", "range", "goal");
        for (const RatioLine& line : RatioLines()) {
            PrintRatio(line);
        }
        for (const FigureLine& line : FigureLines()) {
            PrintLine(line.label, m_figures.at(line.label), line.goal);
        }
    }

    /// Measures each figure once more.
    void MeasureFigures() {
        for (const FigureLine& line : FigureLines()) {
            m_figures[line.label].push_back(line.measure());
        }
    }

private:
    struct Times {
        benchmark::TimeUnit unit;
        std::vector<double> seconds;  // One per round.
    };

    void Record(const Run& run) {
        const benchmark::BenchmarkName& name = run.run_name;
        Times& times = m_times[name.args.empty() ? name.function_name : name.function_name + "/" + name.args];
        times.unit = run.time_unit;
        times.seconds.push_back(run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
        if (std::find(m_instances.begin(), m_instances.end(), run.benchmark_name()) == m_instances.end()) {
            m_instances.push_back(run.benchmark_name());
        }
    }

    // Each round's measurement is set against the baseline of the same round, so that a change of load between
    // rounds touches both.
    void PrintRatio(const RatioLine& line) const {
        const auto measured = m_times.find(line.measured);
        const auto baseline = m_times.find(line.baseline);
        // A ratio left out would read as a goal met; a filtered run leaves some out on purpose.
        if (measured == m_times.end() || baseline == m_times.end()) {
            m_hasMissingRatio = true;
            std::printf("%-88s not measured: no %s\n", line.label.c_str(),
                        (measured == m_times.end() ? line.measured : line.baseline).c_str());
            return;
        }
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(measured->second.seconds.size(), baseline->second.seconds.size()); ++i) {
            ratios.push_back(measured->second.seconds[i] / baseline->second.seconds[i]);
        }
        PrintLine(line.label, ratios, line.goal);
    }

    static void PrintLine(const std::string& label, const std::vector<double>& values, std::optional<double> goal) {
        const Spread spread = SpreadOf(values);
        std::printf("%-88s %8.2f %8.2f to %-5.2f", label.c_str(), spread.median, spread.min, spread.max);
        if (goal) {
            std::printf(" %6.3g  %s", *goal, spread.median > *goal ? "missed" : "met");
        }
        std::printf("\n");
    }

    bool m_hasContext = false;
    bool m_failed = false;
    mutable bool m_hasMissingRatio = false;
    std::map<std::string, Times> m_times;
    std::vector<std::string> m_instances;
    std::map<std::string, std::vector<double>> m_figures;  // one value for each round
};

std::string ExactPattern(const std::string& name) {
    std::string pattern = "^";
    for (const char c : name) {
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + "$";
}

/// Takes "--rounds=N" out of the arguments.
int TakeRounds(int& argc, char** argv) {
    constexpr char kOption[] = "--rounds=";
    int rounds = 7;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kOption, sizeof(kOption) - 1) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + sizeof(kOption) - 1));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return rounds;
}

/// Whether the run is to measure only some benchmarks.
bool IsFiltered(int argc, char** argv) {
    constexpr char kOption[] = "--benchmark_filter";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kOption, sizeof(kOption) - 1) == 0) {
            return true;
        }
    }
    return std::getenv("BENCHMARK_FILTER") != nullptr;
}

/// The first round finds the benchmarks. Later ones run each alone, every other round in the opposite order, so that
/// a measurement and its baseline take turns and a drifting load touches both alike.
void RunRounds(RoundsReporter& reporter, int rounds) {
    std::fprintf(stderr, "Round 1 of %d\n", rounds);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.MeasureFigures();
    const std::vector<std::string> instances = reporter.Instances();
    for (int round = 2; round <= rounds; ++round) {
        std::fprintf(stderr, "Round %d of %d\n", round, rounds);
        std::vector<std::string> order = instances;
        if (round % 2 == 0) {
            std::reverse(order.begin(), order.end());
        }
        for (const std::string& instance : order) {
            benchmark::RunSpecifiedBenchmarks(&reporter, ExactPattern(instance));
        }
        reporter.MeasureFigures();
    }
}

}  // namespace

Ratio::Ratio(std::string label, std::string measured, std::string baseline, std::optional<double> goal) {
    RatioLines().push_back({std::move(label), std::move(measured), std::move(baseline), goal});
}

Figure::Figure(std::string label, std::function<double()> measure, std::optional<double> goal) {
    FigureLines().push_back({std::move(label), std::move(measure), goal});
}

}  // namespace Kovra::Bench

/// Usage: kovra_benchmarks [--rounds=N] [Google Benchmark option...]
int main(int argc, char** argv) {
    // Until a process has had a second thread, the C library locks mutexes without atomic instructions.
    std::thread([] {}).join();

    const int rounds = Kovra::Bench::TakeRounds(argc, argv);
    const bool isFiltered = Kovra::Bench::IsFiltered(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Kovra::Bench::RoundsReporter reporter;
    Kovra::Bench::RunRounds(reporter, rounds);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return reporter.Failed() || (reporter.HasMissingRatio() && !isFiltered) ? 1 : 0;
}
