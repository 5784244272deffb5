#include "Descriptions.h"

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <genicam/NodeMap.h>
#include <kovra/ConfigFileRegistry.h>

#include "EmbeddedDescriptions.h"

namespace Kovra::Emulator {
namespace {

CKovraPowerNodeMapPtr CreateNodeMap(std::string_view description) {
    constexpr std::string_view kZipSignature = "PK\x03\x04";
    const auto kind =
        description.starts_with(kZipSignature) ? GenApi::ContentKind::ZippedXml : GenApi::ContentKind::Xml;
    return CKovraPowerNodeMapPtr(GenApi::CNodeMapFactory(kind, description.data(), description.size()).CreateNodeMap());
}

std::string ReadDescription(const gcstring& fileName) {
    const std::ifstream file(fileName.c_str(), std::ios::binary);
    std::ostringstream content;
    if (!(content << file.rdbuf())) {
        GENICAM_THROW(RuntimeException, "Cannot read the camera description '%s'.", fileName.c_str());
    }
    return content.str();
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
