#include "camera/OutputQueue.h"

#include <utility>

namespace Kovra {

void OutputQueue::Push(GrabQueueElement&& element) {
    if (m_entries.full()) {
        ++m_skipped;
    }
    const bool wasEmpty = m_entries.empty();
    m_entries.push_back(std::move(element));
    // The event stays signalled while there are entries, and each signal takes a lock that the client's thread shares.
    if (wasEmpty && !m_entries.empty()) {
        m_ready.Signal();
    }
}

bool OutputQueue::Pop(GrabQueueElement& element, uint64_t& skipped) {
    if (m_entries.empty()) {
        return false;
    }
    element = std::move(m_entries.front());
    m_entries.pop_front();
    skipped = std::exchange(m_skipped, 0);
    ResetIfEmpty();
    return true;
}

void OutputQueue::Clear() {
    m_entries.clear();
    m_skipped = 0;
    ResetIfEmpty();
}

void OutputQueue::SetCapacity(size_t capacity) {
    const size_t sizeBefore = m_entries.size();
    m_entries.rset_capacity(capacity);
    m_skipped += sizeBefore - m_entries.size();
    if (m_entries.size() != sizeBefore) {
        ResetIfEmpty();
    }
}

void OutputQueue::ResetIfEmpty() {
    if (m_entries.empty()) {
        m_ready.Reset();
    }
}

}  // namespace Kovra
