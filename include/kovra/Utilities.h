#pragma once

/// \file
/// Folders, the environment and small text functions. All texts are UTF-8.

#include <cstddef>

#include <genicam/Export.h>
#include <genicam/NodeMap.h>
#include <kovra/Types.h>

namespace Kovra {

/// Selects a folder of getKovraFolderPath. The values 2, 5 and 6 mean FolderType_Base too.
enum FolderType : int {
    FolderType_Base = 0,                ///< Where this library's file lies.
    FolderType_DefaultCdf = 1,          ///< Camera description files: KOVRA_DEFAULT_CDF_DIR, else the base folder.
    FolderType_ConfigFileRegistry = 3,  ///< Binding rules: KOVRA_CONFIG_FILE_REGISTRY_PATH, else "ConfigFileRegistry"
                                        ///< in the base folder or up to two levels above it.
    FolderType_TransportLayer = 4       ///< Plug-ins: KOVRA_TL_PATH, else the base folder.
};

/// One of the library's folders. The first answer that is not empty stands for the life of the process, whatever
/// happens to the environment, and so does the text pointed to.
/// \throws GenericException for an unknown type and for a path of more than 259 bytes, RuntimeException if the library
/// cannot find its own file.
KOVRA_API const char* getKovraFolderPath(FolderType type);

/// What separates the paths of a list: ";".
KOVRA_API const char* getKovraPathListDelimiter();

/// What separates the parts of a path: "/".
KOVRA_API const char* getKovraPathSeperator();

/// Reads a variable, which may be set and empty. Returns false, and leaves \p value alone, if it is not set.
KOVRA_API bool GetValueOfEnvironmentVariable(const char* name, GenICam::gcstring& value);

/// The text without its leading, or trailing, white space.
KOVRA_API GenICam::gcstring TrimLeft(const GenICam::gcstring& text);
KOVRA_API GenICam::gcstring TrimRight(const GenICam::gcstring& text);

/// Cuts \p text at each occurrence of the whole of \p delimiter and stores the piece at \p index, which may be empty.
/// \return False with \p piece emptied if there are too few pieces; false with \p piece untouched if the text or the
/// delimiter is empty.
KOVRA_API bool extractSubString(GenICam::gcstring& piece, const GenICam::gcstring& text, size_t index,
                                const char* delimiter);

/// Reads the pair at \p index of a list such as "a = 1; b = 2", in which any run of the characters of \p delimiters
/// separates two pairs. Both parts are trimmed, and a pair without "=" has an empty value. One of \p key and \p value
/// may be null.
/// \return False if there is no such pair, or the text has fewer than two characters.
KOVRA_API bool getKeyAndValueFromString(const char* text, const char* delimiters, size_t index, GenICam::gcstring* key,
                                        GenICam::gcstring* value);

/// Finds the first pair of such a list whose key is exactly \p key. \p value may be null.
KOVRA_API bool getValueByKeyFromString(const char* text, const char* delimiters, const char* key,
                                       GenICam::gcstring* value);

/// Writes two lower-case digits for each byte, with \p separator, if any, between the bytes.
/// \return The length of the text, 0 without data. If \p out is null or too small nothing is written, and the result
/// is the size needed, terminator included.
KOVRA_API size_t HexEncodeString(const void* data, size_t size, char* out, size_t outSize,
                                 const char* separator = nullptr);

/// The same as a string.
/// \throws BadAllocException
KOVRA_API GenICam::gcstring HexEncodeString(const void* data, size_t size, const char* separator = nullptr);

/// Turns the hexadecimal digits of \p text into bytes, ignoring all other characters.
/// \return The number of bytes, 0 if the digits do not pair up. If \p out is null or too small nothing is written.
KOVRA_API size_t HexDecodeString(const char* text, void* out, size_t outSize);
KOVRA_API size_t HexDecodeString(const GenICam::gcstring& text, void* out, size_t outSize);

/// The decimal digits of a number.
KOVRA_API GenICam::gcstring itos(unsigned int number);

/// The text with "%20" in place of each space.
/// \throws InvalidArgumentException for a null text.
KOVRA_API GenICam::gcstring replaceSpacesWith20(const char* text);

/// Reads a whole text file.
/// \throws RuntimeException if it is no regular file (a pipe is not even opened), or cannot be opened or read;
/// \p content is then empty.
KOVRA_API void textFileToString(const GenICam::gcstring& fileName, GenICam::gcstring& content);

/// A new node map for a transport layer that has no parameters of its own. Hand it to DestroyNodeMap when done.
KOVRA_API GenApi::INodeMap* CreateDefaultTransportLayerParamsNodeMap();

/// Destroys a node map through its IDestroy interface. Does nothing for null, or for a map without that interface.
KOVRA_API void DestroyNodeMap(GenApi::INodeMap* nodeMap);

}  // namespace Kovra
