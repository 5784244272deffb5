#pragma once

namespace Kovra::Test {

/// A generated parameter set as a client derives from it.
template <class Set>
class ClientSet : public Set {
public:
    using Set::_Initialize;
};

}  // namespace Kovra::Test
