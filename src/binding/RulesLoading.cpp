/*
 * Fills the registry's rule lists from XML, either an embedded resource or the rules files of a
 * folder. Both routes parse the text into a node tree and meet in AddRules, which walks from the
 * root through TransportLayer elements to Rule elements. The values of a rule are gathered first
 * and compiled only when the rule is appended to its transport layer's list. An unexpected element
 * throws, and rules appended before that stay in the lists.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>

#include <genicam/Exception.h>
#include <genicam/String.h>
#include <kovra/Utilities.h>
#include <kovra/internal/RegularFile.h>

#include "binding/ConfigFileRegistryImpl.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/XmlNode.h"

namespace Kovra {
namespace {

namespace fs = std::filesystem;

// The name comes first, so that an unrelated entry that cannot be examined does no harm.
bool IsRulesFile(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    // The letter case of the name is ignored: rules_a.XML qualifies, MyRules.xml does not.
    return boost::istarts_with(name, "Rules") && boost::iends_with(name, ".xml") && IsRegularFile(entry.path().c_str());
}

std::vector<std::string> ListRulesFiles(const fs::path& folder) {
    std::vector<std::string> paths;
    // A missing folder is no error and simply gives no files; directory_iterator would throw for
    // it.
    if (!fs::exists(folder)) {
        return paths;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (IsRulesFile(entry)) {
            paths.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified, so sorting makes the load order repeatable. The comparison
    // goes character by character: Rules10.xml comes before Rules2.xml.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// No element of the format may be childless. For one that is, visit gets the empty node and refuses its empty name.
template <class Visit>
void ForEachChild(const CXmlNode& parent, Visit visit) {
    CXmlNode child = parent.GetFirstChild();
    do {
        visit(child);
        child = child.GetNextSibling();
    } while (child.IsValid());
}

void ExpectElement(const CXmlNode& node, const char* name) {
    if (node.GetName() != name) {
        GENICAM_THROW(RuntimeException, "CConfigFileRegistryImpl parser expected <%s> but found unexpected node: %s.",
                      name, node.GetName().c_str());
    }
}

// Keeps empty pieces, except after a delimiter at the very end.
std::vector<std::string> SplitString(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    for (size_t begin = 0; begin < text.size();) {
        // Without a further delimiter the end is clamped to the text size, which makes this the
        // last piece. Splitting "a;;b;" gives "a", an empty piece and "b".
        const size_t end = std::min(text.find(delimiter, begin), text.size());
        pieces.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return pieces;
}

// A negative number wraps round on purpose: -1 is the way to write the highest priority.
uint32_t ParsePriority(const gcstring& text) { return static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10)); }

bool ParseDownload(const gcstring& text) {
    // Blanks around the word and its letter case do not matter, so " Yes " is accepted.
    const std::string word = boost::to_lower_copy(std::string(GenICam::Trim(text)));
    if (word != "yes" && word != "no") {
        GENICAM_THROW(RuntimeException,
                      "CConfigFileRegistry::ProcessRuleNode: download attribute must be set to 'yes' or 'no'.");
    }
    return word == "yes";
}

// What the elements of a rule say, before its patterns are compiled.
struct RuleValues {
    // A pattern that the rule leaves out matches any text, so a rule without these three elements
    // applies to every device of its transport layer.
    gcstring manufacturer = ".*";
    gcstring name = ".*";
    gcstring serialNumber = ".*";
    gcstring file;
    gcstring_vector additionalFiles;
    bool download = true;
};

void ReadRuleValue(const CXmlNode& element, RuleValues& values) {
    const gcstring name = element.GetName();
    const gcstring text = element.GetValue();
    if (name == "Manufacturer") {
        // A repeated element overwrites the earlier value, except for AdditionalFile, whose pieces
        // add up.
        values.manufacturer = text;
    } else if (name == "Name") {
        values.name = text;
    } else if (name == "SerialNumber") {
        values.serialNumber = text;
    } else if (name == "File") {
        values.file = text;
    } else if (name == "AdditionalFile") {
        for (const std::string& piece : SplitString(text.c_str(), ';')) {
            values.additionalFiles.emplace_back(piece);
        }
    } else if (name == "Download") {
        values.download = ParseDownload(text);
    } else {
        GENICAM_THROW(RuntimeException, "CConfigFileRegistry::ProcessRuleNode: unexpected element %s found.",
                      name.c_str());
    }
}

}  // namespace

void CConfigFileRegistryImpl::AddRulesFromResources(const gcstring& resourceName) {
    size_t size = 0;
    // A resource that is not found adds no rules and raises no error.
    if (const void* content = FindEmbeddedResource(resourceName.c_str(), &size)) {
        AddRules(gcstring(static_cast<const char*>(content), size));
    }
}

void CConfigFileRegistryImpl::AddRulesFromRegistryDir() {
    for (const std::string& path : ListRulesFiles(getKovraFolderPath(FolderType_ConfigFileRegistry))) {
        // One that is too large, or never ends, would take the memory. Any other failure comes from reading it. It is
        // read once, so that what is checked is what is parsed, even of a file that changes meanwhile.
        std::string text;
        const FileRefusal refusal = ReadRegularFile(path.c_str(), kMaxTextFileSize, text);
        // Only these two refusals skip the file. Any other goes on to AddRuleFile, and an
        // exception from there ends the loading of the remaining files too.
        if (refusal == FileRefusal::NoRegularFile || refusal == FileRefusal::TooLarge) {
            KOVRA_LOG(TlFactory, Warning, "The rules file '%s' is %s and is passed over.", path.c_str(),
                      DescribeRefusal(refusal, kMaxTextFileSize).c_str());
            continue;
        }
        AddRuleFile(path, refusal, text);
    }
}

void CConfigFileRegistryImpl::AddRuleFile(const gcstring& path, FileRefusal refusal, const std::string& text) {
    CXmlNode root;
    root.LoadFromFile(path, refusal, text);
    KOVRA_LOG(TlFactory, Info, "Adding rules from file: '%s'", path.c_str());
    AddRules(root);
}

void CConfigFileRegistryImpl::AddRules(const gcstring& text) {
    CXmlNode root;
    root.LoadFromString(text);
    AddRules(root);
}

void CConfigFileRegistryImpl::AddRules(const CXmlNode& root) {
    // The type stands on the root, so one text is custom as a whole or not at all.
    const bool isCustom = root.GetAttribute("type").GetValue() == "custom";
    ForEachChild(root, [&](const CXmlNode& child) {
        ExpectElement(child, "TransportLayer");
        ProcessTransportLayerNode(child, isCustom);
    });
}

void CConfigFileRegistryImpl::ProcessTransportLayerNode(const CXmlNode& node, bool isCustom) {
    const CXmlNode name = node.GetAttribute("name");
    // Checked before the children are visited, so no rule is filed under an empty name.
    if (name.IsEmpty()) {
        GENICAM_THROW(RuntimeException,
                      "CConfigFileRegistry::ProcessTransportLayerNode: XML Parsing failed, TL without name");
    }
    ForEachChild(node, [&](const CXmlNode& child) {
        ExpectElement(child, "Rule");
        ProcessRuleNode(name.GetValue(), child, isCustom);
    });
}

void CConfigFileRegistryImpl::ProcessRuleNode(const gcstring& transportLayerName, const CXmlNode& node, bool isCustom) {
    RuleValues values;
    ForEachChild(node, [&](const CXmlNode& child) { ReadRuleValue(child, values); });
    // The first rule of a transport layer creates its list; a later element or file with the same
    // name appends to it. The patterns are compiled here, so an invalid one throws at this point.
    // A priority text that does not begin with a number counts as 0.
    m_rules[transportLayerName].emplace_back(ParsePriority(node.GetAttribute("priority").GetValue()),
                                             values.manufacturer, values.name, values.serialNumber, values.file,
                                             values.additionalFiles, values.download, isCustom);
}

}  // namespace Kovra
