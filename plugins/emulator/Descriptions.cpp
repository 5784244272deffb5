/*
 * Builds node maps from XML descriptions, either embedded in the program or, for a camera, read
 * from a file that the binding rules name. All of them go through CreateNodeMap, and a failure to
 * find or read a description is thrown.
 */
#include "Descriptions.h"

#include <string>
#include <string_view>

#include <genicam/NodeMap.h>
#include <kovra/ConfigFileRegistry.h>
#include <kovra/internal/RegularFile.h>

#include "EmbeddedDescriptions.h"

namespace Kovra::Emulator {
namespace {

// Tells the kind by content, not by file name: a zip archive starts with the signature of its
// first local file header, and anything else is passed on as plain XML.
CKovraPowerNodeMapPtr CreateNodeMap(std::string_view description) {
    constexpr std::string_view kZipSignature = "PK\x03\x04";
    const auto kind =
        description.starts_with(kZipSignature) ? GenApi::ContentKind::ZippedXml : GenApi::ContentKind::Xml;
    return CKovraPowerNodeMapPtr(GenApi::CNodeMapFactory(kind, description.data(), description.size()).CreateNodeMap());
}

// A pipe would hold up the camera's creation for ever, and a device such as /dev/zero, or a file that never ends,
// would fill the memory.
std::string ReadDescription(const gcstring& fileName) {
    std::string content;
    const FileRefusal refusal = ReadRegularFile(fileName.c_str(), kMaxDescriptionFileSize, content);
    if (refusal != FileRefusal::None) {
        GENICAM_THROW(RuntimeException, "Cannot read the camera description '%s': it is %s.", fileName.c_str(),
                      DescribeRefusal(refusal, kMaxDescriptionFileSize).c_str());
    }
    return content;
}

}  // namespace

// A request to download comes before any file name, and is met with the embedded description.
CKovraPowerNodeMapPtr CreateCameraNodeMap(const CDeviceInfo& info) {
    const CConfigFileRegistry::CBinding binding = CConfigFileRegistry::GetInstance().GetXmlFileBinding(info);
    if (binding.DownloadFromDevice) {
        return CreateNodeMap(kCameraXml);
    }
    if (!binding.HasFile) {
        GENICAM_THROW(RuntimeException, "The binding rules give no description for '%s'.", info.GetFullName().c_str());
    }
    // The string is a temporary that lives until CreateNodeMap has returned, so the view of it
    // stays valid during the call.
    return CreateNodeMap(ReadDescription(binding.FileName));
}

CKovraPowerNodeMapPtr CreateChunkNodeMap() { return CreateNodeMap(kChunksXml); }
CKovraPowerNodeMapPtr CreateEventGrabberNodeMap() { return CreateNodeMap(kEventGrabberXml); }
CKovraPowerNodeMapPtr CreateStreamGrabberNodeMap() { return CreateNodeMap(kStreamGrabberXml); }

}  // namespace Kovra::Emulator
