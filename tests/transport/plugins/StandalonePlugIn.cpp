// A plug-in that needs nothing from the test, so that it can really be unloaded. Its one layer has one device, and
// throws when it is asked to create a device with the option "throw".

#include "OwnException.h"
#include "transport/FakeLayer.h"

using namespace Kovra;
using namespace Kovra::Test;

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
