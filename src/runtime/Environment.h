#pragma once

#include <string>

#include <genicam/String.h>

namespace Kovra {

/// Reads a variable, which may be set and empty. Returns false, and leaves \p value alone, if it is not set.
bool QueryEnvironmentVariable(const char* name, std::string& value);

/// The same for a name that may be null or empty.
bool GetEnvironmentVariableValue(const char* name, std::string& value);

using VariableLookup = bool (*)(const char* name, std::string& value);

/// Replaces $(NAME) and %NAME% by the variable's value, or by nothing, and "$$" by "$". A lone "%" is doubled.
/// \return The number of references, or -1, with the text unchanged, when memory runs out.
int ExpandEnvironmentVariables(std::string& text, VariableLookup lookUp = QueryEnvironmentVariable);

/// The same on a gcstring. Call it as Kovra::ReplaceEnvironmentVariables: GenICam has a function of this name too.
int ReplaceEnvironmentVariables(GenICam::gcstring& text);

}  // namespace Kovra
