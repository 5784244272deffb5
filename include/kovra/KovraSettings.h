#pragma once

#include <genicam/Export.h>
#include <kovra/Types.h>

namespace Kovra {

/// The named texts of the process, for any thread. KovraInitialize reads them from kovra.xml, and the last
/// KovraTerminate removes them. Names are case-sensitive.
class KOVRA_API CKovraSettings {
public:
    /// Returns false, and leaves \p value alone, if there is no such setting.
    static bool GetSetting(const char* name, GenICam::gcstring& value);

    /// Adds or replaces a setting. Always returns true.
    static bool SetSetting(const char* name, const GenICam::gcstring& value);

    /// Removes all settings.
    static void ClearSettings();

    /// Adds the settings of kovra.xml, which lies beside the library or else in the folder above, and that folder as
    /// "SettingsDirectory". A file that is missing or malformed is no error; one that is no regular file, such as a
    /// pipe, counts as missing, with a warning. A value needs an element of its own, of any name; text directly inside
    /// the setting reads as empty:
    /// \code
    /// <settings><setting name="Line"><value>7</value></setting></settings>
    /// \endcode
    static void UpdateSettings();
};

}  // namespace Kovra
