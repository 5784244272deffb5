// The node maps that the library builds from its resources, and their disposal.

#include <string_view>

#include <kovra/Utilities.h>

#include "runtime/Resources.h"

namespace Kovra {
namespace {

GenApi::ContentKind KindOf(std::string_view content) {
    // These four bytes begin a ZIP local file header. Whatever lacks them, even empty content, is
    // handed on as XML and left for the factory to judge.
    const bool zipped = content.size() > 4 && content.starts_with("PK\x03\x04");
    return zipped ? GenApi::ContentKind::ZippedXml : GenApi::ContentKind::Xml;
}

}  // namespace

GenApi::INodeMap* CreateNodeMapFromResource(const char* name) {
    size_t size = 0;
    const auto* content = static_cast<const char*>(FindEmbeddedResource(name, &size));
    if (content == nullptr) {
        return nullptr;
    }
    // Only a GenericException becomes null; others, such as std::bad_alloc, go on to the caller.
    try {
        return GenApi::CNodeMapFactory(KindOf({content, size}), content, size).CreateNodeMap("Device");
    } catch (const GenericException&) {
        return nullptr;
    }
}

GenApi::INodeMap* CreateDefaultTransportLayerParamsNodeMap() {
    return CreateNodeMapFromResource("DefaultTransportLayerParams.zip");
}

void DestroyNodeMap(GenApi::INodeMap* nodeMap) {
    // The cast gives null for a null pointer, so that may be passed, and for a map without
    // IDestroy.
    if (auto* destroyable = dynamic_cast<GenApi::IDestroy*>(nodeMap)) {
        destroyable->Destroy();
    }
}

}  // namespace Kovra
