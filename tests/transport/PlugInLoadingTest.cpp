/*
 * Checks how the library finds, loads, lists and unloads plug-ins, with real library files in a
 * temporary folder. A typical test fills the folder, starts the library, asks the factory what it
 * offers, and then looks at the log and at which files are still loaded. Scripted plug-ins are
 * declared ahead of the KovraAutoInitTerm that uses them, so that the library stops before they
 * go. What would spoil the test process itself, such as a change of user or a missing termination,
 * runs in a child process.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <kovra/KovraBase.h>
#include <kovra/TlFactory.h>

#include "PlugInFolder.h"
#include "support/ChildProcess.h"
#include "support/LoadedLibraries.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StrEq;
using testing::ThrowsMessage;
using testing::UnorderedElementsAre;

std::vector<std::string> OfferedClasses() {
    // The list starts with one blank entry, which would show up as an extra class if the
    // enumeration appended to the list instead of replacing its contents.
    TlInfoList layers(1);
    const int count = CTlFactory::GetInstance().EnumerateTls(layers);
    EXPECT_EQ(count, std::ssize(layers));
    std::vector<std::string> classes;
    for (const CTlInfo& layer : layers) {
        classes.emplace_back(layer.GetDeviceClass());
    }
    return classes;
}

/// What a plug-in may ask of the factory, needing layers of the classes "Nested" and "Other".
const std::function<void()> kFactoryCalls[] = {
    [] {
        TlInfoList layers;
        CTlFactory::GetInstance().EnumerateTls(layers);
    },
    [] {
        DeviceInfoList devices;
        CTlFactory::GetInstance().EnumerateDevices(devices);
    },
    [] { CTlFactory::GetInstance().ReleaseTl(CTlFactory::GetInstance().CreateTl("Nested")); },
    [] { CTlFactory::GetInstance().DestroyDevice(CTlFactory::GetInstance().CreateFirstDevice()); },
    [] { CTlFactory::GetInstance().ReleaseTl(CTlFactory::GetInstance().CreateTl("Other")); },
};

// The folder is made anew for each test and removed after it, so no plug-in file is left for the
// next one.
class PlugInLoading : public testing::Test {
protected:
    LogCapture log;
    PlugInFolder folder;
};

// File A holds the classes that come last and third to last, and file C the one that comes first,
// so neither the order of the files nor that of the calls to AddLayer could give the expected
// result.
TEST_F(PlugInLoading, LayersAreOrderedByClassWhateverTheirFiles) {
    ScriptedPlugIn first(folder, "A");
    first.AddLayer("DravekCamEmu");
    first.AddLayer("DravekGigE");
    folder.Install("StandalonePlugIn", "B");
    ScriptedPlugIn last(folder, "C");
    last.AddLayer("DravekUsb");

    const KovraAutoInitTerm kovra;
    // The first call has to load the files and the second finds them loaded; both paths must sort
    // alike.
    const auto inOrder = ElementsAre("DravekUsb", "DravekGigE", "Standalone", "DravekCamEmu");
    EXPECT_THAT(OfferedClasses(), inOrder) << "while scanning";
    EXPECT_THAT(OfferedClasses(), inOrder) << "from the loaded plug-ins";
}

TEST_F(PlugInLoading, TheFolderIsSearchedUntilAPlugInIsLoaded) {
    KovraInitialize();
    const auto path = folder.Install("StandalonePlugIn", "A");
    // Neither remaining name fits: one lacks the prefix, the other has v11 in place of v12. With
    // nothing loaded, the next request searches the folder again.
    std::filesystem::rename(path, path.parent_path() / "OtherA_v12_TL.dll");
    std::filesystem::copy_file(path.parent_path() / "OtherA_v12_TL.dll", path.parent_path() / "KovraA_v11_TL.dll");
    EXPECT_THAT(OfferedClasses(), IsEmpty());

    folder.Install("StandalonePlugIn", "A");
    EXPECT_THAT(OfferedClasses(), ElementsAre("Standalone"));

    // Once A is loaded the folder is not searched again, so B stays unseen until the library has
    // been stopped and started.
    ScriptedPlugIn late(folder, "B");
    late.AddLayer("Late");
    EXPECT_THAT(OfferedClasses(), ElementsAre("Standalone"));
    KovraTerminate();

    const KovraAutoInitTerm kovra;
    EXPECT_THAT(OfferedClasses(), ElementsAre("Late", "Standalone"));
}

TEST_F(PlugInLoading, AFolderThatCannotBeListedOffersNothingAndIsLogged) {
    using std::filesystem::perms;
    const std::filesystem::path path = folder.PathOf("A").parent_path();
    // Mode 0711: others may pass through the folder and open a file whose name they know, but may
    // not list it.
    const perms searchable = perms::owner_all | perms::group_exec | perms::others_exec;
    const struct {
        const char* what;
        std::function<void()> make;
        const char* why;
    } cases[] = {
        {"missing", [&] { std::filesystem::remove(path); }, "No such file or directory"},
        {"a file",
         [&] {
             std::filesystem::remove(path);
             std::ofstream(path) << "no folder";
         },
         "Not a directory"},
        {"a link loop",
         [&] {
             std::filesystem::remove(path);
             std::filesystem::create_symlink(path, path);
         },
         "Too many levels of symbolic links"},
        {"unreadable",
         [&] {
             folder.Install("StandalonePlugIn", "A");
             std::filesystem::permissions(path, searchable);
         },
         "Permission denied"},
    };
    // The ordinary user must be able to reach the folder, or every case would fail at its parent
    // with the wrong reason.
    std::filesystem::permissions(path.parent_path(), searchable);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The child has its own user and its own library state, but its changes to the file system
        // last, so the folder is made afresh below.
        RunInChildProcess([&] {
            c.make();
            {
                const OrdinaryUser user;
                if (!user) {
                    GTEST_SKIP() << "cannot become an ordinary user";
                }
                // Started after the change of user and, being declared later, stopped before the
                // change back.
                const KovraAutoInitTerm kovra;
                EXPECT_THAT(OfferedClasses(), IsEmpty());
            }
            // Read as root, whose file it is.
            EXPECT_THAT(log.Text(), HasSubstr("The folder '" + path.string() +
                                              "/' of the TL libs cannot be listed: " + c.why + "."));
        });
        // remove_all copes with each state that a case leaves: nothing, a file, a link to itself
        // or a folder with a plug-in in it.
        std::filesystem::remove_all(path);
        std::filesystem::create_directory(path);
    }
    std::filesystem::permissions(path.parent_path(), perms::owner_all);
}

TEST_F(PlugInLoading, BrokenPlugInsAreLoggedAndDoNotHideTheOthers) {
    // Three kinds of failure stand beside one good file: a file that is no library, a library
    // without the required exports, and one that throws. The good one must still be offered.
    const std::string noLibrary = folder.PathOf("A");
    std::ofstream(noLibrary) << "no library";
    const std::string incomplete = folder.Install("IncompletePlugIn", "B");
    const std::string throwing = folder.Install("ThrowingPlugIn", "C");
    folder.Install("StandalonePlugIn", "D");

    const KovraAutoInitTerm kovra;
    EXPECT_THAT(OfferedClasses(), ElementsAre("Standalone"));
    // A library that was opened and then rejected must be closed again at once, not at
    // termination.
    EXPECT_FALSE(IsLoaded(incomplete) || IsLoaded(throwing));
    EXPECT_THAT(log.Text(), HasSubstr("Trying to load TL lib '" + noLibrary + "'"));
    EXPECT_THAT(log.Text(), HasSubstr("Could not load TL lib '" + noLibrary + "' : "));
    EXPECT_THAT(log.Text(),
                HasSubstr("Could not find required exports in TL lib '" + incomplete + "'. Lib won't be used."));
    EXPECT_THAT(log.Text(), HasSubstr("The driver is missing."));
}

TEST_F(PlugInLoading, ALayerThatTwoFilesOfferIsAskedOnceAndTheLaterFileIsADuplicate) {
    const auto original = folder.Install("StandalonePlugIn", "Standalone");
    // In a plain comparison of bytes this name comes first, since '.' sorts before '_'. The test
    // still expects the copy to be the duplicate and the file without the suffix to be used.
    const auto copy = folder.Install("StandalonePlugIn", "Standalone.old");
    ScriptedPlugIn first(folder, "A");
    first.AddLayer("Net", {"1"});
    first.AddLayer("Shared", {"2"});
    ScriptedPlugIn second(folder, "B");
    // The second file shares one layer and has one of its own. It must lose the shared layer
    // without losing "Usb".
    second.AddLayer("Shared", {"2"});
    second.AddLayer("Usb", {"3"});

    const KovraAutoInitTerm kovra;
    CTlFactory& factory = CTlFactory::GetInstance();
    const auto eachOnce = UnorderedElementsAre("Usb", "Shared", "Net", "Standalone");
    EXPECT_THAT(OfferedClasses(), eachOnce) << "while scanning";
    EXPECT_THAT(OfferedClasses(), eachOnce) << "from the loaded plug-ins";
    DeviceInfoList devices;
    // Net has 1, Shared 2, Usb 3 and Standalone 77. A count of 5 or more would mean that a shared
    // layer was asked twice.
    EXPECT_EQ(factory.EnumerateDevices(devices), 4);
    EXPECT_THAT(SerialNumbers(devices), UnorderedElementsAre("1", "2", "3", "77"));
    factory.DestroyDevice(factory.CreateDevice(CDeviceInfo().SetSerialNumber("77")));
    // Without a class the device is looked for in the layers, so a second answer from "Shared"
    // would make the request ambiguous.
    factory.DestroyDevice(factory.CreateDevice(CDeviceInfo().SetSerialNumber("2")));
    // No call at all may reach the second file's version of the layer, not even its creation.
    EXPECT_THAT(second.TakeCalls(), Not(Contains(HasSubstr("Shared"))));

    EXPECT_TRUE(IsLoaded(original));
    EXPECT_FALSE(IsLoaded(copy));
    EXPECT_THAT(log.Text(), HasSubstr("TL lib '" + copy.string() +
                                      "' is a duplicate: its transport layer 'Layer/Standalone' is offered already."));
    EXPECT_THAT(log.Text(), HasSubstr("TL lib '" + folder.PathOf("B").string() +
                                      "' is a duplicate: its transport layer 'Layer/Shared' is offered already."));
}

TEST_F(PlugInLoading, APlugInThatCallsTheFactoryWhileListingIsToldSo) {
    ScriptedPlugIn plugIn(folder, "A");
    plugIn.AddLayer("Nested", {"1"});
    // A copy of the original function, which the wrappers below call and which is put back between
    // the passes.
    const auto list = plugIn.behaviour.list;
    const std::string message =
        "TL lib '" + folder.PathOf("A").string() + "' called the TL factory while listing its transport layers.";

    const KovraAutoInitTerm kovra;
    // In the first pass no listing succeeds, so the calls meet a plug-in that is still being
    // scanned. One undisturbed listing then loads it for the second pass.
    for (const bool loaded : {false, true}) {
        if (loaded) {
            plugIn.behaviour.list = list;
            EXPECT_THAT(OfferedClasses(), ElementsAre("Nested"));
        }
        for (const auto& call : kFactoryCalls) {
            // The layers are listed before the factory is called, so the refusal is the one thing
            // that can make the request fail.
            plugIn.behaviour.list = [&](TlInfoList& layers) {
                list(layers);
                call();
            };
            EXPECT_THROWS_WITH(OfferedClasses(), LogicalErrorException, message)
                << (loaded ? "once loaded, " : "while scanning, ") << "call " << &call - kFactoryCalls;
        }
    }
    // The last wrapper would call the factory again, so it is taken out before the library stops.
    plugIn.behaviour.list = list;
}

// Goes through a table of places in the plug-in and calls to the factory. For each pair the test
// arms callFactory, sends a request that leads to the place, and compares what the nested call was
// told with the table. The nested exception is caught inside the plug-in, so the outer request has
// to succeed whether or not the nested call was refused.
TEST_F(PlugInLoading, APlugInThatCallsTheFactoryUnderItsLockIsToldSoAndNoneStopsTheLibraryFromInside) {
    ScriptedPlugIn plugIn(folder, "A");
    LayerScript& script = plugIn.AddLayer("Nested", {"1"});
    plugIn.AddLayer("Other", {"2"});
    const auto list = plugIn.behaviour.list;
    const auto create = plugIn.behaviour.create;
    const auto destroy = plugIn.behaviour.destroy;
    // Set once the library has started; the functions below capture it by reference and read it
    // when they run.
    CTlFactory* factory = nullptr;
    // The layer "Nested" while it lives, which the plug-in may try to release from inside its own calls.
    ITransportLayer* self = nullptr;

    // What the plug-in asks of the factory, beside kFactoryCalls. The last two neither stop the library nor keep it
    // from stopping later.
    const std::function<void()> ownCalls[] = {
        [&] { factory->ReleaseTl(self); },
        [] {
            { const KovraAutoInitTerm ownStart; }
            // GetInstance throws once the library has stopped, so reaching the next line proves
            // that it has not. The exception then carries a text that differs from both a refusal
            // and a plain success.
            CTlFactory::GetInstance();
            GENICAM_THROW(LogicalErrorException, "stayed started");
        },
        [] {
            KovraTerminate();
            CTlFactory::GetInstance();
            GENICAM_THROW(LogicalErrorException, "stayed started");
        },
    };
    // The order gives the columns of the table below: 0 to 4 are kFactoryCalls and 5 to 7 are
    // ownCalls.
    std::vector<const std::function<void()>*> calls;
    for (const auto& call : kFactoryCalls) {
        calls.push_back(&call);
    }
    for (const auto& call : ownCalls) {
        calls.push_back(&call);
    }

    // Each entry point of the plug-in, with the call of the factory that reaches it, and whether each of the calls
    // above is refused: EnumerateTls, EnumerateDevices, its own layer, CreateFirstDevice, the other layer, ReleaseTl
    // of its own layer, a start and stop of its own, and KovraTerminate; the last two are never refused.
    const auto makeAndEnd = [&] { factory->ReleaseTl(factory->CreateTl("Nested")); };
    // One round passes through creating a device, testing it and destroying it, so it serves the
    // three places of that kind. The layer is held for the whole round.
    const auto useDevices = [&] {
        const ITransportLayer* layer = factory->CreateTl("Nested");
        IKovraDevice* device = factory->CreateDevice(DeviceInfo("Nested", "1"));
        factory->IsDeviceAccessible(DeviceInfo("Nested", "1"), {}, nullptr);
        factory->DestroyDevice(device);
        factory->ReleaseTl(layer);
    };
    // The two names keep the table readable: x is refused, o is let through. In the row for
    // "Create", for example, column 2 is x because the layer being made cannot be asked for again,
    // while column 4 is o because another layer may be made.
    const bool x = true;
    const bool o = false;
    const struct {
        const char* doing;
        std::string asked;
        std::function<void()> reach;
        std::vector<bool> refused;
    } places[] = {
        // Under the lock. Making a layer may make another, and ending one may release others.
        {"listing its transport layers", "list", makeAndEnd, {x, x, x, x, x, o, o, o}},
        {"creating a transport layer", "Create", makeAndEnd, {o, x, x, x, o, o, o, o}},
        {"describing a transport layer", "GetTlInfo", makeAndEnd, {x, x, x, x, x, x, o, o}},
        {"referencing a transport layer", "AddRef", makeAndEnd, {x, x, x, x, x, x, o, o}},
        {"setting a property of a transport layer", "PassesFilter", makeAndEnd, {x, x, x, x, x, x, o, o}},
        {"releasing a transport layer", "Release", makeAndEnd, {x, x, x, x, x, x, o, o}},
        {"destroying a transport layer", "Destroy", makeAndEnd, {o, x, x, x, x, o, o, o}},
        // Without the lock, last because they keep the layer alive until termination.
        {"creating a device", "CreateDevice", useDevices, {o, o, o, o, o, o, o, o}},
        {"testing whether a device is accessible", "IsDeviceAccessible Cam/1", useDevices, {o, o, o, o, o, o, o, o}},
        {"destroying a device", "DestroyDevice", useDevices, {o, o, o, o, o, o, o, o}},
        {"enumerating devices",
         "EnumerateDevices",
         [&] { factory->EnumerateDevices(*std::make_unique<DeviceInfoList>()); },
         {o, o, o, o, o, o, o, o}},
    };

    // These four steer callFactory. A null call means that nothing is to be asked, and an empty
    // told means that this round has not had its answer yet.
    const std::function<void()>* call = nullptr;
    std::string asked;
    std::string told;
    int depth = 0;
    // Answers the first call of each round. Without a refusal the factory would come round to the plug-in again, for
    // ever; here it comes round without a call.
    const auto callFactory = [&](const std::string& here) {
        // The same place may be reached several times in a round, and again from within the nested
        // call. Only the first visit asks; the others return at once, which ends the recursion.
        if (call == nullptr || here != asked || !told.empty() || depth > 0) {
            return;
        }
        ++depth;
        try {
            (*call)();
            told = "no exception";
        } catch (const GenericException& exception) {
            // Any GenICam exception is kept as text, be it the refusal or the "stayed started" of
            // the last two calls.
            told = exception.GetDescription();
        }
        --depth;
    };
    plugIn.behaviour.list = [&](TlInfoList& layers) {
        list(layers);
        callFactory("list");
    };
    plugIn.behaviour.create = [&](const CTlInfo& info) {
        ITransportLayer* layer = create(info);
        if (info.GetDeviceClass() == "Nested") {
            // Set before the factory is called, so that call 5 has a layer to release even while
            // that layer is being made.
            self = layer;
            callFactory("Create");
        }
        return layer;
    };
    plugIn.behaviour.destroy = [&](ITransportLayer* layer) {
        if (layer == self) {
            // Cleared before the factory is called: the layer is dying, and call 5 then passes
            // null, which the factory ignores. That is why column 5 is o in the row for "Destroy".
            self = nullptr;
            callFactory("Destroy");
        }
        destroy(layer);
    };
    // A layer reports through two handlers, and the places in the table are spread over both, so
    // both get the same function.
    script.onCall = callFactory;
    script.onBookkeeping = callFactory;

    // Held in an optional so that the library can be stopped while the test goes on.
    std::optional<KovraAutoInitTerm> kovra(std::in_place);
    factory = &CTlFactory::GetInstance();
    const std::string path = folder.PathOf("A").string();
    for (const auto& place : places) {
        for (size_t index = 0; index < calls.size(); ++index) {
            SCOPED_TRACE(std::string("while ") + place.doing + ", call " + std::to_string(index));
            call = calls[index];
            asked = place.asked;
            // An empty text arms the next round.
            told.clear();
            try {
                place.reach();
            } catch (const GenericException& exception) {
                ADD_FAILURE() << exception.GetDescription();
            }
            // Disarmed before the checks, so that nothing later in the test makes the plug-in call
            // the factory.
            call = nullptr;
            // There are 8 calls, so this holds for 6 and 7, the plug-in's own start and stop and
            // its KovraTerminate.
            const bool staysStarted = index >= calls.size() - 2;
            const std::string expected = place.refused[index]
                                             ? "TL lib '" + path + "' called the TL factory while " + place.doing + "."
                                         : staysStarted ? "stayed started"
                                                        : "no exception";
            EXPECT_EQ(told, expected);
            // KovraTerminate has no exception to tell the plug-in that it was ignored, so the log
            // has to say it.
            if (index == calls.size() - 1) {
                EXPECT_THAT(log.Text(), HasSubstr("KovraTerminate() was called from inside TL lib '" + path +
                                                  "' while " + place.doing + ", and the library stays started."));
            }
        }
    }
    // After all those refusals the plug-in still lists both of its layers.
    EXPECT_THAT(OfferedClasses(), ElementsAre("Nested", "Other"));
    kovra.reset();
    // One start by the test and one stop must balance. A start from inside the plug-in that had
    // been counted would leave GetInstance working here.
    EXPECT_THROW(CTlFactory::GetInstance(), GenericException) << "the plug-in's own starts kept the library started";
}

TEST_F(PlugInLoading, AForeignExceptionReachesTheCallerOnceAsAGenICamOneAndHidesNothing) {
    const ScopedEnv ownException("KOVRA_TEST_OWN_EXCEPTION", "1");
    const auto throwing = folder.Install("ThrowingPlugIn", "A");
    folder.Install("StandalonePlugIn", "B");

    KovraInitialize();
    // The first request reports the exception; the second must not repeat it and must offer what
    // the other file has.
    EXPECT_THROWS_WITH(OfferedClasses(), RuntimeException, "the plug-in's own exception");
    EXPECT_THAT(OfferedClasses(), ElementsAre("Standalone"));
    KovraTerminate();
    EXPECT_FALSE(IsLoaded(throwing));
}

TEST_F(PlugInLoading, APlugInThatStartsTheLibraryWhileItIsLoadedDoesNotKeepItStarted) {
    const ScopedEnv startWhileLoaded("KOVRA_TEST_START_WHILE_LOADED", "1");
    const auto path = folder.Install("StandalonePlugIn", "A");
    {
        const KovraAutoInitTerm kovra;
        EXPECT_THAT(OfferedClasses(), ElementsAre("Standalone"));
    }
    EXPECT_FALSE(IsLoaded(path));
    // The test's single stop has to be enough, although the plug-in made a start of its own that
    // it did not balance here.
    EXPECT_THROW(CTlFactory::GetInstance(), GenericException);
    EXPECT_THAT(log.Text(), HasSubstr("KovraInitialize() was called from inside TL lib '" + path.string() +
                                      "' while loading it, and changes nothing."));
}

TEST_F(PlugInLoading, TheLastTerminationUnloadsAPlugInThatWasUsed) {
    const auto path = folder.Install("StandalonePlugIn", "A");
    KovraInitialize();
    KovraInitialize();
    // Starting the library loads nothing; the first request to the factory does.
    EXPECT_FALSE(IsLoaded(path));

    CTlFactory& factory = CTlFactory::GetInstance();
    factory.DestroyDevice(factory.CreateFirstDevice());
    // A failed request must not upset the count of what is in use, or the last stop below could
    // not unload the file.
    EXPECT_THROWS_WITH(factory.CreateDevice(DeviceInfo("Standalone", "0")), RuntimeException, "no such device");
    KovraTerminate();
    // Two starts need two stops, so the first one leaves the plug-in in place.
    EXPECT_TRUE(IsLoaded(path));
    KovraTerminate();
    EXPECT_FALSE(IsLoaded(path));
}

TEST_F(PlugInLoading, APlugInsForeignExceptionOutlivesThePlugInAsAGenICamOne) {
    const auto path = folder.Install("StandalonePlugIn", "A");
    // The library is started inside the function, so it stops while the exception is on its way
    // out. Whoever catches the exception reads it after that stop.
    const auto program = [] {
        const KovraAutoInitTerm kovra;
        CTlFactory::GetInstance().CreateDevice(DeviceInfo("Standalone", "77"), {"throw"});
    };
    EXPECT_THROWS_WITH(program(), RuntimeException, "the plug-in's own exception");

    // This extra start keeps the library running past the end of the function. The last stop then
    // falls inside the handler, between catching the exception and reading its text.
    KovraInitialize();
    try {
        program();
        ADD_FAILURE() << "no exception";
    } catch (const GenericException& exception) {
        KovraTerminate();
        EXPECT_STREQ(exception.GetDescription(), "the plug-in's own exception");
    }

    KovraInitialize();
    KovraTerminate();
    EXPECT_FALSE(IsLoaded(path));
}

TEST_F(PlugInLoading, AGenICamExceptionOutlivesItsPlugIn) {
    const auto path = folder.Install("StandalonePlugIn", "A");
    std::exception_ptr kept;
    KovraInitialize();
    try {
        CTlFactory::GetInstance().CreateDevice(DeviceInfo("Standalone", "0"));
    } catch (...) {
        // Holds the exception object itself beyond the handler, not just its text.
        kept = std::current_exception();
    }
    KovraTerminate();
    // The plug-in must really be gone by now, or rethrowing would prove nothing about outliving
    // it.
    ASSERT_FALSE(IsLoaded(path));
    ASSERT_TRUE(kept);
    EXPECT_THROWS_WITH(std::rethrow_exception(kept), RuntimeException, "The layer has no such device.");
}

TEST_F(PlugInLoading, ThreadsMayStartUseAndStopTheLibraryAtOnce) {
    const auto path = folder.Install("StandalonePlugIn", "A");
    const auto useLibrary = [] {
        // Four threads with 25 rounds make 100 starts and stops that overlap at random. A round
        // may find the library stopped, started, or just changing from one to the other.
        for (int round = 0; round < 25; ++round) {
            const KovraAutoInitTerm kovra;
            CTlFactory& factory = CTlFactory::GetInstance();
            factory.ReleaseTl(factory.CreateTl("Standalone"));
            DeviceInfoList devices;
            // The count must be 1 however the other threads' stops fall, because this thread's own
            // start keeps the library up.
            EXPECT_EQ(factory.EnumerateDevices(devices), 1);
            factory.DestroyDevice(factory.CreateFirstDevice());
        }
    };
    std::vector<std::thread> threads;
    while (threads.size() < 4) {
        threads.emplace_back(useLibrary);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Checked after all threads are joined, when the starts and stops have balanced.
    EXPECT_FALSE(IsLoaded(path));
}

TEST(PlugInLoadingWithoutTermination, TheProcessStillEndsCleanly) {
    // The missing KovraTerminate is the point here, so the library is left started in a process
    // that ends right afterwards. The folder is removed first, while the plug-in's file is in use.
    RunInChildProcess([] {
        const PlugInFolder folder;
        folder.Install("StandalonePlugIn", "A");
        KovraInitialize();
        DeviceInfoList devices;
        EXPECT_EQ(CTlFactory::GetInstance().EnumerateDevices(devices), 1);
    });
}

}  // namespace
}  // namespace Kovra::Test
