#pragma once

#include <genicam/Export.h>
#include <kovra/EventHandlers.h>

namespace Kovra {

/// Puts a device that has just been opened into free-running continuous acquisition: triggers and compression off.
/// Every camera starts with one registered; RegistrationMode_ReplaceAll removes it.
class KOVRA_API CAcquireContinuousConfiguration : public CConfigurationEventHandler {
public:
    /// \throws RuntimeException if the device cannot be configured, for instance has no "AcquisitionMode".
    void OnOpened(CInstantCamera& camera) override;
};

}  // namespace Kovra
