#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "genicam/PortNode.h"
#include "genicam/Scalar.h"

namespace GenApi {

/// Where a register lies, and its cache. Bytes travel in a std::string, which holds a number without allocating.
class RegisterBytes {
public:
    static constexpr int64_t kMaxLength = int64_t{16} << 20;

    /// Takes the properties that all registers have.
    bool Configure(const Property& property);
    /// Refuses a register without a length. Returns the nodes that give its address and length.
    std::vector<BaseNode*> Complete(const BaseNode& owner);

    /// A register that names no port cannot be reached: it is not implemented.
    EAccessMode Access() const { return m_port != nullptr ? Combine(m_declaredAccess, m_port->Access()) : NI; }
    /// What the description says, whatever the port allows now.
    EAccessMode DeclaredAccess() const { return m_declaredAccess; }
    bool SwapsEndianess() const { return m_port != nullptr && m_port->SwapsEndianess(); }
    int64_t Address() const;
    /// The port and the address, where no other node moves the register.
    std::optional<std::pair<const PortNode*, int64_t>> FixedPlace() const {
        if (m_port == nullptr || !m_addressNodes.empty() || !m_indexes.empty()) {
            return std::nullopt;
        }
        return std::pair<const PortNode*, int64_t>(m_port, m_constantAddress);
    }
    /// Not checked.
    const Operand<int64_t>& Length() const { return m_length; }

    /// These two transfer the first bytes of the register, which has \p wholeLength. Only all of them are cached.
    std::string Read(size_t count, size_t wholeLength, bool ignoreCache);
    void Write(std::string_view bytes, size_t wholeLength);

    bool IsCached() const { return m_state == CacheState::Valid; }
    void DropCache() { m_state = CacheState::Empty; }

private:
    enum class Caching { None, WriteThrough, WriteAround };
    // InTransfer lets a port invalidate the very register that it is serving.
    enum class CacheState { Empty, InTransfer, Valid };

    /// A pIndex: the address moves by the index times the offset, which is the length unless given.
    struct Index {
        Scalar<int64_t>* index;
        Operand<int64_t> offset;
        bool offsetGiven;
    };

    void AddIndex(const Property& property);
    /// \throws AccessException where the register names no port, for a node that reads it without asking.
    PortNode& Port() const;
    void EndTransfer(int64_t address, std::string_view bytes, bool cacheable);

    const BaseNode* m_owner = nullptr;
    PortNode* m_port = nullptr;
    int64_t m_constantAddress = 0;
    std::vector<Scalar<int64_t>*> m_addressNodes;  // added to the constant
    std::vector<Index> m_indexes;
    Operand<int64_t> m_length;
    EAccessMode m_declaredAccess = RO;
    Caching m_caching = Caching::WriteThrough;

    // Guarded by the graph's lock; unchecked, for the reason given in BaseNode.
    CacheState m_state = CacheState::Empty;
    int64_t m_cachedAddress = 0;
    std::string m_cache;
};

}  // namespace GenApi
