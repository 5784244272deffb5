#pragma once

#include <boost/regex.hpp>

#include <kovra/Types.h>

namespace Kovra {

/// Compiles a pattern of a binding rule: Perl syntax, any letter case.
/// \throws RuntimeException if it is invalid or longer than 8192 characters.
boost::regex CompileRulePattern(const gcstring& pattern);

/// Whether \p pattern matches the whole of \p text, which ends at its first NUL.
/// \throws RuntimeException if finding out takes too many steps or too much memory.
bool MatchesRulePattern(const boost::regex& pattern, const gcstring& text);

}  // namespace Kovra
