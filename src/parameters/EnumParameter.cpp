/*
 * Gives access to an enumeration node by symbolic name, by integer value or by index into a
 * caller's table of names. Most methods forward to the node obtained through Attached; the checked
 * ones share IsSettable, which combines write access with the availability of the entry. Setting
 * from a list tries the names in turn, and the table methods turn an index into a name and back.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include <genicam/Pointer.h>
#include <kovra/EnumParameter.h>

#include "parameters/ParameterConstructors.h"

namespace Kovra {
namespace {

void RequireList(const char** valueList) {
    if (valueList == nullptr) {
        GENICAM_THROW(InvalidArgumentException, "The passed parameter list must not be NULL.");
    }
}

// Replaces the former contents of values with the names of those entries whose access mode passes
// keep, in the order in which the node reports them.
void ListEntries(GenApi::IEnumeration& node, bool (*keep)(GenApi::EAccessMode), gcstring_vector& values) {
    values.clear();
    GenApi::node_vector entries;
    node.GetEntries(entries);
    for (GenApi::INode* entry : entries) {
        if (entry != nullptr && keep(entry->GetAccessMode())) {
            values.push_back(GenApi::CEnumEntryPtr(entry)->GetSymbolic());
        }
    }
}

// Backwards, because the names of one enumeration tend to begin alike.
bool Names(const CEnumParameter::TableEntry_t& entry, const char* name, size_t length) {
    // The table's size includes the terminating null, so "Off" with length 3 matches only an entry
    // of size 4. Comparing the sizes first also keeps the backward comparison inside both strings.
    // An empty name matches nothing.
    return entry.size == length + 1 && length > 0 &&
           std::equal(std::reverse_iterator(name + length), std::reverse_iterator(name),
                      std::reverse_iterator(entry.name + length));
}

}  // namespace

KOVRA_DEFINE_PARAMETER_CONSTRUCTORS(CEnumParameter, GenApi::IEnumeration);

void CEnumParameter::GetSymbolics(gcstring_vector& symbolics) { Attached("GetSymbolics").GetSymbolics(symbolics); }
void CEnumParameter::GetEntries(GenApi::node_vector& entries) { Attached("GetEntries").GetEntries(entries); }

GenApi::IEnumeration& CEnumParameter::operator=(const gcstring& value) {
    Attached("operator =") = value;
    return *this;
}

void CEnumParameter::SetIntValue(int64_t value, bool verify) { Attached("SetIntValue").SetIntValue(value, verify); }
gcstring CEnumParameter::operator*() { return *Attached("operator *"); }

int64_t CEnumParameter::GetIntValue(bool verify, bool ignoreCache) {
    return Attached("GetIntValue").GetIntValue(verify, ignoreCache);
}

GenApi::IEnumEntry* CEnumParameter::GetEntryByName(const gcstring& symbolic) {
    return Attached("GetEntryByName").GetEntryByName(symbolic);
}

GenApi::IEnumEntry* CEnumParameter::GetEntry(int64_t intValue) { return Attached("GetEntry").GetEntry(intValue); }

GenApi::IEnumEntry* CEnumParameter::GetCurrentEntry(bool verify, bool ignoreCache) {
    return Attached("GetCurrentEntry").GetCurrentEntry(verify, ignoreCache);
}

gcstring CEnumParameter::GetValueOrDefault(const gcstring& defaultValue) {
    return AllowsReading() ? GetValue() : defaultValue;
}

bool CEnumParameter::TrySetValue(const char** valueList) {
    // Checked before the access mode, so a null list is reported even when the parameter is not
    // writable.
    RequireList(valueList);
    return RunIf(AllowsWriting(), [&] { SetValue(valueList); });
}

bool CEnumParameter::TrySetValue(const gcstring& value) {
    return RunIf(IsSettable(value), [&] { SetValue(value); });
}

void CEnumParameter::SetValue(const gcstring& value) { Attached("SetValue").FromString(value); }

void CEnumParameter::SetValue(const char** valueList) {
    RequireList(valueList);
    GenApi::IEnumeration& node = Attached("SetValue");
    // A null pointer ends the list, and the first settable name wins: with {"Mono12", "Mono8",
    // nullptr} and Mono12 not available, Mono8 is set and the rest is ignored. Each element is a
    // single string, so the call picks the overload for one name, not this list again.
    for (const char** value = valueList; *value != nullptr; ++value) {
        if (TrySetValue(*value)) {
            return;
        }
    }
    GENICAM_THROW(AccessException, "Invalid enumeration values passed for %s.", node.GetNode()->GetName().c_str());
}

// Any exception during the check counts as "cannot be set", so this never throws.
bool CEnumParameter::CanSetValue(const gcstring& value) {
    try {
        return IsSettable(value);
    } catch (...) {
        return false;
    }
}

gcstring CEnumParameter::GetValue() { return Attached("GetValue").ToString(); }

void CEnumParameter::GetSettableValues(gcstring_vector& values) {
    ListEntries(Attached("GetSettableValues"), GenApi::IsAvailable, values);
}

// Includes entries that are implemented but not available at present, which GetSettableValues
// leaves out.
void CEnumParameter::GetAllValues(gcstring_vector& values) {
    ListEntries(Attached("GetAllValues"), GenApi::IsImplemented, values);
}

CParameter CEnumParameter::GetEntryByNameAsParameter(const gcstring& value) {
    return CParameter(Attached("GetEntryByNameAsParameter").GetEntryByName(value));
}

CParameter CEnumParameter::GetCurrentEntryAsParameter() {
    return CParameter(Attached("GetCurrentEntryAsParameter").GetCurrentEntry());
}

// Finds the table index of the current entry by comparing names, not integer values. A current
// entry that the table does not list is an error, since no index could stand for it.
size_t CEnumParameter::GetValue(const Table_t& table, bool verify, bool ignoreCache) {
    GenApi::IEnumEntry* current = GetCurrentEntry(verify, ignoreCache);
    if (current == nullptr) {
        GENICAM_THROW(RuntimeException, "Internal error. GetCurrentEntry returned NULL.");
    }
    const gcstring name = current->GetSymbolic();
    for (size_t index = 0; index < table.count; ++index) {
        if (Names(table.entries[index], name.c_str(), name.length())) {
            return index;
        }
    }
    GENICAM_THROW(AccessException, "EnumEntry %s not found in table.", name.c_str());
}

void CEnumParameter::SetValue(const Table_t& table, size_t index, bool verify) {
    // A negative value converted to size_t becomes huge and is caught here too. For an empty table
    // the message gives 0 as the upper end, because 0 - 1 would wrap around.
    if (index >= table.count) {
        // As an int, so that a negative enumeration value shows as it was passed.
        GENICAM_THROW(AccessException, "Enum index %d is invalid. Valid values range from 0 to %zu",
                      static_cast<int>(index), table.count > 0 ? table.count - 1 : 0);
    }
    FromString(table.entries[index].name, verify);
}

bool CEnumParameter::CanSetValue(const Table_t& table, size_t index) {
    // The index must be tested first, as the entry is read only if it lies within the table.
    return index < table.count && IsSettable(table.entries[index].name);
}

GenApi::IEnumEntry* CEnumParameter::GetEntry(const Table_t& table, size_t index) {
    return index < table.count ? GetEntryByName(table.entries[index].name) : nullptr;
}

bool CEnumParameter::IsSettable(const gcstring& value) {
    // Without write access the entry is not looked up at all.
    return AllowsWriting() && GenApi::IsAvailable(GetEntryByName(value));
}

}  // namespace Kovra
