/*
 * Checks what the TL factory promises its callers: which layer serves a request, how long a layer
 * lives, and what happens when a plug-in fails. The fixture offers two scripted plug-ins and
 * starts the library, so a test begins with a working factory and no layer made yet. Failures are
 * brought about by swapping a plug-in's behaviour functions or a layer's handlers while the
 * library runs. The results are read from the answers, from the calls that the plug-ins recorded,
 * and from the log.
 */
#include <future>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include <gmock/gmock.h>

#include <kovra/KovraBase.h>
#include <kovra/TlFactory.h>

#include "PlugInFolder.h"
#include "support/LogCapture.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Both texts are compared in full. The count of 2 in the second is that of the devices with the
// serial number 1, one in each plug-in.
constexpr char kNoDevice[] = "No device is available or no device contains the provided device info properties.";
constexpr char kAmbiguous[] = "Ambiguous device info properties. 2 devices match the provided device info properties.";

/// Two plug-ins, each with one layer; both have a device with the serial number 1.
class TlFactory : public testing::Test {
protected:
    /// Destroys the device and tells what it was.
    std::string Dispose(IKovraDevice* device) {
        // A copy, because the device is gone by the time its class and number are put together.
        const CDeviceInfo info = device->GetDeviceInfo();
        factory.DestroyDevice(device);
        return std::string(info.GetDeviceClass() + " " + info.GetSerialNumber());
    }

    LogCapture log;
    PlugInFolder folder;
    // The order of the members matters: the plug-ins are made before the library starts and
    // destroyed after it has stopped.
    ScriptedPlugIn netPlugIn{folder, "A"};
    ScriptedPlugIn usbPlugIn{folder, "B"};
    LayerScript& net = netPlugIn.AddLayer("Net", {"3", "1"});
    LayerScript& usb = usbPlugIn.AddLayer("DravekUsb", {"2", "1"});
    // An optional, so that a test can stop the library early and look at what termination did.
    std::optional<KovraAutoInitTerm> kovra{std::in_place};
    // Must come after the start, since GetInstance throws while the library is not started.
    CTlFactory& factory = CTlFactory::GetInstance();
    DeviceInfoList devices;
};

TEST_F(TlFactory, EnumeratesLayerByLayerAndAnswersTheSizeOfTheList) {
    DeviceInfoList filter;
    filter.push_back(CDeviceInfo().SetSerialNumber("3"));
    // The filter leaves one device. The next call appends the full four to it, which makes 5, and
    // the last call replaces the list, which makes 4 again.
    EXPECT_EQ(factory.EnumerateDevices(devices, filter), 1);
    EXPECT_EQ(factory.EnumerateDevices(devices, true), 5);
    // The first "3" is left from the filtered call. DravekUsb then comes before Net, although its
    // plug-in has the later file name, and each layer keeps the order of its own devices.
    EXPECT_THAT(SerialNumbers(devices), ElementsAre("3", "2", "1", "3", "1"));
    EXPECT_EQ(factory.EnumerateDevices(devices), 4);
}

TEST_F(TlFactory, ALayerThatFailsToEnumerateIsLoggedAndPassedOver) {
    const struct {
        std::function<void()> fail;
        const char* line;
    } cases[] = {
        {[] { GENICAM_THROW(TimeoutException, "no bus"); },
         "WARNING kovra.base.TlFactory: Exception while enumerating DravekUsb devices. Error: 'no bus'"},
        {[] { throw std::runtime_error("no bus"); },
         "NOTICE kovra.base.TlFactory: Unknown error while enumerating DravekUsb devices."},
    };
    // Makes both layers while they still work. The handler below throws on whatever call it gets,
    // PassesFilter included, and would otherwise stop the layer from being made.
    factory.EnumerateDevices(devices);
    for (const auto& c : cases) {
        usb.onCall = [&](const std::string&) { c.fail(); };
        factory.EnumerateDevices(devices);
        // The failing layer adds nothing, and no exception reaches the caller.
        EXPECT_THAT(SerialNumbers(devices), ElementsAre("3", "1"));
        EXPECT_THAT(log.Text(), HasSubstr(c.line));
    }
}

