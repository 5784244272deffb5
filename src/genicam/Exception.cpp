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

// Defined here so that the type information and the destructor of an exception never lie in the plug-in that threw it.
GenericException::~GenericException() = default;
AccessException::~AccessException() = default;
InvalidArgumentException::~InvalidArgumentException() = default;
RuntimeException::~RuntimeException() = default;
LogicalErrorException::~LogicalErrorException() = default;
OutOfRangeException::~OutOfRangeException() = default;
BadAllocException::~BadAllocException() = default;
TimeoutException::~TimeoutException() = default;

}  // namespace GenICam
