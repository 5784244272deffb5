/*
 * Counts a handler's owners, and lets each of three handler classes delete itself through its
 * Destroy method once the last owner has gone and no registration is left.
 */
#include <atomic>

#include <kovra/EventHandlers.h>

namespace Kovra {

void CRegistrationCounter::AddOwner() { ++std::atomic_ref(m_ownerCount); }

bool CRegistrationCounter::ReleaseOwner() {
    // A registration that is still counted keeps the handler alive here.
    return --std::atomic_ref(m_ownerCount) <= 0 && std::atomic_ref(m_registrationCount).load() <= 0;
}

CConfigurationEventHandler::~CConfigurationEventHandler() = default;
CImageEventHandler::~CImageEventHandler() = default;
CCameraEventHandler::~CCameraEventHandler() = default;

void CConfigurationEventHandler::DestroyConfiguration() {
    if (ReleaseOwner()) {
        delete this;
    }
}

void CImageEventHandler::DestroyImageEventHandler() {
    if (ReleaseOwner()) {
        delete this;
    }
}

void CCameraEventHandler::DestroyCameraEventHandler() {
    if (ReleaseOwner()) {
        delete this;
    }
}

}  // namespace Kovra
