/*
 * Builds one binding rule and compiles its three patterns while the members are initialised, so no
 * rule object exists with a pattern that failed to compile.
 */
#include "binding/ConfigFileRegistryImpl.h"
#include "binding/RulePattern.h"

namespace Kovra {

// The patterns are compiled in member order: manufacturer, then name, then serial number.
CBindingRule::CBindingRule(uint32_t priority, const gcstring& manufacturerPattern, const gcstring& namePattern,
                           const gcstring& serialNumberPattern, const gcstring& fileName,
                           const gcstring_vector& additionalFileNames, bool downloadFromDevice, bool isCustom)
    : Priority(priority),
      ManufacturerRegex(CompileRulePattern(manufacturerPattern)),
      NameRegex(CompileRulePattern(namePattern)),
      SerialNumberRegex(CompileRulePattern(serialNumberPattern)),
      FileName(fileName),
      AdditionalFileNames(additionalFileNames),
      DownloadFromDevice(downloadFromDevice),
      IsCustom(isCustom) {}

}  // namespace Kovra
