#include <array>
#include <span>

#include <genicam/Mutex.h>
#include <kovra/WaitObjects.h>

#include "runtime/WaitFailure.h"

namespace Kovra {
namespace {

// A set only ever appends to its members, or lets go of them all. So a wait can share the first ones without a lock.
struct Members {
    std::array<WaitObject, Platform::kMaxWaitHandles> objects;
    std::array<void*, Platform::kMaxWaitHandles> handles{};
};

// What a set held at one moment. It keeps the handles open.
struct Snapshot {
    std::shared_ptr<Members> members;
    unsigned int count = 0;

    std::span<void* const> Handles() const { return {count > 0 ? members->handles.data() : nullptr, count}; }

    void Append(const WaitObject& object) {
        if (!members) {
            members = std::make_shared<Members>();
        }
        members->objects[count] = object;
        members->handles[count] = members->objects[count];
        ++count;
    }
};

}  // namespace

// On cache lines of its own, as every wait writes to the mutex.
class alignas(64) WaitObjects::State {
public:
    Snapshot Get() const {
        const GenApi::MutexLock lock(m_mutex);
        return m_content;
    }

    void Replace(Snapshot content) {
        const GenApi::MutexLock lock(m_mutex);
        std::swap(m_content, content);
    }

    unsigned int Add(const WaitObject& object) {
        const GenApi::MutexLock lock(m_mutex);
        if (m_content.count == Platform::kMaxWaitHandles) {
            GENICAM_THROW(RuntimeException, "Exceeding maximum number of waitobjects (%d)",
                          static_cast<int>(Platform::kMaxWaitHandles));
        }
        if (!object.IsValid()) {
            GENICAM_THROW(RuntimeException, "WaitObject is not valid");
        }
        m_content.Append(object);
        return m_content.count - 1;
    }

private:
    mutable GenApi::Mutex m_mutex;
    Snapshot m_content KOVRA_GUARDED_BY(m_mutex);
};

WaitObjects::WaitObjects() : m_state(std::make_unique<State>()) {}

WaitObjects::WaitObjects(const WaitObjects& other) : WaitObjects() { *this = other; }

WaitObjects& WaitObjects::operator=(const WaitObjects& other) {
    if (this != &other) {
        const Snapshot source = other.m_state->Get();
        Snapshot copy;
        while (copy.count < source.count) {
            copy.Append(source.members->objects[copy.count]);
        }
        m_state->Replace(std::move(copy));
    }
    return *this;
}

WaitObjects::~WaitObjects() = default;

unsigned int WaitObjects::Add(const WaitObject& object) { return m_state->Add(object); }

void WaitObjects::RemoveAll() { m_state->Replace({}); }

bool WaitObjects::WaitForAll(unsigned int timeoutMs) const {
    return WaitForAllEx(timeoutMs, false) == WaitExResult_Signaled;
}

EWaitExResult WaitObjects::WaitForAllEx(unsigned int timeoutMs, bool /*alertable*/) const {
    const Snapshot snapshot = m_state->Get();
    return Outcome(Platform::WaitForAll(snapshot.Handles(), timeoutMs));
}

bool WaitObjects::WaitForAny(unsigned int timeoutMs, unsigned int* index) const {
    return WaitForAnyEx(timeoutMs, false, index) == WaitExResult_Signaled;
}

EWaitExResult WaitObjects::WaitForAnyEx(unsigned int timeoutMs, bool /*alertable*/, unsigned int* index) const {
    const Snapshot snapshot = m_state->Get();
    const Platform::WaitResult result = Platform::WaitForAny(snapshot.Handles(), timeoutMs);
    if (result.signaled && index != nullptr) {
        *index = result.index;
    }
    return Outcome(result);
}

}  // namespace Kovra