// Tries 3 kinds of exception at 13 places with 8 requests, 312 combinations in all. A request may
// succeed or fail in any of them; what counts is that nothing but a GenICam exception comes out.
TEST_F(TlFactory, OnlyGenICamExceptionsLeaveItWhateverAPlugInThrows) {
    const struct {
        const char* kind;
        std::function<void()> raise;
        // What a request that only the failing layer could serve gets when the layer throws while it enumerates.
        const char* told;
    } exceptions[] = {
        {"an int", [] { throw 42; }, kNoDevice},
        {"a standard exception", [] { throw std::runtime_error("the driver is missing"); }, "the driver is missing"},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, "Out of memory!"},
    };
    // Where the USB plug-in throws: its three exports and every call of its layer.
    const std::string places[] = {"list",
                                  "Create",
                                  "Destroy",
                                  "GetTlInfo",
                                  "AddRef",
                                  "Release",
                                  "PassesFilter",
                                  "EnumerateDevices",
                                  "CreateDevice",
                                  "CreateFirstDevice",
                                  "CreateDeviceByName",
                                  "DestroyDevice",
                                  "IsDeviceAccessible Cam/2"};
    // Serial number 2 exists in the USB plug-in alone, so the healthy one cannot serve the request
    // instead.
    const auto usbOnly = CDeviceInfo().SetSerialNumber("2");
    // The device that a request has made, and the one that was there before it, both kept here for
    // the cleanup after the round.
    IKovraDevice* made = nullptr;
    IKovraDevice* old = nullptr;
    const std::function<void()> requests[] = {
        [&] {
            TlInfoList layers;
            factory.EnumerateTls(layers);
        },
        [&] { factory.EnumerateDevices(devices); },
        [&] { factory.ReleaseTl(factory.CreateTl("DravekUsb")); },
        [&] { made = factory.CreateFirstDevice(usbOnly); },
        [&] { made = factory.CreateDevice(DeviceInfo("DravekUsb", "2")); },
        [&] { made = factory.CreateDevice("Cam/2"); },
        [&] {
            factory.DestroyDevice(old);
            old = nullptr;
        },
        [&] { factory.IsDeviceAccessible(usbOnly, {}, nullptr); },
    };
    // The originals, which the wrappers call and which are put back after each round.
    const auto list = usbPlugIn.behaviour.list;
    const auto create = usbPlugIn.behaviour.create;
    const auto destroy = usbPlugIn.behaviour.destroy;
    for (const auto& exception : exceptions) {
        for (const std::string& place : places) {
            for (const auto& request : requests) {
                SCOPED_TRACE(std::string(exception.kind) + " from " + place + ", request " +
                             std::to_string(&request - requests));
                // Made while nothing throws yet, so that the request to destroy a device has one
                // to work on.
                old = factory.CreateDevice(DeviceInfo("DravekUsb", "1"));
                const auto raiseAt = [&](const std::string& call) {
                    if (call == place) {
                        exception.raise();
                    }
                };
                usb.onCall = raiseAt;
                usb.onBookkeeping = raiseAt;
                // The exception comes after the list is filled, which leaves the factory with
                // entries from a listing that failed.
                usbPlugIn.behaviour.list = [&](TlInfoList& layers) {
                    list(layers);
                    raiseAt("list");
                };
                usbPlugIn.behaviour.create = [&](const CTlInfo& info) {
                    // Raised before the layer is made, since a layer made here and not returned
                    // would be lost.
                    raiseAt("Create");
                    return create(info);
                };
                usbPlugIn.behaviour.destroy = [&](ITransportLayer* layer) {
                    // Raised after the layer is gone, for a throw ahead of this would leak it.
                    destroy(layer);
                    raiseAt("Destroy");
                };
                try {
                    request();
                } catch (const GenericException&) {
                    // Allowed: it is the one kind that the caller needs to catch.
                } catch (...) {
                    ADD_FAILURE() << "an exception that is no GenICam exception";
                }
                // The handlers must be quiet before the cleanup, which itself calls into the
                // plug-in.
                usb.onCall = usb.onBookkeeping = [](const std::string&) {};
                usbPlugIn.behaviour.list = list;
                usbPlugIn.behaviour.create = create;
                usbPlugIn.behaviour.destroy = destroy;
                // Both variables go back to null for the next round. If destroying the old device
                // threw, the variable is still set and the device is destroyed here; a null is
                // ignored by the factory.
                for (IKovraDevice* device : {std::exchange(made, nullptr), std::exchange(old, nullptr)}) {
                    factory.DestroyDevice(device);
                }
            }
        }
        usb.onCall = [&](const std::string& call) {
            if (call == "EnumerateDevices") {
                exception.raise();
            }
        };
        // An int has no text to pass on, so the caller learns only that no device was found. For
        // the other two kinds the layer's own failure is what the caller is told.
        EXPECT_THROWS_WITH(factory.CreateFirstDevice(usbOnly), GenericException, exception.told) << exception.kind;
        usb.onCall = [](const std::string&) {};
    }
}

