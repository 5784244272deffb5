#pragma once

/// \file
/// The rules behind CConfigFileRegistry. Needs the Boost headers that the library was built with.

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include <boost/regex.hpp>

#include <genicam/Export.h>
#include <kovra/ConfigFileRegistry.h>
#include <kovra/Types.h>
#include <kovra/internal/RegularFile.h>

namespace Kovra {

class CXmlNode;

/// One binding rule. Copies share the compiled patterns, so copying is cheap and safe from any thread.
class CBindingRule {
public:
    /// Compiles the patterns: Perl syntax, any letter case. Not exported.
    /// \throws RuntimeException naming the first pattern that is invalid.
    CBindingRule(uint32_t priority, const gcstring& manufacturerPattern, const gcstring& namePattern,
                 const gcstring& serialNumberPattern, const gcstring& fileName,
                 const gcstring_vector& additionalFileNames, bool downloadFromDevice, bool isCustom);

    uint32_t Priority;                    ///< Of the rules that match, the highest wins.
    boost::regex ManufacturerRegex;       ///< For the whole of the vendor name.
    boost::regex NameRegex;               ///< For the whole of the model name.
    boost::regex SerialNumberRegex;       ///< For the whole of the serial number.
    gcstring FileName;                    ///< As the rule writes it; empty if it names none.
    gcstring_vector AdditionalFileNames;  ///< As the rule writes them.
    bool DownloadFromDevice;              ///< The description is to be read from the device.
    bool IsCustom;                        ///< From a text of type "custom": wins at equal priority.
};

/// The rules of all transport layers. A new object has none, and a copy has lists of its own. Lookups only read, so
/// any number of threads may run them at once.
class KOVRA_API CConfigFileRegistryImpl {
public:
    CConfigFileRegistryImpl();
    CConfigFileRegistryImpl(const CConfigFileRegistryImpl& other);
    CConfigFileRegistryImpl& operator=(const CConfigFileRegistryImpl& other);
    ~CConfigFileRegistryImpl();

    /// The rules of a transport layer (its name is case-sensitive) whose three patterns match, in load order.
    /// \throws RuntimeException if a pattern is too expensive to match.
    std::list<CBindingRule> GetMatchingRules(const gcstring& transportLayerName, const gcstring& vendorName,
                                             const gcstring& modelName, const gcstring& serialNumber) const;

    /// See CConfigFileRegistry::GetXmlFileBinding.
    CConfigFileRegistry::CBinding GetXmlFileBinding(const CDeviceInfo& deviceInfo) const;

private:
    friend class CConfigFileRegistry;

    using RulesByTransportLayer = std::map<gcstring, std::list<CBindingRule>>;

    void AddRulesFromResources(const gcstring& resourceName);
    void AddRulesFromRegistryDir();
    void AddRuleFile(const gcstring& path, FileRefusal refusal, const std::string& text);
    void AddRules(const gcstring& text);
    void AddRules(const CXmlNode& root);
    void ProcessTransportLayerNode(const CXmlNode& node, bool isCustom);
    void ProcessRuleNode(const gcstring& transportLayerName, const CXmlNode& node, bool isCustom);

    RulesByTransportLayer m_rules;
};

}  // namespace Kovra
