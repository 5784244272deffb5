#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include <boost/circular_buffer.hpp>

#include <genicam/LockRules.h>
#include <genicam/Mutex.h>

namespace Kovra {

enum class CacheMode {
    /// Hands out at most the maximum size at a time, the item that has been free longest first.
    BoundedFifo,
    /// The same, but the item that came back last first.
    BoundedLifo,
    /// Creates an item whenever none is free. The maximum size only limits how many are kept.
    UnboundedFifo,
};

/// Called with the cache's mutex held. It may use the cache, but must not wait for another thread that does. The rules
/// do not see the mutex held in here: an observer is called through this interface, and knows the cache by another
/// name.
class IReusableItemCacheObserver {
public:
    /// Items may be available. Runs on the thread that let go of one.
    virtual void OnItemReturned() noexcept = 0;
    /// The cache cannot hand out another item now.
    virtual void OnCacheLimitReached() noexcept = 0;

protected:
    ~IReusableItemCacheObserver() = default;
};

/// A pool of items that are handed out as shared references and come back when the last of these goes. Neither
/// allocates. The cache lives until all its items are back.
///
/// Factory::Create() answers a std::unique_ptr to a new item, or an empty one. Factory::Clear(item), if there is such
/// a function, prepares an item for reuse and answers a reference that is dropped once the item is available again.
template <class Item, class Factory>
class CReusableItemCache : public std::enable_shared_from_this<CReusableItemCache<Item, Factory>> {
public:
    CReusableItemCache(size_t maxSize, Factory factory, CacheMode mode)
        : m_factory(std::move(factory)), m_mode(mode), m_free(maxSize) {}

    /// Empty when the limit is reached or the factory makes no more.
    std::shared_ptr<Item> GetItem() {
        const GenApi::MutexLock lock(m_mutex);
        std::unique_ptr<Slot> slot = IsExhausted() ? nullptr : TakeFreeOrCreate();
        if (slot) {
            ++m_handedOut;
        }
        if (m_observer != nullptr && (!slot || IsExhausted())) {
            m_observer->OnCacheLimitReached();
        }
        if (!slot) {
            return nullptr;
        }
        slot->cache = this->shared_from_this();
        const CReusableItemDeallocator<Item> deallocator(slot.release());
        return std::shared_ptr<Item>(deallocator.slot->item.get(), deallocator, deallocator);
    }  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): the deallocator gives the slot back

    /// Free items above the new size are destroyed now, those that are handed out when they come back.
    void SetMaxSize(size_t maxSize) {
        const GenApi::MutexLock lock(m_mutex);
        while (!m_free.empty() && CountedAsOut() + m_free.size() > maxSize) {
            m_free.pop_back();
        }
        m_free.set_capacity(maxSize);
        if (m_observer != nullptr && IsExhausted()) {
            m_observer->OnCacheLimitReached();
        }
    }

    /// Creates items up to the maximum size, or until the factory makes no more.
    void Prefill() {
        const GenApi::MutexLock lock(m_mutex);
        while (HasRoomToKeep()) {
            std::unique_ptr<Slot> slot = Create();
            if (!slot) {
                break;
            }
            m_free.push_back(std::move(slot));
        }
        if (m_observer != nullptr && !m_free.empty()) {
            m_observer->OnItemReturned();
        }
    }

    /// Tells the new observer the present state at once. The former one is not called again.
    void SetObserver(IReusableItemCacheObserver* observer) {
        const GenApi::MutexLock lock(m_mutex);
        m_observer = observer;
        if (observer != nullptr) {
            IsExhausted() ? observer->OnCacheLimitReached() : observer->OnItemReturned();
        }
    }

    /// Sets the maximum size to 0, and hands back the observer without telling it.
    IReusableItemCacheObserver* Retire() noexcept {
        const GenApi::MutexLock lock(m_mutex);
        decltype(m_free)().swap(m_free);
        return std::exchange(m_observer, nullptr);
    }

    size_t GetMaxSize() const {
        const GenApi::MutexLock lock(m_mutex);
        return m_free.capacity();
    }

    /// The maximum size, less the items handed out where they count against it.
    size_t GetAvailableCount() const {
        const GenApi::MutexLock lock(m_mutex);
        return m_free.capacity() > CountedAsOut() ? m_free.capacity() - CountedAsOut() : 0;
    }

    /// Whether the limit forbids another item.
    bool IsExhausted() const KOVRA_REQUIRES(m_mutex) { return IsBounded() && m_handedOut >= m_free.capacity(); }

    bool IsBounded() const { return m_mode != CacheMode::UnboundedFifo; }

