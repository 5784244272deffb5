/*
 * Checks on which side of the node map's lock callbacks run, and what they may do meanwhile:
 * throw, write, deregister or end the map. Most tests build a fresh map from kDiamond, hang a
 * Probe on a node and write an integer. The write runs the inside callbacks while the lock is held
 * and the outside ones once it is free, which IsFree tells apart from a second thread. A Probe has
 * to end before its map does, unless the map has already let go of it.
 */
#include <atomic>
#include <future>
#include <latch>
#include <thread>

#include "Fixtures.h"

namespace Kovra::Test {
namespace {

constexpr ECallbackType kTypes[] = {CallbackType_InsideLock, CallbackType_OutsideLock};

// Sum depends on A along two ways.
constexpr std::string_view kDiamond = R"(
    <Integer Name="A"/>
    <Integer Name="B"><pValue>A</pValue></Integer>
    <IntSwissKnife Name="Sum">
        <pVariable Name="A">A</pVariable><pVariable Name="B">B</pVariable><Formula>A + B</Formula>
    </IntSwissKnife>
    <Enumeration Name="Mode"><EnumEntry Name="On"><pIsAvailable>Sum</pIsAvailable><Value>0</Value></EnumEntry></Enumeration>
    <Integer Name="Other"/>)";

/// Counts its calls, and the times that it is let go of.
class Probe : public CNodeCallback {
public:
    Probe(INode& node, ECallbackType type) : CNodeCallback(&node, type), m_handle(node.RegisterCallback(this)) {}
    // Once Destroy has been called, the node no longer knows this probe and may itself be gone
    // with its map, so m_node is used only while destroyed is 0.
    ~Probe() override {
        if (destroyed == 0) {
            Deregister();
        }
    }

    void operator()(ECallbackType type) override {
        EXPECT_EQ(type, m_type);
        ++calls;
        action();
    }
    // Only counts and does not delete, because the probes are locals of the tests.
    void Destroy() override { ++destroyed; }
    bool Deregister() { return m_node->DeregisterCallback(m_handle); }

