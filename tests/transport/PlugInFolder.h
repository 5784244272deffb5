#pragma once

#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FakeLayer.h"
#include "plugins/PlugInBehaviour.h"

namespace Kovra::Test {

/// The folder in which the library looks for plug-ins, empty at first. The library keeps its path for the life of the
/// process, so every test gets the same one.
class PlugInFolder {
public:
    PlugInFolder();
    ~PlugInFolder();
    PlugInFolder(const PlugInFolder&) = delete;
    PlugInFolder& operator=(const PlugInFolder&) = delete;

    /// Where a plug-in of that name would lie.
    std::filesystem::path PathOf(const std::string& name) const { return m_path / ("Kovra" + name + "_v12_TL.dll"); }

    /// Copies a built test plug-in to PathOf(name), and returns that path.
    std::filesystem::path Install(const std::string& target, const std::string& name) const;

private:
    std::filesystem::path m_path;
};

/// A plug-in whose layers the test describes and watches. It must outlive the started library.
class ScriptedPlugIn {
public:
    ScriptedPlugIn(const PlugInFolder& folder, const std::string& name);
    ScriptedPlugIn(const ScriptedPlugIn&) = delete;
    ScriptedPlugIn& operator=(const ScriptedPlugIn&) = delete;

    /// Offers one more layer. Changes to the script count for the layers that are created after them.
    LayerScript& AddLayer(const String_t& deviceClass, const std::vector<String_t>& serialNumbers = {});

    /// The calls since the last time of asking, each as "class: call".
    std::vector<std::string> TakeCalls();

    PlugInBehaviour behaviour;

private:
    ITransportLayer* Create(const CTlInfo& info);
    void Record(const String_t& deviceClass, const std::string& call);

    std::list<LayerScript> m_scripts;
    std::mutex m_callsLock;
    std::vector<std::string> m_calls;
    std::unique_ptr<void, int (*)(void*)> m_module;
};

}  // namespace Kovra::Test
