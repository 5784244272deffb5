#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/circular_buffer.hpp>

#include <kovra/Kovra.h>

#include "LoopbackDevice.h"
#include "Ratio.h"
#include "support/EmulatedCamera.h"
#include "support/ScopedEnv.h"

namespace Kovra::Bench {
namespace {

constexpr size_t kSmallImage = 64;
constexpr size_t kLargeImage = size_t{16} << 20;

// Enough cameras for the benchmark with the most threads, each of which grabs from one of its own.
const Test::ScopedEnv kEmulatedCameras("KOVRA_EMULATED_CAMERAS", "4");

/// One direction of the bare pair.
class TokenQueue {
public:
    void Put(int token) {
        {
            const std::lock_guard lock(m_mutex);
            m_tokens.push_back(token);
        }
        m_filled.notify_one();
    }

    int Take() {
        std::unique_lock lock(m_mutex);
        m_filled.wait(lock, [&] { return !m_tokens.empty(); });
        const int token = m_tokens.front();
        m_tokens.pop_front();
        return token;
    }

private:
    std::mutex m_mutex;  // Guards m_tokens.
    std::condition_variable m_filled;
    boost::circular_buffer<int> m_tokens{64};
};

/// The least that a grab can cost: two threads that pass tokens round.
void BarePair(benchmark::State& state, int tokens) {
    constexpr int kEnd = -1;
    TokenQueue empty;
    TokenQueue filled;
    const std::jthread engine([&] {
        for (int token = empty.Take(); token != kEnd; token = empty.Take()) {
            filled.Put(token);
        }
    });
    for (int token = 0; token < tokens; ++token) {
        empty.Put(token);
    }
    for (auto _ : state) {
        empty.Put(filled.Take());
    }
    empty.Put(kEnd);
}

enum class Priority { Ordinary, RealTime };

void SetEnginePriority(CInstantCamera& camera, int priority) {
    // The camera offers only raised priorities.
    CIntegerParameter(camera.GetInstantCameraNodeMap(), "GrabEngineThreadPriority_Min").SetValue(priority);
    camera.InternalGrabEngineThreadPriorityOverride = true;
    camera.InternalGrabEngineThreadPriority = priority;
}

void Grab(benchmark::State& state, int buffers, size_t imageSize, Priority priority) {
    const KovraAutoInitTerm library;
    LoopbackDevice device(imageSize);
    CInstantCamera camera(&device, Cleanup_None);
    camera.RegisterConfiguration(nullptr, RegistrationMode_ReplaceAll, Cleanup_None);
    camera.MaxNumBuffer = buffers;
    if (priority == Priority::Ordinary) {
        SetEnginePriority(camera, GetRTThreadPriority(GetCurrentThreadHandle()));
    }
    state.SetLabel("engine priority " + std::to_string(camera.InternalGrabEngineThreadPriority()));

    camera.StartGrabbing();
    CGrabResultPtr result;
    for (auto _ : state) {
        camera.RetrieveResult(5000, result);
        benchmark::DoNotOptimize(result->GetBuffer());
    }
}

constexpr int kHandlers = 1000;

/// Counts its calls, so that none can be left out.
struct CountingHandler : CImageEventHandler {
    void OnImageGrabbed(CInstantCamera& /*camera*/, const CGrabResultPtr& /*grabResult*/) override {
        benchmark::DoNotOptimize(++calls);
    }
    uint64_t calls = 0;
};

/// The time per handler of a retrieval that tells kHandlers image handlers, as the camera tells them: so it holds a
/// thousandth of the retrieval as well.
void ImageHandlerCall(benchmark::State& state) {
    const KovraAutoInitTerm library;
    LoopbackDevice device(kSmallImage);
    // They outlive the camera, which deregisters them.
    std::vector<CountingHandler> handlers(kHandlers);
    CInstantCamera camera(&device, Cleanup_None);
    camera.RegisterConfiguration(nullptr, RegistrationMode_ReplaceAll, Cleanup_None);
    SetEnginePriority(camera, GetRTThreadPriority(GetCurrentThreadHandle()));
    for (CountingHandler& handler : handlers) {
        camera.RegisterImageEventHandler(&handler, RegistrationMode_Append, Cleanup_None);
    }

    camera.StartGrabbing();
    CGrabResultPtr result;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        camera.RetrieveResult(5000, result);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() / kHandlers);
    }
}

/// The baseline: the same handlers told of one result by a bare loop of virtual calls, as an exception would end it.
void BareHandlerCall(benchmark::State& state) {
    const KovraAutoInitTerm library;
    LoopbackDevice device(kSmallImage);
    CInstantCamera camera(&device, Cleanup_None);
    camera.RegisterConfiguration(nullptr, RegistrationMode_ReplaceAll, Cleanup_None);
    std::vector<CountingHandler> handlers(kHandlers);
    std::vector<CImageEventHandler*> listed;
    for (CountingHandler& handler : handlers) {
        listed.push_back(&handler);
    }
    CGrabResultPtr result;
    camera.GrabOne(5000, result);
    void (CImageEventHandler::*const operation)(CInstantCamera&, const CGrabResultPtr&) =
        &CImageEventHandler::OnImageGrabbed;

    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (CImageEventHandler* const handler : listed) {
            benchmark::DoNotOptimize(handler);
            (handler->*operation)(camera, result);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() / kHandlers);
    }
}

