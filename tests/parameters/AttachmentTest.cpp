#include <utility>

#include <gtest/gtest.h>

#include "Features.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using GenApi::INode;
using GenApi::INodeMap;
using GenApi::IValue;

template <class Wrapper, class Interface>
void CheckAttachment(const char* name, const char* otherKind) {
    SCOPED_TRACE(name);
    const FeatureMap features;
    INodeMap& map = *features.map;
    INode* node = map.GetNode(name);
    auto* typed = dynamic_cast<Interface*>(node);
    INode* const noNode = nullptr;
    Interface* const noInterface = nullptr;
    INodeMap* const noMap = nullptr;
    const Wrapper attached(node);
    const Wrapper unattached;

    const auto isAttached = [&](const Wrapper& parameter) {
        return parameter.IsValid() && parameter.Equals(node) && parameter.Equals(typed) && parameter.Equals(attached) &&
               parameter.Equals(CParameter(node)) && !parameter.Equals(noNode) && !parameter.Equals(noInterface) &&
               !parameter.Equals(unattached) && !parameter.Equals(map.GetNode(otherKind));
    };
    const auto isUnattached = [&](const Wrapper& parameter) {
        return !parameter.IsValid() && parameter.GetAccessMode() == GenApi::NI && parameter.Equals(noNode) &&
               parameter.Equals(noInterface) && parameter.Equals(unattached) && !parameter.Equals(typed) &&
               !parameter.Equals(map.GetNode(otherKind));
    };
    const auto attaches = [&](auto&&... arguments) {
        Wrapper parameter;
        return parameter.Attach(arguments...) && isAttached(parameter) && isAttached(Wrapper(arguments...));
    };
    const auto detaches = [&](auto&&... arguments) {
        Wrapper parameter(attached);
        return !parameter.Attach(arguments...) && isUnattached(parameter) && isUnattached(Wrapper(arguments...));
    };

    EXPECT_TRUE(attaches(node));
    EXPECT_TRUE(attaches(typed));
    EXPECT_TRUE(attaches(map, name));
    EXPECT_TRUE(attaches(&map, name));
    EXPECT_TRUE(detaches(noNode));
    EXPECT_TRUE(detaches(noInterface));
    EXPECT_TRUE(detaches(map, otherKind));
    EXPECT_TRUE(detaches(map, "Missing"));
    EXPECT_TRUE(detaches(map, nullptr));
    EXPECT_TRUE(detaches(&map, nullptr));
    EXPECT_TRUE(detaches(noMap, name));

    Wrapper copy(attached);
    EXPECT_TRUE(isAttached(copy = std::as_const(copy)));
    EXPECT_TRUE(isUnattached(copy = unattached));
    EXPECT_TRUE(isUnattached(Wrapper(copy)));
    EXPECT_TRUE(isAttached(copy = attached));
    copy.Release();
    EXPECT_TRUE(isUnattached(copy));
}

TEST(Attachment, EveryFormTakesItsOwnKindOfNodeAndNothingElse) {
    CheckAttachment<CParameter, IValue>("Width", "Root");
    CheckAttachment<CIntegerParameter, GenApi::IInteger>("Width", "Gain");
    CheckAttachment<CFloatParameter, GenApi::IFloat>("Gain", "Width");
    CheckAttachment<CEnumParameter, GenApi::IEnumeration>("PixelFormat", "Width");
    CheckAttachment<CBooleanParameter, GenApi::IBoolean>("Reverse", "Trigger");
    CheckAttachment<CCommandParameter, GenApi::ICommand>("Trigger", "Reverse");
    CheckAttachment<CStringParameter, GenApi::IString>("Name", "Lut");
    CheckAttachment<CArrayParameter, GenApi::IRegister>("Lut", "Width");
}

TEST(Attachment, APointerToAnotherParameterAttachesToItsNode) {
    Features features;
    const CIntegerParameter second(&features.width);
    features.width.Release();
    EXPECT_TRUE(second.Equals(features.map->GetNode("Width")));
}

TEST(Attachment, AnUntypedValueNeverLeavesWritesGoingToThePreviousNode) {
    Features features;
    CIntegerParameter& width = features.width;
    EXPECT_TRUE(width.Attach(static_cast<IValue*>(&width)));
    EXPECT_TRUE(width.IsValid());

    EXPECT_TRUE(width.Attach(static_cast<IValue*>(&features.gain)));
    EXPECT_EQ(width.GetInfo(ParameterInfo_Name), "Gain");
    EXPECT_FALSE(width.IsValid());
    EXPECT_THROWS_WITH(width.SetValue(4), AccessException, "No node attached");
}

TEST(Attachment, AssignmentThroughTheBaseMovesTheTypedNodeToo) {
    Features features;
    features.width = 8;
    static_cast<CParameter&>(features.width) = CParameter(*features.map, "Zero");
    EXPECT_EQ(features.width.GetValue(), 0);
}

TEST(Attachment, ParametersCanBeReleasedAndReattachedAfterTheirMapIsGone) {
    Features features;
    const FeatureMap other;
    features.map.reset();
    EXPECT_TRUE(features.width.Attach(*other.map, "Width"));
    EXPECT_TRUE(features.gain.Attach(static_cast<IValue*>(&features.width)));
    EXPECT_THROWS_WITH(features.gain.SetValue(1), AccessException, "No node attached");
    features.ReleaseAll();
}

}  // namespace
}  // namespace Kovra::Test
