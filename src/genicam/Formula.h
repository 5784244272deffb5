#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace GenApi {

class BaseNode;

/// An integer expression, compiled once into the steps of a stack machine.
///
/// The operators and their precedence are those of C, except that equality is "=" and "<>", and that "**" raises to a
/// power: it binds more tightly than a sign, and groups from the right. Arithmetic wraps around.
class Formula {
public:
    Formula() = default;
    /// Refuses the description of \p owner if \p text is broken, nested too deeply, or uses another name than
    /// those in \p variables.
    Formula(const BaseNode& owner, std::string_view text, std::span<const std::string_view> variables);

    /// \p values are those of the variables, in the same order.
    /// \throws RuntimeException for a division by zero, 0 to a negative power included, or a shift by less than 0 or
    /// more than 63.
    int64_t Evaluate(const int64_t* values) const;

private:
    enum class Code : uint8_t;
    class Compiler;

    struct Step {
        Code code;
        int64_t argument;
    };

    int64_t Apply(Code code, int64_t left, int64_t right) const;
    int64_t Power(int64_t base, int64_t exponent) const;

    const BaseNode* m_owner = nullptr;
    std::vector<Step> m_steps;
};

}  // namespace GenApi
