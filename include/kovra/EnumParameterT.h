#pragma once

#include <cstddef>

#include <kovra/EnumParameter.h>

namespace Kovra {

// The typed GetValue() hides the untyped one on purpose: with both in view a call without arguments is ambiguous.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"

/// An enumeration parameter whose values are those of the enumeration type \p E. The operations that take a symbolic
/// name stay available; ToString() reads the value as one.
///
/// Values and entries are matched by name. The numbers that the node map gives its entries play no part.
template <class E>
class IEnumParameterT : public virtual IEnumerationEx {
public:
    using GenApi::IEnumeration::GetEntry;
    using IEnumerationEx::CanSetValue;
    using IEnumerationEx::GetValueOrDefault;
    using IEnumerationEx::SetValue;
    using IEnumerationEx::TrySetValue;
    using IEnumerationEx::operator=;

    /// \throws AccessException if \p value is none of the enumerators.
    virtual void SetValue(E value, bool verify = true) = 0;

    /// These two test the node with IsWritable() and IsReadable(), so they also decline if its access mode cannot be
    /// found out. What the write or the read throws passes through.
    virtual bool TrySetValue(E value) = 0;
    virtual E GetValueOrDefault(E defaultValue) = 0;

    /// Whether the node is writable and has an available entry for \p value.
    virtual bool CanSetValue(E value) = 0;

    /// A verified SetValue().
    virtual IEnumParameterT& operator=(E value) = 0;

    /// \throws AccessException if \p E has no enumerator for the node's current entry.
    virtual E GetValue(bool verify = false, bool ignoreCache = false) = 0;
    virtual E operator()() = 0;

    /// Null if the node has no entry for \p value.
    virtual GenApi::IEnumEntry* GetEntry(E value) = 0;
};

/// Implements IEnumParameterT for an enumeration type whose values count up from 0. A derived class supplies the
/// names of the values. An object starts unattached.
template <class E>
class CEnumParameterT : public CEnumParameter, public virtual IEnumParameterT<E> {
public:
    CEnumParameterT() = default;
    CEnumParameterT(const CEnumParameterT&) = delete;
    CEnumParameterT& operator=(const CEnumParameterT&) = delete;

    using GenApi::IEnumeration::GetEntry;
    using IEnumerationEx::CanSetValue;
    using IEnumerationEx::GetValueOrDefault;
    using IEnumerationEx::SetValue;
    using IEnumerationEx::TrySetValue;
    using IEnumerationEx::operator=;

    /// The names of the values of \p E. The table must outlive the object.
    virtual const Table_t& GetTable() const = 0;

    void SetValue(E value, bool verify = true) override {
        CEnumParameter::SetValue(GetTable(), static_cast<size_t>(value), verify);
    }

    bool TrySetValue(E value) override {
        if (!IsWritable() || !CanSetValue(value)) {
            return false;
        }
        SetValue(value);
        return true;
    }

    E GetValueOrDefault(E defaultValue) override { return IsReadable() ? GetValue() : defaultValue; }

    bool CanSetValue(E value) override { return CEnumParameter::CanSetValue(GetTable(), static_cast<size_t>(value)); }

    CEnumParameterT& operator=(E value) override {
        SetValue(value);
        return *this;
    }

    E GetValue(bool verify = false, bool ignoreCache = false) override {
        return static_cast<E>(CEnumParameter::GetValue(GetTable(), verify, ignoreCache));
    }

    E operator()() override { return GetValue(); }

    GenApi::IEnumEntry* GetEntry(E value) override {
        return CEnumParameter::GetEntry(GetTable(), static_cast<size_t>(value));
    }
};

#pragma GCC diagnostic pop

}  // namespace Kovra
