// Starts and stops the library. This is the one file that may include from the folders above runtime/.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include <kovra/ConfigFileRegistry.h>
#include <kovra/KovraBase.h>
#include <kovra/KovraSettings.h>
#include <kovra/ThreadPriority.h>

#include "binding/RegistryMutex.h"
#include "imagedata/EmptyImage.h"
#include "platform/Process.h"
#include "runtime/Environment.h"
#include "runtime/GenICamCache.h"
#include "runtime/LoadedLibrary.h"
#include "runtime/LogCategories.h"
#include "runtime/Resources.h"
#include "runtime/SettingsStore.h"
#include "runtime/StartStopLog.h"
#include "runtime/StartupReport.h"
#include "transport/TlFactoryLifetime.h"
#include "transport/TlLibraryList.h"

namespace Kovra {
namespace {

std::atomic<uint32_t> g_internalFlags{0};

// Changed under g_initializationLock; the unload check reads it without.
std::atomic<int32_t> g_initializationCount{0};

struct UnloadCheck {
    ~UnloadCheck() {
        if (g_initializationCount != 0) {
            Platform::WriteDebuggerOutput(
                "Kovra library initialization reference count is not zero, a call to KovraTerminate() is missing.\n");
        }
    }
};

}  // namespace

// The process-wide objects. They are built in this order when the library is loaded, and destroyed in the reverse
// order when it is unloaded.

LogCategoryTable g_logCategories;
GenApi::RecursiveMutex g_logCategoryLock;

GenApi::Mutex g_configFileRegistryMutex;

// The outermost lock of the library.
static GenApi::RecursiveMutex g_initializationLock;
static bool g_loggingStartedHere KOVRA_GUARDED_BY(g_initializationLock) = false;
static const UnloadCheck g_unloadCheck;

const CEmptyImage InvalidEmptyImage;

GenApi::CLock g_settingsLock;
std::map<gcstring, gcstring> g_settings;

TlLibraryList g_tlLibraries;

const ResourceProviderRegistration g_embeddedFileProvider(FindEmbeddedFile);

namespace {

bool HasFlag(EInternalFlag flag) { return (g_internalFlags & flag) != 0; }

void AddFlagsFromEnvironment() {
    std::string flags;
    if (QueryEnvironmentVariable("KOVRA_INTERNAL_FLAGS", flags)) {
        AddInternalFlags(std::strtol(flags.c_str(), nullptr, 10));
    }
}

void StartLogging() KOVRA_REQUIRES(g_initializationLock) {
    if (!g_loggingStartedHere && !HasFlag(InternalFlag_ExternalLogging)) {
        CLogging::InitializeLogging();
        g_loggingStartedHere = true;
    }
    dvlog::LogEnable(true);
}

void StopLogging() KOVRA_REQUIRES(g_initializationLock) {
    if (!HasFlag(InternalFlag_ExternalLogging)) {
        dvlog::LogEnable(false);
        CLogging::DeInitializeLogging();
        g_loggingStartedHere = false;
    }
}

void ShutDownGui(LoadedLibrary& gui) {
    constexpr char kFileName[] = "KovraGui_v12.dll";
    if (!gui.Load(kFileName)) {
        StartStopLog().warn("Could not load '%s': %s", kFileName, gui.LastError().c_str());
        return;
    }
    const auto terminate = reinterpret_cast<int (*)()>(gui.GetSymbol("KovraImageWindow_Terminate"));
    if (terminate == nullptr) {
        StartStopLog().warn("Could not find symbol in '%s': %s", kFileName, gui.LastError().c_str());
    } else if (terminate() != 0) {
        ClearInternalFlags(InternalFlag_GuiInUse);
    }
    gui.Unload();
}

// For the lines outside the try blocks: even getting the logger fails when memory has run out.
template <class Write>
void LogIfPossible(Write write) try {
    write(StartStopLog());
} catch (const std::bad_alloc&) {
    // There is nowhere left to report it.
}

void Start() KOVRA_REQUIRES(g_initializationLock) {
    AddFlagsFromEnvironment();
    StartLogging();
    LogVersions();
    SetupGenICamCache();
    LogEnvironment();
    LogProcessInfo();
    CKovraSettings::UpdateSettings();
    TlFactoryLifetime::Create();
}

void Stop(bool shutDownLogging) KOVRA_REQUIRES(g_initializationLock) {
    // Declared outside the try block, because it must outlive an exception of the GUI library.
    LoadedLibrary gui;
    try {
        if (HasFlag(InternalFlag_GuiInUse)) {
            ShutDownGui(gui);
        }
        TlFactoryLifetime::Destroy();
        CConfigFileRegistry::ReleaseInstance();
        CKovraSettings::ClearSettings();
        ClearInternalFlags(InternalFlag_UntilTermination);
        StartStopLog().info("Terminated Kovra. processID = %u; threadID = %d", Platform::ProcessId(),
                            GetCurrentThreadIdentifier());
        if (shutDownLogging) {
            StopLogging();
        }
    } catch (...) {
        // Destructors stop the library, and the step that failed may have been the logging itself.
    }
}

// The factory's lock comes after the initialisation lock, which therefore may not be taken inside a plug-in's call
// under the factory's lock, nor the count changed there.
bool IsUnderFactoryLock(const std::optional<TlFactoryLifetime::PlugInCall>& plugInCall) {
    return plugInCall && plugInCall->underFactoryLock;
}

void LogRefusal(const TlFactoryLifetime::PlugInCall& plugInCall, const char* function, const char* outcome) {
    LogIfPossible([&](const CLogging& log) {
        log.error("%s was called from inside %s, and %s.", function, plugInCall.description.c_str(), outcome);
    });
}

}  // namespace

void KovraInitialize() {
    // Also during the last stop, where a plug-in that is being destroyed would start the library again.
    const std::optional<TlFactoryLifetime::PlugInCall> plugInCall = TlFactoryLifetime::PlugInCallOnThisThread();
    if (IsUnderFactoryLock(plugInCall)) {
        LogRefusal(*plugInCall, "KovraInitialize()", "changes nothing");
        return;
    }
    const GenApi::MutexLock lock(g_initializationLock);
    if (++g_initializationCount > 1) {
        return;
    }
    try {
        Start();
    } catch (...) {
        LogIfPossible([](const CLogging& log) { log.error("Exception during initialisation in KovraInitialize()!"); });
    }
}

void KovraTerminate(bool shutDownLogging) {
    // The last stop would unload the plug-in under its own call; the library's user stops it later.
    const std::optional<TlFactoryLifetime::PlugInCall> plugInCall = TlFactoryLifetime::PlugInCallOnThisThread();
    const auto refuse = [&] { LogRefusal(*plugInCall, "KovraTerminate()", "the library stays started"); };
    if (IsUnderFactoryLock(plugInCall)) {
        refuse();
        return;
    }
    const GenApi::MutexLock lock(g_initializationLock);
    if (g_initializationCount == 0) {
        LogIfPossible(
            [](const CLogging& log) { log.info("KovraTerminate called after kovra has already terminated"); });
    } else if (g_initializationCount == 1 && plugInCall) {
        refuse();
    } else if (--g_initializationCount == 0) {
        Stop(shutDownLogging);
    }
}

void AddInternalFlags(long flags) { g_internalFlags |= static_cast<uint32_t>(flags); }

void ClearInternalFlags(long flags) { g_internalFlags &= ~static_cast<uint32_t>(flags); }

}  // namespace Kovra
