#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <genicam/Export.h>
#include <kovra/KovraDataComponent.h>
#include <kovra/Types.h>

namespace Kovra {

class CGrabResultPtr;
class CKovraDataContainerImpl;
class GrabResult;

/// Grabbed data, or a file, as a GenDC container. A plain image appears as one component of type intensity.
/// No pixel is copied, neither from a grab nor between containers. One thread at a time may use an object.
class KOVRA_API CKovraDataContainer {
public:
    /// A container without components.
    CKovraDataContainer();

    /// Keeps the result alive. An empty pointer or a failed grab gives an empty container.
    /// \throws InvalidArgumentException for a payload that is neither an image nor a sound GenDC container of flow 0.
    /// \throws RuntimeException if an image's payload size or chunk trailers do not fit its buffer.
    explicit CKovraDataContainer(const CGrabResultPtr& grabResult);

    /// The same for a record. Its buffer and descriptor bytes must outlive the container and its components.
    explicit CKovraDataContainer(const GrabResult& grabResult);

    /// Loads a file, as Load does.
    explicit CKovraDataContainer(const String_t& fileName);

    CKovraDataContainer(const CKovraDataContainer& other);
    CKovraDataContainer& operator=(const CKovraDataContainer& other);
    ~CKovraDataContainer();

    /// Reads a whole file into memory. On failure the container keeps what it held.
    /// \throws InvalidArgumentException for an empty name.
    /// \throws RuntimeException if the file cannot be read, or is not a sound GenDC container of flow 0.
    void Load(const String_t& fileName);

    /// Writes the descriptor, followed directly by the data. An existing file is overwritten.
    /// \throws LogicalErrorException if the container is empty.
    /// \throws InvalidArgumentException for an empty name.
    /// \throws RuntimeException if the file cannot be written in full.
    void Save(const String_t& fileName) const;

    size_t GetDataComponentCount() const;

    /// \throws OutOfRangeException if there is no component of that index.
    /// \throws RuntimeException if the component is not a two-dimensional image.
    CKovraDataComponent GetDataComponent(size_t index) const;

    /// All components of a type, in their order.
    /// \throws RuntimeException if any component, of whatever type, is not a two-dimensional image.
    KovraDataComponentList GetDataComponent(EComponentType type) const;

    /// The first intensity image of source 0, or else the first image of any kind.
    /// \throws RuntimeException if there is none and \p throwIfMissing is set; otherwise the answer is not valid.
    CKovraDataComponent GetFirstImageDataComponent(bool throwIfMissing = true) const;

    /// The first image of this type and source; without one, as above.
    CKovraDataComponent GetFirstImageDataComponent(EComponentType type, uint16_t sourceId = 0,
                                                   bool throwIfMissing = true) const;

private:
    std::unique_ptr<CKovraDataContainerImpl> m_impl;  // Never null.
};

}  // namespace Kovra