TEST_F(TlFactory, ALayerThatCannotBeMadeHidesNoOther) {
    // A null from the plug-in counts as a missing layer: enumerating goes on with the 2 devices of
    // Net, and only a request for that very class fails.
    usbPlugIn.behaviour.create = [](const CTlInfo&) { return nullptr; };
    EXPECT_EQ(factory.EnumerateDevices(devices), 2);
    EXPECT_THROWS_WITH(factory.CreateDevice(DeviceInfo("DravekUsb", "2")), RuntimeException,
                       "The transport layer for device class 'DravekUsb' could not be created.");

    // An exception, unlike a null, is passed on to the caller, but not before the other layers
    // have been asked.
    usbPlugIn.behaviour.create = [](const CTlInfo&) -> ITransportLayer* { GENICAM_THROW(AccessException, "denied"); };
    EXPECT_THROWS_WITH(factory.EnumerateDevices(devices), AccessException, "denied");
    // The list is filled although the call threw.
    EXPECT_THAT(SerialNumbers(devices), ElementsAre("3", "1"));
}

TEST_F(TlFactory, ALiveLayerThatNoLongerDescribesItselfHidesNoOtherAndStillServes) {
    // Both layers are made here, while they can still describe themselves.
    EXPECT_EQ(factory.EnumerateDevices(devices), 4);
    usb.onBookkeeping = [](const std::string& call) {
        if (call == "GetTlInfo") {
            GENICAM_THROW(AccessException, "gone");
        }
    };
    EXPECT_EQ(factory.EnumerateDevices(devices), 4);
    // To find the layer for a class the factory must not stumble over the one that throws, nor
    // lose that one for its own requests.
    EXPECT_EQ(Dispose(factory.CreateDevice(DeviceInfo("Net", "1"))), "Net 1");
    EXPECT_EQ(Dispose(factory.CreateDevice(DeviceInfo("DravekUsb", "2"))), "DravekUsb 2");
    // The fake plug-in asks the layer for its class when it destroys it.
    usb.onBookkeeping = [](const std::string&) {};
}

TEST_F(TlFactory, ALoadedPlugInThatFailsToListItsLayersHidesNoOther) {
    // The device exists before the other plug-in starts to fail, so destroying it has to work
    // without that plug-in's help.
    IKovraDevice* device = factory.CreateDevice(DeviceInfo("DravekUsb", "2"));
    netPlugIn.behaviour.list = [](TlInfoList&) { GENICAM_THROW(AccessException, "denied"); };

    EXPECT_EQ(Dispose(device), "DravekUsb 2");
    // The failure is reported, yet the devices of the healthy plug-in are in the list.
    EXPECT_THROWS_WITH(factory.EnumerateDevices(devices), AccessException, "denied");
    EXPECT_THAT(SerialNumbers(devices), ElementsAre("2", "1"));
    EXPECT_THROWS_WITH(factory.CreateTl("Net"), AccessException, "denied");
}

TEST_F(TlFactory, ADescriptionWithAClassGoesStraightToItsLayer) {
    EXPECT_EQ(Dispose(factory.CreateDevice(DeviceInfo("Net", "1"), {"x", "y"})), "Net 1");
    EXPECT_EQ(Dispose(factory.CreateFirstDevice(CDeviceInfo().SetDeviceClass("Net"), {"z"})), "Net 3");
    // The layer is made once and serves both requests. There is no "EnumerateDevices" among the
    // calls, because a class in the description makes a search needless.
    EXPECT_THAT(netPlugIn.TakeCalls(),
                ElementsAre("Net: Create", "Net: PassesFilter", "Net: CreateDevice x y", "Net: DestroyDevice",
                            "Net: CreateFirstDevice z", "Net: DestroyDevice"));
    EXPECT_THAT(usbPlugIn.TakeCalls(), IsEmpty());
}

