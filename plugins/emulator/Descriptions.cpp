#include "Descriptions.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <genicam/NodeMap.h>
#include <kovra/ConfigFileRegistry.h>
#include <kovra/internal/RegularFile.h>

#include "EmbeddedDescriptions.h"

namespace Kovra::Emulator {
namespace {

CKovraPowerNodeMapPtr CreateNodeMap(std::string_view description) {
    constexpr std::string_view kZipSignature = "PK\x03\x04";
    const auto kind =
        description.starts_with(kZipSignature) ? GenApi::ContentKind::ZippedXml : GenApi::ContentKind::Xml;
    return CKovraPowerNodeMapPtr(GenApi::CNodeMapFactory(kind, description.data(), description.size()).CreateNodeMap());
}

// As much as a zipped description may unpack to.
constexpr uintmax_t kMaxDescriptionSize = uintmax_t{64} << 20;

// A pipe would hold up the camera's creation for ever, and a device such as /dev/zero would fill the memory. A file
// that grows meanwhile is read only as far as it reached when it was measured.
std::string ReadDescription(const gcstring& fileName) {
    const auto fail = [&](const char* why) {
        GENICAM_THROW(RuntimeException, "Cannot read the camera description '%s'%s.", fileName.c_str(), why);
    };
    if (!IsRegularFile(fileName.c_str())) {
        fail(": it is no regular file");
    }
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(fileName.c_str(), error);
    if (!error && size > kMaxDescriptionSize) {
        fail(": it is larger than 64 MiB");
    }
    std::string content(error ? 0 : size, '\0');
    std::ifstream file(fileName.c_str(), std::ios::binary);
    if (error || !file.read(content.data(), static_cast<std::streamsize>(content.size()))) {
        fail("");
    }
    return content;
}

}  // namespace

CKovraPowerNodeMapPtr CreateCameraNodeMap(const CDeviceInfo& info) {
    const CConfigFileRegistry::CBinding binding = CConfigFileRegistry::GetInstance().GetXmlFileBinding(info);
    if (binding.DownloadFromDevice) {
        return CreateNodeMap(kCameraXml);
    }
    if (!binding.HasFile) {
        GENICAM_THROW(RuntimeException, "The binding rules give no description for '%s'.", info.GetFullName().c_str());
    }
    return CreateNodeMap(ReadDescription(binding.FileName));
}

CKovraPowerNodeMapPtr CreateChunkNodeMap() { return CreateNodeMap(kChunksXml); }
CKovraPowerNodeMapPtr CreateEventGrabberNodeMap() { return CreateNodeMap(kEventGrabberXml); }
CKovraPowerNodeMapPtr CreateStreamGrabberNodeMap() { return CreateNodeMap(kStreamGrabberXml); }

}  // namespace Kovra::Emulator
