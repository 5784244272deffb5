#include <genicam/Exception.h>
#include <kovra/DeviceAccessMode.h>

namespace Kovra {
namespace {

constexpr size_t kPositionCount = 32;

uint32_t BitAt(size_t pos) {
    if (pos >= kPositionCount) {
        GENICAM_THROW(OutOfRangeException, "Parameter pos exceeds maximum size. Max size is %zu", kPositionCount);
    }
    return uint32_t{1} << pos;
}

}  // namespace

AccessModeSet& AccessModeSet::set(size_t pos) {
    m_bits |= BitAt(pos);
    return *this;
}

AccessModeSet& AccessModeSet::reset() {
    m_bits = 0;
    return *this;
}

bool AccessModeSet::test(size_t pos) const { return (m_bits & BitAt(pos)) != 0; }

}  // namespace Kovra
