#pragma once

#include <optional>
#include <string>

namespace Kovra::Test {

/// Sets an environment variable, or with std::nullopt removes it, until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value) const;

    std::string m_name;
    std::optional<std::string> m_previous;
};

}  // namespace Kovra::Test
