/*
 * Turns the file name in a rule into a path to open. Variables are expanded first, because the
 * outcome decides whether the name is bare and belongs in the camera-description folder.
 */
#include "binding/RuleFilePath.h"

#include <exception>
#include <string_view>
#include <utility>

#include <kovra/Utilities.h>

#include "runtime/Environment.h"

namespace Kovra {
namespace {

bool BeginsWithDrive(std::string_view name) {
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return name.size() >= 2 && isLetter(name[0]) && name[1] == ':';
}

// Rules files travel between hosts, so both separators and drive letters count everywhere.
bool IsBareFileName(std::string_view name) {
    // Cam.xml counts as bare; sub/Cam.xml and C:Cam.xml do not, and keep their own location.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
           !BeginsWithDrive(name);
}

}  // namespace

bool ResolveRuleFilePath(gcstring& fileName) {
    // A copy takes the changes, so a failure halfway leaves the caller's name as it was.
    gcstring path = fileName;
    if (Kovra::ReplaceEnvironmentVariables(path) < 0) {
        return false;
    }
    try {
        if (IsBareFileName(path)) {
            path = gcstring(getKovraFolderPath(FolderType_DefaultCdf)) + getKovraPathSeperator() + path;
        }
    } catch (const GenericException&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    fileName = std::move(path);
    return true;
}

}  // namespace Kovra
