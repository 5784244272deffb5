#include "camera/CameraEventMetaData.h"

#include <utility>

#include "camera/CameraLog.h"

namespace Kovra {

void CCameraEventMetaData::Hook(GenApi::INodeMap* nodeMap, std::function<void(GenApi::INode*)> callback) {
    Unhook();
    if (GenApi::INode* found = nodeMap != nullptr ? nodeMap->GetNode(nodeName) : nullptr) {
        handle = GenApi::Register(*found, std::move(callback), GenApi::CallbackType_OutsideLock);
        node = found;
    } else if (isRequired) {
        GENICAM_THROW(RuntimeException,
                      "Node %s for registering camera event callback not found. The spelling of the node's name may be "
                      "wrong.",
                      nodeName.c_str());
    }
}

void CCameraEventMetaData::Unhook() noexcept {
    if (GenApi::INode* hooked = std::exchange(node, nullptr)) {
        RunGuarded("deregistering camera event nodecallback",
                   [&] { hooked->DeregisterCallback(std::exchange(handle, 0)); });
    }
}

}  // namespace Kovra
