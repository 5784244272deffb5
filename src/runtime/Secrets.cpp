#include "runtime/Secrets.h"

#include <algorithm>
#include <locale>

#include <boost/algorithm/string/predicate.hpp>

namespace Kovra {
namespace {

constexpr std::string_view kSecretWords[] = {"PASS", "SECRET", "TOKEN", "KEY", "CREDENTIAL", "AUTH", "COOKIE"};
constexpr std::string_view kSchemeEnd = "://";
constexpr size_t kNone = std::string_view::npos;

/// The position of the "@" that ends the user and password of a URL without its scheme, or kNone.
size_t FindCredentialsEnd(std::string_view url) {
    const std::string_view authority = url.substr(0, url.find_first_of("/?#"));
    // Passwords are often written without escaping, so after a colon a "/" or "@" may still be part of one.
    return (authority.find(':') != kNone ? url : authority).rfind('@');
}

void AppendMaskedUrl(std::string_view url, std::string& out) {
    if (const size_t credentialsEnd = FindCredentialsEnd(url); credentialsEnd != kNone) {
        out += kMaskedSecret;
        url.remove_prefix(credentialsEnd);
    }
    while (!url.empty()) {
        const std::string_view part = url.substr(0, url.find_first_of("?&;#", 1));
        const size_t equals = part.find('=');
        if (equals != kNone && IsSecretName(part.substr(0, equals))) {
            out.append(part.substr(0, equals + 1)).append(kMaskedSecret);
        } else {
            out += part;
        }
        url.remove_prefix(part.size());
    }
}

}  // namespace

bool IsSecretName(std::string_view name) {
    return std::any_of(std::begin(kSecretWords), std::end(kSecretWords), [name](std::string_view word) {
        return boost::algorithm::icontains(name, word, std::locale::classic());
    });
}

std::string MaskUrlCredentials(std::string_view text) {
    std::string masked;
    for (size_t scheme = text.find(kSchemeEnd); scheme != kNone; scheme = text.find(kSchemeEnd)) {
        masked += text.substr(0, scheme + kSchemeEnd.size());
        text.remove_prefix(scheme + kSchemeEnd.size());
        const std::string_view url = text.substr(0, std::min(text.find(kSchemeEnd), text.find_first_of(" \t\r\n")));
        AppendMaskedUrl(url, masked);
        text.remove_prefix(url.size());
    }
    return masked.append(text);
}

}  // namespace Kovra
