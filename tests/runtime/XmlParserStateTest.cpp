/*
 * Checks that two XML readers neither disturb nor obey the libxml2 settings of the program around
 * them. Every document is first read alone, which gives the reference results. Then eight threads
 * install client settings of their own and read all documents again, expecting the same results. A
 * refusal is returned as its description, so values and error messages are compared in the same
 * way. Standard error is captured from the first reading to the last.
 */
#include <future>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <genicam/GenICam.h>
#include <kovra/Types.h>

#include "runtime/XmlNode.h"
#include "support/NodeMaps.h"
#include "support/TempDir.h"

namespace Kovra::Test {
namespace {

/// What a program that uses libxml2 itself may have set on the thread that reads, kept until the end.
class ClientsLibxml2 {
public:
    // The flags are set to values that would change what a parser reads, and the former ones are
    // kept for the destructor. Passing this object as the context lets the static callbacks count
    // into it.
    ClientsLibxml2()
        : m_substitute(xmlSubstituteEntitiesDefault(1)),
          m_loadDtd(std::exchange(xmlLoadExtDtdDefaultValue, XML_DETECT_IDS | XML_COMPLETE_ATTRS)) {
        xmlSetGenericErrorFunc(this, Generic);
        xmlSetStructuredErrorFunc(this, Structured);
    }

    ~ClientsLibxml2() {
        xmlSetGenericErrorFunc(nullptr, nullptr);
        // A null handler brings back the library's default, so the former handlers are not
        // restored as the two flags are.
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        xmlSubstituteEntitiesDefault(m_substitute);
        xmlLoadExtDtdDefaultValue = m_loadDtd;
    }

    // False if a reader put handlers of its own in place and did not bring these back.
    bool StillSet() const { return xmlGenericError == Generic && xmlStructuredError == Structured; }

    // Counts what reaches the client's handlers. It must stay 0 even though many documents are
    // refused, because those messages belong to the reader's caller.
    int reports = 0;

private:
    static void Generic(void* self, const char*, ...) { ++static_cast<ClientsLibxml2*>(self)->reports; }
    static void Structured(void* self, xmlError*) { ++static_cast<ClientsLibxml2*>(self)->reports; }

    int m_substitute;
    int m_loadDtd;
};

std::string LoaderReads(const std::string& xml) try {
    const NodeMapPtr map = LoadNodeMap(xml);
    const GenApi::CPointer<GenApi::IString> text = map->GetNode("S");
    // A missing node or one of another type reads as an empty string.
    return text ? text->GetValue().c_str() : "";
} catch (const GenericException& exception) {
    return exception.GetDescription();
}

std::string XmlNodeReads(const std::string& xml) try {
    CXmlNode root;
    root.LoadFromString(xml.c_str());
    const CXmlNode string = root.GetFirstChild();
    // Joins the element's text, its name and the text of its first child, so a change in any of
    // them shows in the comparison.
    return (string.GetValue() + string.GetAttribute("Name").GetValue() + string.GetFirstChild().GetValue()).c_str();
} catch (const GenericException& exception) {
    return exception.GetDescription();
}

/// A sound description, and those that make the parser report or that ask for what lies outside them.
std::vector<std::string> Documents(const TempDir& folder) {
    // Outside content is marked with LEAKED, as an entity and as a default attribute, so one
    // search of the result tells whether it was read.
    const std::string outside =
        folder.Write("outside.dtd", "<!ENTITY x 'LEAKED'><!ATTLIST String Name CDATA 'LEAKED'>").string();
    std::string laughs = "<!DOCTYPE RegisterDescription [<!ENTITY l0 'LEAKED'>";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " '";
        for (int copy = 0; copy < 10; ++copy) {
            // Each level refers ten times to the one below, so l9 would expand to 10^9 copies of
            // the six letters, about 6 GB. A reader has to refuse it without expanding it.
            laughs += "&l" + std::to_string(i - 1) + ";";
        }
        laughs += "'>";
    }
    laughs += "]>";
    const auto document = [](const std::string& prolog, const std::string& value) {
        return prolog + "<RegisterDescription><String Name='S'><Value>" + value +
               "</Value></String></RegisterDescription>";
    };
    return {
        GenerateDescription(200),
        document("", "v</String>"),
        "<RegisterDescription><String Name=S/></RegisterDescription>",
        document("", "a&x;b"),
        document("<?xml version='1.0' encoding='Shift_JIS'?>", "\x81\xff"),
        document("<?xml version='1.0' encoding='x-unknown'?>", "v"),
        document("<!DOCTYPE RegisterDescription SYSTEM '" + outside + "'>", "&x;"),
        document("<!DOCTYPE RegisterDescription [<!ENTITY x SYSTEM 'file://" + outside + "'>]>", "&x;"),
        document("<!DOCTYPE RegisterDescription [<!ENTITY % p SYSTEM '" + outside + "'> %p;]>", "&x;"),
        document(laughs, "&l9;"),
    };
}

/// Each thread reads every document with both readers, while the client's settings are in force on it, and gets what
/// one reading alone gets, its own first fault included; and without them, standard error hears nothing.
TEST(XmlParserState, ReadingLeavesTheClientsOwnUseOfTheParserAloneOnEveryThread) {
    const TempDir folder;
    const std::vector<std::string> documents = Documents(folder);
    testing::internal::CaptureStderr();
    // Read before any client settings exist, on this thread alone, as the standard for all later
    // readings.
    std::vector<std::pair<std::string, std::string>> alone;
    for (const std::string& document : documents) {
        alone.emplace_back(LoaderReads(document), XmlNodeReads(document));
        EXPECT_EQ(alone.back().first.find("LEAKED"), std::string::npos) << document;
        EXPECT_EQ(alone.back().second.find("LEAKED"), std::string::npos) << document;
    }
    std::vector<std::future<void>> threads;
    for (int thread = 0; thread < 8; ++thread) {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // shared by reference and only read.
        threads.push_back(std::async(std::launch::async, [&, thread] {
            const ClientsLibxml2 client;
            for (int round = 0; round < 5; ++round) {
                // Each thread in its own order, so that different faults meet.
                for (size_t at = 0; at < documents.size(); ++at) {
                    // With the ten documents, thread 3 begins at index 3 and ends at index 2.
                    const size_t which = (at + static_cast<size_t>(thread)) % documents.size();
                    EXPECT_EQ(LoaderReads(documents[which]), alone[which].first) << documents[which];
                    EXPECT_EQ(XmlNodeReads(documents[which]), alone[which].second) << documents[which];
                }
            }
            EXPECT_EQ(client.reports, 0);
            EXPECT_TRUE(client.StillSet());
        }));
    }
    for (auto& thread : threads) {
        // Waits for the thread and passes on an exception that escaped from it.
        thread.get();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace Kovra::Test
