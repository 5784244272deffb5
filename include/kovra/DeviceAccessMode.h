#pragma once

#include <cstddef>
#include <cstdint>

#include <genicam/Export.h>

namespace Kovra {

/// What a program wants to do with a device. The values are positions in an AccessModeSet.
enum EDeviceAccessMode : uint32_t {
    DeviceAccessMode_Control = 1,  ///< Write features.
    DeviceAccessMode_Stream = 3,   ///< Receive images.
    DeviceAccessMode_Event = 4,    ///< Receive camera events.
};

/// A set of access modes, with the positions 0 to 31. Whatever takes a position or a mode throws OutOfRangeException
/// for a higher one.
class KOVRA_API AccessModeSet {
public:
    AccessModeSet() = default;

    /// The set in which position p is present when bit p of \p bits is 1.
    explicit AccessModeSet(uint32_t bits) : m_bits(bits) {}

    /// Implicit, so that a single mode can stand for a set.
    AccessModeSet(EDeviceAccessMode mode) { set(mode); }

    /// As in std::bitset.
    AccessModeSet& set(size_t pos);
    AccessModeSet& reset();
    bool test(size_t pos) const;
    bool any() const { return m_bits != 0; }
    bool none() const { return m_bits == 0; }
    uint32_t to_ulong() const { return m_bits; }

private:
    uint32_t m_bits = 0;
};

/// Both operators form the union.
inline AccessModeSet operator|(AccessModeSet modes, EDeviceAccessMode mode) { return modes.set(mode); }
inline AccessModeSet operator+(AccessModeSet modes, EDeviceAccessMode mode) { return modes | mode; }
inline AccessModeSet operator|(EDeviceAccessMode a, EDeviceAccessMode b) { return AccessModeSet(a) | b; }
inline AccessModeSet operator+(EDeviceAccessMode a, EDeviceAccessMode b) { return a | b; }

inline bool operator==(AccessModeSet a, AccessModeSet b) { return a.to_ulong() == b.to_ulong(); }
inline bool operator!=(AccessModeSet a, AccessModeSet b) { return !(a == b); }

}  // namespace Kovra