TEST_F(TlFactory, ADescriptionWithoutAClassIsLookedForEverywhere) {
    const auto numbered = [](const char* serialNumber) { return CDeviceInfo().SetSerialNumber(serialNumber); };
    EXPECT_EQ(Dispose(factory.CreateDevice(numbered("3"))), "Net 3");
    // Both plug-ins have a device 1. CreateFirstDevice takes the one from the class that is listed
    // first, whereas CreateDevice below insists on a single match.
    EXPECT_EQ(Dispose(factory.CreateFirstDevice(numbered("1"))), "DravekUsb 1");
    EXPECT_EQ(Dispose(factory.CreateFirstDevice()), "DravekUsb 2");

    EXPECT_THROWS_WITH(factory.CreateDevice(numbered("1")), RuntimeException, kAmbiguous);
    EXPECT_THROWS_WITH(factory.CreateFirstDevice(numbered("9")), RuntimeException, kNoDevice);
    EXPECT_THAT(log.Text(), testing::AllOf(HasSubstr(kAmbiguous), HasSubstr(kNoDevice)));
}

TEST_F(TlFactory, ADeviceThatItsLayerListsWithoutAClassCannotBeCreated) {
    // Added before the first request, so that the layer is made with this device in its list.
    net.devices.push_back(CDeviceInfo().SetSerialNumber("5"));
    const char* const message = "The transport layer for device class 'N/A' could not be created.";
    // The device is found by its serial number, but its description names no class, so there is no
    // layer to turn to; 'N/A' stands in for the missing class.
    EXPECT_THROWS_WITH(factory.CreateDevice(net.devices.back()), RuntimeException, message);
    EXPECT_THROWS_WITH(factory.IsDeviceAccessible(net.devices.back(), {}, nullptr), RuntimeException, message);
}

TEST_F(TlFactory, CreatingByFullNameWorksWithAWarning) {
    EXPECT_EQ(Dispose(factory.CreateDevice("Cam/3")), "Net 3");
    EXPECT_THAT(netPlugIn.TakeCalls(), Contains("Net: CreateDeviceByName"));
    // An unknown full name gives null, unlike an unknown description, which throws.
    EXPECT_EQ(factory.CreateDevice("Cam/9"), nullptr);
    EXPECT_THAT(log.Text(), HasSubstr("CTlFactory::CreateDevice(const String_t& fullname) is deprecated."));
}

TEST_F(TlFactory, AccessibilityIsAskedOfTheDevicesLayer) {
    // Starts with a value other than the expected one, so that the check below shows that it was
    // written.
    EDeviceAccessiblityInfo reason = DeviceAccessibility_Unknown;
    EXPECT_TRUE(factory.IsDeviceAccessible(DeviceInfo("Net", "1"), DeviceAccessMode_Stream, nullptr));
    // Without a class the layer is first found by the serial number. The reason may also be null,
    // as in the calls around this one.
    EXPECT_FALSE(factory.IsDeviceAccessible(CDeviceInfo().SetSerialNumber("2"), DeviceAccessMode_Control, &reason));
    EXPECT_EQ(reason, DeviceAccessibility_InUse);
    EXPECT_THAT(usbPlugIn.TakeCalls(), Contains("DravekUsb: IsDeviceAccessible Cam/2"));
    EXPECT_THROWS_WITH(factory.IsDeviceAccessible(CDeviceInfo().SetSerialNumber("1"), {}, nullptr), RuntimeException,
                       kAmbiguous);
}

TEST_F(TlFactory, WhatNoPlugInOffersIsNullOrIgnored) {
    EXPECT_EQ(factory.CreateTl("Unknown"), nullptr);
    // The class alone would fit; the differing version makes the description match no layer.
    EXPECT_EQ(factory.CreateTl(CTlInfo(net.info).SetVersion("another")), nullptr);

    // This device lies on the stack and belongs to no layer, so the factory must leave it alone
    // and not try to delete it.
    BareDevice foreign(DeviceInfo("Unknown", "1"));
    factory.DestroyDevice(&foreign);
    factory.DestroyDevice(nullptr);
    factory.ReleaseTl(nullptr);
    EXPECT_THAT(netPlugIn.TakeCalls(), IsEmpty());
}

