/*
 * Turns a device description, plain or zipped, into XML text once; each CreateNodeMap call then
 * loads a separate map from that text and hands its ownership to the caller.
 */
#include <genicam/Exception.h>
#include <genicam/NodeMap.h>

#include "genicam/Loader.h"
#include "genicam/OwnedNodeMap.h"
#include "genicam/Unzip.h"
#include "genicam/XmlReader.h"

namespace GenApi {

CNodeMapFactory::CNodeMapFactory(ContentKind kind, const void* data, size_t size) {
    if (data == nullptr) {
        GENICAM_THROW(InvalidArgumentException, "The description is null.");
    }
    if (kind == ContentKind::Xml) {
        XmlReader::CheckSize(size);
    }
    m_xml = kind == ContentKind::ZippedXml ? UnzipDescription(data, size)
                                           : GenICam::gcstring(static_cast<const char*>(data), size);
}

INodeMap* CNodeMapFactory::CreateNodeMap(const GenICam::gcstring& deviceName) const {
    auto map = std::make_unique<OwnedNodeMap>(deviceName);
    // If loading throws, the unique_ptr still owns the partly filled map and destroys it.
    LoadDescription(m_xml, *map->Graph());
    return map.release();
}

INodeMap* CNodeMapFactory::CreateEmptyNodeMap() { return new OwnedNodeMap("Device"); }

}  // namespace GenApi
