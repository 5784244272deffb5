// The camera set over a description in the shape that real cameras give theirs: features behind masked registers,
// struct entries and indexed registers, vendors' extensions and aliases.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include <genicam/GenICam.h>

#include "support/MemoryPort.h"
#include "support/NodeMaps.h"
#include "support/ReflectedSet.h"

namespace Kovra::Test {
namespace {

/// A big-endian register of 4 bytes at \p address.
std::string At(int address) {
    // Yields only the inner elements, so the caller supplies the enclosing register element and,
    // for a masked register, its bits. The port is named Device, and the map must be connected
    // under the same name.
    return "<Address>" + std::to_string(address) +
           "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
           "<Endianess>BigEndian</Endianess>";
}

// In these big-endian registers bit 0 is the most significant one, so LSB 31 with MSB 16 selects
// the low half of the 4 bytes, and LSB 15 with MSB 0 the high half. Width_Imp and WidthMax share
// the register at 4; Height, OffsetX and ReverseX_Bit share the one at 8. TriggerMode_Reg lies at
// 12 plus 4 times the selector's value: 12 for FrameStart, 16 for AcquisitionStart.
const std::string kCamera = R"(
    <Category Name="Root"><pFeature>Width</pFeature><pFeature>TriggerMode</pFeature></Category>
    <Port Name="Device"/>
    <Integer Name="Width" NameSpace="Standard">
        <Extension><Vendor Version="3"><Hint Kind="slider"/></Vendor></Extension>
        <pIsImplemented>Width_Imp</pIsImplemented><pValue>Width_Val</pValue><Min>16</Min><pMax>WidthMax</pMax>
        <Inc>16</Inc><Visibility>Beginner</Visibility><DocuURL>width.html</DocuURL>
    </Integer>
    <IntReg Name="Width_Val">)" +
                            At(0) + R"(<pInvalidator>Height</pInvalidator></IntReg>
    <MaskedIntReg Name="Width_Imp">)" +
                            At(4) + R"(<Bit>0</Bit></MaskedIntReg>
    <MaskedIntReg Name="WidthMax">)" +
                            At(4) + R"(<LSB>31</LSB><MSB>16</MSB><PollingTime>1000</PollingTime></MaskedIntReg>
    <StructReg Comment="Geometry">)" +
                            At(8) + R"(
        <StructEntry Name="Height"><LSB>15</LSB><MSB>0</MSB></StructEntry>
        <StructEntry Name="OffsetX"><LSB>27</LSB><MSB>16</MSB></StructEntry>
        <StructEntry Name="ReverseX_Bit"><Bit>31</Bit></StructEntry>
    </StructReg>
    <Boolean Name="ReverseX"><pValue>ReverseX_Bit</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
    <Enumeration Name="TriggerSelector">
        <EnumEntry Name="FrameStart"><Value>0</Value></EnumEntry>
        <EnumEntry Name="AcquisitionStart"><Value>1</Value></EnumEntry>
        <pValue>TriggerSelector_Int</pValue><pSelected>TriggerMode</pSelected>
    </Enumeration>
    <Integer Name="TriggerSelector_Int"><Value>0</Value></Integer>
    <Enumeration Name="TriggerMode">
        <EnumEntry Name="Off"><Value>0</Value></EnumEntry><EnumEntry Name="On"><Value>1</Value></EnumEntry>
        <pValue>TriggerMode_Reg</pValue>
    </Enumeration>
    <MaskedIntReg Name="TriggerMode_Reg"><Address>12</Address><pIndex Offset="4">TriggerSelector_Int</pIndex>
        <Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Bit>31</Bit>
        <Endianess>BigEndian</Endianess></MaskedIntReg>
    <Command Name="TriggerSoftware"><pValue>TriggerSoftware_Reg</pValue><CommandValue>1</CommandValue></Command>
    <MaskedIntReg Name="TriggerSoftware_Reg">)" +
                            At(20) + R"(<Bit>31</Bit><IsSelfClearing>Yes</IsSelfClearing>
        <Cachable>NoCache</Cachable></MaskedIntReg>
    <Enumeration Name="DeviceTemperatureSelector">
        <EnumEntry Name="Sensor"><Value>0</Value></EnumEntry><EnumEntry Name="Camera"><Value>1</Value></EnumEntry>
        <pValue>DeviceTemperatureSelector_Int</pValue>
    </Enumeration>
    <Integer Name="DeviceTemperatureSelector_Int"><Value>1</Value></Integer>
    <Float Name="DeviceTemperature"><ImposedAccessMode>RO</ImposedAccessMode>
        <pIndex>DeviceTemperatureSelector_Int</pIndex>
        <pValueIndexed Index="0">SensorTemperature</pValueIndexed><pValueIndexed Index="1">CameraTemperature</pValueIndexed>
        <ValueDefault>0</ValueDefault><Unit>C</Unit><DisplayNotation>Fixed</DisplayNotation>
        <DisplayPrecision>1</DisplayPrecision></Float>
    <FloatReg Name="SensorTemperature">)" +
                            At(24) + R"(</FloatReg>
    <FloatReg Name="CameraTemperature">)" +
                            At(28) + R"(</FloatReg>
    <MaskedIntReg Name="GainRaw">)" +
                            At(32) + R"(<LSB>31</LSB><MSB>20</MSB><pAlias>Width</pAlias>
        <Representation>Linear</Representation></MaskedIntReg>
    <StringReg Name="DeviceModelName"><Address>40</Address><Length>16</Length><AccessMode>RO</AccessMode>
        <pPort>Device</pPort></StringReg>)";

