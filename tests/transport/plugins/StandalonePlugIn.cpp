// A plug-in that needs nothing from the test, so that it can really be unloaded. Its one layer has one device, and
// throws when it is asked to create a device with the option "throw". With KOVRA_TEST_START_WHILE_LOADED set, it starts
// the library when it is loaded and stops it when it is unloaded, as one with a KovraAutoInitTerm of its own would.

#include <cstdlib>
#include <optional>

#include <kovra/KovraBase.h>

#include "OwnException.h"
#include "transport/FakeLayer.h"

using namespace Kovra;
using namespace Kovra::Test;

namespace {

const std::optional<KovraAutoInitTerm> g_startedWhileLoaded =
    std::getenv("KOVRA_TEST_START_WHILE_LOADED") != nullptr ? std::make_optional<KovraAutoInitTerm>() : std::nullopt;

}  // namespace

void GetTLInfoList(TlInfoList& list, bool) { list.push_back(LayerInfo("Standalone")); }

ITransportLayer* Create(const CTlInfo& info) {
    const auto onCall = [](const std::string& call) {
        if (call == "CreateDevice throw") {
            throw OwnException();
        }
    };
    return new FakeLayer({info, {DeviceInfo("Standalone", "77")}, onCall});
}

void Destroy(ITransportLayer* layer) { delete static_cast<FakeLayer*>(layer); }