/// Through the emulator, as users grab: one camera on each benchmark thread, at ordinary priority. A larger image gives
/// each camera work of its own, drawing the pixels, which cameras on other cores do at the same time.
void GrabFromEmulator(benchmark::State& state, int buffers, int64_t width, int64_t height) {
    const KovraAutoInitTerm library;
    CInstantCamera camera(Test::CreateEmulatedCamera(static_cast<size_t>(state.thread_index())));
    camera.Open();
    CIntegerParameter(camera.GetNodeMap(), "Width").SetValue(width);
    CIntegerParameter(camera.GetNodeMap(), "Height").SetValue(height);
    camera.MaxNumBuffer = buffers;
    SetEnginePriority(camera, GetRTThreadPriority(GetCurrentThreadHandle()));

    camera.StartGrabbing();
    CGrabResultPtr result;
    for (auto _ : state) {
        camera.RetrieveResult(5000, result);
        benchmark::DoNotOptimize(result->GetBuffer());
    }
}

/// Reports the processor time of all threads, or else the time on the clock.
void WaitForTrigger(benchmark::State& state, bool processorTime) {
    const KovraAutoInitTerm library;
    CInstantCamera camera(Test::CreateEmulatedCamera());
    camera.Open();
    CEnumParameter(camera.GetNodeMap(), "TriggerMode").SetValue("On");
    camera.StartGrabbing();

    CGrabResultPtr result;
    for (auto _ : state) {
        const std::clock_t used = std::clock();
        const auto start = std::chrono::steady_clock::now();
        camera.RetrieveResult(200, result, TimeoutHandling_ReturnFalse);
        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(processorTime ? static_cast<double>(std::clock() - used) / CLOCKS_PER_SEC
                                             : waited.count());
    }
}

BENCHMARK_CAPTURE(BarePair, 10, 10)->UseRealTime();
BENCHMARK_CAPTURE(BarePair, 1, 1)->UseRealTime();
BENCHMARK_CAPTURE(Grab, 10, 10, kSmallImage, Priority::Ordinary)->UseRealTime();
BENCHMARK_CAPTURE(Grab, 1, 1, kSmallImage, Priority::Ordinary)->UseRealTime();
BENCHMARK_CAPTURE(Grab, 10_realtime, 10, kSmallImage, Priority::RealTime)->UseRealTime();
BENCHMARK_CAPTURE(Grab, 1_realtime, 1, kSmallImage, Priority::RealTime)->UseRealTime();
BENCHMARK_CAPTURE(Grab, 10_large, 10, kLargeImage, Priority::Ordinary)->UseRealTime();
// The manual time is a thousandth of the time on the clock: a count of iterations keeps the run short.
BENCHMARK(ImageHandlerCall)->UseManualTime()->Iterations(4000);
BENCHMARK(BareHandlerCall)->UseManualTime()->Iterations(4000);
BENCHMARK_CAPTURE(GrabFromEmulator, 10, 10, 64, 64)->UseRealTime();
BENCHMARK_CAPTURE(GrabFromEmulator, 10_vga, 10, 640, 480)->UseRealTime();
BENCHMARK_CAPTURE(GrabFromEmulator, 10_vga_two_cameras, 10, 640, 480)->UseRealTime()->Threads(2);
BENCHMARK_CAPTURE(GrabFromEmulator, 10_vga_four_cameras, 10, 640, 480)->UseRealTime()->Threads(4);
BENCHMARK_CAPTURE(WaitForTrigger, processor, true)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(WaitForTrigger, clock, false)->UseManualTime()->Iterations(1);

const Ratio kRatios[] = {
    {"Time per image, 10 buffers / two bare threads", "Grab/10", "BarePair/10", 1.5},
    {"Time per image, 1 buffer / two bare threads", "Grab/1", "BarePair/1", 1.5},
    {"Time per image, 10 buffers, default engine priority / two bare threads", "Grab/10_realtime", "BarePair/10"},
    {"Time per image, 1 buffer, default engine priority / two bare threads", "Grab/1_realtime", "BarePair/1"},
    {"Time per image, 16 MiB / 64 bytes", "Grab/10_large", "Grab/10"},
    {"Total rate through the emulator, 640 x 480 Mono8, 2 cameras / 1 camera", "GrabFromEmulator/10_vga",
     "GrabFromEmulator/10_vga_two_cameras"},
    {"Total rate through the emulator, 640 x 480 Mono8, 4 cameras / 1 camera", "GrabFromEmulator/10_vga",
     "GrabFromEmulator/10_vga_four_cameras"},
    {"Time per image through the emulator, 64 x 64 Mono8, 10 buffers / two bare threads", "GrabFromEmulator/10",
     "BarePair/10", 2.5},
    {"Waiting for a trigger, processor time / time on the clock", "WaitForTrigger/processor", "WaitForTrigger/clock"},
    {"One image handler's call by the camera, a thousandth of the retrieval included / a bare virtual call",
     "ImageHandlerCall", "BareHandlerCall"},
};

}  // namespace
}  // namespace Kovra::Bench
