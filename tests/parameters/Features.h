/*
 * Supplies the shared fixture of the parameter tests: a node map over a memory port, and a
 * parameter for each kind of feature. FeatureMap writes the XML, connects the port and can be used
 * alone when a test attaches its own parameters. Features derives from it, so the map exists
 * before the parameters attach. PixelFormatParameter adds a typed view of the enumeration whose
 * entries deliberately differ from the node's.
 */
#pragma once

#include <array>
#include <iterator>
#include <string>

#include <kovra/ArrayParameter.h>
#include <kovra/BooleanParameter.h>
#include <kovra/CommandParameter.h>
#include <kovra/EnumParameterT.h>
#include <kovra/FloatParameter.h>
#include <kovra/IntegerParameter.h>
#include <kovra/StringParameter.h>

#include "support/MemoryPort.h"
#include "support/NodeMaps.h"

namespace Kovra::Test {

/// One feature of every kind, each in a cached register, so that the port decides on the access to all of them.
struct FeatureMap {
    /// Where the features lie in the port's memory.
    enum Address { kWidth = 0, kGain = 8, kFormat = 16, kReverse = 24, kTrigger = 32, kName = 40, kLut = 48 };

    // Each register is 8 bytes long, matching the distance of 8 between the addresses, so they
    // don't overlap. WriteThrough sends a write to the port and keeps it in the cache, so a test
    // can alter the port's memory and tell cached reads from fresh ones.
    static std::string Register(const std::string& kind, const std::string& name, Address address) {
        return "<" + kind + " Name='" + name + "'><Address>" + std::to_string(address) +
               "</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
               "<Cachable>WriteThrough</Cachable></" +
               kind + ">";
    }

    // The name must match the Port node and the pPort of the registers.
    FeatureMap() { map->Connect(&port, "Device"); }

    // Declared before the map, so it is destroyed after the map that refers to it.
    MemoryPort port;
    // Zero is a constant 0 that makes Mono12 unavailable and Mono10 not implemented. Width allows
    // 0 to 1000 in steps of 4 and Gain 0 to 8; the tests' expected values depend on these limits.
    NodeMapPtr map = MakeNodeMap(Register("IntReg", "WidthReg", kWidth) + Register("FloatReg", "GainReg", kGain) +
                                 Register("IntReg", "FormatReg", kFormat) + Register("IntReg", "ReverseReg", kReverse) +
                                 Register("IntReg", "TriggerReg", kTrigger) + Register("StringReg", "Name", kName) +
                                 Register("Register", "Lut", kLut) + R"(
        <Port Name="Device"/>
        <Category Name="Root"><pFeature>Width</pFeature></Category>
        <Integer Name="Zero"><Value>0</Value></Integer>
        <Integer Name="Width">
            <ToolTip>In pixels</ToolTip><Description>Of the image</Description><DisplayName>Image width</DisplayName>
            <pValue>WidthReg</pValue><Min>0</Min><Max>1000</Max><Inc>4</Inc>
            <Unit>px</Unit><Representation>Logarithmic</Representation>
        </Integer>
        <Float Name="Gain">
            <pValue>GainReg</pValue><Min>0</Min><Max>8</Max><Unit>dB</Unit>
            <Representation>Logarithmic</Representation>
            <DisplayNotation>Fixed</DisplayNotation><DisplayPrecision>2</DisplayPrecision>
        </Float>
        <Enumeration Name="PixelFormat">
            <EnumEntry Name="Mono16"><Value>0</Value></EnumEntry>
            <EnumEntry Name="Mono12"><pIsAvailable>Zero</pIsAvailable><Value>12</Value></EnumEntry>
            <EnumEntry Name="Mono10"><pIsImplemented>Zero</pIsImplemented><Value>10</Value></EnumEntry>
            <EnumEntry Name="Mono8"><ToolTip>One byte</ToolTip><Value>8</Value></EnumEntry>
            <EnumEntry Name="Mono1"><Value>1</Value></EnumEntry>
            <EnumEntry Name="YCbCr422_8_YY_CbCr_Semiplanar"><Value>422</Value></EnumEntry>
            <pValue>FormatReg</pValue>
        </Enumeration>
        <Boolean Name="Reverse"><pValue>ReverseReg</pValue></Boolean>
        <Command Name="Trigger"><pValue>TriggerReg</pValue><CommandValue>1</CommandValue></Command>)");
};

/// Unlike the node, it has RGB8 and lacks Mono10 and Mono1.
enum PixelFormatEnums : int {
    // The enumerators serve as indices into kEntries, so both must keep the same order and start
    // at 0 without gaps.
    PixelFormat_Mono12,
    PixelFormat_Mono16,
    PixelFormat_Mono8,
    PixelFormat_RGB8,
    PixelFormat_YCbCr422_8_YY_CbCr_Semiplanar
};

class PixelFormatParameter : public CEnumParameterT<PixelFormatEnums> {
public:
    explicit PixelFormatParameter(GenApi::INodeMap& map) { Attach(map, "PixelFormat"); }

    using CEnumParameterT::operator=;

    // Maps an enumerator to a node entry by name. The number beside each name is its length
    // including the terminating zero, for example 5 + 1 = 6 for Mono8. Both objects are static
    // because the caller receives a reference.
    const Table_t& GetTable() const override {
        static constexpr TableEntry_t kEntries[] = {
            {"Mono12", 7}, {"Mono16", 7}, {"Mono8", 6}, {"RGB8", 5}, {"YCbCr422_8_YY_CbCr_Semiplanar", 30}};
        static constexpr Table_t kTable{kEntries, std::size(kEntries)};
        return kTable;
    }
};

/// A parameter for each feature of the map.
struct Features : FeatureMap {
    // Detaches the parameters while the map may already be gone, so it must not go through the
    // nodes.
    void ReleaseAll() {
        for (CParameter* parameter : All()) {
            parameter->Release();
        }
    }

    // A parameter added below has to be added here too, and the array size raised, or ReleaseAll
    // will skip it.
    std::array<CParameter*, 8> All() { return {&width, &gain, &format, &typedFormat, &reverse, &trigger, &name, &lut}; }

    // These initializers dereference the map, which the base class has built by then.
    CIntegerParameter width{*map, "Width"};
    CFloatParameter gain{*map, "Gain"};
    CEnumParameter format{*map, "PixelFormat"};
    // Shares its node with format, so a write through one is visible through the other.
    PixelFormatParameter typedFormat{*map};
    CBooleanParameter reverse{*map, "Reverse"};
    CCommandParameter trigger{*map, "Trigger"};
    CStringParameter name{*map, "Name"};
    CArrayParameter lut{*map, "Lut"};
};

}  // namespace Kovra::Test
