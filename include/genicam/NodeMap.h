#pragma once

#include <cstddef>
#include <string_view>

#include <genicam/Export.h>
#include <genicam/Lock.h>
#include <genicam/Node.h>
#include <genicam/Port.h>
#include <genicam/String.h>

namespace GenApi {

/// The nodes of one description.
class KOVRA_API INodeMap {
public:
    virtual ~INodeMap() = default;

    /// Null for a name that the map does not hold. Takes no lock and never throws.
    virtual INode* GetNode(const GenICam::gcstring& name) const = 0;
    /// The same, without a copy of \p name. Null is the empty name.
    INode* GetNode(const char* name) const { return FindNode(name != nullptr ? name : ""); }
    /// Replaces the content of \p nodes by all nodes, in the described order.
    virtual void GetNodes(node_vector& nodes) const = 0;

    /// Puts \p port, which must stay alive while it is in use, behind the Port node of that name; null disconnects.
    /// The registers of an unconnected port are not available. False if there is no such node, or it is a chunk port.
    /// \throws InvalidArgumentException for a Port node of this same map, which would serve itself for ever.
    virtual bool Connect(IPort* port, const GenICam::gcstring& portName) = 0;

    /// The name that the map was created with.
    virtual GenICam::gcstring GetDeviceName() const = 0;

    /// The lock that every node operation takes. Hold it to make several operations one. Callbacks of type
    /// CallbackType_OutsideLock then run when the hold ends; what they throw is dropped, as the writer has returned.
    virtual CLock& GetLock() const = 0;

protected:
    /// What GetNode answers. Unless a map says otherwise, this is GetNode of a copy.
    virtual INode* FindNode(std::string_view name) const { return GetNode(GenICam::gcstring(name)); }
};

/// Disposes of a node map; reach it by dynamic_cast from INodeMap.
class KOVRA_API IDestroy {
public:
    /// Ends the map and its nodes. No operation on them may be in progress, except that a callback of type
    /// CallbackType_OutsideLock may be running, and may even be the caller.
    virtual void Destroy() = 0;

protected:
    ~IDestroy() = default;
};

/// The form of a description.
enum class ContentKind {
    Xml,
    ZippedXml,  ///< a ZIP archive; the first file in it whose name ends in ".xml" counts
};

/// Builds node maps from a description in the GenApi 1.1 vocabulary. It knows the node kinds Category, Integer, Float,
/// Boolean, Command, Enumeration with EnumEntry, String, Register, IntReg, FloatReg, StringReg, IntSwissKnife and
/// Port, and refuses all others.
class KOVRA_API CNodeMapFactory {
public:
    /// Keeps a copy of the description. It means what its text says: a DTD in it sets no default and declares no
    /// entity, and an entity other than the five of XML is refused by name. Under a declaration of UTF-8 (or its
    /// byte-order mark) or none, a byte that is not part of valid UTF-8 is read as ISO-8859-1.
    /// \throws InvalidArgumentException for null \p data, RuntimeException for an archive that cannot be unpacked or a
    /// description over 2 GiB.
    CNodeMapFactory(ContentKind kind, const void* data, size_t size);

    /// A new map, independent of all others. The caller disposes of it through IDestroy.
    /// \throws RuntimeException for a faulty description, naming the node or the cause.
    INodeMap* CreateNodeMap(const GenICam::gcstring& deviceName = "Device") const;

    /// A new map without nodes, owned in the same way.
    static INodeMap* CreateEmptyNodeMap();

private:
    GenICam::gcstring m_xml;
};

}  // namespace GenApi
