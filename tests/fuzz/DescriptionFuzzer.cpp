/*
 * Loads arbitrary bytes as a GenApi description and drives the nodes that come out of it. The same
 * bytes serve as the chunk buffer, so input reaches the nodes both as their definition and as
 * their data. The map has to exist first; then the adapter is attached and the nodes get their
 * port and callback, and after that Exercise reads and writes them.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include <genicam/GenICam.h>

namespace {

using namespace GenApi;

/// Refuses long transfers, so that a large register does not slow the search down.
class SmallPort : public CPortImpl {
public:
    void Read(void* buffer, int64_t address, int64_t length) override {
        std::copy_n(At(address, length), length, static_cast<uint8_t*>(buffer));
    }

    void Write(const void* buffer, int64_t address, int64_t length) override {
        std::copy_n(static_cast<const uint8_t*>(buffer), length, At(address, length));
    }

private:
    uint8_t* At(int64_t address, int64_t length) {
        // The start is cut to 0 to 127 and the length to at most 128, so the last byte touched is
        // at most 127 + 128 - 1 = 254, within the 256 of m_memory. Address 300 starts at 300 & 127
        // = 44.
        if (length > 128) {
            GENICAM_THROW(OutOfRangeException, "too long");
        }
        return &m_memory[static_cast<size_t>(address & 127)];
    }

    std::array<uint8_t, 256> m_memory{1, 2, 3, 4};
};

/// Shows the whole buffer as chunk 1.
class WholeBufferAdapter : public CChunkAdapter {
public:
    explicit WholeBufferAdapter(INodeMap* map) : CChunkAdapter(map) {}

private:
    void FindChunks(const uint8_t*, int64_t length) override { BindChunk(1, 0, length); }
};

/// Our exceptions are the proper answer to bad input. Any other is a finding.
template <class Action>
void Try(const Action& action) {
    try {
        action();
    } catch (const GenICam::GenericException&) {
    }
}

template <class Interface>
void ReadLimits(INode* node) {
    if (const CPointer<Interface> number = node) {
        // Separate Try calls keep a refusal in one step from skipping the next.
        Try([&] { number->GetListOfValidValues(); });
        Try([&] { number->SetValue(number->GetMin()); });
        Try([&] { number->SetValue(number->GetMax()); });
        Try([&] { number->GetInc(); });
    }
}

void Exercise(INode* node) {
    Try([&] { node->GetAccessMode(); });
    if (const CValuePtr value = node) {
        value->IsValueCacheValid();
        Try([&] { value->ToString(true, true); });
        Try([&] { value->FromString(value->ToString(), false); });
    }
    ReadLimits<IInteger>(node);
    ReadLimits<IFloat>(node);
    if (const CEnumerationPtr enumeration = node) {
        GenICam::gcstring_vector symbolics;
        Try([&] { enumeration->GetSymbolics(symbolics); });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Zip files begin with the letters PK. The size is tested first so that an empty input is not
    // read.
    const ContentKind kind = size > 0 && data[0] == 'P' ? ContentKind::ZippedXml : ContentKind::Xml;
    // Declared before the map, so it outlives the nodes connected to it.
    SmallPort port;
    std::unique_ptr<INodeMap> map;
    Try([&] { map.reset(CNodeMapFactory(kind, data, size).CreateNodeMap()); });
    if (!map) {
        return 0;
    }

    WholeBufferAdapter adapter(map.get());
    adapter.AttachBuffer(data, static_cast<int64_t>(size));
    node_vector nodes;
    map->GetNodes(nodes);
    for (INode* node : nodes) {
        map->Connect(&port, node->GetName());
        Register(
            *node, [](INode*) {}, CallbackType_OutsideLock);
    }
    std::ranges::for_each(nodes, Exercise);
    return 0;
}
