#include <filesystem>
#include <string>

#include <gmock/gmock.h>

#include "binding/RulesFixture.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

using testing::HasSubstr;
using testing::Not;

using RulesLoading = RulesFixture;

TEST_F(RulesLoading, ReadsRegularFilesNamedRulesXmlInByteOrder) {
    for (const char* ignored : {"Rules.xml.bak", "MyRules.xml", "Rules", "Rule.xml", "RulesDir.xml/Rules.xml"}) {
        Write(ignored, "not XML");
    }
    std::filesystem::create_symlink("missing", Folder() / "RulesDangling.xml");
    std::filesystem::create_symlink("loop", Folder() / "loop");
    Write("target", Text("<Rule><File>/rules_link.xml</File></Rule>"));
    std::filesystem::create_symlink("target", Folder() / "rules_link.xml");
    for (const std::string name : {"Rules_a.xml", "RULES_A.XML", "Rulesa.xml", "RulesZ.xml"}) {
        Write(name, Text("<Rule><File>/" + name + "</File></Rule>"));
    }

    // The file read last wins, so removing each winner shows the order from the back.
    for (const std::string name : {"rules_link.xml", "Rulesa.xml", "Rules_a.xml", "RulesZ.xml", "RULES_A.XML"}) {
        EXPECT_EQ(BoundFile(), "/" + name);
        std::filesystem::remove(Folder() / name);
        CConfigFileRegistry::ReleaseInstance();
    }
    EXPECT_TRUE(Bind().IsDefault);
}

TEST_F(RulesLoading, AFolderThatCannotBeListedIsAnError) {
    std::filesystem::create_symlink(Folder(), Folder());
    EXPECT_THROWS_WITH(CConfigFileRegistry::GetInstance(), RuntimeException, Folder().c_str());

    std::filesystem::remove(Folder());
    std::filesystem::create_symlink("/dev/null", Folder());
    EXPECT_THROWS_WITH(CConfigFileRegistry::GetInstance(), RuntimeException, Folder().c_str());
}

TEST_F(RulesLoading, AFolderThatAnOrdinaryUserMayNotListIsAnError) {
    using std::filesystem::perms;
    const perms searchable = perms::owner_all | perms::group_exec | perms::others_exec;
    const std::filesystem::path above = Folder().parent_path();
    // The folder itself may not be read, or the folder above it may not be searched.
    for (const perms aboveAccess : {searchable, perms::owner_all}) {
        SCOPED_TRACE(static_cast<int>(aboveAccess));
        RunInChildProcess([&] {
            Write("Rules.xml", Text("<Rule><File>/Rules.xml</File></Rule>"));
            std::filesystem::permissions(Folder(), searchable);
            std::filesystem::permissions(above, aboveAccess);
            const OrdinaryUser user;
            if (!user) {
                GTEST_SKIP() << "cannot become an ordinary user";
            }
            EXPECT_THROWS_WITH(CConfigFileRegistry::GetInstance(), RuntimeException, Folder().c_str());
        });
    }
    std::filesystem::permissions(above, perms::owner_all);
}

TEST_F(RulesLoading, PassesOverCommentsAndUnknownAttributesAndTakesTheLastOfRepeatedValues) {
    Write("Rules.xml", R"(<?xml version="1.0"?><!-- a -->
        <Anything xmlns="urn:other"><!-- b -->
            <TransportLayer name="" colour="red"><!-- c -->
                <Rule id="1"><!-- d -->
                    <Name>never</Name><File>/first</File><Download>yes</Download><!-- e -->
                    <Name><![CDATA[<m>]]></Name><File kind="zip">/a&amp;b </File><Download> NO
                    </Download>
                </Rule><!-- f -->
            </TransportLayer><!-- g -->
        </Anything>)");
    const auto binding = Bind("", "Dravek", "<m>");
    EXPECT_EQ(binding.FileName, "/a&b ");
    EXPECT_FALSE(binding.DownloadFromDevice);
}

