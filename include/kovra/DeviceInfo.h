#pragma once

#include <genicam/Export.h>
#include <kovra/Info.h>
#include <kovra/List.h>

namespace Kovra {

/// Describes a device. A description with only some properties serves as a filter for the devices that have them.
class KOVRA_API CDeviceInfo : public CInfoBase {
public:
    CDeviceInfo& SetPropertyValue(const String_t& name, const String_t& value) override;

    /// Compares "IpAddress", "DefaultGateway" and "SubnetMask" as IPv4 numbers, and "Address" as number and port. The
    /// parts of an address are read like C literals, so "010" is 8.
    /// \throws RuntimeException when one of these is present on both sides and is no address.
    bool IsSubset(const IProperties& subset) const override;

    /// Orders by device class, then by serial number: numbers by value, and after them all other texts.
    bool operator<(const CDeviceInfo& other) const;

    /// How a network device can get its address, and how it does. A transport layer tells this in the hidden properties
    /// "_PortableIpConfigOptions" and "_PortableIpConfigCurrent": a decimal sum of 256 (persistent), 512 (DHCP) and
    /// 1024 (automatic).
    /// \throws InvalidArgumentException when the property is absent.
    bool IsPersistentIpSupported() const;
    bool IsDhcpSupported() const;
    bool IsAutoIpSupported() const;
    bool IsPersistentIpActive() const;
    bool IsDhcpActive() const;
    bool IsAutoIpActive() const;

    KOVRA_INFO_PROPERTY(CDeviceInfo, "Address", Address, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "DefaultGateway", DefaultGateway, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "DeviceFactory", DeviceFactory, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "DeviceGUID", DeviceGUID, protected)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "DeviceID", DeviceID, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "DeviceIdx", DeviceIdx, protected)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "DeviceSpecificString", DeviceSpecificString, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "DeviceVersion", DeviceVersion, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "DeviceXMLFileOverride", DeviceXMLFileOverride, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "DriverKeyName", DriverKeyName, protected)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "InitialBaudRate", InitialBaudRate, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "Interface", Interface, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "InterfaceID", InterfaceID, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "IpAddress", IpAddress, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "IpConfigCurrent", IpConfigCurrent, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "IpConfigOptions", IpConfigOptions, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "MacAddress", MacAddress, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "ManufacturerInfo", ManufacturerInfo, protected)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "ModelName", ModelName, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "PortID", PortID, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "PortNr", PortNr, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "PortSpecificString", PortSpecificString, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "ProductId", ProductId, protected)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "SerialNumber", SerialNumber, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "SubnetAddress", SubnetAddress, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "SubnetMask", SubnetMask, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "TransferModeKey", TransferMode, protected)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "UsbDriverTypeName", UsbDriverType, protected)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "UserDefinedName", UserDefinedName, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "VendorId", VendorId, protected)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "XMLSource", XMLSource, public)

    // Declared again so that a chain of setters keeps its type.
    KOVRA_INFO_PROPERTY(CDeviceInfo, "DeviceClass", DeviceClass, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "FriendlyName", FriendlyName, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "FullName", FullName, public)
    KOVRA_INFO_PROPERTY(CDeviceInfo, "VendorName", VendorName, public)
};

extern template class TList<CDeviceInfo>;

/// A list of device descriptions. Used as a filter, it passes a device of which at least one entry is a subset.
class KOVRA_API DeviceInfoList : public TList<CDeviceInfo> {
public:
    using TList::TList;
};

}  // namespace Kovra
