/*
 * Destroys a node map through IDestroy; null, or one without it, is ignored.
 */
#include <kovra/Utilities.h>

namespace Kovra {

void DestroyNodeMap(GenApi::INodeMap* nodeMap) {
    if (auto* destroyable = dynamic_cast<GenApi::IDestroy*>(nodeMap)) {
        destroyable->Destroy();
    }
}

}  // namespace Kovra
