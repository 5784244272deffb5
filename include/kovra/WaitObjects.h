#pragma once

#include <memory>

#include <genicam/Export.h>
#include <kovra/WaitObject.h>

namespace Kovra {

/// Up to 64 wait objects, for a thread to wait for any or all of them. The set holds handles of its own, so what was
/// added may be destroyed.
///
/// Any thread may call any member. A wait allocates nothing, and works on the objects that the set held when it began.
/// Waiting on an empty set throws RuntimeException.
class KOVRA_API WaitObjects {
public:
    WaitObjects();
    WaitObjects(const WaitObjects& other);
    WaitObjects& operator=(const WaitObjects& other);
    ~WaitObjects();

    /// Appends a copy of \p object and returns its index.
    /// \throws RuntimeException if the set is full or the object is invalid.
    unsigned int Add(const WaitObject& object);

    /// Empties the set.
    void RemoveAll();

    /// Waits until it finds all objects signalled at one moment, and only then resets the auto-reset events among them.
    /// A signal that is withdrawn before the waiting thread has run does not count.
    bool WaitForAll(unsigned int timeoutMs) const;
    EWaitExResult WaitForAllEx(unsigned int timeoutMs, bool alertable) const;

    /// Waits until one object is signalled. Of several, the first is reported through \p index, and it alone is reset
    /// if it is an auto-reset event.
    bool WaitForAny(unsigned int timeoutMs, unsigned int* index = nullptr) const;
    EWaitExResult WaitForAnyEx(unsigned int timeoutMs, bool alertable, unsigned int* index = nullptr) const;

private:
    class State;
    std::unique_ptr<State> m_state;
};

}  // namespace Kovra
