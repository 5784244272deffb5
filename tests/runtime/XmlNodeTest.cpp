/*
 * Checks how XML nodes are walked and read, how texts in various encodings are decoded, and what a
 * failed load leaves behind. Parsed turns a literal into a node, and the tests then go through
 * children, siblings and attributes by value. Nodes that do not exist are empty objects that can
 * be asked further, so calls can be chained without checks in between.
 */
#include <future>

#include <gtest/gtest.h>

#include "runtime/XmlNode.h"
#include "support/EncodedTexts.h"
#include "support/NotAFile.h"
#include "support/TempDir.h"
#include "support/Throws.h"

namespace Kovra::Test {
namespace {

// A failed load throws from here, which the tests of refused texts rely on.
CXmlNode Parsed(const char* xml) {
    CXmlNode node;
    node.LoadFromString(xml);
    return node;
}

TEST(XmlNode, WalksPastCommentsButNotPastText) {
    const CXmlNode root = Parsed("<?xml version='1.0'?><!-- --><root><!-- --><a/>text<!-- --><b/></root>");
    gcstring names = root.GetName();
    for (CXmlNode child = root.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        EXPECT_TRUE(child.IsElement());
        names += "," + child.GetName();
    }
    // The text between the elements is a sibling with an empty name, hence the two commas in a
    // row, whereas the comments leave no trace.
    EXPECT_EQ(names, "root,a,,b");
}

TEST(XmlNode, AnElementsValueIsTheTextThatItBeginsWith) {
    // Blanks are kept, references are resolved and CDATA counts as text. Text that follows a child
    // or a comment does not belong to the value.
    const char* const cases[][2] = {{"<a> x &lt; y </a>", " x < y "},
                                    {"<a><![CDATA[<]]></a>", "<"},
                                    {"<a><b/>late</a>", ""},
                                    {"<a><!-- -->late</a>", ""},
                                    {"<a/>", ""},
                                    {"<!-- only -->", ""}};
    for (const auto& [xml, value] : cases) {
        EXPECT_EQ(Parsed(xml).GetValue(), value) << xml;
    }
}

TEST(XmlNode, AttributesAreFoundByExactName) {
    // The two attributes differ only in case, so a comparison that ignored it would find Key first
    // and read 1.
    const CXmlNode attribute = Parsed("<a Key='1' key='&amp;'/>").GetAttribute("key");
    EXPECT_EQ(attribute.GetName() + "=" + attribute.GetValue(), "key=&");
    EXPECT_FALSE(attribute.IsElement());

    // An element that has attributes, though not this one, gives an empty node. One without
    // attributes gives a node that counts as an element.
    EXPECT_TRUE(Parsed("<a key='1'/>").GetAttribute("a").IsEmpty());
    EXPECT_TRUE(Parsed("<a/>").GetAttribute("a").IsElement());
    EXPECT_TRUE(CXmlNode().GetAttribute("a").GetFirstChild().GetNextSibling().IsEmpty());
}

TEST(XmlNode, ReadsTextsThatAreNotUtf8AsLatin1UnlessTheyDeclareAnotherEncoding) {
    for (const auto& [declaration, bytes, read] : kEncodedTexts) {
        const std::string text(bytes);
        // The same bytes stand in an attribute and in an element's text, since both have to be
        // decoded alike.
        const CXmlNode root =
            Parsed((std::string(declaration) + "<a key='" + text + "'><!-- --><b>" + text + "</b></a>").c_str());
        EXPECT_EQ(root.GetAttribute("key").GetValue(), read) << declaration << bytes;
        EXPECT_EQ(root.GetFirstChild().GetValue(), read) << declaration << bytes;
    }
    for (const auto& [declaration, bytes] : kRefusedDeclarations) {
        EXPECT_THROW(Parsed((std::string(declaration) + "<a>" + std::string(bytes) + "</a>").c_str()), RuntimeException)
            << declaration;
    }
}

TEST(XmlNode, LoadingLeavesCopiesAloneAndAFailureTheHandleToo) {
    const TempDir folder;
    CXmlNode node = Parsed("<first/>");
    const CXmlNode copy = node;
    // The folder's name is not ASCII, so the path must reach the file system unchanged.
    node.LoadFromFile(folder.Write("相机/a.xml", "<second/>").string());

    EXPECT_THROWS_WITH(node.LoadFromString("<a>"), RuntimeException, "CXmlNode::LoadFromString failed, Error=");
    const std::string path = folder.Path() / "b.xml";
    EXPECT_THROWS_WITH(node.LoadFromFile(path), RuntimeException, "LoadFromFile " + path + " failed, no regular file");
    for (const NotAFileKind kind : kNotAFileKinds) {
        const NotAFile standIn(kind, path);
        EXPECT_THROWS_WITH(node.LoadFromFile(path), RuntimeException,
                           "LoadFromFile " + path + " failed, no regular file")
            << NameOf(kind);
        // The kind of file has to be found out without opening it.
        EXPECT_FALSE(standIn.WasOpened()) << NameOf(kind);
    }
    folder.Write("b.xml", "<b");
    EXPECT_THROWS_WITH(node.LoadFromFile(path), RuntimeException, "LoadFromFile " + path + " failed, Error=");
    EXPECT_EQ(copy.GetName(), "first");
    // Still the content of the last load that succeeded, after all the failures above.
    EXPECT_EQ(node.GetName(), "second");
}

TEST(XmlNode, SeveralThreadsReadTheSameTexts) {
    std::string xml = "<a>";
    // Makes the value long to read, so that the two readings are likely to overlap.
    for (int i = 0; i < 100000; ++i) {
        xml += "&amp;";
    }
    const CXmlNode root = Parsed((xml + "</a>").c_str());
    auto other = std::async(std::launch::async, [&] { return root.GetValue(); });
    // Compared inside EXPECT_TRUE so that a failure does not print 100000 characters.
    EXPECT_TRUE(root.GetValue() == std::string(100000, '&'));
    EXPECT_TRUE(other.get() == std::string(100000, '&'));
}

}  // namespace
}  // namespace Kovra::Test
