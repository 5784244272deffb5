#pragma once

#include <cstdint>

#include <genicam/Pointer.h>
#include <kovra/internal/KovraPowerNodeMap.h>

#include "runtime/Resources.h"

namespace Kovra {

/// The node map of a camera's own settings, and the nodes of it that the camera uses.
class CInstantCameraNodeMapPtr : public CKovraPowerNodeMapPtr {
public:
    CInstantCameraNodeMapPtr() : CKovraPowerNodeMapPtr(CreateNodeMapFromResource("InstantCameraParams.zip")) {}

#define KOVRA_NODE(Pointer, name) const GenApi::Pointer name = (*this)->GetNode(#name)
    KOVRA_NODE(CIntegerPtr, AccessModeParamsLocked);
    KOVRA_NODE(CIntegerPtr, GrabEngineThreadPriority_Max);
    KOVRA_NODE(CIntegerPtr, GrabEngineThreadPriority_Min);
    KOVRA_NODE(CIntegerPtr, GrabEngineThreadPriority_Value);
    KOVRA_NODE(CIntegerPtr, GrabLoopThreadPriority);
    KOVRA_NODE(CIntegerPtr, GrabLoopThreadPriority_Max);
    KOVRA_NODE(CIntegerPtr, GrabLoopThreadPriority_Min);
    KOVRA_NODE(CIntegerPtr, GrabLoopThreadPriority_Value);
    KOVRA_NODE(CIntegerPtr, GrabLoopThreadTimeout);
    KOVRA_NODE(CIntegerPtr, GrabParamsLocked);
    KOVRA_NODE(CIntegerPtr, InternalGrabEngineThreadPriority);
    KOVRA_NODE(CIntegerPtr, MaxNumBuffer);
    KOVRA_NODE(CIntegerPtr, MaxNumGrabResults);
    KOVRA_NODE(CIntegerPtr, MaxNumQueuedBuffer);
    KOVRA_NODE(CIntegerPtr, QueueParamsLocked);
    KOVRA_NODE(CIntegerPtr, StaticChunkNodeMapPoolSize);
    KOVRA_NODE(CBooleanPtr, AcquisitionStartStopExecutionEnable);
    KOVRA_NODE(CBooleanPtr, ChunkNodeMapsEnable);
    KOVRA_NODE(CBooleanPtr, ClearBufferModeEnable);
    KOVRA_NODE(CBooleanPtr, GrabCameraEvents);
    KOVRA_NODE(CBooleanPtr, GrabLoopThreadPriorityOverride);
    KOVRA_NODE(CBooleanPtr, GrabLoopThreadUseTimeout);
    KOVRA_NODE(CBooleanPtr, InternalGrabEngineThreadPriorityOverride);
    KOVRA_NODE(CBooleanPtr, MigrationModeActive);
    KOVRA_NODE(CBooleanPtr, MonitorModeActive);
    KOVRA_NODE(CBooleanPtr, UseExtendedIdIfAvailable);
    KOVRA_NODE(CEnumerationPtr, BufferHandlingMode);
#undef KOVRA_NODE
};

/// Locks, or unlocks, a group of the camera's settings: \p node is one of the ...ParamsLocked.
inline void SetParamsLocked(const GenApi::CIntegerPtr& node, bool locked) {
    constexpr int64_t kLocked = 1;
    constexpr int64_t kUnlocked = 0;
    node->SetValue(locked ? kLocked : kUnlocked);
}

}  // namespace Kovra
