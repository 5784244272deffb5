#pragma once

#include <memory>

#include <genicam/Export.h>
#include <kovra/Types.h>

namespace Kovra {

class CConfigFileRegistryImpl;
class CDeviceInfo;

/// Tells a transport layer which camera description to use for a device. It answers from the standard rules built into
/// the library and from the files named Rules*.xml in the rules folder (KOVRA_CONFIG_FILE_REGISTRY_PATH).
class KOVRA_API CConfigFileRegistry {
public:
    /// The answer for one device. The constructors store the flags as given; a null file name is an empty one.
    class KOVRA_API CBinding {
    public:
        /// A binding without additional files.
        CBinding(bool downloadFromDevice, bool hasFile, const char* fileName, bool isDefault);

        /// A binding that comes from a rule, and so is not the default.
        CBinding(bool downloadFromDevice, bool hasFile, const char* fileName, bool hasAdditionalFiles,
                 const gcstring_vector& additionalFileNames);

        bool IsDefault;                       ///< No rule matches the device.
        bool DownloadFromDevice;              ///< The description is to be read from the device.
        bool HasFile;                         ///< FileName is not empty.
        gcstring FileName;                    ///< The description file. Nobody has checked that it exists.
        bool HasAdditionalFiles;              ///< AdditionalFileNames has an entry.
        gcstring_vector AdditionalFileNames;  ///< Further files, in the rule's order. An entry may be empty.
    };

    /// The process-wide registry. The call that finds none reads the rules, which then stay as they are until
    /// ReleaseInstance. Any thread may call it, with or without KovraInitialize.
    /// \throws GenericException if the rules folder cannot be read or one of its files is faulty. No file is skipped
    /// and nothing is kept: the next call starts afresh.
    static CConfigFileRegistry& GetInstance();

    /// Destroys the registry, if there is one; the last KovraTerminate does so. No thread may still be using it.
    static void ReleaseInstance();

    ~CConfigFileRegistry();
    CConfigFileRegistry(const CConfigFileRegistry&) = delete;
    CConfigFileRegistry& operator=(const CConfigFileRegistry&) = delete;

    /// Applies the best of the rules that match the device's class, vendor name, model name and serial number; without
    /// one, the default says to download. File names come with their environment variables expanded, and a bare name is
    /// joined to the camera-description folder (KOVRA_DEFAULT_CDF_DIR). Any number of threads may call it at once.
    /// \throws RuntimeException if a pattern is too expensive to match against the device.
    CBinding GetXmlFileBinding(const CDeviceInfo& deviceInfo) const;

private:
    CConfigFileRegistry();

    std::unique_ptr<CConfigFileRegistryImpl> m_impl;
};

}  // namespace Kovra
