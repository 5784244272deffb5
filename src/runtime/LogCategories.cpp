#include "runtime/LogCategories.h"

#include <locale>
#include <string_view>

#include <boost/algorithm/string/predicate.hpp>

namespace dvlog {
namespace {

using GenICam::ILogger;
using Kovra::CLogging;
using Kovra::g_logCategories;
using Kovra::g_logCategoryLock;

constexpr uint64_t kNoCategory = UINT64_MAX;

ILogger::Priority PriorityOf(LogLevel level) {
    switch (level) {
        case LogLevel_Debug: return ILogger::Priority_Debug;
        case LogLevel_Info: return ILogger::Priority_Info;
        case LogLevel_Notice: return ILogger::Priority_Notice;
        case LogLevel_Warning: return ILogger::Priority_Warning;
        case LogLevel_Error: return ILogger::Priority_Error;
        case LogLevel_Critical: return ILogger::Priority_Critical;
    }
    return ILogger::Priority_Trace;
}

uint64_t FindCategory(std::string_view name) KOVRA_REQUIRES(g_logCategoryLock) {
    for (size_t id = 0; id < g_logCategories.slotsUsed; ++id) {
        if (boost::algorithm::iequals(name, std::string_view(g_logCategories.slots[id].name), std::locale::classic())) {
            return id;
        }
    }
    return kNoCategory;
}

uint64_t AddCategory(std::string_view name) KOVRA_REQUIRES(g_logCategoryLock) {
    Kovra::LogCategoryTable& table = g_logCategories;
    const size_t poolUsedAfter = table.namePoolUsed + name.size() + 1;
    if (name.empty() || table.slotsUsed == table.slots.size() || poolUsedAfter >= table.namePool.size()) {
        return kNoCategory;
    }
    char* pooledName = &table.namePool[table.namePoolUsed];
    pooledName[name.copy(pooledName, name.size())] = '\0';
    table.slots[table.slotsUsed] = {pooledName, CLogging(pooledName)};
    table.namePoolUsed = poolUsedAfter;
    return table.slotsUsed++;
}

// A copy, so that the message can be written outside the lock while another thread disables logging.
std::optional<CLogging> LoggerOf(uint64_t category) try {
    const GenApi::MutexLock lock(g_logCategoryLock);
    if (!g_logCategories.enabled || category >= g_logCategories.slotsUsed) {
        return std::nullopt;
    }
    Kovra::LogCategoryTable::Slot& slot = g_logCategories.slots[category];
    if (!slot.logger) {
        slot.logger.emplace(slot.name);
    }
    return slot.logger;
} catch (...) {
    return std::nullopt;
}

}  // namespace

bool LogEnable(bool enable) {
    const GenApi::MutexLock lock(g_logCategoryLock);
    g_logCategories.enabled = enable;
    if (!enable) {
        for (auto& slot : g_logCategories.slots) {
            slot.logger.reset();
        }
    }
    return true;
}

uint64_t LogGetCatID(const char* name) try {
    if (name == nullptr) {
        return kNoCategory;
    }
    const GenApi::MutexLock lock(g_logCategoryLock);
    if (!g_logCategories.enabled) {
        return kNoCategory;
    }
    const uint64_t known = FindCategory(name);
    return known != kNoCategory ? known : AddCategory(name);
} catch (...) {
    return kNoCategory;
}

bool LogTrace(uint64_t category, LogLevel level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool handedOver = LogTraceVA(category, level, format, arguments);
    va_end(arguments);
    return handedOver;
}

bool LogTraceVA(uint64_t category, LogLevel level, const char* format, va_list arguments) {
    if (category >= Kovra::LogCategoryTable::kSlotCount || format == nullptr) {
        return false;
    }
    const std::optional<CLogging> logger = LoggerOf(category);
    if (logger) {
        logger->LogVA(PriorityOf(level), format, arguments);
    }
    return logger.has_value();
}

}  // namespace dvlog
