/*
 * Times a CKovraDataContainer against plain file access and at two image sizes. The file
 * benchmarks write or read 64 MiB through the container and through stdio, both starting from a
 * SavedImage. The others build containers over a grab record or over a camera's result, in
 * batches, for a small and a large image. The Ratio objects at the end refer to these runs by
 * their registered names, arguments included, so both must change together.
 */
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <genicam/Pointer.h>
#include <kovra/InstantCamera.h>
#include <kovra/KovraBase.h>
#include <kovra/KovraDataContainer.h>
#include <kovra/Result.h>

#include "Ratio.h"
#include "imagedata/Payloads.h"
#include "support/EmulatedCamera.h"
#include "support/TempDir.h"

namespace Kovra::Bench {
namespace {

constexpr size_t kLargeImage = 64 << 20;

// Members initialise in the order they are declared: the container needs pixels and the file needs
// folder, and the constructor's body saves once all four exist.
struct SavedImage {
    SavedImage() { container.Save(file.c_str()); }

    std::string pixels = std::string(kLargeImage, 'x');
    CKovraDataContainer container{Test::MakeRecord(pixels)};
    Test::TempDir folder;
    std::filesystem::path file = folder.Path() / "image.gendc";
};

/// Times writing a new file. Overwriting one would mostly time the file system, which then waits for the disk.
void TimeWriting(benchmark::State& state, const auto& write) {
    const SavedImage image;
    for (auto _ : state) {
        state.PauseTiming();
        // The first pass removes the file that SavedImage saved, later ones what write left.
        std::filesystem::remove(image.file);
        state.ResumeTiming();
        write(image);
    }
}

void PlainWrite(benchmark::State& state) {
    TimeWriting(state, [&](const SavedImage& image) {
        std::FILE* const file = std::fopen(image.file.c_str(), "wb");
        if (std::fwrite(image.pixels.data(), 1, kLargeImage, file) != kLargeImage) {
            state.SkipWithError("short write");
        }
        std::fclose(file);
    });
}

void SaveContainer(benchmark::State& state) {
    TimeWriting(state, [](const SavedImage& image) { image.container.Save(image.file.c_str()); });
}

void PlainRead(benchmark::State& state) {
    const SavedImage image;
    for (auto _ : state) {
        // Left uninitialised, so that the baseline spends no time on zeroing bytes that fread
        // overwrites.
        const auto memory = std::make_unique_for_overwrite<char[]>(kLargeImage);
        std::FILE* const file = std::fopen(image.file.c_str(), "rb");
        if (std::fread(memory.get(), 1, kLargeImage, file) != kLargeImage) {
            state.SkipWithError("short read");
        }
        std::fclose(file);
    }
}

void LoadContainer(benchmark::State& state) {
    const SavedImage image;
    for (auto _ : state) {
        const CKovraDataContainer container(image.file.c_str());
        benchmark::DoNotOptimize(container);
    }
}

// One container takes a few tens of nanoseconds, too little to time against a goal of a tenth.
void TimeContainerOver(benchmark::State& state, const auto& grab) {
    constexpr int kBatch = 100;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            const CKovraDataContainer container(grab);
            benchmark::DoNotOptimize(container);
        }
    }
}

void ContainerOverRecord(benchmark::State& state) {
    std::string pixels(static_cast<size_t>(state.range(0)), 'x');
    TimeContainerOver(state, Test::MakeRecord(pixels));
}

/// The argument is the side of a square image.
void ContainerOverResult(benchmark::State& state) {
    // Declared first and so destroyed last, after the camera and the result.
    const KovraAutoInitTerm library;
    CInstantCamera camera(Test::CreateEmulatedCamera());
    camera.Open();
    for (const char* side : {"Width", "Height"}) {
        GenApi::CIntegerPtr(camera.GetNodeMap().GetNode(side))->SetValue(state.range(0));
    }
    CGrabResultPtr result;
    if (!camera.GrabOne(10'000, result)) {
        // With the error set, the timed loop below ends without a pass, so no container is built
        // over the missing result.
        state.SkipWithError("the grab failed");
    }
    TimeContainerOver(state, result);
}

BENCHMARK(PlainWrite)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SaveContainer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadContainer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ContainerOverRecord)->Arg(64)->Arg(kLargeImage);
// At one byte a pixel, side 8 gives 8 * 8 = 64 bytes and side 4096 gives 16,777,216, or 16 MiB.
BENCHMARK(ContainerOverResult)->Arg(8)->Arg(4096);

const Ratio kSave("Saving a 64 MiB image / a plain write", "SaveContainer", "PlainWrite", 1.25);
const Ratio kLoad("Loading a 64 MiB image / a plain read into new memory", "LoadContainer", "PlainRead", 1.25);
// The large record has 1,048,576 times the pixels of the small one, so copying them would far
// exceed 1.1.
const Ratio kOverRecord("A container over a grab record of 64 MiB / of 64 bytes", "ContainerOverRecord/67108864",
                        "ContainerOverRecord/64", 1.1);
const Ratio kOverResult("A container over a camera's result of 16 MiB / of 64 bytes", "ContainerOverResult/4096",
                        "ContainerOverResult/8", 1.1);

}  // namespace
}  // namespace Kovra::Bench