    std::function<void()> action = [] {};
    int calls = 0;
    int destroyed = 0;

private:
    // Has to stay the last member: its initializer registers the probe, and by then action and the
    // counters must be built, as a call may come from another thread.
    CallbackHandle m_handle;
};

// Tries the lock from a new thread, because the thread that holds a CLock may take it again and
// would find it free. The comma expression gives the lock back before it yields true.
bool IsFree(CLock& lock) {
    return std::async(std::launch::async, [&] { return lock.TryLock() && (lock.Unlock(), true); }).get();
}

TEST(Callback, EachDependantHearsOnceOfEachChange) {
    struct Listener {
        void OnChange(INode* node) { heard.push_back(node->GetName()); }
        gcstring_vector heard;
    };
    for (const ECallbackType type : kTypes) {
        const Nodes nodes(kDiamond);
        Listener listener;
        for (const char* name : {"A", "B", "Sum", "Mode", "Other"}) {
            Register(nodes.Node(name), listener, &Listener::OnChange, type);
        }
        // B passes the write on to A, so both change, and Sum, reached from A and from B, must
        // still be heard only once. Mode follows because its entry depends on Sum.
        nodes.Integer("B") = 1;
        EXPECT_THAT(listener.heard, testing::UnorderedElementsAre("A", "B", "Sum", "Mode"));

        listener.heard.clear();
        EXPECT_THROW(nodes.Integer("Sum").SetValue(1, false), AccessException);
        // A limit set on Sum spreads to what depends on it, not back to A and B. The refused write
        // before it adds nothing to the list.
        nodes.Integer("Sum").ImposeMax(9);
        EXPECT_THAT(listener.heard, ElementsAre("Sum", "Mode"));
    }
}

TEST(Callback, OutsideOnesWaitForTheOutermostOperation) {
    const Nodes nodes(kDiamond);
    std::vector<std::string> events;
    const auto note = [&](const std::string& event) {
        events.push_back(event + (IsFree(nodes.map->GetLock()) ? " free" : " locked"));
    };
    Probe outside(nodes.Node("Other"), CallbackType_OutsideLock);
    outside.action = [&] { note("outside"); };
    Probe nested(nodes.Node("Other"), CallbackType_InsideLock);
    nested.action = [&] { note("nested"); };
    Probe inside(nodes.Node("A"), CallbackType_InsideLock);
    inside.action = [&] {
        // Sum is 2 + 2 = 4 here, already worked out from the new A. This nested write runs its
        // inside callback at once, while its outside callback waits for the write to A to finish.
        nodes.Integer("Other") = nodes.Integer("Sum")();
        note("inside");
    };

    nodes.Integer("A") = 2;
    EXPECT_THAT(events, ElementsAre("nested locked", "inside locked", "outside free"));
    EXPECT_EQ(nodes.Integer("Other")(), 4);
}

TEST(Callback, OutsideOnesWaitForTheEndOfAClientsHold) {
    const Nodes nodes(kDiamond);
    CLock& lock = nodes.map->GetLock();
    Probe outside(nodes.Node("A"), CallbackType_OutsideLock);
    outside.action = [&] {
        EXPECT_TRUE(IsFree(lock));
        throw std::runtime_error("reaches nobody");
    };
    {
        const AutoLock hold(lock);
        nodes.Integer("A") = 1;
        // In a lambda of its own, as the lock rules do not know that a CLock may be taken again.
        [&lock] { const AutoLock again(lock); }();
        nodes.Integer("A") = 2;
        EXPECT_EQ(outside.calls, 0);
    }
    // The end of the hold delivers one call per write, not one for both. The first call's
    // exception neither stops the second nor leaves the destructor of the AutoLock.
    EXPECT_EQ(outside.calls, 2);
}

TEST(Callback, TheFirstExceptionReachesTheWriterAndTheOthersStillRun) {
    for (const ECallbackType type : kTypes) {
        const Nodes nodes(kDiamond);
        Probe first(nodes.Node("A"), type);
        first.action = [] { throw std::runtime_error("first"); };
        Probe inside(nodes.Node("B"), CallbackType_InsideLock);
        Probe last(nodes.Node("B"), CallbackType_OutsideLock);
        last.action = [] { throw std::runtime_error("last"); };

        for (int round = 1; round <= 2; ++round) {
            // The write stands although it throws, and of the two exceptions only the earlier gets
            // out. Both probes on B run in each round, so after round 2 their calls add up to 4.
            EXPECT_THROWS_WITH(nodes.Integer("A") = round, std::runtime_error, "first");
            EXPECT_EQ(nodes.Integer("A")(), round);
            EXPECT_EQ(inside.calls + last.calls, 2 * round);
        }
        EXPECT_TRUE(IsFree(nodes.map->GetLock()));
    }
}

TEST(Callback, MayDeregisterItselfAndOneThatIsDue) {
    for (const ECallbackType type : kTypes) {
        const Nodes nodes(kDiamond);
        Probe self(nodes.Node("A"), type);
        Probe due(nodes.Node("A"), type);
        // self is still running and so is let go of only after its call, whereas due has not begun
        // and is let go of at once. The write to A in here finds neither registered, so self is
        // not called again.
        self.action = [&] {
            EXPECT_TRUE(self.Deregister());
            EXPECT_EQ(self.destroyed, 0);
            EXPECT_TRUE(due.Deregister());
            EXPECT_EQ(due.destroyed, 1);
            nodes.Integer("A") = 2;
        };
        nodes.Integer("A") = 1;
        EXPECT_EQ(self.calls, 1);
        EXPECT_EQ(self.destroyed, 1);
        EXPECT_EQ(due.calls, 0);
        EXPECT_FALSE(self.Deregister());
    }
}

TEST(Callback, IsLetGoOfOutsideTheLockAndMayUseTheMapThen) {
    Nodes nodes(kDiamond);
    int released = 0;
    CLock& lock = nodes.map->GetLock();
    IInteger& other = nodes.Integer("Other");
    const auto add = [&] {
        // The deleter of a shared_ptr runs even for a null pointer, once the last copy is gone.
        // After add returns, the registered lambda holds that copy, so the deleter marks the
        // moment when the callback is let go of.
        const std::shared_ptr<void> captured(nullptr, [&](void*) {
            EXPECT_TRUE(IsFree(lock));
            other = ++released;
        });
        return Register(nodes.Node("A"), [captured](INode*) {});
    };
    nodes.Node("A").DeregisterCallback(add());
    add();
    nodes.map.reset();
    EXPECT_EQ(released, 2);
}

TEST(Callback, DeregisteringNeitherWaitsForARunningCallNorLetsAnotherBegin) {
    const Nodes nodes(kDiamond);
    std::latch running(1);
    std::latch deregistered(1);
    Probe probe(nodes.Node("A"), CallbackType_OutsideLock);
    probe.action = [&] {
        running.count_down();
        deregistered.wait();
    };
    // Deregisters between the moment when the probe falls due a second time and its call.
    Probe remover(nodes.Node("A"), CallbackType_InsideLock);

    std::thread writer([&] { nodes.Integer("A") = 1; });
    running.wait();
    // Set only now: the inside call for the first write has ended once the probe runs, so the
    // writer no longer uses this action.
    remover.action = [&] { probe.Deregister(); };
    nodes.Integer("A") = 2;
    // If Deregister waited for the running call, the test would hang, as that call waits for the
    // latch that is released below.
    EXPECT_EQ(probe.destroyed, 0);
    deregistered.count_down();
    writer.join();
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.destroyed, 1);
}

