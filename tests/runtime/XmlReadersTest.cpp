#include <malloc.h>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include <genicam/GenICam.h>
#include <kovra/Types.h>

#include "runtime/XmlNode.h"
#include "support/AllocationCounter.h"
#include "support/NodeMaps.h"

namespace Kovra::Test {
namespace {

/// "name=value" of the first node, or the reason for the refusal.
std::string LoaderReads(const std::string& xml) try {
    const NodeMapPtr map = LoadNodeMap(xml);
    GenApi::node_vector nodes;
    map->GetNodes(nodes);
    const GenApi::CPointer<GenApi::IString> text = nodes.empty() ? nullptr : nodes.front();
    return text ? std::string(text->GetNode()->GetName().c_str()) + "=" + text->GetValue().c_str() : "no string";
} catch (const GenericException& exception) {
    return exception.GetDescription();
}

std::string XmlNodeReads(const std::string& xml) try {
    CXmlNode root;
    root.LoadFromString(xml.c_str());
    // A DOCTYPE comes first.
    while (root.IsValid() && root.GetName() != "RegisterDescription") {
        root = root.GetNextSibling();
    }
    const CXmlNode string = root.GetFirstChild();
    return std::string(string.GetAttribute("Name").GetValue().c_str()) + "=" +
           string.GetFirstChild().GetValue().c_str();
} catch (const GenericException& exception) {
    return exception.GetDescription();
}

/// A description of one string node, with \p prolog before it and \p tag as its start tag.
std::string Document(const std::string& prolog, const std::string& tag, const std::string& value) {
    return prolog + "<RegisterDescription>" + tag + "<Value>" + value + "</Value></String></RegisterDescription>";
}

const std::string kNamedDtd = "<!DOCTYPE RegisterDescription SYSTEM 'absent.dtd'>";
const std::string kEntity = "<!DOCTYPE RegisterDescription [<!ENTITY x 'LEAKED'>]>";

/// What each reader makes of a document: the node's name and value, or a part of the reason why it is refused.
struct ReadCase {
    std::string xml;
    std::string loader;
    std::string xmlNode;
};

const ReadCase kReadCases[] = {
    // Every reference to a character stands for it, in an attribute as in text.
    {Document("", "<String Name='A&amp;B'>", "x&amp;y"), "A&B=x&y", "A&B=x&y"},
    {Document("", "<String Name='&#38;&#x26;&lt;&gt;&quot;&apos;&#181;'>", "&#38;&#x26;&lt;&gt;&quot;&apos;&#xB5;"),
     "&&<>\"'\xC2\xB5=&&<>\"'\xC2\xB5", "&&<>\"'\xC2\xB5=&&<>\"'\xC2\xB5"},
    // A DTD changes nothing: no default, no normalising by a declared type, no entity of its own.
    {Document("<!DOCTYPE RegisterDescription [<!ATTLIST String Name CDATA 'Dflt'>]>", "<String>", "v"),
     "String in line 1 of the description has no Name", "=v"},
    {Document("<!DOCTYPE RegisterDescription [<!ATTLIST String Name NMTOKEN #IMPLIED>]>", "<String Name=' A '>", "v"),
     " A =v", " A =v"},
    {Document(kEntity, "<String Name='S'>", "v"), "S=v", "S=v"},
    {Document(kNamedDtd, "<String Name='S'>", "v"), "S=v", "S=v"},
    // An entity that is not one of the five of XML is refused by name, whether a DTD declares it or not.
    {Document("", "<String Name='S'>", "a&x;b"), "Entity 'x' not defined in line 1", "Error=26"},
    {Document(kNamedDtd, "<String Name='S'>", "a&x;b"), "Entity 'x' not defined in line 1", "Error=26"},
    {Document(kEntity, "<String Name='S'>", "a&x;b"), "Entity 'x' not defined in line 1", "Error=26"},
    {Document("", "<String Name='a&x;b'>", "v"), "Entity 'x' not defined in line 1", "Error=26"},
    {Document(kNamedDtd, "<String Name='a&x;b'>", "v"), "Entity 'x' not defined in line 1", "Error=26"},
    {Document(kEntity, "<String Name='a&x;b'>", "v"), "Entity 'x' not defined in line 1", "Error=26"},
    // The first fault is the one that is named, not those that followed from it.
    {Document("", "<String Name=S>", "v"), "AttValue: \" or ' expected in line 1", "Error=39"},
    {Document("<!DOCTYPE RegisterDescription [<!ENTITY a \"b\"><!ENTITY c \"d>]>", "<String Name='S'>", "v"),
     "EntityValue: \" or ' expected in line 1", "Error=37"},
};

TEST(XmlReaders, ReadWhatTheDocumentSaysAndNothingThatADtdAdds) {
    for (const ReadCase& row : kReadCases) {
        EXPECT_NE(LoaderReads(row.xml).find(row.loader), std::string::npos) << row.xml << "\n" << LoaderReads(row.xml);
        EXPECT_NE(XmlNodeReads(row.xml).find(row.xmlNode), std::string::npos) << row.xml << "\n"
                                                                              << XmlNodeReads(row.xml);
    }
}

size_t HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

std::vector<std::string> RefusedDocuments() {
    std::vector<std::string> refused;
    for (const ReadCase& row : kReadCases) {
        if (row.xmlNode.starts_with("Error=")) {
            refused.push_back(row.xml);
        }
    }
    return refused;
}

// The sanitizers have a heap of their own, whose leaks they report at the end.
TEST(XmlReaders, ARefusalLeavesNothingBehind) {
    std::vector<std::string> refused = RefusedDocuments();
    refused.push_back("<!DOCTYPE R [<!ENTITY a \"" + std::string(100'000, 'b') + "\"><!ENTITY c \"d>]><R/>");
    for (const std::string& xml : refused) {
        LoaderReads(xml);
        XmlNodeReads(xml);
        const size_t before = HeapInUse();
        for (int round = 0; round < 20; ++round) {
            LoaderReads(xml);
            XmlNodeReads(xml);
        }
        EXPECT_LT(HeapInUse(), before + 4096) << xml.substr(0, 100);
    }
}

// Where noting the reason for a refusal finds no memory, nothing is thrown through the parser, which would leave what
// it holds behind; the leak checker tells at the end.
TEST(XmlReaders, AReasonThatFindsNoMemoryLeavesNothingBehind) {
    for (const std::string& xml : RefusedDocuments()) {
        for (const auto reads : {LoaderReads, XmlNodeReads}) {
            std::string read;
            const auto action = [&] {
                try {
                    read = reads(xml);
                } catch (const std::bad_alloc&) {
                    read = "no memory";
                }
            };
            for (size_t ordinal = 1; RunWithFailingAllocation(ordinal, action); ++ordinal) {
                EXPECT_FALSE(read.empty()) << xml;
            }
        }
    }
}

}  // namespace
}  // namespace Kovra::Test
