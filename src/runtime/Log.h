#pragma once

#include <cstdint>

#include <kovra/Logging.h>

namespace Kovra {

/// The categories that the library itself logs to.
namespace LogCategory {
inline constexpr char kTlFactory[] = "kovra.base.TlFactory";
inline constexpr char kInterface[] = "kovra.base.interface";
inline constexpr char kDataContainer[] = "kovra.base.DataContainer";
inline constexpr char kDataComponent[] = "kovra.base.DataComponent";
inline constexpr char kInstantCamera[] = "kovra.base.InstantCamera";
}  // namespace LogCategory

/// The first answer stands for the life of the process: a category that is first used while logging is off never logs.
template <const char* Name>
uint64_t LogCategoryId() {
    static const uint64_t id = dvlog::LogGetCatID(Name);
    return id;
}

}  // namespace Kovra

/// KOVRA_LOG(TlFactory, Warning, "format", arguments...). The levels are those of dvlog::LogLevel.
#define KOVRA_LOG(category, level, ...)                                                                       \
    ::dvlog::LogTrace(::Kovra::LogCategoryId<::Kovra::LogCategory::k##category>(), ::dvlog::LogLevel_##level, \
                      __VA_ARGS__)
