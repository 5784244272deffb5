#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace GenApi {

class BaseNode;

/// The nodes of a map by name: one flat table, probed in a line, that hashes each name once when it is added and
/// once for each lookup. It holds views of the names, which must live as long as the index.
class NameIndex {
public:
    /// Makes room for \p count names, so that adding them moves none.
    void Reserve(size_t count);
    /// False, and nothing added, if \p name is taken.
    bool Add(std::string_view name, BaseNode& node);
    BaseNode* Find(std::string_view name) const;

private:
    struct Slot {
        const char* name = nullptr;
        uint32_t length = 0;
        uint32_t check = 0;  // the upper half of the name's hash, which tells most names apart without reading them
        BaseNode* node = nullptr;
    };

    static uint64_t Hash(std::string_view name);
    /// The slot that holds \p name, or the empty one where it would go.
    size_t Probe(std::string_view name, uint64_t hash) const;
    void Grow(size_t slotCount);

    std::vector<Slot> m_slots;  // a power of two of them, at most half full
    size_t m_count = 0;
};

}  // namespace GenApi
