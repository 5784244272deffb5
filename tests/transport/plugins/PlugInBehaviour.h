#pragma once

#include <functional>

#include <kovra/TransportLayer.h>

namespace Kovra::Test {

/// What the three exports of the forwarding plug-in do.
struct PlugInBehaviour {
    std::function<void(TlInfoList&)> list;
    std::function<ITransportLayer*(const CTlInfo&)> create;
    std::function<void(ITransportLayer*)> destroy;
};

}  // namespace Kovra::Test

extern "C" KOVRA_API void ConnectPlugIn(const Kovra::Test::PlugInBehaviour* behaviour);
