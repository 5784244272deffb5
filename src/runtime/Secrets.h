#pragma once

#include <string>
#include <string_view>

namespace Kovra {

/// What the log shows in place of a secret.
inline constexpr char kMaskedSecret[] = "***";

/// Whether a name suggests that its value is a password, a token or the like.
bool IsSecretName(std::string_view name);

/// Masks the user and password of every URL in the text, even of one without its scheme, and the value of each
/// name=value parameter with a secret name.
std::string MaskCredentials(std::string_view text);

}  // namespace Kovra
