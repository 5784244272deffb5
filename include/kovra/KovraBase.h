#pragma once

#include <genicam/Export.h>

namespace Kovra {

/// Starts the library. Calls are counted, may come from any thread, and each needs its own KovraTerminate(); only the
/// first does any work. Never throws: a failed start is logged, and CTlFactory::GetInstance() then throws until the
/// library has been stopped and started again.
///
/// A plug-in that calls it from inside a call that the factory makes to it under its lock (see KovraTerminate()) is
/// logged and changes nothing, so that its KovraTerminate() there, which changes nothing either, stays its pair.
KOVRA_API void KovraInitialize();

/// Undoes one KovraInitialize(). The last call destroys the transport layers and unloads their plug-ins, so every
/// camera, device and grab result must be gone by then. While the calling thread is throwing or handling an exception,
/// which may be a plug-in's, the unloading is left to a later stop. Never throws.
///
/// A plug-in that calls it from inside a call that the factory makes to it cannot stop the library there: the call is
/// logged and changes nothing when the factory holds its lock (loading or unloading the plug-in, listing, making,
/// describing, referencing, releasing or destroying a layer, or setting its property), and is logged and left out when
/// it would be the last.
KOVRA_API void KovraTerminate(bool shutDownLogging = true);

/// Keeps the library started for as long as it lives. Declare it before the objects that use the library.
class KovraAutoInitTerm {
public:
    explicit KovraAutoInitTerm(bool shutDownLogging = true) : m_shutDownLogging(shutDownLogging) { KovraInitialize(); }
    ~KovraAutoInitTerm() { KovraTerminate(m_shutDownLogging); }
    KovraAutoInitTerm(const KovraAutoInitTerm&) = delete;
    KovraAutoInitTerm& operator=(const KovraAutoInitTerm&) = delete;

private:
    bool m_shutDownLogging;
};

/// Bits by which the other libraries of the suite change how this one starts and stops. The decimal value of the
/// environment variable KOVRA_INTERNAL_FLAGS is added to them at each start.
enum EInternalFlag : long {
    InternalFlag_UntilTermination = 1,  ///< Has no effect here; the last termination clears it.
    InternalFlag_ExternalLogging = 2,   ///< The program brings logging up and shuts it down itself.
    InternalFlag_GuiInUse = 4,          ///< The last termination shuts the suite's GUI library down.
};

/// Set and clear EInternalFlag bits, from any thread. Only the low 32 bits count.
KOVRA_API void AddInternalFlags(long flags);
KOVRA_API void ClearInternalFlags(long flags);

}  // namespace Kovra
