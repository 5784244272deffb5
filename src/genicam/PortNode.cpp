/*
 * Moves bytes between the callers of a port and either the connected port or a chunk in memory. A
 * chunk that is shown takes precedence for reads, while writes go to the connected port only. Read
 * and Write check the buffer, open an Operation on the graph and check the access mode before they
 * hand over to ReadBytes and WriteBytes, which leave those steps to their caller.
 */
#include "genicam/PortNode.h"

#include <algorithm>
#include <cinttypes>

#include "genicam/Property.h"

namespace GenApi {

bool PortNode::Configure(const Property& property) {
    if (property.Is("SwapEndianess")) {
        m_swapsEndianess = property.OneOf(GenICam::kYesNo);
        return true;
    }
    if (!property.Is("ChunkID")) {
        return BaseNode::Configure(property);
    }
    std::string_view digits = property.Text();
    // The digits count as hexadecimal with or without the prefix, so "10" gives 16.
    GenICam::RemoveHexPrefix(digits);
    m_chunkId = property.Checked(GenICam::ParseDigits(digits, 16));
    return true;
}

void PortNode::Connect(IPort* port) {
    // A node of the same graph could lead a transfer back to this port without end. Null passes
    // the test and disconnects the port.
    if (const auto* const node = dynamic_cast<PortNode*>(port); node != nullptr && &node->Graph() == &Graph()) {
        GENICAM_THROW(InvalidArgumentException, "Port '%s' cannot be connected to a node of its own map.", Name());
    }
    const Operation operation(Graph());
    m_port = port;
    Changed();
}

EAccessMode PortNode::OutsideAccess() const {
    // A chunk can only be read, whatever a connected port would allow.
    if (m_chunk != nullptr) {
        return RO;
    }
    return m_port != nullptr ? m_port->GetAccessMode() : NA;
}

IPort& PortNode::Connected() const {
    if (m_port == nullptr) {
        GENICAM_THROW(AccessException, "Port '%s' %s.", Name(),
                      m_chunkId ? "can only be read, and only while it has a chunk" : "is not connected");
    }
    return *m_port;
}

void PortNode::CheckBuffer(const void* buffer, int64_t length) const {
    if (length < 0 || (buffer == nullptr && length > 0)) {
        GENICAM_THROW(InvalidArgumentException, "Port '%s' was given a null buffer or a negative length.", Name());
    }
}

void PortNode::Read(void* buffer, int64_t address, int64_t length) {
    CheckBuffer(buffer, length);
    const Operation operation(Graph());
    RequireReadable();
    ReadBytes(buffer, address, length);
}

void PortNode::Write(const void* buffer, int64_t address, int64_t length) {
    CheckBuffer(buffer, length);
    const Operation operation(Graph());
    RequireWritable();
    WriteBytes(buffer, address, length);
    Changed();
}

void PortNode::ReadBytes(void* buffer, int64_t address, int64_t length) {
    if (m_chunk == nullptr) {
        IPort& port = Connected();
        if (length > 0) {
            port.Read(buffer, address, length);
        }
        return;
    }
    // Subtracting avoids the overflow that address + length could run into. In a chunk of 16
    // bytes, 4 bytes at address 12 pass, since 4 is not more than 16 - 12, but 5 bytes are
    // refused.
    if (address < 0 || length > m_chunkLength - address) {
        GENICAM_THROW(OutOfRangeException,
                      "%" PRId64 " bytes at address %" PRId64 " lie outside the chunk of port '%s', which has %" PRId64
                      ".",
                      length, address, Name(), m_chunkLength);
    }
    std::copy_n(m_chunk + address, length, static_cast<uint8_t*>(buffer));
}

void PortNode::WriteBytes(const void* buffer, int64_t address, int64_t length) {
    IPort& port = Connected();
    if (length > 0) {
        port.Write(buffer, address, length);
    }
}

}  // namespace GenApi
