#include <cstdio>
#include <map>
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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Without repetitions there is no median, and the single run stands for it.
            if (run.error_occurred) {
                m_failed = true;
            } else if (run.aggregate_name != "median" && run.repetitions > 1) {
                continue;
            } else {
                const benchmark::BenchmarkName& name = run.run_name;
                m_seconds[name.args.empty() ? name.function_name : name.function_name + "/" + name.args] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
            ConsoleReporter::ReportRuns({run});
        }
    }

    void Finalize() override {
        std::printf("\n%-80s %8s %8s\n", "Ratio of medians", "measured", "goal");
        for (const RatioLine& line : RatioLines()) {
            if (m_seconds.contains(line.measured) && m_seconds.contains(line.baseline)) {
                const double ratio = m_seconds[line.measured] / m_seconds[line.baseline];
                std::printf("%-80s %8.2f", line.label.c_str(), ratio);
                if (line.goal) {
                    std::printf(" %8.2f%s", *line.goal, ratio > *line.goal ? "  missed" : "");
                }
                std::printf("\n");
            }
        }
    }

    bool Failed() const { return m_failed; }

private:
    std::map<std::string, double> m_seconds;
    bool m_failed = false;
};

}  // namespace

Ratio::Ratio(std::string label, std::string measured, std::string baseline, std::optional<double> goal) {
    RatioLines().push_back({std::move(label), std::move(measured), std::move(baseline), goal});
}

}  // namespace Kovra::Bench

int main(int argc, char** argv) {
    // Until a process has had a second thread, the C library locks mutexes without atomic instructions.
    std::thread([] {}).join();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Kovra::Bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
