#pragma once

#include <genicam/Export.h>

namespace Kovra {

/// The time-out, in place of a number of milliseconds, that never elapses.
inline constexpr unsigned int WaitForever = 0xFFFFFFFF;

/// How an extended wait ended. Linux knows neither abandoned nor alerted waits.
enum EWaitExResult {
    WaitExResult_Timeout = 0,
    WaitExResult_Signaled = 1,
    WaitExResult_Abandoned = 2,
    WaitExResult_Alerted = -1
};

/// Owns one handle to something that a thread can wait for. A copy owns another handle to the same thing, which lives
/// until its last handle is closed and its last wait has ended.
///
/// Any number of threads may use one object at once, as long as none assigns to it. Whatever a thread did before it
/// signalled is visible to the thread whose wait succeeds, and that thread may destroy the object straight away.
/// Using a handle that is invalid or has been closed throws RuntimeException.
class KOVRA_API WaitObject {
public:
    /// An invalid object.
    WaitObject();

    /// Takes over a handle that came from a wait object, or with \p duplicate leaves it with its owner.
    explicit WaitObject(void* handle, bool duplicate = true);

    WaitObject(const WaitObject& other);
    WaitObject& operator=(const WaitObject& other);
    virtual ~WaitObject();

    /// Whether the object holds a handle at all.
    bool IsValid() const;

    /// Returns true once the object is signalled, false after \p timeoutMs on the monotonic clock.
    bool Wait(unsigned int timeoutMs) const;
    EWaitExResult WaitEx(unsigned int timeoutMs, bool alertable) const;

    /// Suspends the calling thread.
    static void Sleep(unsigned long milliseconds);

    /// The handle, which stays with this object. It means something to this library only.
    operator void*() const { return m_handle; }

protected:
    /// Another handle to the same thing. The two invalid values, null and all bits set, come back as they are.
    static void* Duplicate(void* handle);

    void* m_handle;
};

/// An event: a wait object that the program signals and resets.
class KOVRA_API WaitObjectEx : public WaitObject {
public:
    /// An invalid object.
    WaitObjectEx();

    /// See WaitObject.
    explicit WaitObjectEx(void* handle, bool duplicate = true);

    /// A new event that stays signalled until it is reset. The result is invalid if the process has run out of handles.
    static WaitObjectEx Create(bool initiallySignaled = false);

    /// Releases the threads that wait for this event, even if a Reset follows at once.
    void Signal();
    void Reset();
};

/// An event that, unless \p manualReset, is reset by the one wait that it satisfies.
class KOVRA_API AlertableWaitObject : public WaitObjectEx {
public:
    /// A new event. The object is invalid if the process has run out of handles.
    explicit AlertableWaitObject(bool manualReset = false, bool initiallySignaled = false);

    /// See WaitObject.
    explicit AlertableWaitObject(void* handle, bool duplicate = true);
};

}  // namespace Kovra
