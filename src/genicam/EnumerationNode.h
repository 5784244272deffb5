/*
 * Declares an enumeration and the entries it chooses from. An entry pairs a fixed number with a
 * symbolic name, and the enumeration holds the current number in its operand, as a Scalar does. It
 * points to its entries in three orders: as added, by name and by value.
 */
#pragma once

#include <memory_resource>
#include <optional>
#include <string_view>
#include <vector>

#include "genicam/Scalar.h"

namespace GenApi {

/// The kind EnumEntry.
class EnumEntryNode final : public ValueNode, public IEnumEntry {
public:
    /// \p symbolic holds unless the description gives another, and must live as long as the node.
    EnumEntryNode(NodeGraph& graph, std::string_view name, std::string_view symbolic)
        : ValueNode(graph, name), m_symbolic(symbolic) {}

    gcstring ToString(bool verify, bool ignoreCache) override;
    // An entry is a constant of the description, so writing to it is refused.
    void FromString(const gcstring&, bool) override { RefuseWrite(); }
    int64_t GetValue() override { return Value(); }
    gcstring GetSymbolic() const override { return gcstring(m_symbolic); }

    bool Configure(const Property& property) override;
    void Complete() override;

    // The 0 is a mere fallback, since Complete refuses an entry without a value.
    int64_t Value() const { return m_value.value_or(0); }
    std::string_view Symbolic() const { return m_symbolic; }

private:
    // Owns no text: it views either the constructor's argument or the text kept by Configure.
    std::string_view m_symbolic;
    std::optional<int64_t> m_value;
};

/// The kind Enumeration.
class EnumerationNode final : public WithValue<Scalar<int64_t>>, public IEnumeration {
public:
    using WithValue::WithValue;

    gcstring ToString(bool verify, bool ignoreCache) override;
    void FromString(const gcstring& value, bool verify) override;
    void GetSymbolics(GenICam::gcstring_vector& symbolics) override;
    // Includes entries that are not available at present, which GetSymbolics leaves out.
    void GetEntries(node_vector& entries) override { entries.assign(m_entries.begin(), m_entries.end()); }
    IEnumeration& operator=(const gcstring& symbolic) override;
    void SetIntValue(int64_t value, bool verify) override;
    // Skips the availability check, yet still throws if the current value has no entry.
    gcstring operator*() override { return ToString(false, false); }
    int64_t GetIntValue(bool verify, bool ignoreCache) override;
    // Null if there is no such name; a result may be unavailable.
    IEnumEntry* GetEntryByName(const gcstring& symbolic) override { return FindSymbolic(symbolic); }
    IEnumEntry* GetEntry(int64_t intValue) override { return FindValue(intValue); }
    IEnumEntry* GetCurrentEntry(bool verify, bool ignoreCache) override;
    IEnumeration* AsEnumeration() override { return this; }

    void AddEntry(EnumEntryNode& entry);
    bool Configure(const Property& property) override;
    void Complete() override;

    // Gives the bare number without looking for an entry; ReadChecked adds that on request.
    int64_t Read(bool ignoreCache) override { return m_value.Read(ignoreCache); }
    void Write(int64_t value, bool verify) override;

private:
    EnumEntryNode* FindSymbolic(std::string_view symbolic) const;
    EnumEntryNode* FindValue(int64_t value) const;
    int64_t ReadChecked(bool verify, bool ignoreCache);
    void Choose(const EnumEntryNode& entry, bool verify);
    void RequireAvailable(const EnumEntryNode& entry) const;
    /// The entry of a value that was read. \throws RuntimeException if there is none.
    const EnumEntryNode& EntryOfCurrent(int64_t value) const;

    // Made while loading, and kept where the graph keeps its nodes.
    std::pmr::vector<EnumEntryNode*> m_entries{&Graph().Arena()};
    // Filled by Complete, so FindSymbolic finds nothing before then, nor an entry added
    // afterwards. Names in it are unique.
    std::pmr::vector<EnumEntryNode*> m_bySymbolic{&Graph().Arena()};
    // Unlike names, values may repeat here; the lower index then comes first.
    std::pmr::vector<EnumEntryNode*> m_byValue{&Graph().Arena()};
};

}  // namespace GenApi
