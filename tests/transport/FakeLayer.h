#pragma once

// A transport layer that works from a list of descriptions. The tests use it directly, and a plug-in contains it.

#include <functional>
#include <string>
#include <vector>

#include <kovra/TransportLayer.h>

#include "support/BareDevice.h"

namespace Kovra::Test {

inline CTlInfo LayerInfo(const String_t& deviceClass) {
    CTlInfo info;
    info.SetDeviceClass(deviceClass).SetFullName("Layer/" + deviceClass);
    return info;
}

inline CDeviceInfo DeviceInfo(const String_t& deviceClass, const String_t& serialNumber) {
    return CDeviceInfo().SetDeviceClass(deviceClass).SetSerialNumber(serialNumber).SetFullName("Cam/" + serialNumber);
}

inline std::vector<std::string> SerialNumbers(const DeviceInfoList& devices) {
    std::vector<std::string> numbers;
    for (const CDeviceInfo& device : devices) {
        numbers.emplace_back(device.GetSerialNumber());
    }
    return numbers;
}

/// What a fake layer is and has.
struct LayerScript {
    CTlInfo info;
    std::vector<CDeviceInfo> devices = {};

    /// Hears of each call before it takes effect, and may throw or block.
    std::function<void(const std::string& call)> onCall = [](const std::string&) {};

    /// The same for "GetTlInfo", "AddRef" and "Release", which the factory makes for its own bookkeeping.
    std::function<void(const std::string& call)> onBookkeeping = [](const std::string&) {};
};

/// Lacks ITransportLayerPrivate.
class UncountedLayer : public ITransportLayer {
public:
    explicit UncountedLayer(LayerScript script) : m_script(std::move(script)) {}
    ~UncountedLayer() override = default;

    CTlInfo GetTlInfo() const override {
        m_script.onBookkeeping("GetTlInfo");
        return m_script.info;
    }

    int EnumerateDevices(DeviceInfoList& list, const DeviceInfoList& filter, bool addToList) override {
        m_script.onCall("EnumerateDevices");
        list.resize(addToList ? list.size() : 0);
        int count = 0;
        for (const CDeviceInfo& device : m_script.devices) {
            if (filter.empty() || device.IsSubset(filter.front())) {
                list.push_back(device);
                ++count;
            }
        }
        return count;
    }

    int EnumerateDevices(DeviceInfoList& list, bool addToList) override {
        return EnumerateDevices(list, {}, addToList);
    }

    IKovraDevice* CreateDevice(const String_t& fullName) override {
        return Make("CreateDeviceByName", CDeviceInfo().SetFullName(fullName), {});
    }
    IKovraDevice* CreateDevice(const CDeviceInfo& info, const gcstring_vector& options) override {
        return Make("CreateDevice", info, options);
    }
    IKovraDevice* CreateFirstDevice(const CDeviceInfo& info, const gcstring_vector& options) override {
        return Make("CreateFirstDevice", info, options);
    }
    IKovraDevice* CreateDevice(const CDeviceInfo& info) override { return CreateDevice(info, {}); }
    IKovraDevice* CreateFirstDevice(const CDeviceInfo& info) override { return CreateFirstDevice(info, {}); }

    void DestroyDevice(IKovraDevice* device) override {
        m_script.onCall("DestroyDevice");
        delete static_cast<BareDevice*>(device);
    }

    /// Somebody else controls every device.
    bool IsDeviceAccessible(const CDeviceInfo& info, AccessModeSet modes, EDeviceAccessiblityInfo* reason) override {
        m_script.onCall("IsDeviceAccessible " + std::string(info.GetFullName()));
        if (reason != nullptr) {
            *reason = DeviceAccessibility_InUse;
        }
        return !modes.test(DeviceAccessMode_Control);
    }

protected:
    LayerScript m_script;

private:
    IKovraDevice* Make(std::string call, const CDeviceInfo& wanted, const gcstring_vector& options) {
        for (const gcstring& option : options) {
            call.append(" ").append(option);
        }
        m_script.onCall(call);
        for (const CDeviceInfo& device : m_script.devices) {
            if (device.IsSubset(wanted)) {
                return new BareDevice(device);
            }
        }
        GENICAM_THROW(RuntimeException, "The layer has no such device.");
    }
};

class FakeLayer final : public UncountedLayer, public ITransportLayerPrivate {
public:
    using UncountedLayer::UncountedLayer;

    void AddRef() override {
        m_script.onBookkeeping("AddRef");
        ++m_references;
    }
    uint32_t Release() override {
        m_script.onBookkeeping("Release");
        return --m_references;
    }

    void SetProperty(int id, const void* data, size_t size) override {
        const bool expected = id == 0x32F1A5 && size == 1 && *static_cast<const uint8_t*>(data) == 1;
        m_script.onCall(expected ? "PassesFilter" : "UnknownProperty");
    }

private:
    // Deliberately not atomic: the factory promises to count under its lock.
    uint32_t m_references = 0;
};

}  // namespace Kovra::Test
