/*
 * Works out where a register lies, moves its bytes through a PortNode and caches them. Configure
 * gathers the parts of the address. Complete must follow before any transfer, as it sets the owner
 * that errors name, fills in missing offsets and returns the nodes on which address and length
 * depend. Read and Write then compute the address anew each time and leave it to EndTransfer
 * whether the bytes become the cache.
 */
#include "genicam/RegisterBytes.h"

namespace GenApi {

bool RegisterBytes::Configure(const Property& property) {
    // R and W are how some descriptions in the field write RO and WO.
    static constexpr GenICam::Keyword<EAccessMode> kAccessModes[] = {
        {"RW", RW}, {"RO", RO}, {"WO", WO}, {"R", RO}, {"W", WO}};
    static constexpr GenICam::Keyword<Caching> kCachings[] = {
        {"NoCache", Caching::None}, {"WriteThrough", Caching::WriteThrough}, {"WriteAround", Caching::WriteAround}};

    if (property.Is("Address")) {
        // Repeated Address elements add up: 256 and 16 give 272.
        if (__builtin_add_overflow(m_constantAddress, property.As<int64_t>(), &m_constantAddress)) {
            property.RefuseText("takes the address beyond what a 64-bit integer holds");
        }
    } else if (property.Is("pAddress")) {
        m_addressNodes.push_back(&property.TargetOfKind<Scalar<int64_t>>(Link::Needs));
    } else if (property.Is("IntSwissKnife")) {
        // A formula inside the register, which the loader has made a node of its own.
        m_addressNodes.push_back(&property.TargetOfKind<Scalar<int64_t>>(property.KeptAttribute("Name"), Link::Needs));
    } else if (property.Is("pIndex")) {
        AddIndex(property);
    } else if (property.Is("pPort")) {
        m_port = &property.TargetOfKind<PortNode>(Link::Needs);
    } else if (property.Is("AccessMode")) {
        m_declaredAccess = property.OneOf(kAccessModes);
    } else if (property.Is("Cachable")) {
        m_caching = property.OneOf(kCachings);
    } else {
        return m_length.Configure(property, "Length", Link::Needs);
    }
    return true;
}

void RegisterBytes::AddIndex(const Property& property) {
    Index index{&property.TargetOfKind<Scalar<int64_t>>(Link::Needs), {}, true};
    // Where both attributes are present, pOffset wins and Offset is not looked at.
    if (const std::string_view* const node = property.Attribute("pOffset")) {
        index.offset = Operand(property.TargetOfKind<Scalar<int64_t>>(*node, Link::Needs));
    } else if (property.Attribute("Offset") != nullptr) {
        index.offset = Operand(property.AttributeAs<int64_t>("Offset"));
    } else {
        // The Length may come later in the description, so Complete puts it in as the offset.
        index.offsetGiven = false;
    }
    m_indexes.push_back(index);
}

std::vector<BaseNode*> RegisterBytes::Complete(const BaseNode& owner) {
    m_owner = &owner;
    if (!m_length.IsGiven()) {
        owner.Refuse("it has no Length");
    }
    std::vector<BaseNode*> inputs(m_addressNodes.begin(), m_addressNodes.end());
    for (Index& index : m_indexes) {
        inputs.push_back(index.index);
        if (!index.offsetGiven) {
            // Without an offset, the indexed registers lie back to back: with a Length of 4, index
            // 3 adds 12 to the address. If a node gives the Length, that node appears in the
            // result once for each such index and once more for the Length itself.
            index.offset = m_length;
        }
        if (index.offset.Node() != nullptr) {
            inputs.push_back(index.offset.Node());
        }
    }
    if (m_length.Node() != nullptr) {
        inputs.push_back(m_length.Node());
    }
    return inputs;
}

// The sum of the constant, the address nodes and each index times its offset. A constant of 256, a
// node that reads 16 and an index of 3 with offset 4 give 284.
int64_t RegisterBytes::Address() const {
    // An address that wrapped around would reach another register than the description means.
    int64_t address = m_constantAddress;
    // The builtins store a wrapped result and go on, so one test after the loops is enough. A sum
    // that leaves the range midway is refused even if a later term would bring it back.
    bool overflows = false;
    for (Scalar<int64_t>* node : m_addressNodes) {
        overflows |= __builtin_add_overflow(address, node->Read(false), &address);
    }
    for (const Index& index : m_indexes) {
        int64_t step = 0;
        overflows |= __builtin_mul_overflow(index.index->Read(false), index.offset.Read(), &step);
        overflows |= __builtin_add_overflow(address, step, &address);
    }
    if (overflows) {
        GENICAM_THROW(OutOfRangeException, "The address of register '%s' lies beyond what a 64-bit integer holds.",
                      m_owner->Name());
    }
    return address;
}

PortNode& RegisterBytes::Port() const {
    if (m_port == nullptr) {
        GENICAM_THROW(AccessException, "Register '%s' names no port.", m_owner->Name());
    }
    return *m_port;
}

std::string RegisterBytes::Read(size_t count, size_t wholeLength, bool ignoreCache) {
    // An address or length that comes from an uncached register changes unannounced.
    const int64_t address = Address();
    // The cache holds whole registers only, so it must match in address and full length. A smaller
    // count then gets the first bytes of it.
    if (!ignoreCache && IsCached() && m_cachedAddress == address && m_cache.size() == wholeLength) {
        return m_cache.substr(0, count);
    }
    PortNode& port = Port();
    std::string bytes(count, '\0');
    // Marks the transfer as running. If the state changes before the port returns, EndTransfer
    // sees that and does not keep the bytes, which may be outdated by then.
    m_state = CacheState::InTransfer;
    port.ReadBytes(bytes.data(), address, std::ssize(bytes));
    // A read of fewer bytes than the whole register leaves no cache behind.
    EndTransfer(address, bytes, count == wholeLength && m_caching != Caching::None);
    return bytes;
}

void RegisterBytes::Write(std::string_view bytes, size_t wholeLength) {
    const int64_t address = Address();
    PortNode& port = Port();
    m_state = CacheState::InTransfer;
    port.WriteBytes(bytes.data(), address, std::ssize(bytes));
    // Only WriteThrough keeps what was written. With WriteAround the cache is dropped, and the
    // next read fetches the bytes from the port.
    EndTransfer(address, bytes, bytes.size() == wholeLength && m_caching == Caching::WriteThrough);
}

// The bytes and their address are stored before the state becomes Valid. In every other case the
// cache is dropped, since what it held from before the transfer may no longer be true.
void RegisterBytes::EndTransfer(int64_t address, std::string_view bytes, bool cacheable) {
    if (cacheable && m_state == CacheState::InTransfer) {
        m_cache = bytes;
        m_cachedAddress = address;
        m_state = CacheState::Valid;
    } else {
        DropCache();
    }
}

}  // namespace GenApi
