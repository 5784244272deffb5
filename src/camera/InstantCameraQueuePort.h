#pragma once

#include <genicam/Port.h>

#include "camera/GrabEngine.h"

namespace Kovra {

/// Shows the counts of a grab engine as the 32-bit registers of the camera's own node map.
class CInstantCameraQueuePort final : public GenApi::CPortImpl {
public:
    explicit CInstantCameraQueuePort(CGrabEngine& engine) : m_engine(engine) {}

    void Read(void* buffer, int64_t address, int64_t length) override;
    void Write(const void* buffer, int64_t address, int64_t length) override;

private:
    size_t ValueAt(int64_t address) const;

    CGrabEngine& m_engine;
};

}  // namespace Kovra
