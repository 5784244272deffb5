#include <cstdlib>
#include <future>
#include <latch>
#include <string>
#include <vector>

#include <kovra/ConfigFileRegistry.h>
#include <kovra/KovraBase.h>

#include "binding/RulesFixture.h"
#include "support/ChildProcess.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using ConfigFileRegistry = RulesFixture;

TEST_F(ConfigFileRegistry, SeesChangedFilesOnlyAfterARelease) {
    UseRule("<File>/first</File>");
    const CConfigFileRegistry* registry = &CConfigFileRegistry::GetInstance();
    Write("Rules.xml", Text("<Rule><File>/second</File></Rule>"));
    EXPECT_EQ(&CConfigFileRegistry::GetInstance(), registry);
    EXPECT_EQ(BoundFile(), "/first");

    CConfigFileRegistry::ReleaseInstance();
    CConfigFileRegistry::ReleaseInstance();
    EXPECT_EQ(BoundFile(), "/second");
}

TEST_F(ConfigFileRegistry, IsBuiltOnFirstUseAndReleasedByTheLastTerminate) {
    // The last termination leaves logging off for whatever else would run in this process.
    RunInChildProcess([] {
        KovraInitialize();
        KovraInitialize();
        Write("Rules.xml", Text("<Rule><File>/first</File></Rule>"));
        EXPECT_EQ(BoundFile(), "/first");

        Write("Rules.xml", Text("<Rule><File>/second</File></Rule>"));
        KovraTerminate();
        EXPECT_EQ(BoundFile(), "/first");
        KovraTerminate();
        EXPECT_EQ(BoundFile(), "/second");
    });
}

TEST_F(ConfigFileRegistry, CanBeBuiltAgainByAStaticDestructor) {
    RunInChildProcess([] {
        // Registered first, so it runs after the destructor of whatever the first lookup makes.
        std::atexit([] {
            if (BoundFile() != "/late") {
                std::_Exit(EXIT_FAILURE);
            }
        });
        UseRule("<Name>model</Name><File>/late</File>");
        EXPECT_EQ(BoundFile(), "/late");
        CConfigFileRegistry::ReleaseInstance();
    });
}

TEST_F(ConfigFileRegistry, OneBadFileFailsEveryCallUntilItIsMended) {
    Write("RulesA.xml", Text("<Rule priority='1'><File>/discarded</File></Rule>"));
    Write("RulesB.xml", "<BindingRules>");
    EXPECT_THROW(CConfigFileRegistry::GetInstance(), RuntimeException);
    EXPECT_THROW(CConfigFileRegistry::GetInstance(), RuntimeException);

    std::filesystem::remove(Folder() / "RulesA.xml");
    Write("RulesB.xml", Text("<Rule><File>/mended</File></Rule>"));
    EXPECT_EQ(BoundFile(), "/mended");
}

TEST_F(ConfigFileRegistry, AnOverlongRulesFolderIsReportedAsItIs) {
    RunInChildProcess([] {
        const ScopedEnv folder("KOVRA_CONFIG_FILE_REGISTRY_PATH", std::string(260, 'x'));
        try {
            CConfigFileRegistry::GetInstance();
            ADD_FAILURE() << "nothing thrown";
        } catch (const GenericException& e) {
            EXPECT_STREQ(e.GetDescription(), "KovraConfigFileRegistry path too long");
        }
    });
}

TEST_F(ConfigFileRegistry, ThreadsShareOneRegistryAndLookUpAtOnce) {
    constexpr int kThreads = 8;
    UseRule("<Manufacturer>(dra|vek)+</Manufacturer><File>x.zip</File>");
    std::latch start(kThreads);
    std::vector<std::future<const CConfigFileRegistry*>> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.push_back(std::async(std::launch::async, [&]() -> const CConfigFileRegistry* {
            start.arrive_and_wait();
            const CConfigFileRegistry& registry = CConfigFileRegistry::GetInstance();
            // Straight on the registry: going through GetInstance again would order the threads and hide a race.
            CDeviceInfo device;
            device.SetDeviceClass("Test").SetVendorName("Dravek");
            for (int lookup = 0; lookup < 200; ++lookup) {
                EXPECT_EQ(registry.GetXmlFileBinding(device).FileName, "/cdf/x.zip");
            }
            return &registry;
        }));
    }
    for (auto& thread : threads) {
        const CConfigFileRegistry* seen = thread.get();
        EXPECT_EQ(seen, &CConfigFileRegistry::GetInstance());
    }
}

}  // namespace
}  // namespace Kovra::Test
