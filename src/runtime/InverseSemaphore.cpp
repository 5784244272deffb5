#include <genicam/Exception.h>
#include <kovra/InverseSemaphore.h>

namespace Kovra {

CInverseSemaphore::CInverseSemaphore(unsigned int maximum) : m_maximum(maximum), m_clear(true, true) {}

CInverseSemaphore::~CInverseSemaphore() {
    // The last Decrement still holds the lock when it releases the thread that goes on to destroy us.
    const GenApi::AutoLock lock(m_lock);
}

unsigned int CInverseSemaphore::Increment() {
    const GenApi::AutoLock lock(m_lock);
    if (m_useCount >= m_maximum) {
        GENICAM_THROW(LogicalErrorException, "Incrementing UseCount beyond specified max%u.", m_maximum);
    }
    if (m_useCount == 0) {
        m_clear.Reset();
    }
    return ++m_useCount;
}

unsigned int CInverseSemaphore::Decrement() {
    const GenApi::AutoLock lock(m_lock);
    if (m_useCount == 0) {
        GENICAM_THROW(LogicalErrorException, "Decrementing although UseCount already zero");
    }
    if (m_useCount == 1) {
        m_clear.Signal();
    }
    return --m_useCount;
}

void CInverseSemaphore::ReInitialize(unsigned int maximum) {
    const GenApi::AutoLock lock(m_lock);
    if (m_useCount != 0) {
        GENICAM_THROW(LogicalErrorException, "ReInitializing although in use.");
    }
    m_maximum = maximum;
}

unsigned int CInverseSemaphore::UseCount() const {
    const GenApi::AutoLock lock(m_lock);
    return m_useCount;
}

bool CInverseSemaphore::WaitForClearance(unsigned int timeoutMs) const { return m_clear.Wait(timeoutMs); }

}  // namespace Kovra
