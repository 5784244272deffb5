#include "imagedata/ContainerFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <genicam/Exception.h>

#include "imagedata/GenDCValidation.h"
#include "runtime/FilePtr.h"
#include "runtime/Log.h"
#include "runtime/OpenRegularFile.h"

namespace Kovra {
namespace {

using namespace GenDC;

/// An open file that reports each failure with a standard exception. The streams of C++ would lose its cause.
class File {
public:
    File(const char* name, const char* mode) : m_file(std::fopen(name, mode)) { Check(m_file != nullptr); }
    explicit File(FilePtr file) : m_file(std::move(file)) {}

    /// False if the file ends too soon.
    bool Read(std::span<std::byte> bytes) {
        const size_t count = std::fread(bytes.data(), 1, bytes.size(), m_file.get());
        Check(std::ferror(m_file.get()) == 0);
        return count == bytes.size();
    }

    void Write(Bytes bytes) {
        Check(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) == bytes.size());
    }

    /// Writes what is still buffered, and so may fail.
    void Close() { Check(std::fclose(m_file.release()) == 0); }

private:
    static void Check(bool succeeded) {
        if (!succeeded) {
            throw std::system_error(errno, std::generic_category());
        }
    }

    FilePtr m_file;
};

void RequireFileName(const String_t& fileName) {
    if (fileName.empty()) {
        GENICAM_THROW(InvalidArgumentException, "Invalid filename.");
    }
}

[[noreturn]] void ReportFailure(const char* action, const String_t& fileName, const std::exception& cause) {
    const auto* const systemError = dynamic_cast<const std::system_error*>(&cause);
    const std::string message = std::string("Could not ") + action + " file '" + fileName.c_str() + "'. (" +
                                (systemError != nullptr ? systemError->code().message() : cause.what()) + ")";
    KOVRA_LOG(DataContainer, Error, "%s", message.c_str());
    GENICAM_THROW(RuntimeException, "%s", message.c_str());
}

/// Whether the fixed part of a container header could start a container of \p fileSize bytes: its descriptor and its
/// data lie inside the file. Asked before the file is read, so that a large file which is none is not read at all.
bool MayHoldContainer(Bytes start, uint64_t fileSize) {
    using namespace Container;
    const HeaderView header(start);
    const uint64_t dataOffset = header.Get(kDataOffset);
    const uint64_t dataSize = header.Get(kDataSize);
    return header.Holds(kComponentCount) && header.Get(kSignature) == kSignatureValue &&
           header.Get(kVersionMajor) == 1 && header.Get(kHeaderType) == kType &&
           header.Get(kDescriptorSize) <= fileSize && dataOffset <= fileSize && dataSize <= fileSize - dataOffset;
}

/// In the system's own words where it has any, as for a missing file or a folder.
[[noreturn]] void ThrowWhyNoRegularFile(const char* fileName) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    if (!error && std::filesystem::is_directory(status)) {
        error = std::make_error_code(std::errc::is_a_directory);
    }
    if (error) {
        throw std::system_error(error);
    }
    throw std::runtime_error("It is no regular file");
}

ContainerContent ReadContainer(const char* fileName) {
    FileRefusal refusal = FileRefusal::None;
    uint64_t reportedSize = 0;
    FilePtr opened = OpenRegularFile(fileName, kMaxContainerFileSize, refusal, reportedSize);
    if (refusal == FileRefusal::NoRegularFile) {
        ThrowWhyNoRegularFile(fileName);
    }
    if (refusal == FileRefusal::TooLarge) {
        throw std::runtime_error("It is " + DescribeRefusal(refusal, kMaxContainerFileSize));
    }
    if (!opened) {
        throw std::system_error(errno, std::generic_category());
    }
    File file(std::move(opened));
    // A file that reports no size, such as one under /proc, is refused here too, and so is never read.
    if (reportedSize == 0) {
        throw std::runtime_error("Invalid file size");
    }
    const auto size = static_cast<size_t>(reportedSize);
    std::array<std::byte, Container::kComponentOffsets.offset> fixedHeader{};
    const std::span start = std::span(fixedHeader).first(std::min(size, fixedHeader.size()));
    if (!file.Read(start) || !MayHoldContainer(start, size)) {
        throw std::runtime_error("Invalid file contents");
    }
    // Left uninitialised: clearing it first would take a second pass over the memory.
    std::shared_ptr<std::byte[]> block(new std::byte[size]);
    const std::span bytes(block.get(), size);
    std::copy(start.begin(), start.end(), bytes.begin());
    // No more than the file reported, though it may have grown since.
    if (!file.Read(bytes.subspan(start.size()))) {
        throw std::runtime_error("Invalid file size");
    }
    const Descriptor descriptor(bytes, bytes);
    if (!IsSupportedGenDcContainer(descriptor)) {
        throw std::runtime_error("Invalid file contents");
    }
    return {descriptor, {}, std::move(block)};
}

/// The container's data, which is all that a file holds. A part that lies elsewhere would be lost without notice.
Bytes DataToSave(const Descriptor& descriptor) {
    const Bytes data = GetGenDCDataPointer(descriptor).value();
    const Descriptor confined(descriptor.Header().Span(), data);
    ForEachPart(confined, [&](HeaderView part) {
        if (!GetGenDCDataPointer(confined, part)) {
            throw std::runtime_error("A part lies outside the container's data");
        }
    });
    return data;
}

/// A copy of the descriptor, for data that follows it directly.
std::vector<std::byte> DescriptorToSave(const Descriptor& descriptor) {
    const Bytes source = descriptor.Header().Span();
    std::vector<std::byte> copy(source.begin(), source.end());
    const uint64_t gap = descriptor.Header().Get(Container::kDataOffset) - source.size();
    const auto closeGap = [&](HeaderView header, Field<uint64_t> offset) {
        HeaderWriter(copy).At(source.size() - header.Span().size()).Set(offset, header.Get(offset) - gap);
    };
    closeGap(descriptor.Header(), Container::kDataOffset);
    ForEachPart(descriptor, [&](HeaderView part) {
        closeGap(part, Part::kDataOffset);
        closeGap(part, Part::kFlowOffset);
    });
    return copy;
}

void WriteContainer(const Descriptor& descriptor, const char* fileName) {
    const Bytes data = DataToSave(descriptor);
    const std::vector<std::byte> headers = DescriptorToSave(descriptor);
    File file(fileName, "wbe");
    file.Write(headers);
    file.Write(data);
    file.Close();
}

}  // namespace

ContainerContent LoadFromFile(const String_t& fileName) {
    RequireFileName(fileName);
    try {
        return ReadContainer(fileName.c_str());
    } catch (const std::exception& exception) {
        ReportFailure("load container from", fileName, exception);
    }
}

void SaveToFile(const Descriptor& descriptor, const String_t& fileName) {
    // Validated again because a descriptor in a grab buffer may have been overwritten since.
    if (!ValidateGenDCDescriptor(descriptor)) {
        GENICAM_THROW(LogicalErrorException, "An empty container cannot be saved.");
    }
    RequireFileName(fileName);
    try {
        WriteContainer(descriptor, fileName.c_str());
    } catch (const std::exception& exception) {
        ReportFailure("write container to", fileName, exception);
    }
}

}  // namespace Kovra
