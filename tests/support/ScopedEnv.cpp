/*
 * Saves the old value before setting the new one and restores it on destruction.
 */
#include "support/ScopedEnv.h"

#include <cstdlib>
#include <utility>

namespace Kovra::Test {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name)) {
    if (const char* previous = std::getenv(m_name.c_str())) {
        // Copied, because setenv may invalidate the pointer. An unset variable leaves m_previous
        // empty and is removed again.
        m_previous = previous;
    }
    Set(value);
}

ScopedEnv::~ScopedEnv() { Set(m_previous); }

void ScopedEnv::Set(const std::optional<std::string>& value) const {
    if (value) {
        setenv(m_name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(m_name.c_str());
    }
}

}  // namespace Kovra::Test
