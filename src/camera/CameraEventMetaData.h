#pragma once

#include <cstdint>
#include <functional>

#include <genicam/NodeMap.h>
#include <kovra/Types.h>

namespace Kovra {

/// What a camera-event handler was registered for, and while the device is open, the callback on that node.
struct CCameraEventMetaData {
    /// Has the named node of \p nodeMap, which may be null, call \p callback outside the map's lock.
    /// \throws RuntimeException if a required node is missing.
    void Hook(GenApi::INodeMap* nodeMap, std::function<void(GenApi::INode*)> callback);
    /// Logs a failure.
    void Unhook() noexcept;

    gcstring nodeName;
    intptr_t userProvidedId = 0;
    bool isRequired = false;

    GenApi::INode* node = nullptr;
    GenApi::CallbackHandle handle = 0;
};

}  // namespace Kovra
