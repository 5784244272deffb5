#pragma once

#include <string_view>

namespace Kovra::Test {

/// A text in a document under a declaration, and what a reader makes of it.
struct EncodedText {
    std::string_view declaration;
    std::string_view bytes;
    std::string_view read;  // in UTF-8
};

/// Under a declaration of UTF-8 (or its byte-order mark) or none, each byte that is not part of valid UTF-8 is taken as
/// Latin-1, as stored files and cameras rely on; a document that declares another encoding is read as it says.
inline constexpr EncodedText kEncodedTexts[] = {
    {"", "\xB0", "\xC2\xB0"},
    {"<?xml version='1.0'?>\n", "-\xB0-", "-\xC2\xB0-"},
    {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "\xB0", "\xC2\xB0"},
    {"<?xml version='1.0' encoding = 'utf8' standalone='yes'?>\n", "\xB0", "\xC2\xB0"},
    {"<?xml version='1.0' encoding='ISO-8859-1'?>\n", "\xB0", "\xC2\xB0"},
    {"", "\xC2\xB5 \xE2\x82\xAC", "\xC2\xB5 \xE2\x82\xAC"},
    {"<?xml version='1.0' encoding='UTF-8'?>\n", "\xC2\xB5", "\xC2\xB5"},
    {"<?xml version='1.0' encoding='ISO-8859-1'?>\n", "\xC2\xB5", "\xC3\x82\xC2\xB5"},
    // A stray byte is Latin-1 on its own: the UTF-8 around it stays as it is.
    {"", "\xB0 \xC2\xB5", "\xC2\xB0 \xC2\xB5"},
    {"<?xml version='1.0' encoding='UTF-8'?>\n", "\xE2\x82\xAC\xB5\xC3\xA4", "\xE2\x82\xAC\xC2\xB5\xC3\xA4"},
    // A UTF-8 byte-order mark says no more than a declaration of UTF-8.
    {"\xEF\xBB\xBF", "\xB5 \xC2\xB5", "\xC2\xB5 \xC2\xB5"},
    {"\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\n", "\xB5", "\xC2\xB5"},
    {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?>\n", "\xC2\xB5", "\xC3\x82\xC2\xB5"},
    // Not UTF-8: an overlong form, a surrogate, a code point past U+10FFFF, a sequence cut short.
    {"", "\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82",
     "\xC3\x80\xC2\xAF \xC3\xAD\xC2\xA0\xC2\x80 \xC3\xB4\xC2\x90\xC2\x80\xC2\x80 \xC3\xA2\xC2\x82"},
};

/// Documents that declare an encoding in which their bytes are faulty, or one that the parser does not know.
inline constexpr std::string_view kRefusedDeclarations[][2] = {
    {"<?xml version='1.0' encoding='Shift_JIS'?>\n", "\x81\x20"},
    {"<?xml version='1.0' encoding='x-unknown'?>\n", "\xB0"},
};

}  // namespace Kovra::Test
