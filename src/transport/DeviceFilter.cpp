#include "transport/DeviceFilter.h"

#include <atomic>

#include <kovra/TransportLayer.h>
#include <kovra/Utilities.h>

#include "runtime/Log.h"

namespace Kovra {
namespace {

// Owned from InstallGlobalDeviceFilter() to TakeGlobalDeviceFilter(). Plug-ins read it without a lock.
std::atomic<DeviceInfoList*> g_deviceFilter{nullptr};

/// Returns how many conditions it has set.
size_t ParseEntry(const String_t& text, CDeviceInfo& entry) {
    size_t conditions = 0;
    String_t key;
    String_t value;
    for (size_t i = 0; getKeyAndValueFromString(text.c_str(), "&&", i, &key, &value); ++i) {
        if (!key.empty() && !value.empty()) {
            entry.SetPropertyValue(key, value);
            ++conditions;
        }
    }
    return conditions;
}

std::unique_ptr<DeviceInfoList> ParseFilter(const String_t& text) {
    auto filter = std::make_unique<DeviceInfoList>();
    size_t allConditions = 0;
    String_t entryText;
    for (size_t i = 0; extractSubString(entryText, text, i, "||"); ++i) {
        CDeviceInfo entry;
        if (const size_t conditions = ParseEntry(entryText, entry); conditions > 0) {
            filter->push_back(entry);
            allConditions += conditions;
        }
    }
    KOVRA_LOG(TlFactory, Notice, "Parsed %zu filter device infos containing %zu conditions from '%s'", filter->size(),
              allConditions, text.c_str());
    return filter;
}

}  // namespace

DeviceInfoList* GetGlobalDeviceFilterInstance() { return g_deviceFilter; }

void InstallGlobalDeviceFilter() {
    String_t text;
    if (!GetValueOfEnvironmentVariable("KOVRA_DEVICE_FILTER", text) || text.empty()) {
        return;
    }
    if (std::unique_ptr<DeviceInfoList> filter = ParseFilter(text); !filter->empty()) {
        g_deviceFilter = filter.release();
    }
}

std::unique_ptr<DeviceInfoList> TakeGlobalDeviceFilter() {
    return std::unique_ptr<DeviceInfoList>(g_deviceFilter.exchange(nullptr));
}

bool PassesGlobalDeviceFilter(const String_t& deviceClass) {
    const DeviceInfoList* filter = g_deviceFilter;
    if (filter == nullptr) {
        return true;
    }
    bool namesClasses = false;
    for (const CDeviceInfo& entry : *filter) {
        if (entry.IsDeviceClassAvailable()) {
            if (entry.GetDeviceClass() == deviceClass) {
                return true;
            }
            namesClasses = true;
        }
    }
    return !namesClasses;
}

}  // namespace Kovra
