#pragma once

#include <optional>
#include <string>

namespace Kovra {

/// Starts and ends the process-wide CTlFactory. Its callers hold the initialisation lock.
class TlFactoryLifetime {
public:
    /// \throws BadAllocException
    static void Create();

    /// Does nothing when there is no factory.
    static void Destroy();

    /// When the calling thread is inside a call that the factory makes to a plug-in, what that call is, such as
    /// "TL lib '/x/KovraA_v12_TL.dll' while listing its transport layers". Destroying the factory there would unload
    /// the plug-in under its own call.
    static std::optional<std::string> PlugInCallOnThisThread();
};

}  // namespace Kovra