TEST(CameraSet, BindsToTheFeaturesOfADescriptionShapedLikeARealCamerasOne) {
    const NodeMapPtr map = MakeNodeMap(kCamera);
    MemoryPort port;
    // Bytes 0 to 3 hold 0x280, the width of 640. In bytes 4 to 7 the top bit marks Width as
    // implemented and the low half, 0x0A00, is the maximum of 2560. Bytes 8 and 9 are the height,
    // 0x01E0 or 480. Bytes 10 and 11, 0x0201, hold OffsetX in their upper twelve bits, 0x020 or
    // 32, and ReverseX in the last bit. The floats at 24 and 28 are 25 and 45.
    port.memory = {0, 0, 2, 128, 0x80, 0,  0x0A, 0, 1, 0xE0, 0x02, 0x01, 0,   0,    0,
                   1, 0, 0, 0,   0,    0,  0,    0, 0, 0x41, 0xC8, 0,    0,   0x42, 0x34,
                   0, 0, 0, 0,   0,    42, 0,    0, 0, 0,    'M',  'o',  'd', 'e',  'l'};
    // The model name's register spans bytes 40 to 55, beyond the last byte listed. The zeros added
    // here fill it up and end the text after "Model".
    port.memory.resize(64);
    // The registers have no memory behind them until the port is connected, so this must come
    // before the first value is read.
    map->Connect(&port, "Device");
    ReflectedSet set("UniversalCamera");
    set.Bind(map.get());

    std::map<std::string, std::string> values;
    for (const ReflectedSet::Member& member : set.Members()) {
        // The set has many more members than the description has nodes. A member without a node
        // must stay unbound rather than make the binding fail.
        if (map->GetNode(member.name) == nullptr) {
            EXPECT_FALSE(member.parameter->IsValid()) << member.name;
            continue;
        }
        // An assertion that ends the test, because the lines below use the node behind the
        // parameter.
        ASSERT_TRUE(member.parameter->IsValid()) << member.name;
        EXPECT_EQ(member.parameter->GetNode(), map->GetNode(member.name));
        if (member.parameter->IsReadable()) {
            values[member.name] = member.parameter->ToString().c_str();
        }
    }
    // The whole map is compared, so a readable member that is bound unexpectedly fails the test
    // just as a missing one does. DeviceTemperature shows 45.0 because its selector starts at 1,
    // which picks CameraTemperature, and because the node asks for one fixed decimal. TriggerMode
    // is On through the last bit of byte 15, and TriggerSoftware reads 1 while its register holds
    // 0.
    EXPECT_EQ(values, (std::map<std::string, std::string>{
                          {"DeviceModelName", "Model"},
                          {"DeviceTemperature", "45.0"},
                          {"DeviceTemperatureSelector", "Camera"},
                          {"GainRaw", "42"},
                          {"Height", "480"},
                          {"OffsetX", "32"},
                          {"ReverseX", "1"},
                          {"TriggerMode", "On"},
                          {"TriggerSelector", "FrameStart"},
                          {"TriggerSoftware", "1"},
                          {"Width", "640"},
                          {"WidthMax", "2560"},
                      }));

    // The selector moves the register of the trigger's mode; the struct's entries share theirs.
    GenApi::CEnumerationPtr(map->GetNode("TriggerSelector"))->FromString("AcquisitionStart");
    // The selector is now 1, so the mode is read from address 16, where the bytes are 0. Its
    // earlier value, On, came from address 12 and must not be served again from a cache.
    EXPECT_EQ(GenApi::CValuePtr(map->GetNode("TriggerMode"))->ToString(), "Off");
    // 64 is 0x040 in the twelve bits of OffsetX. Together with the unchanged ReverseX bit the low
    // half becomes 0x0401, and the height in bytes 8 and 9 stays 0x01E0. A write that did not
    // merge with the register's other bits would clear its neighbours.
    GenApi::CIntegerPtr(map->GetNode("OffsetX"))->SetValue(64);
    EXPECT_EQ(port.memory[8], 1);
    EXPECT_EQ(port.memory[9], 0xE0);
    EXPECT_EQ(port.memory[10], 0x04);
    EXPECT_EQ(port.memory[11], 0x01);
}

}  // namespace
}  // namespace Kovra::Test