TEST_F(RulesLoading, SplitsAdditionalFilesAtSemicolons) {
    const struct {
        const char* text;
        gcstring_vector names;
    } cases[] = {
        {"a;;b;", {"/cdf/a", "", "/cdf/b"}},
        {"a</AdditionalFile><AdditionalFile>/b; c", {"/cdf/a", "/b", "/cdf/ c"}},
        {";", {""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UseRule(std::string("<AdditionalFile>") + c.text + "</AdditionalFile>");
        const auto binding = Bind();
        EXPECT_EQ(binding.AdditionalFileNames, c.names);
        EXPECT_EQ(binding.HasAdditionalFiles, !c.names.empty());
        EXPECT_TRUE(binding.DownloadFromDevice);
    }
}

TEST_F(RulesLoading, SaysWhatIsWrongWithAFile) {
    const std::string expected = "CConfigFileRegistryImpl parser expected ";
    const std::string inRule = "CConfigFileRegistry::ProcessRuleNode: ";
    const std::string badDownload = inRule + "download attribute must be set to 'yes' or 'no'.";
    const std::string badPattern = "Invalid XML configuration file binding rule: Invalid regular expression ";
    const std::string unparsed = "CXmlNode::LoadFromFile " + (Folder() / "Rules.xml").string() + " failed, Error=";
    const auto rule = [](const std::string& elements) { return Text("<Rule>" + elements + "</Rule>"); };
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", unparsed},
        {"<R><TransportLayer></R>", unparsed},
        {"<R/>", expected + "<TransportLayer> but found unexpected node: ."},
        {"<!-- nothing else -->", expected + "<TransportLayer> but found unexpected node: ."},
        {"<!DOCTYPE R>" + rule("<File/>"), expected + "<TransportLayer> but found unexpected node: ."},
        {"<R><Rule/></R>", expected + "<TransportLayer> but found unexpected node: Rule."},
        {"<R><TransportLayer Name='x'/></R>",
         "CConfigFileRegistry::ProcessTransportLayerNode: XML Parsing failed, TL without name"},
        {Text(""), expected + "<Rule> but found unexpected node: ."},
        {Text("<Rule><File/></Rule><rule/>"), expected + "<Rule> but found unexpected node: rule."},
        {rule(""), inRule + "unexpected element  found."},
        {rule("<File/>text"), inRule + "unexpected element  found."},
        {rule("<name>x</name>"), inRule + "unexpected element name found."},
        {rule("<Download/>"), badDownload},
        {rule("<Download>true</Download><Download>yes</Download>"), badDownload},
        {rule("<SerialNumber>*</SerialNumber><Name>(</Name><Manufacturer>%n[</Manufacturer>"), badPattern + "'%n[' ("},
        {rule("<SerialNumber>*</SerialNumber><Name>(</Name>"), badPattern + "'(' ("},
        // Each of these would overflow the stack of a compiler that went on.
        {rule("<Name>" + std::string(8000, '(') + "</Name>"), badPattern + "'(((("},
        {rule("<Name>" + std::string(200'000, '$') + "</Name>"), "$...' (longer than 8192 characters)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 200));
        Write("Rules.xml", c.text);
        EXPECT_THROWS_WITH(CConfigFileRegistry::GetInstance(), RuntimeException, c.message);
    }
}

TEST_F(RulesLoading, LogsEachFileThatParsesEvenIfItsRulesAreFaulty) {
    // A log category that was first used with logging off stays silent.
    RunInChildProcess([] {
        const LogCapture log;
        const std::string path = Write("Rules.xml", "not XML");
        const std::string line = "Adding rules from file: '" + path + "'";
        EXPECT_THROW(CConfigFileRegistry::GetInstance(), RuntimeException);
        EXPECT_THAT(log.Text(), Not(HasSubstr(line)));

        Write("Rules.xml", Text("<Rule/>"));
        EXPECT_THROW(CConfigFileRegistry::GetInstance(), RuntimeException);
        EXPECT_THAT(log.Text(), HasSubstr(line));
    });
}

}  // namespace
}  // namespace Kovra::Test
