#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/circular_buffer.hpp>

#include <kovra/Result.h>
#include <kovra/WaitObject.h>

#include "camera/BufferData.h"

namespace Kovra {

/// A buffer that the stream grabber has handed back.
struct GrabQueueElement {
    GrabResult result;
    std::shared_ptr<CBufferData> buffer;
    /// 0 for a cancelled buffer.
    uint64_t id = 0;
};

/// The results that wait to be retrieved, with a count of those that had to make room for newer ones.
/// The grab engine guards it.
class OutputQueue {
public:
    /// Drops the oldest entry of a full queue; a queue without capacity drops \p element.
    void Push(GrabQueueElement&& element);

    /// Takes the oldest entry, and the number of entries that were dropped since the last one was taken.
    bool Pop(GrabQueueElement& element, uint64_t& skipped);

    /// Drops all entries, and forgets the skipped ones.
    void Clear();

    /// Drops the oldest entries where there are too many. Changes nothing if it throws.
    void SetCapacity(size_t capacity);

    size_t Size() const { return m_entries.size(); }
    size_t Capacity() const { return m_entries.capacity(); }

    /// Signalled while there are entries. The engine also signals it to report an error.
    WaitObjectEx& ReadyEvent() { return m_ready; }

private:
    void ResetIfEmpty();

    boost::circular_buffer<GrabQueueElement> m_entries;
    uint64_t m_skipped = 0;
    WaitObjectEx m_ready = WaitObjectEx::Create(false);
};

}  // namespace Kovra
