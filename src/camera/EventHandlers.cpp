#include <atomic>

#include <kovra/EventHandlers.h>

namespace Kovra {

bool CRegistrationCounter::IsRegistered() const { return std::atomic_ref(m_registrationCount).load() > 0; }

CConfigurationEventHandler::~CConfigurationEventHandler() = default;
CImageEventHandler::~CImageEventHandler() = default;
CCameraEventHandler::~CCameraEventHandler() = default;

void CConfigurationEventHandler::DestroyConfiguration() {
    if (!IsRegistered()) {
        delete this;
    }
}

void CImageEventHandler::DestroyImageEventHandler() {
    if (!IsRegistered()) {
        delete this;
    }
}

void CCameraEventHandler::DestroyCameraEventHandler() {
    if (!IsRegistered()) {
        delete this;
    }
}

}  // namespace Kovra
