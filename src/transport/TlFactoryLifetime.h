#pragma once

namespace Kovra {

/// Starts and ends the process-wide CTlFactory. Its callers hold the initialisation lock.
class TlFactoryLifetime {
public:
    /// \throws BadAllocException
    static void Create();

    /// Does nothing when there is no factory.
    static void Destroy();
};

}  // namespace Kovra
