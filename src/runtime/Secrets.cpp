#include "runtime/Secrets.h"

#include <algorithm>
#include <locale>

#include <boost/algorithm/string/predicate.hpp>

namespace Kovra {
namespace {

constexpr std::string_view kSecretWords[] = {"PASS", "SECRET", "TOKEN", "KEY", "CREDENTIAL", "AUTH", "COOKIE"};
constexpr std::string_view kSchemeEnd = "://";
constexpr size_t kNone = std::string_view::npos;

// Secrets are first blotted out in a copy of the text, so that hiding one cannot take away what gives another away.
// No environment variable contains this character.
constexpr char kBlot = '\0';

/// Up to the first blank or "://".
std::string_view FirstWord(std::string_view text) {
    text = text.substr(0, text.find(kSchemeEnd));
    return text.substr(0, text.find_first_of(" \t\r\n"));
}

/// The position of the "@" that ends a user and password at the start of \p text, or kNone. Passwords are often written
/// without escaping, so after a colon anything may be part of one, and in doubt too much is hidden.
size_t FindCredentialsEnd(std::string_view text, bool followsScheme) {
    const std::string_view word = FirstWord(text);
    const std::string_view authority = word.substr(0, word.find_first_of("/?#"));
    if (!followsScheme) {
        // Proxies are commonly given as user:password@host.
        return authority.find(':') < word.rfind('@') ? word.rfind('@') : kNone;
    }
    if (word.find(':') == kNone) {
        return authority.rfind('@');
    }
    return word.find('@') != kNone ? word.rfind('@') : text.find('@');
}

void BlotCredentials(std::string_view text, std::string& blotted) {
    bool followsScheme = false;
    for (size_t begin = 0; begin < text.size();) {
        if (const size_t length = FindCredentialsEnd(text.substr(begin), followsScheme); length != kNone) {
            blotted.replace(begin, length, length, kBlot);
        }
        const size_t end = begin + FirstWord(text.substr(begin)).size();
        followsScheme = text.substr(end).starts_with(kSchemeEnd);
        begin = end + (followsScheme ? kSchemeEnd.size() : 1);
    }
}

void BlotParameters(std::string_view text, std::string& blotted) {
    for (size_t equals = text.find('='); equals != kNone; equals = text.find('=', equals + 1)) {
        const std::string_view before = text.substr(0, equals);
        if (IsSecretName(before.substr(before.find_last_of("?&;#= \t\r\n") + 1))) {
            const std::string_view after = text.substr(equals + 1);
            const size_t length = std::min(after.find_first_of("& \t\r\n"), after.size());
            blotted.replace(equals + 1, length, length, kBlot);
        }
    }
}

}  // namespace

bool IsSecretName(std::string_view name) {
    return std::any_of(std::begin(kSecretWords), std::end(kSecretWords), [name](std::string_view word) {
        return boost::algorithm::icontains(name, word, std::locale::classic());
    });
}

std::string MaskCredentials(std::string_view text) {
    std::string blotted(text);
    BlotCredentials(text, blotted);
    BlotParameters(text, blotted);

    std::string masked;
    for (size_t i = 0; i < blotted.size(); ++i) {
        if (blotted[i] != kBlot) {
            masked += blotted[i];
        } else if (i == 0 || blotted[i - 1] != kBlot) {
            masked += kMaskedSecret;
        }
    }
    return masked;
}

}  // namespace Kovra
