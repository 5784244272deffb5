#pragma once

#include <genicam/Export.h>
#include <genicam/Lock.h>
#include <kovra/WaitObject.h>

namespace Kovra {

/// Counts the users of something, so that a thread can wait until all are gone. Any thread may call any member.
class KOVRA_API CInverseSemaphore {
public:
    /// No users yet, and at most \p maximum.
    explicit CInverseSemaphore(unsigned int maximum = 10);

    /// May follow a successful WaitForClearance at once.
    ~CInverseSemaphore();

    /// Count a user in, or out, and return the new count.
    /// \throws LogicalErrorException beyond the maximum, or below zero.
    unsigned int Increment();
    unsigned int Decrement();

    /// Replaces the maximum.
    /// \throws LogicalErrorException while there are users.
    void ReInitialize(unsigned int maximum);

    /// The number of users.
    unsigned int UseCount() const;

    /// Returns true once there is no user, false after \p timeoutMs.
    bool WaitForClearance(unsigned int timeoutMs) const;

private:
    // m_lock also keeps m_clear signalled exactly while the count is zero.
    unsigned int m_useCount KOVRA_GUARDED_BY(m_lock) = 0;
    unsigned int m_maximum KOVRA_GUARDED_BY(m_lock);
    AlertableWaitObject m_clear;
    mutable GenApi::CLock m_lock;
};

}  // namespace Kovra
