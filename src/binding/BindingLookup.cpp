#include <algorithm>
#include <iterator>
#include <list>
#include <tuple>

#include <kovra/DeviceInfo.h>

#include "binding/ConfigFileRegistryImpl.h"
#include "binding/RuleFilePath.h"
#include "binding/RulePattern.h"

namespace Kovra {
namespace {

using CBinding = CConfigFileRegistry::CBinding;

// Searches from the back, because of equal rules the one loaded last wins.
const CBindingRule& BestRule(const std::list<CBindingRule>& rules) {
    return *std::max_element(rules.rbegin(), rules.rend(), [](const CBindingRule& a, const CBindingRule& b) {
        return std::tie(a.Priority, a.IsCustom) < std::tie(b.Priority, b.IsCustom);
    });
}

// A name that cannot be resolved is handed on as written: the transport layer may not need the file at all.
CBinding MakeBinding(const CBindingRule& rule) {
    gcstring fileName = rule.FileName;
    ResolveRuleFilePath(fileName);
    gcstring_vector additionalFileNames = rule.AdditionalFileNames;
    for (gcstring& name : additionalFileNames) {
        ResolveRuleFilePath(name);
    }
    return {rule.DownloadFromDevice, !fileName.empty(), fileName.c_str(), !additionalFileNames.empty(),
            additionalFileNames};
}

}  // namespace

std::list<CBindingRule> CConfigFileRegistryImpl::GetMatchingRules(const gcstring& transportLayerName,
                                                                  const gcstring& vendorName, const gcstring& modelName,
                                                                  const gcstring& serialNumber) const {
    const auto matchesDevice = [&](const CBindingRule& rule) {
        return MatchesRulePattern(rule.ManufacturerRegex, vendorName) &&
               MatchesRulePattern(rule.NameRegex, modelName) &&
               MatchesRulePattern(rule.SerialNumberRegex, serialNumber);
    };
    std::list<CBindingRule> matches;
    if (const auto found = m_rules.find(transportLayerName); found != m_rules.end()) {
        std::copy_if(found->second.begin(), found->second.end(), std::back_inserter(matches), matchesDevice);
    }
    return matches;
}

CBinding CConfigFileRegistryImpl::GetXmlFileBinding(const CDeviceInfo& deviceInfo) const {
    const std::list<CBindingRule> matches = GetMatchingRules(deviceInfo.GetDeviceClass(), deviceInfo.GetVendorName(),
                                                             deviceInfo.GetModelName(), deviceInfo.GetSerialNumber());
    if (matches.empty()) {
        return {/*downloadFromDevice=*/true, /*hasFile=*/false, /*fileName=*/nullptr, /*isDefault=*/true};
    }
    return MakeBinding(BestRule(matches));
}

CBinding CConfigFileRegistry::GetXmlFileBinding(const CDeviceInfo& deviceInfo) const {
    return m_impl->GetXmlFileBinding(deviceInfo);
}

}  // namespace Kovra
