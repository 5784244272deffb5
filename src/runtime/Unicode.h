#pragma once

/// \file
/// Conversion between UTF-8 and UTF-16. Texts end with a zero, and sizes are in bytes and count it. Nothing throws.

namespace Kovra {

/// Decodes the sequence at \p text. One that is invalid consumes one byte, and gives 0xDC00 plus that byte.
char32_t DecodeUtf8CodePoint(const char* text, int& consumed, bool* valid = nullptr);

/// Returns the length of the sequence, and writes it unless \p out is null; -1 if it does not fit \p room, -2 if
/// \p codePoint is beyond Unicode.
int EncodeUtf8CodePoint(char32_t codePoint, char* out, int room);

/// Return the size of the whole result, and write it to \p out, unless null, until that is full. So a result above
/// \p size means that the text was cut. -1 for a null source or a negative size, -2 if the buffer ends inside a code
/// point. A high surrogate without its low one becomes "?".
int ConvertUtf8ToUtf16(const char* source, char16_t* out, int size);
int ConvertUtf16ToUtf8(const char16_t* source, char* out, int size);

/// The converted text, for the caller to release with free; null on failure.
char16_t* Utf8ToUtf16(const char* source);
char* Utf16ToUtf8(const char16_t* source);

}  // namespace Kovra
