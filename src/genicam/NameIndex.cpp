#include "genicam/NameIndex.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace GenApi {
namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15;

template <class Unsigned>
uint64_t Load(const char* at) {
    Unsigned word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The last eight bytes of a name, or all of a shorter one, in loads that may overlap but have a fixed width: a copy of
// a varying length would cost more than all the rest of the hash.
uint64_t Tail(std::string_view name) {
    const char* const begin = name.data();
    const size_t length = name.size();
    if (length >= 8) {
        return Load<uint64_t>(begin + length - 8);
    }
    if (length >= 4) {
        return Load<uint32_t>(begin) | Load<uint32_t>(begin + length - 4) << 32;
    }
    if (length > 0) {
        const auto byte = [&](size_t at) { return uint64_t{static_cast<unsigned char>(begin[at])}; };
        return byte(0) | byte(length / 2) << 8 | byte(length - 1) << 16;
    }
    return 0;
}

uint64_t Mix(uint64_t hash, uint64_t word) { return (std::rotl(hash, 5) ^ word) * kMultiplier; }

}  // namespace

// Eight bytes at a time, then a final mixing so that the low bits, which pick the slot, depend on all of them. The
// length goes in first, so that the overlapping tail of a longer name cannot make it equal to a shorter one.
uint64_t NameIndex::Hash(std::string_view name) {
    uint64_t hash = name.size() * kMultiplier;
    size_t at = 0;
    for (; at + 8 < name.size(); at += 8) {
        hash = Mix(hash, Load<uint64_t>(name.data() + at));
    }
    hash = Mix(hash, Tail(name));
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCD;
    hash ^= hash >> 33;
    return hash;
}

void NameIndex::Reserve(size_t count) {
    if (2 * count > m_slots.size()) {
        Grow(std::bit_ceil(2 * count));
    }
}

size_t NameIndex::Probe(std::string_view name, uint64_t hash) const {
    const size_t mask = m_slots.size() - 1;
    const auto check = static_cast<uint32_t>(hash >> 32);
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.node == nullptr || (slot.check == check && std::string_view(slot.name, slot.length) == name)) {
            return at;
        }
    }
}

bool NameIndex::Add(std::string_view name, BaseNode& node) {
    if (2 * (m_count + 1) > m_slots.size()) {
        Grow(std::max<size_t>(16, 2 * m_slots.size()));
    }
    const uint64_t hash = Hash(name);
    Slot& slot = m_slots[Probe(name, hash)];
    if (slot.node != nullptr) {
        return false;
    }
    slot = {name.data(), static_cast<uint32_t>(name.size()), static_cast<uint32_t>(hash >> 32), &node};
    ++m_count;
    return true;
}

BaseNode* NameIndex::Find(std::string_view name) const {
    return m_slots.empty() ? nullptr : m_slots[Probe(name, Hash(name))].node;
}

void NameIndex::Grow(size_t slotCount) {
    std::vector<Slot> old(slotCount);
    old.swap(m_slots);
    for (const Slot& slot : old) {
        if (slot.node != nullptr) {
            const std::string_view name(slot.name, slot.length);
            m_slots[Probe(name, Hash(name))] = slot;
        }
    }
}

}  // namespace GenApi
