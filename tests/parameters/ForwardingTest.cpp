/*
 * Checks that the parameter classes pass calls and their optional arguments on to the node
 * unchanged, and that errors name the operation. Each test works on its own Features, so imposed
 * limits, cached values and the write count don't carry over. The port plays the device: tests
 * count its writes, change its memory directly or withdraw access, and compare that with what the
 * parameters report.
 */
#include <array>
#include <cstdint>

#include <gmock/gmock.h>

#include "Features.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using testing::ElementsAre;

class Forwarding : public testing::Test, public Features {};

TEST_F(Forwarding, QueriesReachTheNode) {
    // The imposed limits lie inside the declared 0 to 1000, so reading 8 and 800 shows that both
    // the setters and the getters reach the node.
    width.ImposeMin(8);
    width.ImposeMax(800);
    EXPECT_THAT((std::array{width.GetMin(), width.GetMax(), width.GetInc()}), ElementsAre(8, 800, 4));
    EXPECT_EQ(width.GetIncMode(), GenApi::IncMode_Fixed);
    EXPECT_EQ(width.GetRepresentation(), GenApi::Representation_Logarithmic);
    EXPECT_EQ(width.GetUnit(), "px");

    gain.ImposeMin(1.5);
    gain.ImposeMax(2.5);
    EXPECT_THAT((std::array{gain.GetMin(), gain.GetMax()}), ElementsAre(1.5, 2.5));
    EXPECT_FALSE(gain.HasInc());
    EXPECT_EQ(gain.GetDisplayNotation(), GenApi::DisplayNotation_Fixed);
    EXPECT_EQ(gain.GetDisplayPrecision(), 2);
    EXPECT_EQ(gain.GetUnit(), "dB");

    // Length and address come from the register definition of the features.
    EXPECT_EQ(name.GetMaxLength(), 8);
    EXPECT_EQ(lut.GetLength(), 8);
    EXPECT_EQ(lut.GetAddress(), kLut);
}

TEST_F(Forwarding, WritesVerifyUnlessToldNotTo) {
    // 3 is no multiple of the increment 4, 9 exceeds the maximum 8, and number 12 is the
    // unavailable Mono12. The five writes must fail before the port sees them.
    EXPECT_THROW(width.SetValue(3), OutOfRangeException);
    EXPECT_THROW(width.FromString("3"), OutOfRangeException);
    EXPECT_THROW(gain.SetValue(9.0), OutOfRangeException);
    EXPECT_THROW(format.SetIntValue(12), AccessException);
    EXPECT_THROW(typedFormat.SetValue(PixelFormat_Mono12), AccessException);
    EXPECT_EQ(port.writes, 0);

    // The same five values pass once verification is off, and each causes one write.
    width.SetValue(3, false);
    width.FromString("3", false);
    gain.SetValue(9.0, false);
    format.SetIntValue(12, false);
    typedFormat.SetValue(PixelFormat_Mono12, false);
    EXPECT_EQ(port.writes, 5);

    // A plain read returns the invalid 3; only the verifying read compares it with the limits.
    EXPECT_EQ(width.GetValue(), 3);
    EXPECT_THROW(width.GetValue(true), OutOfRangeException);
    EXPECT_THROW(width.ToString(true), OutOfRangeException);
    EXPECT_THROW(gain.GetValue(true), OutOfRangeException);
}

