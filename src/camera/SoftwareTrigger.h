#pragma once

#include <kovra/BooleanParameter.h>
#include <kovra/CommandParameter.h>
#include <kovra/EnumParameter.h>
#include <kovra/InstantCamera.h>

#include "runtime/WaitableTimer.h"

namespace Kovra {

/// The device's software trigger, and waiting until the device would accept one. The camera calls it under the
/// camera lock.
class SoftwareTrigger {
public:
    /// Finds the nodes in \p nodeMap, the device's. Throws what the nodes throw.
    void Attach(GenApi::INodeMap* nodeMap);
    void Release();

    bool CanWaitForReady();
    /// \throws RuntimeException if the device cannot tell, TimeoutException with TimeoutHandling_Throw.
    bool WaitForReady(unsigned int timeoutMs, ETimeoutHandling handling);
    /// \throws RuntimeException if the device has no software trigger, or it is not available now.
    void Execute();

private:
    bool SelectFrameTriggerWait();

    CCommandParameter m_triggerSoftware;
    CBooleanParameter m_acquisitionStatus;
    CEnumParameter m_acquisitionStatusSelector;
    CWaitableTimer m_timer;
};

}  // namespace Kovra
