/*
 * Feeds the loader descriptions as plain XML and as ZIP archives and checks the maps that come
 * out, or the messages of refusal. Data goes from a text or an archive into a CNodeMapFactory,
 * which then makes one or more maps by CreateNodeMap. Besides nodes, names and encodings, the
 * tests cover the bounds that loading keeps: memory, text size, the length of values, the depth of
 * reference chains and the number of references followed. Where a limit is tested, an input on its
 * permitted side is often loaded as well, so that a stricter limit would fail too.
 */
#include <functional>

#include "Fixtures.h"
#include "support/AllocationCounter.h"
#include "support/EncodedTexts.h"
#include "support/UntouchedBytes.h"
#include "support/ZipArchive.h"

namespace Kovra::Test {
namespace {

// Callers may pass a temporary archive and go on using the factory after it is gone, as
// MapsFromOneArchiveAreIndependent does.
CNodeMapFactory Unzip(const std::string& archive) { return {ContentKind::ZippedXml, archive.data(), archive.size()}; }

/// Formulas F0 to F<count>, each of which reads the one before it \p uses times.
std::string Chain(int count, int uses, bool lastFirst) {
    // F0 has no Value and counts as 0. Each formula adds 1 to the one before it, so Fn reads as n.
    std::string xml = "<Integer Name='F0'/>";
    for (int n = 1; n <= count; ++n) {
        // With lastFirst, a count of 3 writes F3, F2, F1, so that the first formulas refer to
        // nodes that come later in the text. Limits on chains must hold for either order.
        const int i = lastFirst ? count + 1 - n : n;
        xml += "<IntSwissKnife Name='F" + std::to_string(i) + "'>";
        // The variables V0, V1 and so on all name the same node, though the formula uses V0 alone.
        // Two uses over 60 formulas make 2**60 paths down to F0, while the chain itself stays 60
        // long.
        for (int use = 0; use < uses; ++use) {
            xml += "<pVariable Name='V" + std::to_string(use) + "'>F" + std::to_string(i - 1) + "</pVariable>";
        }
        xml += "<Formula>V0 + 1</Formula></IntSwissKnife>";
    }
    return xml;
}

// A size that a file states is checked before any room is made for it, and the room that a map takes grows with its
// nodes rather than with the length of its text.
TEST(Loader, MemoryFollowsTheNodesNotTheSizesThatAFileStates) {
    // One bound for every row, 1 MiB, far below the sizes that some of the inputs have or state.
    constexpr size_t kConstant = size_t{1} << 20;
    // One byte more than 2 GiB, the least size that the first row's message applies to.
    const UntouchedBytes huge((size_t{2} << 30) + 1);
    const std::string description = MakeDescription(IntegerXml("N", 1));
    const std::string archive = Zip({{"camera.xml", description}});
    const std::string lying = StatingSize(archive, 64 << 20);
    // Gives back an action for the table. The size is captured by value because the parameter is
    // gone by the time the action runs; the archive is captured by reference and outlives the
    // table.
    const auto unzipStating = [&](uint32_t size) {
        return [&, size] {
            const std::string stating = StatingSize(archive, size);
            CNodeMapFactory(ContentKind::ZippedXml, stating.data(), stating.size());
        };
    };
    // The true size, around which the rows state one byte less and one byte more. Both must be
    // refused, and the exact size accepted.
    const auto size = static_cast<uint32_t>(description.size());
    // The comment adds 8 MiB of text but no node, so a map whose room grew with the text would
    // exceed kConstant.
    const std::string commented = MakeDescription(IntegerXml("N", 1) + "<!--" + std::string(8 << 20, 'x') + " -->");
    const NodeMapPtr reference = MakeNodeMap(IntegerXml("N", 1));
    // Made outside the counted part, so that the row measures CreateNodeMap and not the
    // construction of the factory.
    const CNodeMapFactory longText(ContentKind::Xml, commented.data(), commented.size());
    // Its UTF-8 takes twice its length, for which room is made once.
    const std::string latin1 = MakeDescription(IntegerXml("N", 1) + "<!--" + std::string(384 << 10, '\xB5') + " -->");
    // 384 KiB of the byte 0xB5 become 768 KiB of UTF-8, which is under the 1 MiB of kConstant.
    // Making that room twice would take 1536 KiB and fail the row.
    const CNodeMapFactory latin1Text(ContentKind::Xml, latin1.data(), latin1.size());
    const struct {
        const char* what;
        std::function<void()> action;
        const char* refusal;  // or null
    } cases[] = {
        {"a text over 2 GiB", [&] { CNodeMapFactory(ContentKind::Xml, huge.Data(), huge.Size()); },
         "larger than 2 GiB"},
        {"an archive that states 64 MiB",
         [&] { NodeMapPtr(CNodeMapFactory(ContentKind::ZippedXml, lying.data(), lying.size()).CreateNodeMap()); },
         "cannot be unpacked"},
        {"an archive that states none of what it holds", unzipStating(0), "cannot be unpacked"},
        {"an archive that states less than it holds", unzipStating(size - 1), "cannot be unpacked"},
        {"an archive that states more than it holds", unzipStating(size + 1), "cannot be unpacked"},
        {"an archive that states what it holds", unzipStating(size), nullptr},
        {"a map of one node from a long text", [&] { NodeMapPtr(longText.CreateNodeMap()); }, nullptr},
        {"a map of one node from a text read as Latin-1", [&] { NodeMapPtr(latin1Text.CreateNodeMap()); }, nullptr},
    };
    // Shows that the archive's own bytes hardly count against kConstant.
    ASSERT_LT(archive.size(), 300U);
    for (const auto& row : cases) {
        // Where sizes are trusted, the sanitizers would abort the program over memory that the machine lacks.
        const AllocationLimit limit(size_t{256} << 20);
        // A new counter for each row, so that one row's allocations do not count against the next.
        const AllocationCounter counter;
        if (row.refusal != nullptr) {
            EXPECT_THROWS_WITH(row.action(), RuntimeException, row.refusal) << row.what;
        } else {
            EXPECT_NO_THROW(row.action()) << row.what;
        }
        // Applies to refusals as well: a size must be turned down before room is made for it, not
        // after.
        EXPECT_LT(counter.Bytes(), kConstant) << row.what;
    }
}

TEST(Loader, MapsFromOneArchiveAreIndependent) {
    // The text file comes first in the archive, so the loader has to pick the XML file by more
    // than its position.
    const CNodeMapFactory factory = Unzip(Zip({{"notes.txt", "x"}, {"camera.xml", GenerateDescription(200)}}));
    const NodeMapPtr first(factory.CreateNodeMap("Left"));
    const NodeMapPtr second(factory.CreateNodeMap());
    *CIntegerPtr(first->GetNode("Feature192")) = 32;
    // The write of 32 went to the first map; the second still has the value from the description.
    EXPECT_EQ(CIntegerPtr(second->GetNode("Feature192"))->GetValue(), 64);
    EXPECT_NE(&first->GetLock(), &second->GetLock());
    EXPECT_EQ(first->GetDeviceName(), "Left");
    // Names are compared with regard to case.
    EXPECT_EQ(first->GetNode("feature192"), nullptr);
}

TEST(Loader, TheEmptyMapHasNoNodes) {
    const NodeMapPtr map(CNodeMapFactory::CreateEmptyNodeMap());
    // Starts with one null entry, so that an empty result shows that GetNodes replaces the
    // contents rather than adding to them.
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
    // Has to stop the test on failure, as the loop below indexes the vector up to kCount.
    ASSERT_EQ(nodes.size(), size_t{kCount});
    for (int i = 0; i < kCount; ++i) {
        const std::string name = "P" + std::to_string(i);
        // Stops at the first mismatch instead of reporting up to 5000 of them.
        ASSERT_EQ(map->GetNode(name.c_str()), nodes[static_cast<size_t>(i)]) << name;
    }
    // P is the beginning of every name here and P5000 is one past the last, so neither a prefix
    // nor a near miss may be found.
    EXPECT_EQ(map->GetNode("P"), nullptr);
    EXPECT_EQ(map->GetNode("P5000"), nullptr);
    // A second P4999 collides with the last node added, so duplicates must still be noticed once
    // the map has outgrown its first room.
    EXPECT_THROW(MakeNodeMap(xml + "<Port Name='P4999'/>"), RuntimeException);
}

TEST(Loader, TakesPropertiesOnWhichNoValueDependsAndLinksNoneOfThem) {
    // N names itself in pBlockPolling, pError and pCastAlias. Were these followed like pValue,
    // loading would end in a reference cycle.
    const Nodes nodes(R"(
        <Port Name="Chunk"><ChunkID>1</ChunkID><SwapEndianess>No</SwapEndianess><CacheChunkData>No</CacheChunkData></Port>
        <Enumeration Name="N" NameSpace="Standard">
            <Extension><Any>thing</Any></Extension><Visibility>Guru</Visibility><DocuURL>help.html</DocuURL>
            <IsDeprecated>Yes</IsDeprecated><EventID>9001</EventID><pBlockPolling>N</pBlockPolling><pError>N</pError>
            <pCastAlias>N</pCastAlias><Streamable>Yes</Streamable>
            <EnumEntry Name="On"><Value>1</Value><NumericValue>0.5</NumericValue><IsSelfClearing>No</IsSelfClearing></EnumEntry>
            <Value><!-- On --> 1 </Value><PollingTime>100</PollingTime>
        </Enumeration>)");
    // The Value has a comment and spaces around its 1, and must still select the entry On.
    EXPECT_EQ(nodes.Value("N").ToString(), "On");
}

TEST(Loader, APropertysTextIsThatWithWhichItsContentBegins) {
    // Spaces next to text are kept, while content of spaces alone gives an empty text. A comment
    // does not end the text, so ab and cd are joined. The CDATA section counts as the beginning
    // despite the space before it, and the y after it is left out.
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

TEST(Loader, AReferenceFindsANodeByItsDecodedName) {
    // Both the name and the reference are written with an entity, and they have to meet as A&B.
    const Nodes nodes(
        "<Integer Name='A&amp;B'><Value>3</Value></Integer><Integer Name='C'><pValue>A&amp;B</pValue>"
        "</Integer>");
    EXPECT_EQ(nodes.Integer("C")(), 3);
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
    // A ZIP archive has its directory at the end, so the first half alone lacks it.
    EXPECT_THROWS_WITH(Unzip(archive.substr(0, archive.size() / 2)), RuntimeException, "ZIP");
    // Flips one bit and leaves the length as it was, so the damage can be noticed only from the
    // contents.
    archive[archive.size() / 2] ^= 1;
    EXPECT_THROWS_WITH(Unzip(archive), RuntimeException, "ZIP");
    EXPECT_THROWS_WITH(Unzip(Zip({{"notes.txt", "x"}})), RuntimeException, "no XML file");
    // 65 MiB of spaces pack into a small archive, so it is the unpacked size that gets this one
    // refused.
    EXPECT_THROWS_WITH(Unzip(Zip({{"bomb.xml", std::string(65 << 20, ' ')}})), RuntimeException, "larger than");
}

TEST(Loader, ReadsTextsThatAreNotUtf8AsLatin1UnlessTheyDeclareAnotherEncoding) {
    const auto load = [](std::string_view declaration, std::string_view nodes) {
        return LoadNodeMap(std::string(declaration) + "<RegisterDescription>\n" + std::string(nodes) +
                           "</RegisterDescription>");
    };
    for (const auto& [declaration, bytes, read] : kEncodedTexts) {
        const std::string text(bytes);
        // The bytes appear in an attribute and in the text of two elements, as all of these have
        // to be converted alike.
        const NodeMapPtr map = load(declaration, "<Integer Name='N" + text + "'><ToolTip>" + text +
                                                     "</ToolTip><DisplayName>" + text + "</DisplayName></Integer>");
        const INode* const node = map->GetNode(("N" + std::string(read)).c_str());
        // Has to stop the test on failure, because the node is used below.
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
    // FF FE marks UTF-16 with the low byte first, so a zero after each byte makes one character of
    // it. The byte B0 becomes U+00B0, which is C2 B0 in the UTF-8 of the map.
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
        // Loading alone must fail, since no value is read.
        EXPECT_THROWS_WITH(MakeNodeMap("<Port Name='Device'/>" + row.first), RuntimeException, row.second);
    }
    // The counterpart to the refused chains: 60 formulas are accepted when each reads the one
    // before it once, even if the last comes first.
    EXPECT_EQ(Nodes(Chain(60, 1, true)).Integer("F60")(), 60);
    // 65,536 bytes are the most that a Value may have; the table refuses one byte more.
    EXPECT_EQ(Nodes("<String Name='S'><Value>" + std::string(65'536, 'x') + "</Value></String>")
                  .As<IString>("S")
                  .GetValue()
                  .length(),
              65'536U);
}

}  // namespace
}  // namespace Kovra::Test
