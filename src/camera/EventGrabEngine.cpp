#include "camera/EventGrabEngine.h"

#include <genicam/Lock.h>
#include <genicam/NodeMap.h>
#include <kovra/WaitObject.h>

#include "camera/CameraLog.h"

namespace Kovra {
namespace {

struct CEventAdapterDeallocator {
    void operator()(IEventAdapter* adapter) const noexcept {
        RunGuarded("removing event adapter", [&] { device->DestroyEventAdapter(adapter); });
    }

    IKovraDevice* device;
};

}  // namespace

void CEventGrabEngine::CreateAdapter(IKovraDevice& device) {
    if (IEventAdapter* adapter = device.CreateEventAdapter()) {
        m_adapter.reset(adapter, CEventAdapterDeallocator{&device});
        m_nodeMap = device.GetNodeMap();
    }
}

void CEventGrabEngine::Start(IEventGrabber* grabber) {
    if (grabber != nullptr && m_adapter) {
        m_grabber = grabber;
        RunOrUndo([&] { m_grabber->Open(); }, [&] { Stop(); });
    }
}

void CEventGrabEngine::Stop() {
    if (m_grabber != nullptr) {
        RunGuarded("closing the event grabber", [&] { m_grabber->Close(); });
        m_grabber = nullptr;
        m_record = {};
    }
}

void CEventGrabEngine::DeliverPendingEvents() {
    while (m_grabber != nullptr && m_grabber->GetWaitObject().Wait(0) && RetrieveAndDeliver()) {
    }
}

bool CEventGrabEngine::RetrieveAndDeliver() {
    if (!m_grabber->RetrieveEvent(m_record)) {
        return false;
    }
    if (m_record.errorCode != 0) {
        GENICAM_THROW(RuntimeException, "Failure while event grabbing, msg = %s", m_record.errorDescription.c_str());
    }
    // Holding the map's lock defers the handlers until the adapter has finished: one that closes the camera or destroys
    // the device gives the adapter back, and only a device that still exists can take it.
    const GenApi::AutoLock lock(m_nodeMap->GetLock());
    m_adapter->DeliverMessage(m_record.message, sizeof(m_record.message));
    return true;
}

}  // namespace Kovra