TEST_F(TlFactory, ALayerIsSharedAndDiesWithItsLastReference) {
    ITransportLayer* layer = factory.CreateTl(net.info);
    EXPECT_EQ(factory.CreateTl("Net"), layer);
    factory.ReleaseTl(layer);
    // Two requests made one layer, and the first release has not ended it.
    EXPECT_THAT(netPlugIn.TakeCalls(), ElementsAre("Net: Create", "Net: PassesFilter"));
    factory.ReleaseTl(layer);
    EXPECT_THAT(netPlugIn.TakeCalls(), ElementsAre("Net: Destroy"));
}

TEST_F(TlFactory, ALayerThatHasServedARequestLivesUntilTermination) {
    // The layer is made for this request and has no such device. As it has served nothing, it goes
    // again at once.
    EXPECT_THROW(factory.CreateDevice(DeviceInfo("Net", "9")), RuntimeException);
    EXPECT_THAT(netPlugIn.TakeCalls(), Contains("Net: Destroy")) << "a failed request keeps nothing";

    ITransportLayer* layer = factory.CreateTl("Net");
    Dispose(factory.CreateDevice(DeviceInfo("Net", "1")));
    // Gives back the test's own reference. The one that the factory took when the device was made
    // keeps the layer alive.
    factory.ReleaseTl(layer);
    EXPECT_THAT(netPlugIn.TakeCalls(), Not(Contains("Net: Destroy")));

    kovra.reset();
    // The earlier calls have been taken already, so termination added just this one.
    EXPECT_THAT(netPlugIn.TakeCalls(), ElementsAre("Net: Destroy"));
    // A reference that the factory holds for itself is no leak and must not be reported as one.
    EXPECT_THAT(log.Text(), Not(HasSubstr("WARNING kovra.base.TlFactory")));
}

TEST_F(TlFactory, ReleasingTooOftenDoesNotTouchADeadLayer) {
    // Leaves the factory with a reference of its own, so with the one from CreateTl there are two.
    // The third release in the loop therefore meets a layer that is already dead.
    factory.EnumerateDevices(devices);
    ITransportLayer* layer = factory.CreateTl("Net");
    for (int i = 0; i < 3; ++i) {
        factory.ReleaseTl(layer);
    }
    EXPECT_THAT(log.Text(), HasSubstr("a transport layer that does not exist"));

    // The factory has to make a new layer here. Its end at termination is the second "Destroy"
    // counted below.
    EXPECT_EQ(factory.EnumerateDevices(devices), 4);
    kovra.reset();
    EXPECT_THAT(netPlugIn.TakeCalls(), Contains("Net: Destroy").Times(2));
}

TEST_F(TlFactory, TerminationDestroysForgottenLayersEvenWhenOneThrows) {
    for (ScriptedPlugIn* plugIn : {&netPlugIn, &usbPlugIn}) {
        // The old function is copied into the new one that replaces it. The layer is really
        // destroyed before the exception, so it must not be destroyed a second time.
        plugIn->behaviour.destroy = [destroy = plugIn->behaviour.destroy](ITransportLayer* layer) {
            destroy(layer);
            throw std::runtime_error("stuck");
        };
    }
    // The pointers are dropped on purpose: these are the 2 references that the log reports.
    factory.CreateTl("Net");
    factory.CreateTl("DravekUsb");
    kovra.reset();
    EXPECT_THAT(netPlugIn.TakeCalls(), Contains("Net: Destroy").Times(1));
    EXPECT_THAT(usbPlugIn.TakeCalls(), Contains("DravekUsb: Destroy").Times(1));
    EXPECT_THAT(log.Text(), HasSubstr("There are still 2 TLs referenced."));
    EXPECT_THAT(log.Text(), HasSubstr("Exception caught while destroying a transport layer, msg='stuck'"));
    EXPECT_THAT(log.Text(), HasSubstr("Terminated Kovra."));
}

TEST_F(TlFactory, ADyingLayerMayReleaseAnother) {
    ITransportLayer* inner = factory.CreateTl("DravekUsb");
    // While Net's layer is being destroyed, its plug-in gives back a reference to the USB layer,
    // so the factory is entered again in the middle of termination.
    netPlugIn.behaviour.destroy = [inner, destroy = netPlugIn.behaviour.destroy](ITransportLayer* layer) {
        CTlFactory::GetInstance().ReleaseTl(inner);
        destroy(layer);
    };
    // Makes the factory hold a reference to each layer, so neither goes before termination.
    factory.EnumerateDevices(devices);
    kovra.reset();
    EXPECT_THAT(usbPlugIn.TakeCalls(), Contains("DravekUsb: Destroy").Times(1));
    EXPECT_THAT(log.Text(), Not(HasSubstr("There are still")));
}

