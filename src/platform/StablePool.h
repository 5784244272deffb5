#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <new>

#include <genicam/Mutex.h>

namespace Kovra::Platform {

/// What a StablePool keeps in each of its items.
struct PoolItem {
    uint32_t poolIndex = 0;
    PoolItem* nextFree = nullptr;
};

/// Numbered items that are reused but never destroyed, so that even a stale pointer leads to an intact Item.
/// A pool needs neither construction nor destruction at run time, and so serves static objects of any library.
template <class Item>
class StablePool {
public:
    /// An item in whatever state it was given back; null if there is no room for another.
    Item* Take() {
        const GenApi::MutexLock lock(m_mutex);
        if (m_firstFree == nullptr) {
            return Grow();
        }
        PoolItem* item = m_firstFree;
        m_firstFree = item->nextFree;
        return static_cast<Item*>(item);
    }

    void GiveBack(Item& item) {
        const GenApi::MutexLock lock(m_mutex);
        item.nextFree = m_firstFree;
        m_firstFree = &item;
    }

    /// The item of that number, in use or not, or null. Takes no lock and writes nothing.
    Item* Find(uint32_t index) const {
        if (index >= kCapacity) {
            return nullptr;
        }
        Item* chunk = m_chunks[index / kChunkSize].load(std::memory_order_acquire);
        return chunk != nullptr ? chunk + index % kChunkSize : nullptr;
    }

private:
    static constexpr uint32_t kChunkSize = 512;
    static constexpr uint32_t kCapacity = 1U << 20;

    Item* Grow() KOVRA_REQUIRES(m_mutex) {
        if (m_size % kChunkSize == 0 && m_size < kCapacity) {
            Item* chunk = m_size == 0 ? m_firstChunk.data() : new (std::nothrow) Item[kChunkSize];
            m_chunks[m_size / kChunkSize].store(chunk, std::memory_order_release);
        }
        Item* item = Find(m_size);
        if (item != nullptr) {
            item->poolIndex = m_size++;
        }
        return item;
    }

    // Enough for most programs, which thus leave nothing on the heap when they unload the library.
    std::array<Item, kChunkSize> m_firstChunk{};
    std::array<std::atomic<Item*>, kCapacity / kChunkSize> m_chunks{};

    alignas(64) GenApi::Mutex m_mutex;
    PoolItem* m_firstFree KOVRA_GUARDED_BY(m_mutex) = nullptr;
    uint32_t m_size KOVRA_GUARDED_BY(m_mutex) = 0;
};

}  // namespace Kovra::Platform
