/*
 * Checks how a cache of reusable items creates, hands out, takes back and destroys them. The
 * factory, its disposer and the observer append to one journal string, so a single comparison
 * covers both what happened and in which order. A test begins with Create, which installs a new
 * cache, and reads the journal with Take, which also empties it.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "camera/ReusableItemCache.h"

namespace Kovra::Test {
namespace {

/// Makes the items 'a', 'b' and so on. The journal reads "+a" for a new one and "-a" for one that is destroyed.
struct LetterFactory {
    struct Disposer {
        // The temporary unique_ptr lives until the end of the full expression, so the letter is
        // read before the memory is freed.
        void operator()(char* item) const { *journal += {'-', *std::unique_ptr<char>(item)}; }

        std::string* journal = nullptr;
    };

    std::unique_ptr<char, Disposer> Create() {
        if (next == failing) {
            // Cleared before the throw, so the failure happens once. The letter is not used up:
            // with failing 'a', the first call throws and the second makes 'a'.
            failing = 0;
            throw std::bad_alloc();
        }
        // Running out is reported by null, without a journal entry.
        if (next > last) {
            return nullptr;
        }
        *journal += {'+', next};
        return {new char(next++), Disposer{journal}};
    }

    std::string* journal;
    char next = 'a';
    char last = 'z';
    char failing = 0;
};

/// Adds "R" to the journal for a returned item, and "L" for the limit.
class ItemCache : public testing::Test, private IReusableItemCacheObserver {
protected:
    void Create(CacheMode mode, size_t maxSize, LetterFactory factory = {}) {
        // The factory is a copy, so the caller's journal pointer is replaced here, and tests may
        // pass null for it.
        factory.journal = &m_journal;
        provider.Recreate(factory, mode);
        provider->SetMaxSize(maxSize);
        provider->SetObserver(this);
        // Cleared last, to drop what replacing the previous cache has written.
        m_journal.clear();
    }

    std::string Take() { return std::exchange(m_journal, ""); }

private:
    void OnItemReturned() noexcept override { m_journal += 'R'; }
    void OnCacheLimitReached() noexcept override { m_journal += 'L'; }

    std::string m_journal;

protected:
    // Declared after the journal and so destroyed before it, because disposers still write to it.
    // This first factory has a null journal, so Create must run before an item is requested.
    CReusableItemProvider<char, LetterFactory> provider{{}, CacheMode::BoundedFifo};
};

TEST_F(ItemCache, BoundedModesStopAtTheLimitAndDifferInTheOrderOfReuse) {
    for (const CacheMode mode : {CacheMode::BoundedFifo, CacheMode::BoundedLifo}) {
        Create(mode, 2);
        auto a = provider->GetItem();
        auto b = provider->GetItem();
        EXPECT_EQ(provider->GetItem(), nullptr);
        a.reset();
        b.reset();
        EXPECT_EQ(Take(), "+a+bLLRR");
        // The item 'a' came back first, so first-in-first-out yields 'a' and last-in-first-out
        // yields 'b'.
        EXPECT_EQ(*provider->GetItem(), mode == CacheMode::BoundedFifo ? 'a' : 'b');
    }
}

TEST_F(ItemCache, TheUnboundedModeLimitsOnlyWhatItKeeps) {
    Create(CacheMode::UnboundedFifo, 2);
    std::vector<std::shared_ptr<char>> items(4);
    for (auto& item : items) {
        item = provider->GetItem();
    }
    for (auto& item : items) {
        item.reset();
    }
    // Four items exist despite the limit of 2. The first two to return are kept; 'c' and 'd' are
    // destroyed on return.
    EXPECT_EQ(Take(), "+a+b+c+dRR-cR-dR");
}

TEST_F(ItemCache, ShrinkingDestroysFreeItemsNowAndOthersAsTheyComeBack) {
    Create(CacheMode::BoundedFifo, 4);
    provider->Prefill();
    auto a = provider->GetItem();
    auto b = provider->GetItem();
    EXPECT_EQ(Take(), "+a+b+c+dR");

    provider->SetMaxSize(3);
    EXPECT_EQ(Take(), "-d");
    provider->SetMaxSize(1);
    // With 'a' and 'b' still out, the free 'c' goes at once. Of the two that return, 'a' is one
    // too many and 'b' fills the single place.
    EXPECT_EQ(Take(), "-cL");
    a.reset();
    b.reset();
    EXPECT_EQ(Take(), "-aR");
}

TEST_F(ItemCache, AnItemOfAReplacedCacheNeverEntersTheNewOne) {
    Create(CacheMode::BoundedFifo, 1);
    auto old = provider->GetItem();
    Create(CacheMode::BoundedFifo, 1, {.journal = nullptr, .next = 'x'});
    old.reset();
    // The old item is destroyed on its return, and the new cache's observer hears no "R".
    EXPECT_EQ(Take(), "-a");
    EXPECT_EQ(*provider->GetItem(), 'x');
}

TEST_F(ItemCache, AFactoryThatFailsOrRunsOutCostsNoPlace) {
    Create(CacheMode::BoundedFifo, 3, {.journal = nullptr, .last = 'b', .failing = 'a'});
    EXPECT_THROW(provider->GetItem(), std::bad_alloc);
    provider->Prefill();
    const std::shared_ptr<char> items[] = {provider->GetItem(), provider->GetItem(), provider->GetItem()};
    EXPECT_EQ(items[2], nullptr);
    EXPECT_EQ(Take(), "+a+bRL");
    // Two of three places are taken by 'a' and 'b'; neither the exception nor the null used up the
    // third.
    EXPECT_EQ(provider->GetAvailableCount(), 1U);
}

}  // namespace
}  // namespace Kovra::Test