TEST_F(TlFactory, ALayerThatIsRefusedIsDestroyed) {
    // Keeps Net's layer alive, which the next step needs to clash with it.
    ITransportLayer* first = factory.CreateTl("Net");
    // Asked for DravekUsb, the plug-in hands out a layer that calls itself Net, and such a layer
    // lives already.
    usbPlugIn.behaviour.create = [&](const CTlInfo&) { return new FakeLayer(net); };
    EXPECT_THROWS_WITH(factory.CreateTl("DravekUsb"), LogicalErrorException,
                       "Tried to add the same transport layer twice");

    usbPlugIn.behaviour.create = [&](const CTlInfo&) { return new UncountedLayer(usb); };
    EXPECT_EQ(factory.CreateTl("DravekUsb"), nullptr);

    // The handler also gets PassesFilter, which the factory calls while it sets up a new layer, so
    // this one fails after it was made.
    usb.onCall = [](const std::string&) { GENICAM_THROW(RuntimeException, "no properties"); };
    usbPlugIn.behaviour.create = [&](const CTlInfo&) { return new FakeLayer(usb); };
    EXPECT_THROWS_WITH(factory.CreateTl("DravekUsb"), RuntimeException, "no properties");

    // Three refused layers, three ends. The first is recorded as "Net" because the class is read
    // from the layer; no "Create" appears, since the replaced function does not record one.
    EXPECT_THAT(usbPlugIn.TakeCalls(), ElementsAre("Net: Destroy", "DravekUsb: Destroy", "DravekUsb: Destroy"));
    factory.ReleaseTl(first);
}

TEST_F(TlFactory, ASlowLayerDoesNotHoldUpOtherThreads) {
    std::vector<std::string> overtaken;
    usb.onCall = [&](const std::string& call) {
        // With the factory's lock held here, the other thread would never finish.
        if (call != "PassesFilter") {
            // The get() waits for a real second thread that uses the factory through Net, whose
            // handlers do not come back here.
            std::async(std::launch::async, [&] { Dispose(factory.CreateDevice(DeviceInfo("Net", "1"))); }).get();
            overtaken.push_back(call);
        }
    };
    Dispose(factory.CreateFirstDevice());
    factory.IsDeviceAccessible(DeviceInfo("DravekUsb", "2"), {}, nullptr);
    // CreateFirstDevice accounts for the first two entries, Dispose for the third and the last
    // request for the fourth.
    EXPECT_THAT(overtaken,
                ElementsAre("EnumerateDevices", "CreateDevice", "DestroyDevice", "IsDeviceAccessible Cam/2"));
}

TEST_F(TlFactory, AReferenceKeptPastTerminationThrows) {
    // The layer is deliberately not released, so that a pointer to it can be offered after
    // termination.
    const ITransportLayer* layer = factory.CreateTl("Net");
    kovra.reset();
    TlInfoList layers;
    // Each operation must throw, even DestroyDevice(nullptr), which a started library ignores.
    const std::function<void()> operations[] = {
        [&] { factory.EnumerateTls(layers); },
        [&] { factory.CreateTl(net.info); },
        [&] { factory.CreateTl("Net"); },
        [&] { factory.ReleaseTl(layer); },
        [&] { factory.EnumerateDevices(devices); },
        [&] { factory.CreateDevice("Cam/1"); },
        [&] { factory.CreateDevice(DeviceInfo("Net", "1")); },
        [&] { factory.CreateFirstDevice(); },
        [&] { factory.DestroyDevice(nullptr); },
        [&] { factory.IsDeviceAccessible(DeviceInfo("Net", "1"), {}, nullptr); },
    };
    for (const auto& operation : operations) {
        EXPECT_THROWS_WITH(operation(), LogicalErrorException,
                           "Do not use any kovra object after Kovra::KovraTerminate() has been called.");
    }
}

}  // namespace
}  // namespace Kovra::Test