    GenApi::RecursiveMutex& Mutex() const KOVRA_RETURN_CAPABILITY(m_mutex) { return m_mutex; }

private:
    struct Slot {
        decltype(std::declval<Factory&>().Create()) item;
        // Set while the item is handed out.
        std::shared_ptr<CReusableItemCache> cache;
        std::shared_ptr<void> dropAfterReturn;
        alignas(std::max_align_t) std::byte controlBlock[64];
    };

    // Both deleter and allocator of an item's shared reference, whose control block lies in the item's slot. The slot
    // can be used again only when that block is gone, so it is deallocate(), not the deleter, that returns the item.
    template <class T>
    struct CReusableItemDeallocator {
        using value_type = T;

        explicit CReusableItemDeallocator(Slot* itemSlot) : slot(itemSlot) {}
        template <class U>
        CReusableItemDeallocator(const CReusableItemDeallocator<U>& other) : slot(other.slot) {}

        void operator()(Item* item) const noexcept {
            if constexpr (requires { Factory::Clear(*item); }) {
                slot->dropAfterReturn = Factory::Clear(*item);
            }
        }

        T* allocate(size_t) const noexcept {
            static_assert(sizeof(T) <= sizeof(Slot::controlBlock) && alignof(T) <= alignof(std::max_align_t));
            return reinterpret_cast<T*>(slot->controlBlock);
        }

        void deallocate(T*, size_t) const noexcept {
            const std::shared_ptr<void> dropAfterReturn = std::move(slot->dropAfterReturn);
            const std::shared_ptr<CReusableItemCache> cache = std::move(slot->cache);
            cache->Return(slot);
        }

        bool operator==(const CReusableItemDeallocator&) const = default;

        Slot* slot;
    };

    size_t CountedAsOut() const KOVRA_REQUIRES(m_mutex) { return IsBounded() ? m_handedOut : 0; }

    bool HasRoomToKeep() const KOVRA_REQUIRES(m_mutex) { return CountedAsOut() + m_free.size() < m_free.capacity(); }

    std::unique_ptr<Slot> Create() KOVRA_REQUIRES(m_mutex) {
        auto item = m_factory.Create();
        if (!item) {
            return nullptr;
        }
        auto slot = std::make_unique<Slot>();
        slot->item = std::move(item);
        return slot;
    }

    std::unique_ptr<Slot> TakeFreeOrCreate() KOVRA_REQUIRES(m_mutex) {
        if (m_free.empty()) {
            return Create();
        }
        const bool newest = m_mode == CacheMode::BoundedLifo;
        std::unique_ptr<Slot> slot = std::move(newest ? m_free.back() : m_free.front());
        newest ? m_free.pop_back() : m_free.pop_front();
        return slot;
    }

    void Return(Slot* returned) noexcept {
        const GenApi::MutexLock lock(m_mutex);
        std::unique_ptr<Slot> slot(returned);
        --m_handedOut;
        if (HasRoomToKeep()) {
            m_free.push_back(std::move(slot));
        }
        slot.reset();
        if (m_observer != nullptr && !IsExhausted()) {
            m_observer->OnItemReturned();
        }
    }

    // Recursive, because the observer is called under it and takes items.
    mutable GenApi::RecursiveMutex m_mutex;
    // Declared before the items, which may need it to be destroyed.
    Factory m_factory KOVRA_GUARDED_BY(m_mutex);
    const CacheMode m_mode;
    IReusableItemCacheObserver* m_observer KOVRA_GUARDED_BY(m_mutex) = nullptr;
    size_t m_handedOut KOVRA_GUARDED_BY(m_mutex) = 0;
    // Its capacity is the maximum size.
    boost::circular_buffer<std::unique_ptr<Slot>> m_free KOVRA_GUARDED_BY(m_mutex);
};

/// Holds the present cache of one kind of item. A cache that it lets go of destroys its items as they come back.
template <class Item, class Factory>
class CReusableItemProvider {
public:
    using Cache = CReusableItemCache<Item, Factory>;

    /// Starts with a maximum size of 0.
    CReusableItemProvider(Factory factory, CacheMode mode)
        : m_cache(std::make_shared<Cache>(0, std::move(factory), mode)) {}
    CReusableItemProvider(const CReusableItemProvider&) = delete;
    CReusableItemProvider& operator=(const CReusableItemProvider&) = delete;
    ~CReusableItemProvider() { m_cache->Retire(); }

    /// Replaces the cache by an empty one with the same maximum size and observer.
    void Recreate(Factory factory, CacheMode mode) {
        auto next = std::make_shared<Cache>(m_cache->GetMaxSize(), std::move(factory), mode);
        IReusableItemCacheObserver* const observer = m_cache->Retire();
        m_cache = std::move(next);
        m_cache->SetObserver(observer);
    }

    Cache* operator->() const { return m_cache.get(); }

private:
    std::shared_ptr<Cache> m_cache;
};

}  // namespace Kovra
