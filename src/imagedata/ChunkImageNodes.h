#pragma once

#include <genicam/NodeMap.h>
#include <genicam/Pointer.h>
#include <genicam/Values.h>
#include <kovra/PixelTypeMapper.h>

#include "imagedata/GrabResultDataRecord.h"

namespace Kovra {

/// The nodes of a chunk node map that tell an image's true region, pixel format and stride.
class CChunkImageNodes {
public:
    /// Looks the nodes up; any may be missing, as may the map. It must live until Reset or the next Attach.
    void Attach(GenApi::INodeMap* chunkNodeMap);
    void Reset();

    /// True from Attach to Reset.
    bool IsValid() const { return m_isValid; }

    /// Corrects the record from the nodes that are readable, which takes the record's buffer to be attached to the
    /// map's parser. The nodes' exceptions pass through.
    void Complete(GrabResultDataRecord& record) const;

private:
    struct Nodes {
        GenApi::CPointer<GenApi::IInteger> stride;
        GenApi::CPointer<GenApi::IInteger> offsetX;
        GenApi::CPointer<GenApi::IInteger> offsetY;
        GenApi::CPointer<GenApi::IInteger> width;
        GenApi::CPointer<GenApi::IInteger> height;
        GenApi::CPointer<GenApi::IEnumeration> pixelFormat;
    };

    Nodes m_nodes;
    CPixelTypeMapper m_mapper;
    bool m_isValid = false;
};

}  // namespace Kovra
