#pragma once

#include <cstdint>

#include <genicam/Export.h>
#include <genicam/Node.h>

namespace GenApi {

/// An address space. Port nodes offer it, and pass the calls on to what INodeMap::Connect gave them.
class KOVRA_API IPort : public virtual IBase {
public:
    /// These two transfer all \p length bytes or throw.
    virtual void Read(void* buffer, int64_t address, int64_t length) = 0;
    virtual void Write(const void* buffer, int64_t address, int64_t length) = 0;
};

/// The base of a port that a device or a program implements. It is called with the map's lock held, and may use the
/// map's other nodes. What it throws reaches whoever used the node.
class KOVRA_API CPortImpl : public IPort {
public:
    /// Limits the access mode of every register behind the port. It is asked each time.
    EAccessMode GetAccessMode() const override { return RW; }
};

}  // namespace GenApi
