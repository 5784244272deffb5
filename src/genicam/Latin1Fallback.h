#pragma once

/// \file
/// Which bytes of a document are read as ISO-8859-1 rather than as it says. Files that cameras carry often hold Latin-1
/// bytes, a "°" or a "µ", while they declare UTF-8 or no encoding at all, and they must keep loading; the UTF-8 around
/// such a byte, a "µs" of another author, stays as it is.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace GenApi {
namespace Latin1FallbackDetail {

/// The length of the UTF-8 sequence at the start of \p rest, or 0 where none begins. The range of the second byte
/// depends on the first, which rules out overlong forms, surrogates and code points past U+10FFFF.
inline size_t Utf8SequenceLength(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead < 0x80) {
        return 1;
    }
    const struct {
        unsigned char lastLead;
        size_t length;
        unsigned char low, high;
    } forms[] = {
        {0xC1, 0, 0, 0},       {0xDF, 2, 0x80, 0xBF}, {0xE0, 3, 0xA0, 0xBF}, {0xEC, 3, 0x80, 0xBF},
        {0xED, 3, 0x80, 0x9F}, {0xEF, 3, 0x80, 0xBF}, {0xF0, 4, 0x90, 0xBF}, {0xF3, 4, 0x80, 0xBF},
        {0xF4, 4, 0x80, 0x8F}, {0xFF, 0, 0, 0},
    };
    const auto& form = *std::ranges::find_if(forms, [&](const auto& row) { return lead <= row.lastLead; });
    if (form.length == 0 || rest.size() < form.length) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(rest[1]);
    const bool follows = std::all_of(rest.begin() + 2, rest.begin() + static_cast<std::ptrdiff_t>(form.length),
                                     [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; });
    return second >= form.low && second <= form.high && follows ? form.length : 0;
}

inline bool IsUtf8(std::string_view text) {
    constexpr uint64_t kHighBits = 0x8080'8080'8080'8080;
    while (!text.empty()) {
        // Descriptions are mostly ASCII, which is passed over a word at a time.
        uint64_t word = 0;
        if (text.size() >= sizeof word && (std::memcpy(&word, text.data(), sizeof word), (word & kHighBits) == 0)) {
            text.remove_prefix(sizeof word);
            continue;
        }
        const size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

/// Whether the first bytes of \p xml tell an encoding other than UTF-8 as the declaration cannot: a byte-order mark of
/// UTF-16, the zero bytes of UTF-16 or UTF-32, or "<?xm" in EBCDIC.
inline bool IsMarked(std::string_view xml) {
    const std::string_view start = xml.substr(0, 4);
    const std::string_view marks[] = {"\xFE\xFF", "\xFF\xFE", "\x4C\x6F\xA7\x94"};
    return start.find('\0') != std::string_view::npos ||
           std::ranges::any_of(marks, [&](std::string_view mark) { return xml.starts_with(mark); });
}

/// The value of the encoding in the declaration with which \p xml begins; empty without one.
inline std::string_view DeclaredEncoding(std::string_view xml) {
    constexpr std::string_view kBlanks = " \t\r\n";
    constexpr std::string_view kOpen = "<?xml";
    constexpr std::string_view kName = "encoding";
    if (!xml.starts_with(kOpen) || xml.size() == kOpen.size() || kBlanks.find(xml[kOpen.size()]) == kBlanks.npos) {
        return {};
    }
    std::string_view rest = xml.substr(0, xml.find("?>"));
    const size_t name = rest.find(kName);
    rest.remove_prefix(name != rest.npos ? name + kName.size() : rest.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(kBlanks), rest.size()));
    if (!rest.starts_with('=')) {
        return {};
    }
    rest.remove_prefix(std::min(rest.find_first_not_of(kBlanks, 1), rest.size()));
    const size_t end = rest.empty() ? rest.npos : rest.find(rest[0], 1);
    return end != rest.npos && (rest[0] == '"' || rest[0] == '\'') ? rest.substr(1, end - 1) : std::string_view();
}

inline bool NamesUtf8(std::string_view encoding) {
    const auto equalsIgnoringCase = [&](std::string_view name) {
        return std::ranges::equal(encoding, name, [](char given, char wanted) {
            return (given >= 'a' && given <= 'z' ? static_cast<char>(given - 'a' + 'A') : given) == wanted;
        });
    };
    return equalsIgnoringCase("UTF-8") || equalsIgnoringCase("UTF8");
}

}  // namespace Latin1FallbackDetail

/// Whether some bytes of \p xml are to be read as ISO-8859-1, in which every byte is a character: it is not UTF-8, and
/// declares UTF-8, by a declaration or its byte-order mark, or no encoding. Its declaration is only looked at if it is
/// not UTF-8, so that the common case costs one pass.
inline bool ReadsAsLatin1(std::string_view xml) {
    using namespace Latin1FallbackDetail;
    if (IsUtf8(xml) || IsMarked(xml)) {
        return false;
    }
    // Editors put a mark of UTF-8 before what they save, which says no more than a declaration of UTF-8.
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (xml.starts_with(kUtf8Mark)) {
        xml.remove_prefix(kUtf8Mark.size());
    }
    const std::string_view encoding = DeclaredEncoding(xml);
    return encoding.empty() || NamesUtf8(encoding);
}

namespace Latin1FallbackDetail {

/// Calls \p stray with the place of each byte of \p xml that begins no valid UTF-8 sequence.
template <class Stray>
void ForEachStrayByte(std::string_view xml, const Stray& stray) {
    for (size_t at = 0; at < xml.size();) {
        const size_t length = Utf8SequenceLength(xml.substr(at));
        if (length == 0) {
            stray(at);
        }
        at += length == 0 ? 1 : length;
    }
}

}  // namespace Latin1FallbackDetail

/// \p xml in UTF-8: each byte that begins no valid sequence becomes the character that it is in ISO-8859-1. Such a
/// byte takes two, and counting them first makes room once, for a text that may be large.
inline std::string WithLatin1Fallback(std::string_view xml) {
    using Latin1FallbackDetail::ForEachStrayByte;
    size_t strayCount = 0;
    ForEachStrayByte(xml, [&](size_t) { ++strayCount; });
    std::string utf8;
    utf8.reserve(xml.size() + strayCount);
    size_t kept = 0;  // where the valid bytes not yet copied begin
    ForEachStrayByte(xml, [&](size_t at) {
        const auto byte = static_cast<unsigned char>(xml[at]);
        utf8.append(xml.substr(kept, at - kept));
        utf8 += static_cast<char>(0xC0 | byte >> 6);
        utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        kept = at + 1;
    });
    utf8.append(xml.substr(kept));
    return utf8;
}

}  // namespace GenApi
