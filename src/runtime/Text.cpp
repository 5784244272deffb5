/*
 * Helpers for gcstring: they trim, pick a piece or a key=value pair out of a delimited list,
 * escape spaces and load text files. The pair functions cut tokens off a shrinking view with
 * TakeToken and split each with SplitPair; nothing is copied until StorePair writes the result.
 * Delimiters work in two ways: extractSubString takes its delimiter as one whole string and keeps
 * empty pieces, while TakeToken takes a set of characters and skips runs of them.
 */
#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <boost/algorithm/string/replace.hpp>

#include <genicam/String.h>
#include <kovra/Utilities.h>
#include <kovra/internal/RegularFile.h>

namespace Kovra {
namespace {

std::string_view WithoutLeading(std::string_view text, std::string_view characters) {
    // Where nothing but these characters is left, the search gives npos. It is brought down to the
    // size, because substr throws for a position past the end.
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

// Cuts the first token off \p rest. Runs of delimiters count as one, so the result is empty only at the end.
std::string_view TakeToken(std::string_view& rest, std::string_view delimiters) {
    rest = WithoutLeading(rest, delimiters);
    const std::string_view token = rest.substr(0, rest.find_first_of(delimiters));
    rest.remove_prefix(token.size());
    return token;
}

// Both are views into the list being parsed and must not outlive its text.
struct KeyAndValue {
    std::string_view key;
    std::string_view value;
};

// "a=1" gives a and 1, and "a" alone gives an empty value. An empty token, which TakeToken returns
// at the end of the list, gives no pair.
std::optional<KeyAndValue> SplitPair(std::string_view token) {
    const std::string_view key = TakeToken(token, "=");
    if (key.empty()) {
        return std::nullopt;
    }
    return KeyAndValue{GenICam::Trim(key), GenICam::Trim(TakeToken(token, "="))};
}

bool IsPairList(const char* text, const char* delimiters) {
    // Lists of fewer than two characters are refused. The order matters: text[1] may be read only
    // once text[0] is known not to be the closing zero.
    return text != nullptr && delimiters != nullptr && text[0] != '\0' && text[1] != '\0';
}

// The try block spans the whole body, so running out of memory in a copy or an assignment leaves
// as a BadAllocException. Either target may be null and is then skipped.
void StorePair(KeyAndValue pair, gcstring* key, gcstring* value) try {
    // Both are copied first: the list may be the text of either target.
    gcstring keyCopy(pair.key);
    gcstring valueCopy(pair.value);
    if (key != nullptr) {
        *key = std::move(keyCopy);
    }
    if (value != nullptr) {
        *value = std::move(valueCopy);
    }
} catch (const std::bad_alloc& exception) {
    GENICAM_THROW(BadAllocException, "Out of memory! %s", exception.what());
}

}  // namespace

gcstring TrimLeft(const gcstring& text) { return gcstring(GenICam::Trim(text, GenICam::TextEnds::Front)); }

gcstring TrimRight(const gcstring& text) { return gcstring(GenICam::Trim(text, GenICam::TextEnds::Back)); }

// The index counts from 0. For "a,,b" and ",", index 1 gives an empty piece and true, while index
// 3 empties the piece and gives false. With an empty text or delimiter the piece is left as it
// was.
bool extractSubString(gcstring& piece, const gcstring& text, size_t index, const char* delimiter) {
    if (text.empty() || delimiter == nullptr || *delimiter == '\0') {
        return false;
    }
    const std::string_view separator = delimiter;
    std::string_view rest = text;
    for (; index > 0; --index) {
        const size_t position = rest.find(separator);
        if (position == std::string_view::npos) {
            piece = gcstring();
            return false;
        }
        rest.remove_prefix(position + separator.size());
    }
    // The new string is complete before it is assigned, so piece and text may be one object.
    piece = gcstring(rest.substr(0, rest.find(separator)));
    return true;
}

bool getKeyAndValueFromString(const char* text, const char* delimiters, size_t index, gcstring* key, gcstring* value) {
    if (!IsPairList(text, delimiters) || (key == nullptr && value == nullptr)) {
        return false;
    }
    std::string_view rest = text;
    // For "a=1;b=2" with ";" and index 1, this drops "a=1", and the next token gives b and 2. It
    // stops early at the end of the list, however large the index.
    for (; index > 0 && !rest.empty(); --index) {
        TakeToken(rest, delimiters);
    }
    const std::optional<KeyAndValue> pair = SplitPair(TakeToken(rest, delimiters));
    if (pair) {
        StorePair(*pair, key, value);
    }
    return pair.has_value();
}

bool getValueByKeyFromString(const char* text, const char* delimiters, const char* key, gcstring* value) {
    if (!IsPairList(text, delimiters) || key == nullptr) {
        return false;
    }
    std::string_view rest = text;
    while (const std::optional<KeyAndValue> pair = SplitPair(TakeToken(rest, delimiters))) {
        // The first match wins if a key occurs twice. Case counts, and only the key from the list
        // has been trimmed, not the one asked for.
        if (pair->key == key) {
            // With a null value nothing is stored, so the call just tells whether the key is
            // there.
            StorePair(*pair, nullptr, value);
            return true;
        }
    }
    return false;
}

gcstring itos(unsigned int number) { return std::to_string(number); }

gcstring replaceSpacesWith20(const char* text) {
    if (text == nullptr) {
        GENICAM_THROW(InvalidArgumentException, "Invalid inputstring");
    }
    return boost::algorithm::replace_all_copy(std::string(text), " ", "%20");
}

void textFileToString(const gcstring& fileName, gcstring& content) {
    // The two arguments may be one object.
    const std::string name(fileName);
    // Emptied before the reading, so content is empty if one of the exceptions below is thrown.
    content = gcstring();
    std::string bytes;
    const FileRefusal refusal = ReadRegularFile(name.c_str(), kMaxTextFileSize, bytes);
    if (refusal == FileRefusal::NoRegularFile) {
        GENICAM_THROW(RuntimeException, "Failed to open file %s for content transfer to string.", name.c_str());
    }
    if (refusal != FileRefusal::None) {
        GENICAM_THROW(RuntimeException, "Failed to read file %s for content transfer to string: it is %s.",
                      name.c_str(), DescribeRefusal(refusal, kMaxTextFileSize).c_str());
    }
    // Read in pieces, each of which ends at a zero byte in it.
    constexpr size_t kPiece = 3999;
    std::string text;
    for (size_t start = 0; start < bytes.size(); start += kPiece) {
        const std::string_view piece(bytes.data() + start, std::min(kPiece, bytes.size() - start));
        // A zero byte hides only the rest of its own piece: of 5000 bytes with a zero at 10, bytes
        // 0 to 9 and 3999 to 4999 are kept.
        text.append(piece.substr(0, piece.find('\0')));
    }
    content = text;
}

}  // namespace Kovra
