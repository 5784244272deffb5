/*
 * Checks how the emulator plug-in finds, creates, opens and ends its devices. The first tests
 * start the library themselves, since they vary the environment or watch it terminate; the last
 * ones use the fixture with its open camera. Environment variables are set before the library
 * starts where they steer its folders and filters, whereas the camera count is read again for
 * every request. The order of the locals matters throughout, because a device has to be gone
 * before the library ends, except where a test leaves one behind on purpose.
 */
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <kovra/InstantCamera.h>
#include <kovra/Utilities.h>

#include "RawCamera.h"
#include "support/ChildProcess.h"
#include "support/LoadedLibraries.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace Kovra::Test {
namespace {

TEST(EmulatorLayer, OffersTheCamerasThatPassBothFilters) {
    // The expected text strings together the serial numbers found, so "13" means cameras 1 and 3.
    // The process filter leaves 1 and 3 of four cameras, and asking for 2 on top of that leaves
    // none. Without a count there are two cameras.
    const struct {
        std::optional<std::string> count;
        std::optional<std::string> processFilter;
        const char* wantedSerial;
        const char* found;
    } cases[] = {
        {{}, {}, nullptr, "01"},
        {"0", {}, nullptr, ""},
        {"4", {}, nullptr, "0123"},
        {"4", {}, "2", "2"},
        {"4", "SerialNumber=1||SerialNumber=3", nullptr, "13"},
        {"4", "SerialNumber=1||SerialNumber=3", "2", ""},
        {"4", "DeviceClass=DravekUsb", nullptr, ""},
    };
    for (const auto& c : cases) {
        // Both variables are set before the library starts and restored after it has ended, as
        // locals go in reverse order.
        const ScopedEnv count("KOVRA_EMULATED_CAMERAS", c.count);
        const ScopedEnv processFilter("KOVRA_DEVICE_FILTER", c.processFilter);
        const KovraAutoInitTerm library;
        DeviceInfoList filter;
        // With no serial number the filter list stays empty and restricts nothing.
        if (c.wantedSerial != nullptr) {
            filter.push_back(CDeviceInfo().SetSerialNumber(c.wantedSerial));
        }

        DeviceInfoList devices;
        CTlFactory::GetInstance().EnumerateDevices(devices, filter);
        std::string found;
        for (const CDeviceInfo& device : devices) {
            found += device.GetSerialNumber().c_str();
        }
        EXPECT_EQ(found, c.found) << "case " << &c - cases;
    }
}

TEST(EmulatorLayer, CreatesOnlyACameraThatIsNamedBeyondDoubt) {
    const KovraAutoInitTerm library;
    CTlFactory& factory = CTlFactory::GetInstance();
    const CDeviceInfo any = CDeviceInfo().SetDeviceClass(kDeviceClassCamEmu);

    // Both default cameras match the class alone, so CreateDevice refuses to choose, while
    // CreateFirstDevice below takes the first.
    EXPECT_THROWS_WITH(factory.CreateDevice(any), RuntimeException, "2 emulated cameras");
    EXPECT_THROWS_WITH(CreateEmulatedCamera(2), RuntimeException, "No emulated camera");
    // The temporary DevicePtr gives the device back at the end of the statement.
    EXPECT_EQ(DevicePtr(factory.CreateFirstDevice(any))->GetDeviceInfo().GetSerialNumber(), "0");
    EXPECT_EQ(DevicePtr(factory.CreateDevice("Emulation/1"))->GetDeviceInfo().GetSerialNumber(), "1");
}

TEST(EmulatorLayer, ABadCameraCountReachesTheCallerWithOrWithoutTheClass) {
    const KovraAutoInitTerm library;
    CTlFactory& factory = CTlFactory::GetInstance();
    // The first three requests do not name the emulator, so the error has to come through a search
    // over the layers instead of passing for a camera that was not found. Should a request succeed
    // after all, DevicePtr destroys the device.
    const std::function<void()> requests[] = {
        [&] { DevicePtr(factory.CreateFirstDevice()); },
        [&] { DevicePtr(factory.CreateDevice(CDeviceInfo().SetSerialNumber("0"))); },
        [&] { factory.IsDeviceAccessible(CDeviceInfo().SetSerialNumber("0"), DeviceAccessMode_Control, nullptr); },
        [&] { DevicePtr(factory.CreateDevice(String_t("Emulation/0"))); },
        [&] { DevicePtr(factory.CreateFirstDevice(CDeviceInfo().SetDeviceClass(kDeviceClassCamEmu))); },
    };
    // These cover text, a trailing letter, a sign, a leading blank and 257 as the first number
    // above the range. The last one is 2 to the power of 64, which would wrap to 0 in 64 bits and
    // so pass for a valid count.
    for (const char* count : {"abc", "two", "2x", "-1", "257", "999999", " 2", "18446744073709551616"}) {
        // The library is already running here, so the count has to be read when the request is
        // made.
        const ScopedEnv variable("KOVRA_EMULATED_CAMERAS", count);
        for (const auto& request : requests) {
            EXPECT_THROWS_WITH(
                request(), RuntimeException,
                "KOVRA_EMULATED_CAMERAS must be a number from 0 to 256, not '" + std::string(count) + "'.")
                << "request " << &request - requests;
        }
    }
}

TEST(EmulatorLayer, TheBindingRulesChooseTheDescription) {
    // The library reads the names of its folders once in the life of a process.
    RunInChildProcess([] {
        const TempDir folder;
        const auto rule = [](const std::string& serial, const std::string& file) {
            return "<Rule priority='1'><SerialNumber>" + serial + "</SerialNumber><Download>no</Download><File>" +
                   file + "</File></Rule>";
        };
        // Camera 0 has no rule and keeps the description that the emulator brings along. Camera 2
        // is bound to a file that does not exist.
        folder.Write("Rules.xml", "<BindingRules type='custom'><TransportLayer name='DravekCamEmu'>" +
                                      rule("1", "Own.xml") + rule("2", "Missing.xml") +
                                      "</TransportLayer></BindingRules>");
        folder.Write("Own.xml", R"(<RegisterDescription><Port Name="Device"/><IntReg Name="Columns">
            <Address>8</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
            </IntReg></RegisterDescription>)");
        const ScopedEnv rules("KOVRA_CONFIG_FILE_REGISTRY_PATH", folder.Path().string());
        const ScopedEnv descriptions("KOVRA_DEFAULT_CDF_DIR", folder.Path().string());
        const ScopedEnv count("KOVRA_EMULATED_CAMERAS", "3");
        const KovraAutoInitTerm library;

        EXPECT_NE(DevicePtr(CreateEmulatedCamera(0))->GetNodeMap()->GetNode("Width"), nullptr);
        const DevicePtr bound(CreateEmulatedCamera(1));
        bound->Open(DeviceAccessMode_Control);
        // The register at address 8 reads 640, the default width, so the foreign description talks
        // to the same emulated camera.
        EXPECT_EQ(CIntegerParameter(bound->GetNodeMap(), "Columns").GetValue(), 640);
        // A missing file is an error that names it; the camera does not fall back to its own
        // description.
        EXPECT_THROWS_WITH(CreateEmulatedCamera(2), RuntimeException, "Missing.xml");
    });
}

TEST(EmulatorLayer, TerminationEndsADeviceThatWasLeftRunning) {
    // The second round shows that the library can start again after it had to end a device itself.
    for (int round = 0; round < 2; ++round) {
        const KovraAutoInitTerm library;
        // A plain pointer on purpose: nobody destroys this device, so it is still acquiring when
        // the library terminates at the end of the round.
        IKovraDevice* const device = CreateEmulatedCamera();
        device->Open(DeviceAccessMode_Control);
        CBooleanParameter(device->GetNodeMap(), "AcquisitionFrameRateEnable").SetValue(true);
        // The highest rate keeps the sensor busy, so the termination meets it at work.
        CFloatParameter(device->GetNodeMap(), "AcquisitionFrameRate").SetToMaximum();
        CCommandParameter(device->GetNodeMap(), "AcquisitionStart").Execute();
    }
}

TEST(EmulatorLayer, TerminationUnloadsThePlugInAfterAGrab) {
    const auto plugIn = std::filesystem::path(getKovraFolderPath(FolderType_TransportLayer)) / "KovraCamEmu_v12_TL.dll";
    {
        const KovraAutoInitTerm library;
        // The camera and the result are declared after the library, so both are gone before it
        // terminates and nothing keeps the plug-in loaded.
        CInstantCamera camera(CreateEmulatedCamera());
        CGrabResultPtr result;
        ASSERT_TRUE(camera.GrabOne(60'000, result));
        EXPECT_TRUE(IsLoaded(plugIn));
    }
    EXPECT_FALSE(IsLoaded(plugIn));
}

using EmulatorDevice = RawCamera;

TEST_F(EmulatorDevice, BelongsToOneDeviceObjectAtATime) {
    CTlFactory& factory = CTlFactory::GetInstance();
    EDeviceAccessiblityInfo reason = DeviceAccessibility_Unknown;
    // A second object for the same camera may exist; only opening it is refused.
    const DevicePtr second(CreateEmulatedCamera());

    EXPECT_FALSE(factory.IsDeviceAccessible(EmulatedCameraInfo(), DeviceAccessMode_Control, &reason));
    EXPECT_EQ(reason, DeviceAccessibility_InUse);
    // The other camera is free, so the refusal concerns this one camera and not the layer.
    EXPECT_TRUE(factory.IsDeviceAccessible(EmulatedCameraInfo(1), DeviceAccessMode_Control, nullptr));
    EXPECT_THROWS_WITH(second->Open(DeviceAccessMode_Control), AccessException, "in use");
    second->Close();  // Must not free what it never had.
    // If the Close above had released the camera, this would now succeed although the first object
    // still holds it.
    EXPECT_THROW(second->Open(DeviceAccessMode_Control), AccessException);

    // Destroying the first object without closing it must free the camera too.
    m_device.reset();
    EXPECT_NO_THROW(second->Open(DeviceAccessMode_Control));
}

TEST_F(EmulatorDevice, AllowsWhatItWasOpenedFor) {
    m_device->Close();
    EXPECT_THROW(Integer("Width"), AccessException);
    EXPECT_THROW(m_stream.Open(), AccessException);

    m_device->Open(DeviceAccessMode_Stream);
    // The width of 21 was written before the Close, so the camera keeps its settings while it is
    // closed.
    EXPECT_EQ(Integer("Width"), 21);
    // Without control access features can be read but not written, and without event access the
    // event grabber stays shut.
    EXPECT_THROW(Set("Width", "32"), AccessException);
    EXPECT_THROW(m_device->GetEventGrabber()->Open(), AccessException);
    EXPECT_NO_THROW(m_stream.Open());
}

TEST_F(EmulatorDevice, ChecksWritesThatTheNodeMapLetsThrough) {
    // The third value has 64 in its low 32 bits, so a check made after cutting it down would let
    // it through.
    const struct {
        const char* feature;
        int64_t value;
    } cases[] = {
        {"WidthRegister", 7},       {"HeightRegister", 4097},   {"WidthRegister", (int64_t{1} << 32) + 64},
        {"PixelFormatRegister", 1}, {"TriggerModeRegister", 2},
    };
    for (const auto& c : cases) {
        // The second argument switches off the node map's own checks, so the value reaches the
        // camera, which has to refuse it itself.
        EXPECT_THROW(GenApi::CIntegerPtr(Node(c.feature))->SetValue(c.value, false), OutOfRangeException) << c.feature;
    }
    EXPECT_THROW(GenApi::CFloatPtr(Node("AcquisitionFrameRate"))->SetValue(0, false), OutOfRangeException);
    // The payload is still 21 * 9 = 189 bytes, so none of the refused writes changed the size.
    EXPECT_EQ(Integer("PayloadSize"), 21 * 9);
}

TEST_F(EmulatorDevice, LocksTheFormatForTheLengthOfAGrab) {
    const auto expectWritable = [&](bool isWritable) {
        for (const char* name : {"Width", "Height", "PixelFormat", "ChunkModeActive", "GenDCStreamingMode"}) {
            EXPECT_EQ(GenApi::IsWritable(Node(name)), isWritable) << name;
        }
    };
    // No acquisition is started, so it is the prepared stream alone that locks the format.
    StartStreaming(1);
    expectWritable(false);
    // The write goes to the register behind Width, past the lock on the feature, so the camera has
    // to refuse it too.
    EXPECT_THROWS_WITH(Set("WidthRegister", "32"), AccessException, "during a grab");
    // The stream is still open after this; ending the grab is enough to unlock the format.
    m_stream.FinishGrab();
    expectWritable(true);
}

}  // namespace
}  // namespace Kovra::Test
