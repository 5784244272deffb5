#pragma once

#include <kovra/Types.h>

namespace Kovra {

/// Expands the environment variables in a file name of a rule, and joins a bare name to the camera-description folder.
/// Returns false, with the name unchanged, if either fails.
bool ResolveRuleFilePath(gcstring& fileName);

}  // namespace Kovra
