#include <cstdarg>
#include <cstdio>
#include <utility>

#include <genicam/Exception.h>

namespace GenICam {

gcstring FormatDescription(const char* format, ...) {
    char description[2048];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(description, sizeof description, format, arguments);
    va_end(arguments);
    return length < 0 ? format : description;
}

GenericException::GenericException(gcstring description, gcstring sourceFileName, unsigned sourceLine) noexcept
    : m_description(std::move(description)), m_sourceFileName(std::move(sourceFileName)), m_sourceLine(sourceLine) {}

GenericException::~GenericException() = default;

}  // namespace GenICam
