#pragma once

#include <exception>

namespace Kovra::Test {

/// Its text, its virtual table and its destructor all lie in the plug-in that throws it.
class OwnException : public std::exception {
public:
    const char* what() const noexcept override { return "the plug-in's own exception"; }
};

}  // namespace Kovra::Test
