#include "Fixtures.h"
#include "support/EncodedTexts.h"
#include "support/ZipArchive.h"

namespace Kovra::Test {
namespace {

CNodeMapFactory Unzip(const std::string& archive) { return {ContentKind::ZippedXml, archive.data(), archive.size()}; }

/// Formulas F0 to F<count>, each of which reads the one before it \p uses times.
std::string Chain(int count, int uses, bool lastFirst) {
    std::string xml = "<Integer Name='F0'/>";
    for (int n = 1; n <= count; ++n) {
        const int i = lastFirst ? count + 1 - n : n;
        xml += "<IntSwissKnife Name='F" + std::to_string(i) + "'>";
        for (int use = 0; use < uses; ++use) {
            xml += "<pVariable Name='V" + std::to_string(use) + "'>F" + std::to_string(i - 1) + "</pVariable>";
        }
        xml += "<Formula>V0 + 1</Formula></IntSwissKnife>";
    }
    return xml;
}

TEST(Loader, MapsFromOneArchiveAreIndependent) {
    const CNodeMapFactory factory = Unzip(Zip({{"notes.txt", "x"}, {"camera.xml", GenerateDescription(200)}}));
    const NodeMapPtr first(factory.CreateNodeMap("Left"));
    const NodeMapPtr second(factory.CreateNodeMap());
    *CIntegerPtr(first->GetNode("Feature192")) = 32;
    EXPECT_EQ(CIntegerPtr(second->GetNode("Feature192"))->GetValue(), 64);
    EXPECT_NE(&first->GetLock(), &second->GetLock());
    EXPECT_EQ(first->GetDeviceName(), "Left");
    EXPECT_EQ(first->GetNode("feature192"), nullptr);
}

TEST(Loader, TheEmptyMapHasNoNodes) {
    const NodeMapPtr map(CNodeMapFactory::CreateEmptyNodeMap());
    node_vector nodes{nullptr};
    map->GetNodes(nodes);
    EXPECT_TRUE(nodes.empty());
    EXPECT_EQ(map->GetNode("Root"), nullptr);
}

// Far more nodes than a description of this size usually holds, so that the map outgrows the room it set aside.
TEST(Loader, FindsEveryNodeOfADenseDescriptionInItsOrder) {
    constexpr int kCount = 5000;
    std::string xml;
    for (int i = 0; i < kCount; ++i) {
        xml += "<Port Name='P" + std::to_string(i) + "'/>";
    }
    const NodeMapPtr map = MakeNodeMap(xml);
    node_vector nodes;
    map->GetNodes(nodes);
    ASSERT_EQ(nodes.size(), size_t{kCount});
    for (int i = 0; i < kCount; ++i) {
        const std::string name = "P" + std::to_string(i);
        ASSERT_EQ(map->GetNode(name.c_str()), nodes[static_cast<size_t>(i)]) << name;
    }
    EXPECT_EQ(map->GetNode("P"), nullptr);
    EXPECT_EQ(map->GetNode("P5000"), nullptr);
    EXPECT_THROW(MakeNodeMap(xml + "<Port Name='P4999'/>"), RuntimeException);
}

TEST(Loader, TakesPropertiesOnWhichNoValueDependsAndLinksNoneOfThem) {
    const Nodes nodes(R"(
        <Port Name="Chunk"><ChunkID>1</ChunkID><SwapEndianess>No</SwapEndianess><CacheChunkData>No</CacheChunkData></Port>
        <Enumeration Name="N" NameSpace="Standard">
            <Extension><Any>thing</Any></Extension><Visibility>Guru</Visibility><DocuURL>help.html</DocuURL>
            <IsDeprecated>Yes</IsDeprecated><EventID>9001</EventID><pBlockPolling>N</pBlockPolling><pError>N</pError>
            <pCastAlias>N</pCastAlias><Streamable>Yes</Streamable>
            <EnumEntry Name="On"><Value>1</Value><NumericValue>0.5</NumericValue><IsSelfClearing>No</IsSelfClearing></EnumEntry>
            <Value><!-- On --> 1 </Value><PollingTime>100</PollingTime>
        </Enumeration>)");
    EXPECT_EQ(nodes.Value("N").ToString(), "On");
}

TEST(Loader, APropertysTextIsThatWithWhichItsContentBegins) {
    const std::pair<const char*, const char*> cases[] = {
        {" a&lt;b ", " a<b "},        {"   ", ""}, {"  <!-- c -->ab", "ab"}, {"ab<!-- c -->cd", "abcd"},
        {" <![CDATA[<x>]]>y", "<x>"},
    };
    for (const auto& [content, text] : cases) {
        const Nodes nodes(std::string("<String Name='S'><Value>") + content + "</Value></String>");
        EXPECT_EQ(nodes.As<IString>("S").GetValue(), text) << content;
    }
    // An element would cut the text short.
    EXPECT_THROWS_WITH(MakeNodeMap("<String Name='S'><Value><x>a</x>b</Value></String>"), RuntimeException,
                       "The element x in line");
}

TEST(Loader, RefusesWhatIsNoDescription) {
    EXPECT_THROW(CNodeMapFactory(ContentKind::Xml, nullptr, 1), InvalidArgumentException);
    EXPECT_THROWS_WITH(LoadNodeMap(""), RuntimeException, "well-formed");
    EXPECT_THROWS_WITH(LoadNodeMap("<RegisterDescription>"), RuntimeException, "well-formed");
    EXPECT_THROWS_WITH(LoadNodeMap("<!-- --> no XML"), RuntimeException, "well-formed");
    EXPECT_THROWS_WITH(LoadNodeMap("<!-- -->"), RuntimeException, "root element");
    EXPECT_THROWS_WITH(LoadNodeMap("<html/>"), RuntimeException, "root element");

    std::string archive = Zip({{"camera.xml", GenerateDescription(20)}});
    EXPECT_THROWS_WITH(Unzip(""), RuntimeException, "ZIP");
    EXPECT_THROWS_WITH(Unzip(archive.substr(0, archive.size() / 2)), RuntimeException, "ZIP");
    archive[archive.size() / 2] ^= 1;
    EXPECT_THROWS_WITH(Unzip(archive), RuntimeException, "ZIP");
    EXPECT_THROWS_WITH(Unzip(Zip({{"notes.txt", "x"}})), RuntimeException, "no XML file");
    EXPECT_THROWS_WITH(Unzip(Zip({{"bomb.xml", std::string(65 << 20, ' ')}})), RuntimeException, "larger than");
}

TEST(Loader, ReadsTextsThatAreNotUtf8AsLatin1UnlessTheyDeclareAnotherEncoding) {
    const auto load = [](std::string_view declaration, std::string_view nodes) {
        return LoadNodeMap(std::string(declaration) + "<RegisterDescription>\n" + std::string(nodes) +
                           "</RegisterDescription>");
    };
    for (const auto& [declaration, bytes, read] : kEncodedTexts) {
        const std::string text(bytes);
        const NodeMapPtr map = load(declaration, "<Integer Name='N" + text + "'><ToolTip>" + text +
                                                     "</ToolTip><DisplayName>" + text + "</DisplayName></Integer>");
        const INode* const node = map->GetNode(("N" + std::string(read)).c_str());
        ASSERT_NE(node, nullptr) << declaration << bytes;
        EXPECT_EQ(node->GetToolTip(), read) << declaration << bytes;
        EXPECT_EQ(node->GetDisplayName(), read) << declaration << bytes;
    }
    for (const auto& refused : kRefusedDeclarations) {
        const std::string nodes = "<Integer Name='N'><ToolTip>" + std::string(refused[1]) + "</ToolTip></Integer>";
        EXPECT_THROWS_WITH(load(refused[0], nodes), RuntimeException, "not well-formed") << refused[0];
    }

    // A text that is not UTF-8 as its first bytes show keeps their encoding.
    std::string wide = "\xFF\xFE";
    for (const char byte : std::string_view("<RegisterDescription><Integer Name='N\xB0'/></RegisterDescription>")) {
        wide += {byte, '\0'};
    }
    EXPECT_NE(LoadNodeMap(wide)->GetNode("N\xC2\xB0"), nullptr);

    const std::string_view utf8 = "<?xml version='1.0' encoding='UTF-8'?>\n";
    EXPECT_THROWS_WITH(load(utf8, "<Integer Name='\xB0'/>\n<Integer\n/>"), RuntimeException,
                       "Integer in line 4 of the description has no Name");
    EXPECT_THROWS_WITH(load(utf8, "<Integer Name='\xB0'>\n\n</Float>"), RuntimeException, "in line 5.");
}

TEST(Loader, FaultyNodesAreRefusedByName) {
    const std::pair<std::string, const char*> cases[] = {
        {"<Widget Name='N'/>", "Widget of node 'N'"},
        {"<Integer/>", "Integer in line 3 of the description has no Name"},
        {"\n<Integer\n/>", "Integer in line 4 of the description has no Name"},
        {"\r\n<Integer\r\n/>", "Integer in line 4 of the description has no Name"},
        {"<Converter Name='N'/><Integer>", "not well-formed"},
        {"<Integer Name='N'/><Float Name='N'/>", "'N' of the description is faulty: its name is used twice"},
        {"<Integer Name='N'><pMax>Gone</pMax></Integer>", "pMax 'Gone' names no node (in line 3)"},
        {"<Integer Name='N'><pValue>Device</pValue></Integer>", "'Device' is a node of the wrong kind"},
        {"<Integer Name='N'><Value>ten</Value></Integer>", "Value 'ten' is not a valid value"},
        {"<Integer Name='N'><Inc>0</Inc></Integer>", "Inc is not positive"},
        {"<Float Name='N'><ValidValueSet>1;nan</ValidValueSet></Float>", "not finite"},
        {"<Enumeration Name='N'><EnumEntry Name='A'/></Enumeration>", "has no Value"},
        {"<Enumeration Name='N'><EnumEntry Name='A'><Value>0</Value></EnumEntry>"
         "<EnumEntry Name='B'><Value>1</Value><Symbolic>A</Symbolic></EnumEntry></Enumeration>",
         "'A' is used twice"},
        {"<String Name='N'><Value>" + std::string(65'537, 'x') + "</Value></String>",
         "'N' of the description is faulty: its Value has more than 65536 bytes"},
        {"<IntReg Name='N'><pPort>Device</pPort></IntReg>", "has no Length"},
        {"<SwissKnife Name='N'/>", "'N' of the description is faulty: it has no Formula"},
        {"<Integer Name='P'/><IntConverter Name='N'><pValue>P</pValue><FormulaFrom>TO</FormulaFrom></IntConverter>",
         "'N' of the description is faulty: it has no FormulaTo"},
        {"<Integer Name='P'/><Converter Name='N'><pValue>P</pValue><FormulaTo>FROM</FormulaTo></Converter>",
         "'N' of the description is faulty: it has no FormulaFrom"},
        {Reg("IntReg", "N", 9), "'N' cannot have a length of 9"},
        {Reg("FloatReg", "N", 2), "'N' cannot have a length of 2"},
        {Reg("StringReg", "N", -1), "'N' cannot have a length of -1"},
        {Reg("Register", "N", 2'000'000'000), "'N' cannot have a length of 2000000000"},
        {"<Integer Name='N'><pValue>N</pValue></Integer>", "reference cycle"},
        {"<Integer Name='N'><pIsLocked>M</pIsLocked></Integer><Boolean Name='M'><pValue>N</pValue></Boolean>",
         "reference cycle"},
        {"<Category Name='N'><pFeature>N</pFeature></Category>", "reference cycle"},
        {"<IntConverter "
         "Name='N'><pValue>M</pValue><FormulaTo>FROM</FormulaTo><FormulaFrom>TO</FormulaFrom></IntConverter>"
         "<Integer Name='P'/><IntConverter Name='M'><pVariable Name='V'>N</pVariable><pValue>P</pValue>"
         "<FormulaTo>FROM</FormulaTo><FormulaFrom>TO + V</FormulaFrom></IntConverter>",
         "reference cycle"},
        // The register's length must not be evaluated before the cycle behind it is found.
        {"<Register Name='N'><pLength>M</pLength><pPort>Device</pPort></Register>"
         "<Integer Name='M'><pValue>M</pValue></Integer>",
         "reference cycle"},
        {Chain(5000, 1, false), "chain of more than"},
        {Chain(5000, 1, true), "chain of more than"},
        {Chain(60, 2, false), "would follow more than"},
    };
    for (const auto& row : cases) {
        EXPECT_THROWS_WITH(MakeNodeMap("<Port Name='Device'/>" + row.first), RuntimeException, row.second);
    }
    EXPECT_EQ(Nodes(Chain(60, 1, true)).Integer("F60")(), 60);
    EXPECT_EQ(Nodes("<String Name='S'><Value>" + std::string(65'536, 'x') + "</Value></String>")
                  .As<IString>("S")
                  .GetValue()
                  .length(),
              65'536U);
}

}  // namespace
}  // namespace Kovra::Test
