/*
 * Maps between an enumeration's integer and its entries, by value and by symbolic name. AddEntry
 * and Configure run first; Complete then builds two sorted indexes, on which the later lookups
 * rely. Reads go through ReadChecked, which checks the entry only on request, while writes by name
 * or by number find their entry first and meet in Choose.
 */
#include "genicam/EnumerationNode.h"

#include <algorithm>
#include <cinttypes>
#include <utility>

namespace GenApi {
namespace {

// Binary search, so entries must already be sorted by the same keyOf. lower_bound yields the first
// entry not below the key, which need not match: among the values 1 and 3, a search for 2 lands on
// 3, and the comparison turns that into null.
template <class Key, class Projection>
EnumEntryNode* FindSorted(const std::pmr::vector<EnumEntryNode*>& entries, const Key& key, Projection keyOf) {
    const auto found = std::ranges::lower_bound(entries, key, {}, keyOf);
    return found != entries.end() && keyOf(*found) == key ? *found : nullptr;
}

// The length comes first because it is cheaper to compare than the text.
std::pair<size_t, std::string_view> SortKey(std::string_view symbolic) { return {symbolic.size(), symbolic}; }

// Sorting and searching must share this key. It does not give alphabetical order: \"Off\" comes
// before \"Auto\", as 3 is less than 4.
constexpr auto kSymbolicOf = [](const EnumEntryNode* entry) { return SortKey(entry->Symbolic()); };
constexpr auto kValueOf = [](const EnumEntryNode* entry) { return entry->Value(); };

}  // namespace

bool EnumEntryNode::Configure(const Property& property) {
    if (property.Is("Value")) {
        m_value = property.As<int64_t>();
    } else if (property.Is("Symbolic")) {
        m_symbolic = property.KeptText();
    } else {
        return ValueNode::Configure(property);
    }
    return true;
}

void EnumEntryNode::Complete() {
    // Checked here because Value() gives 0 for a missing number, which could not be told from a
    // real 0 later.
    if (!m_value) {
        Refuse("it has no Value");
    }
    LimitAccess(RO);
}

gcstring EnumEntryNode::ToString(bool /*verify*/, bool /*ignoreCache*/) {
    const Reading reading(*this);
    return GetSymbolic();
}

void EnumerationNode::AddEntry(EnumEntryNode& entry) {
    m_entries.push_back(&entry);
    // The enumeration depends on its entries because their access decides which values it offers
    // and accepts.
    entry.AddDependant(*this);
}

bool EnumerationNode::Configure(const Property& property) {
    // Entries are nodes, which the loader has made already.
    return property.Is("EnumEntry") || WithValue::Configure(property);
}

void EnumerationNode::Complete() {
    // The indexes are copies, so m_entries keeps the order in which entries were added, which the
    // listings show.
    m_bySymbolic = m_entries;
    std::ranges::sort(m_bySymbolic, {}, kSymbolicOf);
    // After sorting, equal names are neighbours, so one pass over adjacent pairs finds a
    // duplicate.
    if (const auto twin = std::ranges::adjacent_find(m_bySymbolic, {}, kSymbolicOf); twin != m_bySymbolic.end()) {
        Refuse("its symbolic name '%s' is used twice", (*twin)->GetSymbolic().c_str());
    }
    // Of two entries with one value, the one described first is found.
    m_byValue = m_entries;
    // The index breaks ties, as the sort itself is not stable: of two entries with value 5 and
    // indexes 2 and 7, the search meets 2 first.
    std::ranges::sort(m_byValue, {}, [](auto* entry) { return std::pair(entry->Value(), entry->Index()); });
}

EnumEntryNode* EnumerationNode::FindSymbolic(std::string_view symbolic) const {
    return FindSorted(m_bySymbolic, SortKey(symbolic), kSymbolicOf);
}

EnumEntryNode* EnumerationNode::FindValue(int64_t value) const { return FindSorted(m_byValue, value, kValueOf); }

const EnumEntryNode& EnumerationNode::EntryOfCurrent(int64_t value) const {
    const EnumEntryNode* const entry = FindValue(value);
    if (entry == nullptr) {
        GENICAM_THROW(RuntimeException, "Node '%s' holds the value %" PRId64 ", for which it has no entry.", Name(),
                      value);
    }
    return *entry;
}

void EnumerationNode::RequireAvailable(const EnumEntryNode& entry) const {
    if (!IsAvailable(entry.Access())) {
        GENICAM_THROW(AccessException, "Entry '%s' of node '%s' is not available.", entry.GetSymbolic().c_str(),
                      Name());
    }
}

void EnumerationNode::GetSymbolics(GenICam::gcstring_vector& symbolics) {
    const Operation operation(Graph());
    symbolics.clear();
    for (const EnumEntryNode* entry : m_entries) {
        if (IsAvailable(entry->Access())) {
            symbolics.emplace_back(entry->Symbolic());
        }
    }
}

int64_t EnumerationNode::ReadChecked(bool verify, bool ignoreCache) {
    const int64_t value = Read(ignoreCache);
    // Without verify the number is returned as it is, even if no entry has it.
    if (verify) {
        RequireAvailable(EntryOfCurrent(value));
    }
    return value;
}

int64_t EnumerationNode::GetIntValue(bool verify, bool ignoreCache) {
    const Reading reading(*this);
    return ReadChecked(verify, ignoreCache);
}

IEnumEntry* EnumerationNode::GetCurrentEntry(bool verify, bool ignoreCache) {
    const Reading reading(*this);
    // Null is possible only without verify; otherwise ReadChecked has already thrown for a value
    // that has no entry.
    return FindValue(ReadChecked(verify, ignoreCache));
}

gcstring EnumerationNode::ToString(bool verify, bool ignoreCache) {
    const Reading reading(*this);
    // The text needs an entry, so an unknown value throws here even when verify is false.
    return EntryOfCurrent(ReadChecked(verify, ignoreCache)).GetSymbolic();
}

void EnumerationNode::FromString(const gcstring& value, bool verify) {
    const Writing writing(*this, verify);
    const EnumEntryNode* const entry = FindSymbolic(value);
    if (entry == nullptr) {
        RefuseValueText(value);
    }
    Choose(*entry, verify);
}

IEnumeration& EnumerationNode::operator=(const gcstring& symbolic) {
    FromString(symbolic, true);
    return *this;
}

void EnumerationNode::SetIntValue(int64_t value, bool verify) {
    const Writing writing(*this, verify);
    Write(value, verify);
}

void EnumerationNode::Write(int64_t value, bool verify) {
    const EnumEntryNode* const entry = FindValue(value);
    // Refused whatever verify says. The code below relies on RefuseValueText not returning, as it
    // dereferences the entry.
    if (entry == nullptr) {
        RefuseValueText(std::to_string(value));
    }
    Choose(*entry, verify);
}

void EnumerationNode::Choose(const EnumEntryNode& entry, bool verify) {
    // Turning verify off skips the availability check but not the search for an entry.
    if (verify) {
        RequireAvailable(entry);
    }
    Assign(m_value, entry.Value(), verify);
}

}  // namespace GenApi
