#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

#include <genicam/Mutex.h>
#include <kovra/Logging.h>

namespace Kovra {

/// The categories behind the dvlog functions. An identifier is the index of a slot; slots are filled without gaps
/// and never freed.
struct LogCategoryTable {
    struct Slot {
        const char* name = nullptr;      ///< Points into the pool.
        std::optional<CLogging> logger;  ///< Dropped when logging is disabled, and made again by the next message.
    };

    static constexpr size_t kSlotCount = 500;
    std::array<Slot, kSlotCount> slots{};
    size_t slotsUsed = 0;
    std::array<char, 15500> namePool{};
    size_t namePoolUsed = 0;
    bool enabled = false;
};

// The innermost of the library's locks.
extern GenApi::RecursiveMutex g_logCategoryLock;
extern LogCategoryTable g_logCategories KOVRA_GUARDED_BY(g_logCategoryLock);

// Static destructors log, and so may a camera's threads while the process exits.
static_assert(std::is_trivially_destructible_v<LogCategoryTable> &&
              std::is_trivially_destructible_v<GenApi::RecursiveMutex>);

}  // namespace Kovra