TEST_F(Forwarding, ReadsUseTheCacheUnlessToldNotTo) {
    const uint8_t written[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t read[8] = {};
    // Writing first fills the caches. Zeroing the port's memory afterwards goes unnoticed by the
    // nodes, so a cached read returns the written value and a read with the second flag set
    // returns zeros.
    width = 8;
    gain = 2;
    typedFormat = PixelFormat_Mono8;
    reverse = true;
    name = "left";
    lut.Set(written, 8);
    port.memory.assign(port.memory.size(), 0);

    EXPECT_TRUE(width.IsValueCacheValid());
    EXPECT_EQ(width.GetValue(), 8);
    EXPECT_EQ(width.GetValue(false, true), 0);
    EXPECT_EQ(gain.GetValue(), 2.0);
    EXPECT_EQ(gain.GetValue(false, true), 0.0);
    EXPECT_EQ(typedFormat.GetValue(), PixelFormat_Mono8);
    // Number 0 in the node is Mono16, although the enumerator with value 0 is Mono12.
    EXPECT_EQ(typedFormat.GetValue(false, true), PixelFormat_Mono16);
    EXPECT_TRUE(reverse.GetValue());
    EXPECT_FALSE(reverse.GetValue(false, true));
    EXPECT_EQ(name.GetValue(), "left");
    EXPECT_EQ(name.GetValue(false, true), "");
    lut.Get(read, 8);
    EXPECT_THAT(read, testing::ElementsAreArray(written));
    lut.Get(read, 8, false, true);
    EXPECT_THAT(read, testing::Each(0));
}

TEST_F(Forwarding, ACommandIsDoneOnceTheDeviceClearsIt) {
    // Execute writes the command value 1, and the command counts as running while the register
    // still holds it.
    trigger.Execute();
    EXPECT_FALSE(trigger.IsDone());
    // Clears the register as a device would. IsDone notices although the register is cachable, so
    // it can't be answering from the cache.
    port.memory[kTrigger] = 0;
    EXPECT_TRUE(trigger.IsDone());
    trigger();
    EXPECT_EQ(port.memory[kTrigger], 1);
}

TEST_F(Forwarding, AssignmentReturnsTheParameterAndNotItsNode) {
    // Compares addresses, because an operator returning the node's interface would read the same
    // in an expression but refer to another object.
    EXPECT_EQ(&(width = 4), &width);
    EXPECT_EQ(&(gain = 1.0), &gain);
    EXPECT_EQ(&(format = "Mono8"), &format);
    EXPECT_EQ(&(reverse = true), &reverse);
    EXPECT_EQ(&(name = "left"), &name);
    EXPECT_EQ(&(typedFormat = PixelFormat_Mono8), &typedFormat);
    IEnumParameterT<PixelFormatEnums>& typedInterface = typedFormat;
    EXPECT_EQ(&(typedInterface = PixelFormat_Mono8), &typedInterface);
}

TEST_F(Forwarding, TheNodesTextsNeedNoAccessToItsValue) {
    // Takes away access to the registers; names and descriptions come from the XML and must stay
    // readable.
    port.access = GenApi::NA;
    EXPECT_EQ(width.GetInfo(ParameterInfo_Name), "Width");
    EXPECT_EQ(width.GetInfo(ParameterInfo_DisplayName), "Image width");
    EXPECT_EQ(width.GetInfo(ParameterInfo_ToolTip), "In pixels");
    EXPECT_EQ(width.GetInfoOrDefault(ParameterInfo_Description, "none"), "Of the image");

    // The default covers a missing node, not an invalid request: on an attached parameter the
    // unknown kind throws. Once released, the missing node is noticed first and the default is
    // returned.
    const auto unknown = static_cast<EParameterInfo>(7);
    EXPECT_THROWS_WITH(width.GetInfoOrDefault(unknown, "none"), InvalidArgumentException,
                       "Invalid value 7 for EParameterInfo passed.");
    width.Release();
    EXPECT_EQ(width.GetInfoOrDefault(unknown, "none"), "none");
}

// The operation must be a string literal, since it is joined with the neighbouring literals at
// compile time.
#define EXPECT_UNATTACHED(statement, operation) \
    EXPECT_THROWS_WITH(statement, AccessException, "Parameter not found in " operation ". (No node attached.)")

TEST_F(Forwarding, AnUnattachedParameterNamesItsClassAndTheOperation) {
    ReleaseAll();
    gcstring_vector values;
    // A valid list, because a null one would be reported before the missing node.
    const char* list[] = {"Mono8", nullptr};

    EXPECT_UNATTACHED(width.GetNode(), "CParameter::GetNode");
    EXPECT_UNATTACHED(gain.ToString(), "CParameter::ToString");
    EXPECT_UNATTACHED(lut.GetInfo(ParameterInfo_Name), "CParameter::GetInfo");
    // Operators report their own names, not that of SetValue or GetValue, so the message matches
    // what the caller wrote.
    EXPECT_UNATTACHED(width = 4, "CIntegerParameter::operator =");
    EXPECT_UNATTACHED(width(), "CIntegerParameter::operator ()");
    EXPECT_UNATTACHED(width.SetValue(4, IntegerValueCorrection_Up), "CIntegerParameter::SetValue");
    EXPECT_UNATTACHED(width.SetToMaximum(), "CIntegerParameter::SetToMaximum");
    EXPECT_UNATTACHED(width.SetValuePercentOfRange(0), "CIntegerParameter::SetValuePercentOfRange");
    EXPECT_UNATTACHED(*gain, "CFloatParameter::operator *");
    EXPECT_UNATTACHED(gain.SetValue(1, FloatValueCorrection_ClipToRange), "CFloatParameter::SetValue");
    EXPECT_UNATTACHED(gain.SetToMinimum(), "CFloatParameter::SetToMinimum");
    EXPECT_UNATTACHED(gain.GetValuePercentOfRange(), "CFloatParameter::GetValuePercentOfRange");
    EXPECT_UNATTACHED(format.SetValue(list), "CEnumParameter::SetValue");
    EXPECT_UNATTACHED(format.GetValue(), "CEnumParameter::GetValue");
    EXPECT_UNATTACHED(format.GetAllValues(values), "CEnumParameter::GetAllValues");
    EXPECT_UNATTACHED(format.GetCurrentEntryAsParameter(), "CEnumParameter::GetCurrentEntryAsParameter");
    // The typed parameter reports the untyped operation it is built on: it writes by name through
    // FromString and reads through the current entry.
    EXPECT_UNATTACHED(typedFormat = PixelFormat_Mono8, "CParameter::FromString");
    EXPECT_UNATTACHED(typedFormat(), "CEnumParameter::GetCurrentEntry");
    EXPECT_UNATTACHED(typedFormat.GetEntry(PixelFormat_Mono8), "CEnumParameter::GetEntryByName");
    EXPECT_UNATTACHED(reverse.GetValue(), "CBooleanParameter::GetValue");
    EXPECT_UNATTACHED(trigger.Execute(), "CCommandParameter::Execute");
    EXPECT_UNATTACHED(name.GetMaxLength(), "CStringParameter::GetMaxLength");
    // Even an empty request with a null buffer reports the missing node.
    EXPECT_UNATTACHED(lut.Get(nullptr, 0), "CArrayParameter::Get");
}

}  // namespace
}  // namespace Kovra::Test
