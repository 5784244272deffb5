#pragma once

#include <genicam/Export.h>
#include <genicam/String.h>

/// Throws the exception \p Kind of namespace GenICam with a printf-style description and the place of the call.
#define GENICAM_THROW(Kind, ...) throw ::GenICam::Kind(::GenICam::FormatDescription(__VA_ARGS__), __FILE__, __LINE__)

namespace GenICam {

/// Formats into 2048 bytes, the terminating zero included; a longer text is cut.
KOVRA_API gcstring FormatDescription(const char* format, ...) KOVRA_PRINTF(1, 2);

/// The base of all our exceptions. It does not derive from std::exception: catch it by its own type.
/// It holds copies of its texts, and so may outlive the plug-in that threw it.
class KOVRA_API GenericException {
public:
    explicit GenericException(gcstring description, gcstring sourceFileName = {}, unsigned sourceLine = 0) noexcept;
    GenericException(const GenericException&) = default;
    GenericException& operator=(const GenericException&) = default;
    virtual ~GenericException();

    /// What went wrong, without the place.
    const char* GetDescription() const noexcept { return m_description.c_str(); }

    /// Where it was thrown; empty and 0 if that is not known.
    const char* GetSourceFileName() const noexcept { return m_sourceFileName.c_str(); }
    unsigned GetSourceLine() const noexcept { return m_sourceLine; }

private:
    gcstring m_description;
    gcstring m_sourceFileName;
    unsigned m_sourceLine;
};

/// A node or a device does not allow the operation at present.
class KOVRA_API AccessException : public GenericException {
public:
    using GenericException::GenericException;
    ~AccessException() override;
};

/// An argument makes no sense for the operation.
class KOVRA_API InvalidArgumentException : public GenericException {
public:
    using GenericException::GenericException;
    ~InvalidArgumentException() override;
};

/// A file, a device or the system failed.
class KOVRA_API RuntimeException : public GenericException {
public:
    using GenericException::GenericException;
    ~RuntimeException() override;
};

/// The caller broke a rule of the interface.
class KOVRA_API LogicalErrorException : public GenericException {
public:
    using GenericException::GenericException;
    ~LogicalErrorException() override;
};

/// A value lies outside its limits or off its increment.
class KOVRA_API OutOfRangeException : public GenericException {
public:
    using GenericException::GenericException;
    ~OutOfRangeException() override;
};

/// Memory ran out.
class KOVRA_API BadAllocException : public GenericException {
public:
    using GenericException::GenericException;
    ~BadAllocException() override;
};

/// A wait ran out of time.
class KOVRA_API TimeoutException : public GenericException {
public:
    using GenericException::GenericException;
    ~TimeoutException() override;
};

}  // namespace GenICam
