#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Kovra::Bench {

/// Adds a line to the table that ends a run: the median real time of one benchmark over that of another.
/// Define one at namespace scope beside the benchmark. Names are as Google Benchmark prints them, less any
/// "/real_time", "/manual_time", "/iterations:", "/min_time:" or "/threads:" suffix.
struct Ratio {
    Ratio(std::string label, std::string measured, std::string baseline, std::optional<double> goal = std::nullopt);
};

/// Adds a line for a figure that is no time, such as memory over a bound, to the same table. \p measure answers it,
/// once for each round.
struct Figure {
    Figure(std::string label, std::function<double()> measure, std::optional<double> goal = std::nullopt);
};

}  // namespace Kovra::Bench
