/*
 * Translates between pixel types, their names and the integer values of a camera's pixel format
 * enumeration. Two constant tables pair types with names, and FindName searches them in an order
 * that depends on the naming version. A node value takes the longer path: the implementation
 * object asks the attached node for the entry's symbolic name, looks that name up in the tables
 * and caches the result. The static lookups by name and by type need no node, whereas translating
 * a node value requires one to have been attached first.
 */
#include <algorithm>
#include <locale>
#include <span>
#include <vector>

#include <boost/algorithm/string/predicate.hpp>

#include <genicam/Exception.h>
#include <kovra/PixelTypeMapper.h>

namespace Kovra {
namespace {

// One row of a name table. The names are string literals, so a pointer to one stays valid for the
// whole run of the program.
struct NamedPixelType {
    EPixelType type;
    const char* name;
};

// Holds only the names that the legacy table lacks. A type such as PixelType_Mono8, whose name is
// the same in both versions, is left out here and found through the fallback in FindName.
// PixelType_Mono10p stands only here, so asking for its legacy name gives an empty string.
constexpr NamedPixelType kSfnc2Names[] = {
    {PixelType_Mono1Packed, "Mono1p"},
    {PixelType_Mono2Packed, "Mono2p"},
    {PixelType_Mono4Packed, "Mono4p"},
    {PixelType_Mono8signed, "Mono8s"},
    {PixelType_Mono10p, "Mono10p"},
    {PixelType_Mono12p, "Mono12p"},
    {PixelType_BayerGB10p, "BayerGB10p"},
    {PixelType_BayerGR10p, "BayerGR10p"},
    {PixelType_BayerRG10p, "BayerRG10p"},
    {PixelType_BayerBG10p, "BayerBG10p"},
    {PixelType_BayerGB12p, "BayerGB12p"},
    {PixelType_BayerGR12p, "BayerGR12p"},
    {PixelType_BayerRG12p, "BayerRG12p"},
    {PixelType_BayerBG12p, "BayerBG12p"},
    {PixelType_BGR8Packed, "BGR8"},
    {PixelType_BGR10Packed, "BGR10"},
    {PixelType_BGR12Packed, "BGR12"},
    {PixelType_BGRA8Packed, "BGRa8"},
    {PixelType_RGB8Packed, "RGB8"},
    {PixelType_RGB10Packed, "RGB10"},
    {PixelType_RGB12Packed, "RGB12"},
    {PixelType_RGB16Packed, "RGB16"},
    {PixelType_RGBA8Packed, "RGBa8"},
    {PixelType_YUV411Packed, "YCbCr411_8"},
    {PixelType_YUV444Packed, "YCbCr8"},
    {PixelType_YUV422_YUYV_Packed, "YCbCr422_8"},
    {PixelType_YCbCr422_8_YY_CbCr_Semiplanar, "YCbCr422_8_YY_CbCr_Semiplanar"},
    {PixelType_YCbCr420_8_YY_CbCr_Semiplanar, "YCbCr420_8_YY_CbCr_Semiplanar"},
    {PixelType_RGB8Planar, "RGB8_Planar"},
    {PixelType_RGB10Planar, "RGB10_Planar"},
    {PixelType_RGB12Planar, "RGB12_Planar"},
    {PixelType_RGB16Planar, "RGB16_Planar"},
};

// Of two names for one type, the first is the one to answer.
constexpr NamedPixelType kLegacyNames[] = {
    {PixelType_Mono1Packed, "Mono1Packed"},
    {PixelType_Mono2Packed, "Mono2Packed"},
    {PixelType_Mono4Packed, "Mono4Packed"},
    {PixelType_Mono8, "Mono8"},
    {PixelType_Mono8signed, "Mono8signed"},
    {PixelType_Mono10, "Mono10"},
    {PixelType_Mono10Packed, "Mono10Packed"},
    {PixelType_Mono12, "Mono12"},
    {PixelType_Mono12Packed, "Mono12Packed"},
    {PixelType_Mono16, "Mono16"},
    {PixelType_BayerGR8, "BayerGR8"},
    {PixelType_BayerRG8, "BayerRG8"},
    {PixelType_BayerGB8, "BayerGB8"},
    {PixelType_BayerBG8, "BayerBG8"},
    {PixelType_BayerGR10, "BayerGR10"},
    {PixelType_BayerRG10, "BayerRG10"},
    {PixelType_BayerGB10, "BayerGB10"},
    {PixelType_BayerBG10, "BayerBG10"},
    {PixelType_BayerGR12, "BayerGR12"},
    {PixelType_BayerRG12, "BayerRG12"},
    {PixelType_BayerGB12, "BayerGB12"},
    {PixelType_BayerBG12, "BayerBG12"},
    {PixelType_RGB8Packed, "RGB8Packed"},
    {PixelType_BGR8Packed, "BGR8Packed"},
    {PixelType_RGBA8Packed, "RGBA8Packed"},
    {PixelType_BGRA8Packed, "BGRA8Packed"},
    {PixelType_RGB10Packed, "RGB10Packed"},
    {PixelType_BGR10Packed, "BGR10Packed"},
    {PixelType_RGB12Packed, "RGB12Packed"},
    {PixelType_BGR12Packed, "BGR12Packed"},
    {PixelType_RGB16Packed, "RGB16Packed"},
    {PixelType_BGR10V1Packed, "BGR10V1Packed"},
    {PixelType_BGR10V2Packed, "BGR10V2Packed"},
    {PixelType_YUV411Packed, "YUV411Packed"},
    {PixelType_YUV422Packed, "YUV422Packed"},
    {PixelType_YUV422_8_UYVY, "YUV422_8_UYVY"},
    {PixelType_YUV444Packed, "YUV444Packed"},
    {PixelType_RGB8Planar, "RGB8Planar"},
    {PixelType_RGB10Planar, "RGB10Planar"},
    {PixelType_RGB12Planar, "RGB12Planar"},
    {PixelType_RGB16Planar, "RGB16Planar"},
    {PixelType_YUV422_YUYV_Packed, "YUV422_YUYV_Packed"},
    {PixelType_BayerGB12Packed, "BayerGB12Packed"},
    {PixelType_BayerGR12Packed, "BayerGR12Packed"},
    {PixelType_BayerRG12Packed, "BayerRG12Packed"},
    {PixelType_BayerBG12Packed, "BayerBG12Packed"},
    {PixelType_BayerGR16, "BayerGR16"},
    {PixelType_BayerRG16, "BayerRG16"},
    {PixelType_BayerGB16, "BayerGB16"},
    {PixelType_BayerBG16, "BayerBG16"},
    {PixelType_RGB12V1Packed, "RGB12V1Packed"},
    {PixelType_YUV422_8, "YUV422_8"},
    {PixelType_BiColorRGBG8, "BiColorRGBG8"},
    {PixelType_BiColorBGRG8, "BiColorBGRG8"},
    {PixelType_BiColorRGBG10, "BiColorRGBG10"},
    {PixelType_BiColorRGBG10p, "BiColorRGBG10p"},
    {PixelType_BiColorBGRG10, "BiColorBGRG10"},
    {PixelType_BiColorBGRG10p, "BiColorBGRG10p"},
    {PixelType_BiColorRGBG12, "BiColorRGBG12"},
    {PixelType_BiColorRGBG12p, "BiColorRGBG12p"},
    {PixelType_BiColorBGRG12, "BiColorBGRG12"},
    {PixelType_BiColorBGRG12p, "BiColorBGRG12p"},
    {PixelType_Double, "Double"},
    {PixelType_Confidence8, "Confidence8"},
    {PixelType_Confidence16, "Confidence16"},
    {PixelType_Coord3D_C8, "Coord3D_C8"},
    {PixelType_Coord3D_C16, "Coord3D_C16"},
    {PixelType_Coord3D_ABC32f, "Coord3D_ABC32f"},
    {PixelType_Data8, "Data8"},
    {PixelType_Data8s, "Data8s"},
    {PixelType_Data16, "Data16"},
    {PixelType_Data16s, "Data16s"},
    {PixelType_Data32, "Data32"},
    {PixelType_Data32s, "Data32s"},
    {PixelType_Data64, "Data64"},
    {PixelType_Data64s, "Data64s"},
    {PixelType_Data32f, "Data32f"},
    {PixelType_Data64f, "Data64f"},
    {PixelType_Error8, "Error8"},
};

/// The first entry that matches among the names of a version, or null.
const NamedPixelType* FindName(SFNCVersion version, const auto& matches) {
    // Scans in table order and returns a pointer into the constant table itself, which callers may
    // keep. The end iterator is turned into null and must not be dereferenced.
    const auto findIn = [&](std::span<const NamedPixelType> names) {
        const auto found = std::find_if(names.begin(), names.end(), matches);
        return found != names.end() ? &*found : nullptr;
    };
    // Only the legacy version is confined to the legacy table. A version that is neither 2.0 nor
    // legacy matches nothing.
    if (version != SFNCVersion_2_0) {
        return version == SFNCVersion_Legacy ? findIn(kLegacyNames) : nullptr;
    }
    // The newer table has to come first: PixelType_RGB8Packed is in both, and version 2.0 must
    // answer "RGB8", not "RGB8Packed". The fallback then supplies the names that did not change.
    const NamedPixelType* const renamed = findIn(kSfnc2Names);
    return renamed != nullptr ? renamed : findIn(kLegacyNames);
}

}  // namespace

// Binds a mapper to one enumeration node and remembers the node values already translated. It
// exists only while a node is attached, so its methods need no check for a missing node.
class CPixelTypeMapperImpl {
public:
    explicit CPixelTypeMapperImpl(GenApi::IEnumeration& node) : m_node(node) { m_cache.reserve(kUsualFormatCount); }

