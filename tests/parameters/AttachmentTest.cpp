/*
 * Checks how parameters bind to nodes, by pointer, by map and name or from another parameter, and
 * how they let go again. CheckAttachment takes one wrapper class through these forms with a
 * fitting and a foreign node, while CheckKinds runs a wrapper over a whole map and takes the
 * expected answer from dynamic_cast. The later tests cover what a parameter holds once its source
 * is released, it is moved through an untyped base, or its map is destroyed.
 */
#include <typeinfo>
#include <utility>

#include <gtest/gtest.h>

#include "Features.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using GenApi::INode;
using GenApi::INodeMap;
using GenApi::IValue;

// Wrapper is the parameter class and Interface the node interface it needs. The node called name
// must have that interface; otherKind must name a node that Wrapper refuses.
template <class Wrapper, class Interface>
void CheckAttachment(const char* name, const char* otherKind) {
    SCOPED_TRACE(name);
    const FeatureMap features;
    INodeMap& map = *features.map;
    INode* node = map.GetNode(name);
    auto* typed = dynamic_cast<Interface*>(node);
    // Typed null pointers select one overload each, where a bare nullptr could match several.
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
    // A null pointer equals an unattached parameter, so Equals(nullptr) is the counterpart of
    // IsValid and not an error.
    const auto isUnattached = [&](const Wrapper& parameter) {
        return !parameter.IsValid() && parameter.GetAccessMode() == GenApi::NI && parameter.Equals(noNode) &&
               parameter.Equals(noInterface) && parameter.Equals(unattached) && !parameter.Equals(typed) &&
               !parameter.Equals(map.GetNode(otherKind));
    };
    // Sends the same arguments through Attach on an empty parameter and through the constructor,
    // so the two paths can't drift apart.
    const auto attaches = [&](auto&&... arguments) {
        Wrapper parameter;
        return parameter.Attach(arguments...) && isAttached(parameter) && isAttached(Wrapper(arguments...));
    };
    // Starts from an attached copy, because a refused Attach must drop the former node and not
    // merely return false.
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
    // Self-assignment must keep the node.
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

// Every form of every parameter against every kind of node, entries and ports included: each takes exactly the nodes
// that have its interface.
template <class Wrapper, class Interface>
void CheckKinds(INodeMap& map, const GenApi::node_vector& nodes, const Wrapper& attached) {
    for (INode* node : nodes) {
        const GenICam::gcstring name = node->GetName();
        SCOPED_TRACE(testing::Message() << name << " as " << typeid(Interface).name());
        // The node itself decides the expectation, so no table of kinds has to be kept up to date
        // when the maps gain nodes.
        const bool fits = dynamic_cast<Interface*>(node) != nullptr;
        Wrapper parameter(attached);
        EXPECT_EQ(parameter.Attach(node), fits);
        EXPECT_EQ(parameter.Equals(node), fits);
        // The first Attach may have emptied the parameter; the lookup by name has to start from an
        // attached one as well.
        parameter = attached;
        EXPECT_EQ(parameter.Attach(map, name.c_str()), fits);
        EXPECT_EQ(parameter.Equals(static_cast<INode*>(nullptr)), !fits);
        EXPECT_EQ(Wrapper(node).Equals(node), fits);
        EXPECT_EQ(Wrapper(&map, name.c_str()).Equals(node), fits);
    }
}

TEST(Attachment, EveryFormRefusesEveryOtherKindOfNode) {
    const FeatureMap features;
    // The second Width shares its name with the one in the feature map. A parameter attached to
    // the first must move to this node, so comparing names alone would not do.
    const NodeMapPtr more = MakeNodeMap(R"(
        <String Name="Label"><Value>text</Value></String>
        <IntSwissKnife Name="Half"><pVariable Name="W">Width</pVariable><Formula>W / 2</Formula></IntSwissKnife>
        <Integer Name="Width"><Value>64</Value></Integer>)");
    for (INodeMap* map : {features.map.get(), more.get()}) {
        GenApi::node_vector nodes;
        map->GetNodes(nodes);
        // The starting parameters come from the feature map in both rounds, which makes the second
        // round a move between maps.
        INodeMap& own = *features.map;
        CheckKinds<CParameter, IValue>(*map, nodes, CParameter(own, "Width"));
        CheckKinds<CIntegerParameter, GenApi::IInteger>(*map, nodes, CIntegerParameter(own, "Width"));
        CheckKinds<CFloatParameter, GenApi::IFloat>(*map, nodes, CFloatParameter(own, "Gain"));
        CheckKinds<CEnumParameter, GenApi::IEnumeration>(*map, nodes, CEnumParameter(own, "PixelFormat"));
        CheckKinds<CBooleanParameter, GenApi::IBoolean>(*map, nodes, CBooleanParameter(own, "Reverse"));
        CheckKinds<CCommandParameter, GenApi::ICommand>(*map, nodes, CCommandParameter(own, "Trigger"));
        CheckKinds<CStringParameter, GenApi::IString>(*map, nodes, CStringParameter(own, "Name"));
        CheckKinds<CArrayParameter, GenApi::IRegister>(*map, nodes, CArrayParameter(own, "Lut"));
    }
}

TEST(Attachment, APointerToAnotherParameterAttachesToItsNode) {
    Features features;
    // The new parameter takes the node behind the pointer, not the parameter itself, so releasing
    // the source afterwards leaves it attached.
    const CIntegerParameter second(&features.width);
    features.width.Release();
    EXPECT_TRUE(second.Equals(features.map->GetNode("Width")));
}

TEST(Attachment, AnUntypedValueNeverLeavesWritesGoingToThePreviousNode) {
    Features features;
    CIntegerParameter& width = features.width;
    // The source is the target here: dropping the old node before reading the source's would lose
    // it.
    EXPECT_TRUE(width.Attach(static_cast<IValue*>(&width)));
    EXPECT_TRUE(width.IsValid());

    // A float node is accepted as an untyped value, yet it has no integer interface. The name then
    // comes from Gain while IsValid is false and writing throws, instead of 4 landing in Width.
    EXPECT_TRUE(width.Attach(static_cast<IValue*>(&features.gain)));
    EXPECT_EQ(width.GetInfo(ParameterInfo_Name), "Gain");
    EXPECT_FALSE(width.IsValid());
    EXPECT_THROWS_WITH(width.SetValue(4), AccessException, "No node attached");
}

TEST(Attachment, AssignmentThroughTheBaseMovesTheTypedNodeToo) {
    Features features;
    features.width = 8;
    // Width holds 8 and Zero holds 0, so reading 0 shows that the integer access follows the base.
    static_cast<CParameter&>(features.width) = CParameter(*features.map, "Zero");
    EXPECT_EQ(features.width.GetValue(), 0);
}

TEST(Attachment, ParametersCanBeReleasedAndReattachedAfterTheirMapIsGone) {
    Features features;
    const FeatureMap other;
    // The parameters now refer to destroyed nodes, so neither Attach nor Release may touch the old
    // node.
    features.map.reset();
    EXPECT_TRUE(features.width.Attach(*other.map, "Width"));
    EXPECT_TRUE(features.gain.Attach(static_cast<IValue*>(&features.width)));
    EXPECT_THROWS_WITH(features.gain.SetValue(1), AccessException, "No node attached");
    // Six of the eight parameters still refer to the destroyed map at this point.
    features.ReleaseAll();
}

}  // namespace
}  // namespace Kovra::Test
