#include "Sensor.h"

#include <algorithm>

namespace Kovra::Emulator {

Sensor::Sensor(BufferQueue& buffers, EventGrabber& events)
    : m_buffers(buffers), m_events(events), m_thread([this] { Run(); }) {}

template <class Change>
void Sensor::ChangeAndWake(Change change) {
    {
        const GenApi::MutexLock lock(m_mutex);
        change();
    }
    m_changed.notify_one();
}

Sensor::~Sensor() {
    ChangeAndWake([this]() KOVRA_REQUIRES(m_mutex) { m_isEnding = true; });
}

Settings Sensor::GetSettings() const {
    const GenApi::MutexLock lock(m_mutex);
    return m_settings;
}

void Sensor::SetSettings(const Settings& settings) {
    ChangeAndWake([&]() KOVRA_REQUIRES(m_mutex) {
        m_settings = settings;
        m_nextExposure = std::min(m_nextExposure, Clock::now() + Period());
    });
}

void Sensor::StartAcquisition() {
    ChangeAndWake([this]() KOVRA_REQUIRES(m_mutex) {
        m_isAcquiring = true;
        m_nextExposure = Clock::now();
    });
}

void Sensor::StopAcquisition() {
    ChangeAndWake([this]() KOVRA_REQUIRES(m_mutex) { m_isAcquiring = m_hasTrigger = false; });
}

bool Sensor::IsAcquiring() const {
    const GenApi::MutexLock lock(m_mutex);
    return m_isAcquiring;
}

void Sensor::Trigger() {
    ChangeAndWake([this]() KOVRA_REQUIRES(m_mutex) { m_hasTrigger = m_hasTrigger || AcceptsTrigger(); });
}

bool Sensor::IsWaitingForTrigger() const {
    const GenApi::MutexLock lock(m_mutex);
    return AcceptsTrigger();
}

// The change is in the buffer queue. Passing through the mutex makes sure that the thread either has yet to look there,
// or is already asleep and hears the call.
void Sensor::OnBufferAvailable() {
    ChangeAndWake([] {});
}

void Sensor::Run() {
    GenApi::UniqueMutexLock lock(m_mutex);
    while (!m_isEnding) {
        if (!WantsToExpose()) {
            m_changed.wait(lock.Native());
            continue;
        }
        // Without a fixed rate the next exposure is always due, which spares reading the clock twice.
        if (const Clock::time_point due = m_nextExposure; m_settings.hasFixedRate && Clock::now() < due) {
            m_changed.wait_until(lock.Native(), due);
            continue;
        }
        const bool hasBuffer = m_buffers.Claim();
        if (!hasBuffer && !MayLoseImages()) {
            m_changed.wait(lock.Native());
            continue;
        }
        const Frame frame = Expose();
        lock.Unlock();
        if (hasBuffer) {
            m_buffers.Fill(frame);
        }
        lock.Lock();
    }
}

Sensor::Clock::duration Sensor::Period() const {
    const std::chrono::duration<double> seconds(m_settings.hasFixedRate ? 1 / m_settings.frameRate : 0);
    return std::chrono::duration_cast<Clock::duration>(seconds);
}

Frame Sensor::Expose() {
    const Clock::time_point now = Clock::now();
    const Clock::duration period = Period();
    // Waking a little late must not slow the rate, and waking very late must not cause a burst.
    m_nextExposure = (now - m_nextExposure < period ? m_nextExposure : now) + period;
    m_hasTrigger = false;
    m_isAcquiring = !m_settings.isSingleFrame;

    const Frame frame{m_settings.format, ++m_lastBlockId,
                      static_cast<uint64_t>(std::chrono::nanoseconds(now.time_since_epoch()).count())};
    if (m_settings.sendsEvents) {
        m_events.Post({frame.blockId, frame.timestamp});
    }
    return frame;
}

}  // namespace Kovra::Emulator
