// Drives emulated cameras from several threads through random operations, and reports what the process holds.
// Usage: kovra_stress --seconds N | --images N

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "stress/Station.h"
#include "support/ScopedEnv.h"

namespace Kovra::Test {
namespace {

constexpr size_t kCameras = 3;
constexpr unsigned int kThreads = 6;
constexpr unsigned int kSeed = 20240611;
constexpr int kRounds = 10;

using Clock = std::chrono::steady_clock;

struct Goal {
    double seconds = 0;
    double images = 0;
};

long CountEntries(const char* folder) {
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

long ResidentKiB() {
    long size = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

class Soak {
public:
    explicit Soak(Goal goal) : m_goal(goal) {
        for (size_t number = 0; number < kCameras; ++number) {
            m_stations.emplace_back(number);
        }
    }

    /// The cameras live through all rounds, so that whatever they lose adds up.
    void Run() {
        std::printf("%8s %12s %10s %12s %9s %8s %8s %13s %8s %12s\n", "seconds", "images", "grabs", "events",
                    "removals", "deeds", "visits", "resident KiB", "threads", "descriptors");
        for (int round = 1; round <= kRounds; ++round) {
            RunRound(round);
            std::printf("%8.0f %12" PRIu64 " %10" PRIu64 " %12" PRIu64 " %9" PRIu64 " %8" PRIu64 " %8" PRIu64
                        " %13ld %8ld %12ld\n",
                        Seconds(), Sum(&Station::Images), Sum(&Station::Grabs), Sum(&Station::Events),
                        Sum(&Station::Removals), Sum(&Station::Deeds), Sum(&Station::Visits), ResidentKiB(),
                        CountEntries("/proc/self/task"), CountEntries("/proc/self/fd"));
            std::fflush(stdout);
        }
        if (Sum(&Station::Images) == 0) {
            Fail("no image was grabbed");
        }
    }

private:
    void RunRound(int round) {
        const double share = static_cast<double>(round) / kRounds;
        std::vector<std::jthread> threads;
        for (unsigned int index = 0; index < kThreads; ++index) {
            threads.emplace_back([this, share, seed = kSeed + static_cast<unsigned int>(round) * kThreads + index] {
                std::mt19937 random(seed);
                while (Seconds() < m_goal.seconds * share ||
                       static_cast<double>(Sum(&Station::Images)) < m_goal.images * share) {
                    std::next(m_stations.begin(), static_cast<long>(random() % kCameras))->DoSomething(random);
                }
            });
        }
    }

    double Seconds() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }

    uint64_t Sum(uint64_t (Station::*count)() const) const {
        uint64_t sum = 0;
        for (const Station& station : m_stations) {
            sum += (station.*count)();
        }
        return sum;
    }

    const Goal m_goal;
    const Clock::time_point m_start = Clock::now();
    std::list<Station> m_stations;
};

}  // namespace
}  // namespace Kovra::Test

int main(int argc, char** argv) {
    using namespace Kovra::Test;

    const std::string_view option = argc == 3 ? argv[1] : "";
    if (option != "--seconds" && option != "--images") {
        std::fprintf(stderr, "Usage: %s --seconds N | --images N\n", argv[0]);
        return 2;
    }
    Goal goal;
    (option == "--seconds" ? goal.seconds : goal.images) = std::stod(argv[2]);

    const ScopedEnv cameras("KOVRA_EMULATED_CAMERAS", std::to_string(kCameras));
    const long descriptors = CountEntries("/proc/self/fd");
    {
        const Kovra::KovraAutoInitTerm library;
        Soak(goal).Run();
    }
    if (CountEntries("/proc/self/fd") != descriptors) {
        Fail("descriptors were left open");
    }
}
