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

    /// A call that the factory makes to a plug-in. Destroying the factory inside it would unload the plug-in under its
    /// own call.
    struct PlugInCall {
        /// Such as "TL lib '/x/KovraA_v12_TL.dll' while listing its transport layers".
        std::string description;
        /// Whether the factory holds its lock, which comes after the initialisation lock.
        bool underFactoryLock;
    };

    /// The innermost such call on the calling thread, if it is inside one.
    static std::optional<PlugInCall> PlugInCallOnThisThread();
};

}  // namespace Kovra
