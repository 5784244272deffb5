// A plug-in that fails half way through listing its layers, with a RuntimeException or, when KOVRA_TEST_OWN_EXCEPTION
// is set, with an exception of its own.

#include <cstdlib>

#include "OwnException.h"
#include "transport/FakeLayer.h"

using namespace Kovra;
using namespace Kovra::Test;

void GetTLInfoList(TlInfoList& list, bool) {
    list.push_back(LayerInfo("Throwing"));
    if (std::getenv("KOVRA_TEST_OWN_EXCEPTION") != nullptr) {
        throw OwnException();
    }
    GENICAM_THROW(RuntimeException, "The driver is missing.");
}

ITransportLayer* Create(const CTlInfo&) { return nullptr; }
void Destroy(ITransportLayer*) {}
