#pragma once

#include <cstddef>
#include <cstdint>

#include <genicam/Export.h>
#include <kovra/Parameter.h>

namespace Kovra {

// The typed enumerations hide GetValue() on purpose, and GCC reports that here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"

/// What an enumeration parameter offers beyond its node's interface. A value is the symbolic name of an entry; it can
/// be set if the node is writable and the entry is available. A value list ends with a null pointer.
/// Every write is verified.
class KOVRA_API IEnumerationEx : public virtual GenApi::IEnumeration, public virtual IValueEx {
public:
    using GenApi::IEnumeration::operator=;
    void operator=(const GenApi::IEnumeration&) = delete;

    /// The value, if it is readable.
    virtual gcstring GetValueOrDefault(const gcstring& defaultValue) = 0;

    /// Does what SetValue() does with the list, if the node is writable. So it throws, and does not answer false, if
    /// the node is writable but none of the values can be set.
    /// \throws InvalidArgumentException for a null list, even if the parameter is unattached.
    virtual bool TrySetValue(const char** valueList) = 0;

    /// Writes \p value if it can be set.
    virtual bool TrySetValue(const gcstring& value) = 0;

    /// Writes \p value. The node throws if it cannot be set.
    virtual void SetValue(const gcstring& value) = 0;

    /// Writes the first value of the list that can be set.
    /// \throws AccessException if there is none, InvalidArgumentException for a null list.
    virtual void SetValue(const char** valueList) = 0;

    /// Never throws: it answers false if an access mode cannot be found out.
    virtual bool CanSetValue(const gcstring& value) = 0;

    /// The symbolic name of the current entry.
    virtual gcstring GetValue() = 0;

    /// These replace the content of \p values with the entries that are available now, or with all that are
    /// implemented, in the node's order. Whether the node itself is writable plays no part.
    virtual void GetSettableValues(gcstring_vector& values) = 0;
    virtual void GetAllValues(gcstring_vector& values) = 0;

    /// An entry as a parameter, for its texts and its access mode. It is unattached if there is no such entry.
    virtual CParameter GetEntryByNameAsParameter(const gcstring& value) = 0;
    virtual CParameter GetCurrentEntryAsParameter() = 0;
};

/// A parameter for an enumeration node. It is constructed, attached and copied like a CParameter.
class KOVRA_API CEnumParameter : public virtual IEnumerationEx,
                                 public TTypedParameter<CEnumParameter, GenApi::IEnumeration> {
public:
    /// One symbolic name of a Table_t.
    struct TableEntry_t {
        const char* name;
        size_t size;  ///< The length of the name plus one.
    };

    /// The symbolic names of an enumeration type: entry i names the value i. It does not own the entries.
    struct Table_t {
        const TableEntry_t* entries;
        size_t count;
    };

    KOVRA_PARAMETER_CONSTRUCTORS(CEnumParameter, GenApi::IEnumeration);

    void GetSymbolics(gcstring_vector& symbolics) override;
    void GetEntries(GenApi::node_vector& entries) override;
    GenApi::IEnumeration& operator=(const gcstring& value) override;
    void SetIntValue(int64_t value, bool verify = true) override;
    gcstring operator*() override;
    int64_t GetIntValue(bool verify = false, bool ignoreCache = false) override;
    GenApi::IEnumEntry* GetEntryByName(const gcstring& symbolic) override;
    GenApi::IEnumEntry* GetEntry(int64_t intValue) override;
    GenApi::IEnumEntry* GetCurrentEntry(bool verify = false, bool ignoreCache = false) override;

    gcstring GetValueOrDefault(const gcstring& defaultValue) override;
    bool TrySetValue(const char** valueList) override;
    bool TrySetValue(const gcstring& value) override;
    void SetValue(const gcstring& value) override;
    void SetValue(const char** valueList) override;
    bool CanSetValue(const gcstring& value) override;
    gcstring GetValue() override;
    void GetSettableValues(gcstring_vector& values) override;
    void GetAllValues(gcstring_vector& values) override;
    CParameter GetEntryByNameAsParameter(const gcstring& value) override;
    CParameter GetCurrentEntryAsParameter() override;

protected:
    /// The position in \p table of the current entry's name.
    /// \throws AccessException if the table lacks that name.
    size_t GetValue(const Table_t& table, bool verify, bool ignoreCache);

    /// Writes the name at \p index.
    /// \throws AccessException if \p index lies outside the table.
    void SetValue(const Table_t& table, size_t index, bool verify);

    /// These answer false and null if \p index lies outside the table. They let the node's exceptions pass.
    bool CanSetValue(const Table_t& table, size_t index);
    GenApi::IEnumEntry* GetEntry(const Table_t& table, size_t index);

private:
    friend TTypedParameter;
    static constexpr const char* kClassName = "CEnumParameter";

    bool IsSettable(const gcstring& value);
};

#pragma GCC diagnostic pop

}  // namespace Kovra
