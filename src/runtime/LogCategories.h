#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <type_traits>

#include <kovra/Logging.h>

namespace Kovra {

/// The categories behind the dvlog functions. An identifier is the index of a slot; slots are filled without gaps
/// and never freed.
struct LogCategoryTable {
    struct Slot {
        const char* name = nullptr;      ///< Points into the pool.
        std::optional<CLogging> logger;  ///< Dropped when logging is disabled, and made again by the next message.
    };

    std::array<Slot, 500> slots{};
    size_t slotsUsed = 0;
    std::array<char, 15500> namePool{};
    size_t namePoolUsed = 0;
    bool enabled = false;
};

// Guarded by g_logCategoryLock, the innermost of the library's locks.
extern LogCategoryTable g_logCategories;
extern std::recursive_mutex g_logCategoryLock;

// Static destructors log, and so may a camera's threads while the process exits.
static_assert(std::is_trivially_destructible_v<LogCategoryTable> &&
              std::is_trivially_destructible_v<std::recursive_mutex>);

}  // namespace Kovra
