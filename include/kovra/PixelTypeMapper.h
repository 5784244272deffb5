#pragma once

#include <cstdint>
#include <memory>

#include <genicam/Export.h>
#include <genicam/Values.h>
#include <kovra/PixelType.h>
#include <kovra/Types.h>

namespace Kovra {

/// Which generation of the Standard Features Naming Convention a pixel format's name follows.
enum SFNCVersion : int32_t {
    SFNCVersion_Legacy = 1,
    SFNCVersion_2_0 = 200,
};

class CPixelTypeMapperImpl;

/// Translates a camera's pixel formats to EPixelType: by name, or by the values of one enumeration node.
/// One thread at a time may use a mapper; the static functions may be called from any thread.
class KOVRA_API CPixelTypeMapper {
public:
    CPixelTypeMapper();
    /// Binds the mapper as SetPixelFormatEnumNode does.
    explicit CPixelTypeMapper(GenApi::IEnumeration* pixelFormat);
    /// A copy is bound to the same node, and is independent otherwise.
    CPixelTypeMapper(const CPixelTypeMapper& other);
    CPixelTypeMapper& operator=(const CPixelTypeMapper& other);
    virtual ~CPixelTypeMapper();

    /// Binds the mapper to a node, which must exist for as long as values are looked up. Null unbinds it.
    void SetPixelFormatEnumNode(GenApi::IEnumeration* pixelFormat);

    /// Whether a node is bound.
    bool IsValid() const;

    /// The type that the node's entry of this value names; PixelType_Undefined without such an entry, or for an unknown
    /// name. The node is asked once per entry.
    /// \throws RuntimeException if no node is bound.
    EPixelType GetKovraPixelTypeFromNodeValue(int64_t nodeValue) const;

    /// Knows the names of both generations, in any case. PixelType_Undefined for any other name, and for null.
    static EPixelType GetKovraPixelTypeByName(const char* name);
    static EPixelType GetKovraPixelTypeByName(const String_t& name);

    /// Empty if the type has no name in that generation. SFNCVersion_2_0 keeps the legacy names that it does not
    /// replace. The text lives as long as the library is loaded.
    static const char* GetNameByPixelType(EPixelType pixelType, SFNCVersion version);

private:
    std::unique_ptr<CPixelTypeMapperImpl> m_impl;  // Null while no node is bound.
};

}  // namespace Kovra