TEST(Callback, AnOutsideOneMayDestroyTheMap) {
    Nodes nodes(kDiamond);
    Probe destroyer(nodes.Node("A"), CallbackType_OutsideLock);
    Probe due(nodes.Node("B"), CallbackType_OutsideLock);
    // Ends the map while due still awaits its turn. Both probes are let go of by this, so their
    // destructors skip Deregister, whose node no longer exists.
    destroyer.action = [&] { nodes.map.reset(); };
    nodes.Integer("A") = 1;
    EXPECT_EQ(due.calls, 0);
    EXPECT_EQ(due.destroyed, 1);
    EXPECT_EQ(destroyer.destroyed, 1);
}

TEST(Callback, OneThatAReadSetsOffMayDestroyTheMapToo) {
    const std::pair<const char*, const char*> cases[] = {{"R", "0"}, {"Mode", "Off"}, {"Gain", "0"}};
    for (const auto& row : cases) {
        DeviceNodes nodes(Reg("IntReg", "R", 1) + R"(
            <Enumeration Name="Mode"><EnumEntry Name="Off"><Value>0</Value></EnumEntry><pValue>R</pValue></Enumeration>
            <Float Name="Gain"><pValue>R</pValue></Float>
            <Integer Name="Lost"/>)");
        // Reading R thus writes Lost from within the port, and the callback of that write ends the
        // map once the read is over. The value read must still come back.
        nodes.port.afterRead = [&] { nodes.Integer("Lost") = 1; };
        Register(
            nodes.Node("Lost"), [&](INode*) { nodes.map.reset(); }, CallbackType_OutsideLock);
        EXPECT_EQ(nodes.Value(row.first).ToString(), row.second);
        EXPECT_EQ(nodes.map, nullptr);
    }
}

TEST(Callback, ThreadsWriteAndRegisterWithoutLosingAChange) {
    constexpr int kRounds = 500;
    const Nodes nodes(kDiamond);
    std::atomic<int> heard = 0;
    Register(
        nodes.Node("Sum"), [&](INode*) { ++heard; }, CallbackType_OutsideLock);
    const auto work = [&] {
        for (int i = 0; i < kRounds; ++i) {
            const CallbackHandle handle = Register(
                nodes.Node("B"), [owned = std::make_shared<int>(0)](INode*) { EXPECT_EQ(*owned, 0); },
                CallbackType_OutsideLock);
            nodes.Integer("B") = i;
            // B stores into A, so Sum is twice A and stays even unless a reader sees one input
            // older than the other.
            EXPECT_EQ(nodes.Integer("Sum")() % 2, 0);
            nodes.Node("B").DeregisterCallback(handle);
        }
    };
    std::thread other(work);
    work();
    other.join();
    // Both threads may write the same i one after the other, and each write still counts: 2 * 500
    // = 1000 calls.
    EXPECT_EQ(heard, 2 * kRounds);
}

}  // namespace
}  // namespace Kovra::Test
