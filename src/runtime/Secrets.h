#pragma once

#include <string>
#include <string_view>

namespace Kovra {

/// What the log shows in place of a secret.
inline constexpr char kMaskedSecret[] = "***";

/// Whether a name suggests that its value is a password, a token or the like.
bool IsSecretName(std::string_view name);

/// Masks, in every URL of the text, the user and password and each parameter with a secret name.
std::string MaskUrlCredentials(std::string_view text);

}  // namespace Kovra
