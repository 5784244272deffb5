/*
 * Answers the kernel's version and the system's name from the platform layer and caches each
 * answer in a FilledOnce. Each getter hands Get a function that fills the storage and returns
 * whether it succeeded; null from Get means that there is no answer. The getters build on one
 * another: the version text formats the kernel's version, and the description falls back on the
 * version text.
 */
#include "runtime/SystemInformation.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "platform/System.h"
#include "runtime/FilledOnce.h"

namespace Kovra {
namespace {

// Each is kept from the first success for the life of the process; a failure is tried again on the next call.
constinit FilledOnce<Platform::KernelVersion> g_kernelVersion;
constinit FilledOnce<std::array<char, 18>> g_versionText;         // At most 17 characters.
constinit FilledOnce<std::array<char, 256>> g_systemDescription;  // At most 255 bytes.

/// Copies as much of \p text as fits, never ending inside a UTF-8 character.
template <size_t Size>
void CopyTruncated(const std::string& text, std::array<char, Size>& target) {
    // One byte is set aside for the closing zero.
    size_t length = std::min(text.size(), Size - 1);
    if (length < text.size()) {
        // text[length] is the first byte left out. While it is a continuation byte (10xxxxxx), the
        // cut lies inside a character and moves back. With room for 255 bytes and a three-byte
        // character at 254 to 256, length goes from 255 to 254 and the character is dropped whole.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    text.copy(target.data(), length);
    target[length] = '\0';
}

}  // namespace

bool GetKernelVersion(unsigned int* major, unsigned int* minor, unsigned int* build) {
    const Platform::KernelVersion* version = g_kernelVersion.Get([](Platform::KernelVersion& found) {
        const auto read = Platform::ReadKernelVersion();
        if (read) {
            found = *read;
        }
        return read.has_value();
    });
    if (version == nullptr) {
        return false;
    }
    for (const auto& [target, value] :
         {std::pair(major, version->major), std::pair(minor, version->minor), std::pair(build, version->build)}) {
        if (target != nullptr) {
            *target = value;
        }
    }
    return true;
}

bool GetOperatingSystemVersionText(std::string& text) {
    const auto* cached = g_versionText.Get([](std::array<char, 18>& found) {
        unsigned int major = 0;
        unsigned int minor = 0;
        unsigned int build = 0;
        // Filling g_versionText may in turn fill g_kernelVersion; nothing here nests the other way
        // round.
        if (!GetKernelVersion(&major, &minor, &build)) {
            return false;
        }
        // snprintf cuts the text to what the array holds and still ends it with a zero.
        std::snprintf(found.data(), found.size(), "%u.%u.%u", major, minor, build);
        return true;
    });
    text = cached != nullptr ? cached->data() : "N/A";
    return cached != nullptr;
}

bool GetOperatingSystemDescription(std::string& text) {
    const auto* cached = g_systemDescription.Get([](std::array<char, 256>& found) {
        const auto name = Platform::ReadSystemName();
        if (name) {
            // The word size is appended before the cut, so a very long name can push it out.
            CopyTruncated(*name + (Platform::Is64BitSystem() ? ", 64-Bit" : ", 32-Bit"), found);
        }
        return name.has_value();
    });
    if (cached == nullptr) {
        GetOperatingSystemVersionText(text);
        return false;
    }
    text = cached->data();
    return true;
}

}  // namespace Kovra
