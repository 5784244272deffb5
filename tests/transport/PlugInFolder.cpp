/*
 * Supplies the transport tests with a folder of real plug-in files and with plug-ins that a test
 * can script. PlugInFolder points the library at a temporary folder and empties it again at the
 * end; Install copies a built plug-in there under a name that the library looks for.
 * ScriptedPlugIn loads such a copy itself and hands it a pointer to its behaviour member, so the
 * functions that the test sets there answer when the library calls into the same file.
 */
#include "PlugInFolder.h"

#include <dlfcn.h>
#include <stdexcept>
#include <utility>

#include <kovra/Utilities.h>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace Kovra::Test {
namespace {

std::filesystem::path FixPlugInFolder() {
    // The name has everything that a loader might mistake for a reference to a variable or for a separator.
    static const TempDir parent;
    // The variable needs to be set only during the query below, because the library keeps the
    // answer.
    const ScopedEnv path("KOVRA_TL_PATH", (parent.Path() / "100% $(sure) a\\b").string());
    return getKovraFolderPath(FolderType_TransportLayer);
}

}  // namespace

PlugInFolder::PlugInFolder() : m_path(FixPlugInFolder()) {
    // create_directory returns false when the folder exists already, which also catches a path
    // that was settled before the variable was set.
    if (!std::filesystem::create_directory(m_path)) {
        throw std::logic_error("The library has already settled on the folder " + m_path.string());
    }
}

PlugInFolder::~PlugInFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path PlugInFolder::Install(const std::string& target, const std::string& name) const {
    std::filesystem::copy_file(std::filesystem::path(KOVRA_TEST_PLUG_IN_FOLDER) / (target + ".dll"), PathOf(name));
    return PathOf(name);
}

ScriptedPlugIn::ScriptedPlugIn(const PlugInFolder& folder, const std::string& name)
    : m_module(dlopen(folder.Install("ForwardingPlugIn", name).c_str(), RTLD_NOW), dlclose) {
    if (!m_module) {
        throw std::runtime_error(dlerror());
    }
    behaviour.list = [this](TlInfoList& list) {
        for (const LayerScript& script : m_scripts) {
            list.push_back(script.info);
        }
    };
    behaviour.create = [this](const CTlInfo& info) { return Create(info); };
    // The class is read from the layer itself, so the call has to be recorded before the delete.
    behaviour.destroy = [this](ITransportLayer* layer) {
        Record(layer->GetTlInfo().GetDeviceClass(), "Destroy");
        delete static_cast<UncountedLayer*>(layer);
    };
    reinterpret_cast<decltype(&ConnectPlugIn)>(dlsym(m_module.get(), "ConnectPlugIn"))(&behaviour);
}

LayerScript& ScriptedPlugIn::AddLayer(const String_t& deviceClass, const std::vector<String_t>& serialNumbers) {
    // A std::list keeps its elements in place, so the returned reference stays valid when more
    // layers are added.
    LayerScript& script = m_scripts.emplace_back(LayerScript{LayerInfo(deviceClass)});
    for (const String_t& serialNumber : serialNumbers) {
        script.devices.push_back(DeviceInfo(deviceClass, serialNumber));
    }
    return script;
}

ITransportLayer* ScriptedPlugIn::Create(const CTlInfo& info) {
    Record(info.GetDeviceClass(), "Create");
    for (const LayerScript& script : m_scripts) {
        if (script.info == info) {
            // The script is captured by reference and its handler looked up at the time of the
            // call, so a handler that a test swaps later reaches living layers too.
            const auto onCall = [this, &script](const std::string& call) {
                Record(script.info.GetDeviceClass(), call);
                script.onCall(call);
            };
            return new FakeLayer({script.info, script.devices, onCall,
                                  [&script](const std::string& call) { script.onBookkeeping(call); }});
        }
    }
    return nullptr;
}

void ScriptedPlugIn::Record(const String_t& deviceClass, const std::string& call) {
    // Layers may be called from several threads at once.
    const std::lock_guard lock(m_callsLock);
    m_calls.push_back(std::string(deviceClass) + ": " + call);
}

std::vector<std::string> ScriptedPlugIn::TakeCalls() {
    const std::lock_guard lock(m_callsLock);
    return std::exchange(m_calls, {});
}

}  // namespace Kovra::Test
