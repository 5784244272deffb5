/*
 * Times two steps on the same camera description: loading a node map from it, and constructing a
 * parameter set and binding it to a map loaded beforehand. The ratio divides the second by the
 * first.
 */
#include <string>

#include <benchmark/benchmark.h>

#include <kovra/parametersets/UniversalCameraParams.h>

#include "CameraDescription.h"
#include "Ratio.h"
#include "support/ClientSet.h"
#include "support/NodeMaps.h"

namespace Kovra::Bench {
namespace {

void LoadCameraNodeMap(benchmark::State& state) {
    const std::string description = DescribeCamera();
    for (auto _ : state) {
        Test::NodeMapPtr nodeMap = Test::LoadNodeMap(description);
        // Keeps the destruction of the map off the clock.
        state.PauseTiming();
        nodeMap.reset();
        state.ResumeTiming();
    }
}

void ConstructAndBindCameraSet(benchmark::State& state) {
    const Test::NodeMapPtr nodeMap = Test::LoadNodeMap(DescribeCamera());
    for (auto _ : state) {
        // Built anew on each pass, so its destruction is timed too.
        Test::ClientSet<Dravek_UniversalCameraParams::CUniversalCameraParams_Params_v12_0_0> set;
        set._Initialize(nodeMap.get());
    }
}

BENCHMARK(LoadCameraNodeMap);
BENCHMARK(ConstructAndBindCameraSet);

const Ratio kBinding("Constructing and binding the camera set / loading its node map", "ConstructAndBindCameraSet",
                     "LoadCameraNodeMap", 0.5);

}  // namespace
}  // namespace Kovra::Bench