    GenApi::IEnumeration& Node() const { return m_node; }

    // Looks in the cache first, by a linear search that suits the handful of formats expected, and
    // asks the node only on a miss.
    EPixelType Translate(int64_t nodeValue) {
        for (const Translation& known : m_cache) {
            if (known.nodeValue == nodeValue) {
                return known.type;
            }
        }
        // A value without an entry leaves the name empty, the same as an entry with an empty name,
        // so one test below covers both.
        const GenApi::IEnumEntry* const entry = m_node.GetEntry(nodeValue);
        const String_t name = entry != nullptr ? entry->GetSymbolic() : String_t();
        if (name.empty()) {
            // Returned without being cached, so the node is asked again the next time this value
            // comes up.
            return PixelType_Undefined;
        }
        // A name that neither table knows is cached too, as PixelType_Undefined, and later calls
        // with that value do not reach the node. The braces follow the member order of
        // Translation: type first, then node value.
        m_cache.push_back({CPixelTypeMapper::GetKovraPixelTypeByName(name), nodeValue});
        return m_cache.back().type;
    }

private:
    // Only a size to reserve, not a limit: the vector grows if more formats turn up.
    static constexpr size_t kUsualFormatCount = 5;

    struct Translation {
        EPixelType type;
        int64_t nodeValue;
    };

