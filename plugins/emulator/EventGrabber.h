#pragma once

#include <cstdint>

#include <boost/circular_buffer.hpp>

#include <genicam/Mutex.h>
#include <kovra/EventGrabber.h>
#include <kovra/WaitObject.h>
#include <kovra/internal/KovraPowerNodeMap.h>

#include "Link.h"

namespace Kovra::Emulator {

/// The camera's only event, as it lies at the start of a message. A camera with several would put an ID in front.
struct ExposureEndMessage {
    uint64_t blockId;
    uint64_t timestamp;
};

/// Keeps the newest NumBuffer events until they are retrieved, so a client that never does costs no memory.
class EventGrabber final : public IEventGrabber {
public:
    explicit EventGrabber(const Link& link);

    void Open() override;
    void Close() override;
    bool RetrieveEvent(CameraEventRecord& record) override;
    const WaitObject& GetWaitObject() const override { return m_eventReady; }
    GenApi::INodeMap* GetNodeMap() override { return m_nodeMap.Get(); }

    /// The camera's side. What comes while the grabber is closed is dropped.
    void Post(const ExposureEndMessage& message);

private:
    bool IsOpen() const KOVRA_REQUIRES(m_mutex) { return m_messages.capacity() > 0; }

    const Link& m_link;
    const CKovraPowerNodeMapPtr m_nodeMap;

    GenApi::Mutex m_mutex;
    boost::circular_buffer<ExposureEndMessage> m_messages KOVRA_GUARDED_BY(m_mutex);
    WaitObjectEx m_eventReady KOVRA_GUARDED_BY(m_mutex) = WaitObjectEx::Create();
};

}  // namespace Kovra::Emulator
