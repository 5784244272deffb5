/*
 * Times reads, writes and construction of parameters and relates them to the benchmarks
 * RecursiveMutex and FindCameraNode. The first three benchmarks load a map of 1000 generated
 * features plus some written by hand, attach one parameter before the timed loop and call it
 * through an interface reference from Opaque. The last one constructs its parameter inside the
 * loop, on the map of the camera description.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <kovra/EnumParameterT.h>
#include <kovra/FloatParameter.h>
#include <kovra/IntegerParameter.h>

#include "CameraDescription.h"
#include "Ratio.h"
#include "support/NodeMaps.h"

namespace Kovra::Bench {
namespace {

constexpr int kFeatures = 1000;
constexpr int kEntries = 70;

// Has no enumerators, but its fixed underlying type lets any int be cast to it, as the benchmark
// does with its counter.
enum SourceEnums : int {};

class SourceParameter : public CEnumParameterT<SourceEnums> {
public:
    SourceParameter() {
        // The entries point into these strings. If the vector had to grow, it would move them, and
        // pointers to text kept inside a short string object would dangle.
        m_names.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            const std::string& name = m_names.emplace_back("Entry" + std::to_string(i));
            // The size includes the terminating null: "Entry7" gives 6 + 1 = 7.
            m_entries[i] = {name.c_str(), name.size() + 1};
        }
    }

    const Table_t& GetTable() const override { return m_table; }

private:
    std::vector<std::string> m_names;
    TableEntry_t m_entries[kEntries];
    Table_t m_table{m_entries, kEntries};
};

// As on a camera, the width can be locked, takes its maximum from a formula, and feeds another.
const std::string kImageFeatures = R"(
    <Integer Name="Width">
        <pIsLocked>Locked</pIsLocked><Value>64</Value><Min>16</Min><pMax>WidthMax</pMax><Inc>4</Inc>
    </Integer>
    <Integer Name="OffsetX"><Value>0</Value></Integer>
    <IntSwissKnife Name="WidthMax"><pVariable Name="X">OffsetX</pVariable><Formula>4096 - X</Formula></IntSwissKnife>
    <IntSwissKnife Name="PayloadSize"><pVariable Name="W">Width</pVariable><Formula>W * 480</Formula></IntSwissKnife>)";

Test::NodeMapPtr LoadCamera() {
    const std::string source =
        Test::DescribeFeature("Enumeration", "Source", Test::DescribeEntries(kEntries) + "<Value>0</Value>");
    std::string description = Test::GenerateDescription(kFeatures);
    // Inserting before the last closing tag puts the features inside the root element. Without
    // that tag, rfind would give npos and insert would throw std::out_of_range.
    description.insert(description.rfind("</RegisterDescription>"), kImageFeatures + source);
    return Test::LoadNodeMap(description);
}

// Hides the parameter's class from the optimiser, as a member of a parameter set does.
template <class Interface>
Interface& Opaque(Interface& parameter) {
    Interface* pointer = &parameter;
    // The pointer goes in as a modifiable lvalue, so the compiler must assume that it has changed
    // and can't resolve virtual calls through it in advance.
    benchmark::DoNotOptimize(pointer);
    return *pointer;
}

void IntegerParameterRead(benchmark::State& state) {
    const Test::NodeMapPtr map = LoadCamera();
    CIntegerParameter parameter(*map, "Width");
    auto& width = Opaque<IIntegerEx>(parameter);
    for (auto _ : state) {
        benchmark::DoNotOptimize(width.GetValue());
    }
}

void IntegerParameterWrite(benchmark::State& state) {
    const Test::NodeMapPtr map = LoadCamera();
    CIntegerParameter parameter(*map, "Width");
    auto& width = Opaque<IIntegerEx>(parameter);
    int64_t value = 64;
    for (auto _ : state) {
        // Alternates between 192 and 64, so each write changes the value. Both fit the feature: at
        // least 16, below 4096 - 0, and whole steps of 4 from the minimum, as (192 - 16) / 4 = 44.
        value ^= 128;
        width.SetValue(value);
    }
}

// Goes round all entries, since the search for a name takes longer the later it stands.
void TypedEnumerationWriteAndRead(benchmark::State& state) {
    const Test::NodeMapPtr map = LoadCamera();
    SourceParameter parameter;
    parameter.Attach(*map, "Source");
    auto& source = Opaque<IEnumParameterT<SourceEnums>>(parameter);
    int value = 0;
    for (auto _ : state) {
        // Starts with 1 and goes from 69 back to 0, so the value stays within the 70 entries.
        value = (value + 1) % kEntries;
        source.SetValue(static_cast<SourceEnums>(value));
        benchmark::DoNotOptimize(source.GetValue());
    }
}

// As a program does that writes `CFloatParameter(nodeMap, "Gain").SetValue(...)` in a loop. Constructing attaches,
// and so costs at least what Attach does.
void ConstructFloatParameterByName(benchmark::State& state) {
    const Test::NodeMapPtr map = Test::LoadNodeMap(DescribeCamera());
    for (auto _ : state) {
        const char* name = kCameraFloat;
        // Keeps the compiler from using its knowledge of the literal, such as its length, to do
        // part of the lookup in advance.
        benchmark::DoNotOptimize(name);
        const CFloatParameter parameter(*map, name);
        benchmark::DoNotOptimize(parameter.IsValid());
    }
}

BENCHMARK(IntegerParameterRead);
BENCHMARK(IntegerParameterWrite);
BENCHMARK(TypedEnumerationWriteAndRead);
BENCHMARK(ConstructFloatParameterByName);

const Ratio kRatios[] = {
    {"Reading an integer parameter / a recursive mutex", "IntegerParameterRead", "RecursiveMutex", 3},
    {"A verified write of an integer parameter / a recursive mutex", "IntegerParameterWrite", "RecursiveMutex", 8},
    {"A typed write and read of a 70-entry enumeration / a recursive mutex", "TypedEnumerationWriteAndRead",
     "RecursiveMutex", 40},
    {"Constructing a float parameter by name / finding its node by a prepared name", "ConstructFloatParameterByName",
     "FindCameraNode", 2},
};

}  // namespace
}  // namespace Kovra::Bench
