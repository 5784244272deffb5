#pragma once

#include <cstdint>

#include <genicam/NodeMap.h>
#include <kovra/BooleanParameter.h>
#include <kovra/IntegerParameter.h>

// For features that a plug-in need not have, in node maps that it need not have either.

namespace Kovra {

inline int64_t GetIntegerValueOrDefault(GenApi::INodeMap* nodeMap, const char* name, int64_t defaultValue) {
    return CIntegerParameter(nodeMap, name).GetValueOrDefault(defaultValue);
}

inline bool GetBooleanValueOrDefault(GenApi::INodeMap* nodeMap, const char* name, bool defaultValue) {
    return CBooleanParameter(nodeMap, name).GetValueOrDefault(defaultValue);
}

/// Whether there is such a node and it can be read or written now.
inline bool IsNodeAvailable(GenApi::INodeMap* nodeMap, const char* name) {
    return GenApi::IsAvailable(nodeMap != nullptr ? nodeMap->GetNode(name) : nullptr);
}

}  // namespace Kovra
