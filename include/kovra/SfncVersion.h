#pragma once

#include <cstdint>
#include <tuple>

namespace Kovra {

/// A version, such as that of the feature naming convention (SFNC) that a device follows.
struct VersionInfo {
    uint32_t Major = 0;
    uint32_t Minor = 0;
    uint32_t Subminor = 0;
    uint32_t Build = 0;
    bool HasBuild = false;  ///< Without it, the version compares as if Build were 0.

    friend bool operator==(const VersionInfo& a, const VersionInfo& b) { return a.Key() == b.Key(); }
    friend bool operator!=(const VersionInfo& a, const VersionInfo& b) { return a.Key() != b.Key(); }
    friend bool operator<(const VersionInfo& a, const VersionInfo& b) { return a.Key() < b.Key(); }
    friend bool operator<=(const VersionInfo& a, const VersionInfo& b) { return a.Key() <= b.Key(); }
    friend bool operator>(const VersionInfo& a, const VersionInfo& b) { return a.Key() > b.Key(); }
    friend bool operator>=(const VersionInfo& a, const VersionInfo& b) { return a.Key() >= b.Key(); }

private:
    std::tuple<uint32_t, uint32_t, uint32_t, uint32_t> Key() const {
        return {Major, Minor, Subminor, HasBuild ? Build : 0};
    }
};

}  // namespace Kovra