    // Not owned. The node must outlive this object and therefore the mapper that holds it.
    GenApi::IEnumeration& m_node;
    std::vector<Translation> m_cache;
};

CPixelTypeMapper::CPixelTypeMapper() = default;

CPixelTypeMapper::CPixelTypeMapper(GenApi::IEnumeration* pixelFormat) { SetPixelFormatEnumNode(pixelFormat); }

// Assigning to the new object is enough, since m_impl starts out empty and the assignment replaces
// it.
CPixelTypeMapper::CPixelTypeMapper(const CPixelTypeMapper& other) { *this = other; }

// The copy refers to the same node but gets an implementation of its own with an empty cache.
// Assigning a mapper to itself keeps the node, whose address is taken before the old
// implementation goes, and merely empties the cache.
CPixelTypeMapper& CPixelTypeMapper::operator=(const CPixelTypeMapper& other) {
    SetPixelFormatEnumNode(other.m_impl ? &other.m_impl->Node() : nullptr);
    return *this;
}

// Defaulted here rather than in the header because destroying m_impl needs the complete
// CPixelTypeMapperImpl.
CPixelTypeMapper::~CPixelTypeMapper() = default;

// Null detaches the mapper. Any other call starts with a fresh cache, even for the same node, so
// translations made for one node are never applied to another.
void CPixelTypeMapper::SetPixelFormatEnumNode(GenApi::IEnumeration* pixelFormat) {
    m_impl = pixelFormat != nullptr ? std::make_unique<CPixelTypeMapperImpl>(*pixelFormat) : nullptr;
}

bool CPixelTypeMapper::IsValid() const { return m_impl != nullptr; }

// Although const, this may add to the cache, because the constness of the mapper does not extend
// to the object behind m_impl.
EPixelType CPixelTypeMapper::GetKovraPixelTypeFromNodeValue(int64_t nodeValue) const {
    if (!m_impl) {
        GENICAM_THROW(RuntimeException, "SetPixeltypeEnumNode not called.");
    }
    return m_impl->Translate(nodeValue);
}

// Matches whole names without regard to case. The classic locale keeps the result independent of
// the global one.
EPixelType CPixelTypeMapper::GetKovraPixelTypeByName(const char* name) {
    if (name == nullptr) {
        return PixelType_Undefined;
    }
    // Version 2.0 is the one that searches both tables, so old and new names are accepted alike:
    // "rgb8" matches in the first table, "RGB8Packed" only in the second, and both give
    // PixelType_RGB8Packed.
    const NamedPixelType* const found = FindName(SFNCVersion_2_0, [name](const NamedPixelType& entry) {
        return boost::iequals(entry.name, name, std::locale::classic());
    });
    return found != nullptr ? found->type : PixelType_Undefined;
}

EPixelType CPixelTypeMapper::GetKovraPixelTypeByName(const String_t& name) {
    return GetKovraPixelTypeByName(name.c_str());
}

// The result is never null and must not be freed: it is a table's literal, or an empty string if
// the version has no name for the type.
const char* CPixelTypeMapper::GetNameByPixelType(EPixelType pixelType, SFNCVersion version) {
    const NamedPixelType* const found =
        FindName(version, [pixelType](const NamedPixelType& entry) { return entry.type == pixelType; });
    return found != nullptr ? found->name : "";
}

}  // namespace Kovra
