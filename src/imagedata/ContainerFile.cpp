#include "imagedata/ContainerFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <genicam/Exception.h>

#include "imagedata/GenDCValidation.h"
#include "runtime/FilePtr.h"
#include "runtime/Log.h"

namespace Kovra {
namespace {

using namespace GenDC;

/// An open file that reports each failure with a standard exception. The streams of C++ would lose its cause.
class File {
public:
    File(const char* name, const char* mode) : m_file(std::fopen(name, mode)) { Check(m_file != nullptr); }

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

ContainerContent ReadContainer(const char* fileName) {
    // Asked before opening, because it also turns away a pipe, on which opening would wait.
    const size_t size = std::filesystem::file_size(fileName);
    File file(fileName, "rbe");
    // Left uninitialised: clearing it first would take a second pass over the memory.
    std::shared_ptr<std::byte[]> block(new std::byte[size]);
    const std::span bytes(block.get(), size);
    if (bytes.empty() || !file.Read(bytes)) {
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
