#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <thread>

#include <genicam/Mutex.h>

#include "BufferQueue.h"
#include "EventGrabber.h"
#include "Payload.h"

namespace Kovra::Emulator {

/// All that a client can set in the camera.
struct Settings {
    ImageFormat format;
    bool isSingleFrame = false;
    bool isTriggered = false;
    bool hasFixedRate = false;
    double frameRate = 30;
    bool sendsEvents = false;

    bool IsSupported() const { return format.IsSupported() && frameRate >= 0.1 && frameRate <= 100'000; }
};

/// Takes images on a thread of its own, which sleeps whenever it cannot. Any thread may use it.
///
/// Each exposure gets the next block ID, from 1. A sensor that runs freely at a fixed rate exposes whether a buffer is
/// queued or not, as a real one does, and an image without a buffer leaves a gap in the IDs. In every other mode the
/// exposure waits for a buffer, so nothing is lost.
class Sensor {
public:
    Sensor(BufferQueue& buffers, EventGrabber& events);
    ~Sensor();

    /// New settings, which must be supported, hold from the next exposure.
    Settings GetSettings() const;
    void SetSettings(const Settings& settings);

    /// No exposure begins after a stop, but the image of an earlier one may still arrive.
    void StartAcquisition();
    void StopAcquisition();
    bool IsAcquiring() const;

    /// A trigger gives exactly one image if the sensor is waiting for one, and is ignored otherwise.
    void Trigger();
    bool IsWaitingForTrigger() const;

    /// The buffer queue may have a buffer again.
    void OnBufferAvailable();

private:
    using Clock = std::chrono::steady_clock;

    template <class Change>
    void ChangeAndWake(Change change) KOVRA_EXCLUDES(m_mutex);
    void Run();

    bool AcceptsTrigger() const KOVRA_REQUIRES(m_mutex) {
        return m_isAcquiring && m_settings.isTriggered && !m_hasTrigger;
    }
    bool WantsToExpose() const KOVRA_REQUIRES(m_mutex) {
        return m_isAcquiring && (m_hasTrigger || !m_settings.isTriggered);
    }
    bool MayLoseImages() const KOVRA_REQUIRES(m_mutex) { return m_settings.hasFixedRate && !m_settings.isTriggered; }
    Clock::duration Period() const KOVRA_REQUIRES(m_mutex);
    Frame Expose() KOVRA_REQUIRES(m_mutex);

    BufferQueue& m_buffers;
    EventGrabber& m_events;

    mutable GenApi::Mutex m_mutex;
    std::condition_variable m_changed;
    Settings m_settings KOVRA_GUARDED_BY(m_mutex);
    bool m_isAcquiring KOVRA_GUARDED_BY(m_mutex) = false;
    bool m_hasTrigger KOVRA_GUARDED_BY(m_mutex) = false;
    bool m_isEnding KOVRA_GUARDED_BY(m_mutex) = false;
    uint64_t m_lastBlockId KOVRA_GUARDED_BY(m_mutex) = 0;
    Clock::time_point m_nextExposure KOVRA_GUARDED_BY(m_mutex);

    std::jthread m_thread;
};

}  // namespace Kovra::Emulator
