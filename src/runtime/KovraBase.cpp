// Starts and stops the library. This is the one file that may include from the folders above runtime/.

namespace Kovra {

// The process-wide objects. They are built in this order when the library is loaded, and destroyed in the reverse
// order when it is unloaded.

// (slot: logging category table, then its lock)

// (slot: binding-rules registry mutex)

// (slot: initialisation lock, then the unload check)

// (slot: InvalidEmptyImage)

// (slot: settings lock, then the settings map)

// (slot: list of loaded transport-layer libraries)

// (slot: registration of the embedded-file provider)

}  // namespace Kovra
