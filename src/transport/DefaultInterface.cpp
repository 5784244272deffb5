#include <genicam/Exception.h>
#include <kovra/DefaultInterface.h>

namespace Kovra {

CDefaultInterface::CDefaultInterface(ITransportLayer* layer, const CInterfaceInfo& info)
    : m_layer(layer), m_info(info) {
    if (layer == nullptr) {
        GENICAM_THROW(InvalidArgumentException, "The transport layer of an interface must not be NULL.");
    }
}

IKovraDevice* CDefaultInterface::CreateDevice(const String_t& fullName) { return m_layer->CreateDevice(fullName); }
IKovraDevice* CDefaultInterface::CreateDevice(const CDeviceInfo& info) { return m_layer->CreateDevice(info); }
IKovraDevice* CDefaultInterface::CreateFirstDevice(const CDeviceInfo& info) { return m_layer->CreateFirstDevice(info); }
void CDefaultInterface::DestroyDevice(IKovraDevice* device) { m_layer->DestroyDevice(device); }

IKovraDevice* CDefaultInterface::CreateDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options) {
    return m_layer->CreateDevice(info, options);
}

IKovraDevice* CDefaultInterface::CreateFirstDevice(const CDeviceInfo& info, const GenICam::gcstring_vector& options) {
    return m_layer->CreateFirstDevice(info, options);
}

bool CDefaultInterface::IsDeviceAccessible(const CDeviceInfo& info, AccessModeSet modes,
                                           EDeviceAccessiblityInfo* reason) {
    return m_layer->IsDeviceAccessible(info, modes, reason);
}

void CDefaultInterface::Delete() { delete this; }

void CDefaultInterface::InternalOpen() { m_open = true; }
void CDefaultInterface::InternalClose() { m_open = false; }
bool CDefaultInterface::InternalIsOpen() const { return m_open; }
const CInterfaceInfo& CDefaultInterface::InternalGetInterfaceInfo() const { return m_info; }
int CDefaultInterface::InternalEnumerateDevices(DeviceInfoList& list) { return m_layer->EnumerateDevices(list, true); }

GenApi::INodeMap* CDefaultInterface::InternalGetNodeMap() {
    if (!m_open) {
        GENICAM_THROW(LogicalErrorException, "Cannot access nodemap of closed interface.");
    }
    return nullptr;
}

}  // namespace Kovra
