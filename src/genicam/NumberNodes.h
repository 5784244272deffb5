#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "genicam/Scalar.h"

namespace GenApi {

/// What integers and floats share: limits, increment, valid values and presentation. Where the description leaves
/// one of them out, that of the value source holds. Derived classes say where the value is kept.
template <class T, class Interface>
class NumberNode : public Scalar<T>, public Interface {
public:
    using Scalar<T>::Scalar;

    void SetValue(T value, bool verify) final;
    Interface& operator=(T value) final;
    T GetValue(bool verify, bool ignoreCache) final;
    T operator()() final { return GetValue(false, false); }
    T operator*() final { return GetValue(false, false); }
    T GetMin() final;
    T GetMax() final;
    EIncMode GetIncMode() final;
    T GetInc() final;
    std::vector<T> GetListOfValidValues(bool bounded) final;
    ERepresentation GetRepresentation() final;
    void ImposeMin(T value) final { Impose(m_imposed.min, value); }
    void ImposeMax(T value) final { Impose(m_imposed.max, value); }

    bool Configure(const Property& property) override;
    void Complete() override;

    void Write(T value, bool verify) final;
    Range<T> Limits() final;
    std::optional<T> Increment() final;

protected:
    /// Keeps \p value, and announces the change.
    virtual void Store(T value, bool verify) = 0;
    /// What the place where the value is kept can hold.
    virtual Range<T> StorageLimits() { return {}; }
    virtual std::optional<T> StorageIncrement() { return std::nullopt; }
    /// Whether the value source holds this node's value as it is, so that its unit and valid values hold too.
    virtual bool HoldsSourceValue() const { return true; }

    std::string_view Unit() const;
    void CheckRange(T value, const Range<T>& range) const {
        if (!range.Contains(value)) {
            RefuseOutOfRange(value, range);
        }
    }

private:
    void Check(T value);
    void Impose(T& limit, T value);
    T ReadLimit(const Operand<T>& limit) const;
    // Every verified write checks its value: the refusals stand apart, so that the checks stay small.
    [[noreturn]] void RefuseOutOfRange(T value, const Range<T>& range) const;
    [[noreturn]] void RefuseUnreadableLimit(const BaseNode& node) const;
    const std::vector<T>& ValidValues() const;

    Operand<T> m_min;
    Operand<T> m_max;
    Operand<T> m_increment;
    std::vector<T> m_validValues;  // ascending
    std::optional<ERepresentation> m_representation;
    std::string_view m_unit;
    NumberNode* m_sourceOfSameType = nullptr;
    Range<T> m_imposed;  // guarded by the graph's lock; unchecked (see BaseNode)
};

extern template class NumberNode<int64_t, IInteger>;
extern template class NumberNode<double, IFloat>;

/// Any node that offers IInteger.
class IntegerNode : public NumberNode<int64_t, IInteger> {
public:
    using NumberNode::NumberNode;

    gcstring ToString(bool verify, bool ignoreCache) final;
    void FromString(const gcstring& value, bool verify) final;
    gcstring GetUnit() final { return gcstring(Unit()); }
    IInteger* AsInteger() final { return this; }
};

/// Any node that offers IFloat.
class FloatNode : public NumberNode<double, IFloat> {
public:
    using NumberNode::NumberNode;

    gcstring ToString(bool verify, bool ignoreCache) final;
    void FromString(const gcstring& value, bool verify) final;
    bool HasInc() final { return GetIncMode() == IncMode_Fixed; }
    gcstring GetUnit() const final { return gcstring(Unit()); }
    EDisplayNotation GetDisplayNotation() const final { return m_notation; }
    int64_t GetDisplayPrecision() const final { return m_precision; }
    IFloat* AsFloat() final { return this; }

    bool Configure(const Property& property) override;

private:
    EDisplayNotation m_notation = DisplayNotation_Automatic;
    int m_precision = 6;
};

/// The kinds Integer and Float: the value is the node's own, or that of another node, or one of several that an
/// index node picks (pIndex), with a default for the indexes that the description does not list.
template <class Base, class T>
class PlainNumber final : public WithValue<Base, T> {
public:
    using WithValue<Base, T>::WithValue;

    bool Configure(const Property& property) override;
    T Read(bool ignoreCache) override { return Chosen(ignoreCache).Read(ignoreCache); }
    bool IsCached() const override;

private:
    struct Indexed {
        int64_t index;
        Operand<T> value;
    };

    /// That of the value that the index picks now.
    EAccessMode OutsideAccess() const override;
    void Store(T value, bool verify) override { this->Assign(Chosen(false), value, verify); }
    Range<T> StorageLimits() override { return Chosen(false).Limits(); }
    std::optional<T> StorageIncrement() override { return Chosen(false).Increment(); }
    /// Where the value lies now. Without an index, that is m_value.
    Operand<T>& Chosen(bool ignoreCache) {
        // Most nodes have no index, and every read passes here.
        if (m_index == nullptr) {
            return this->m_value;
        }
        const std::optional<size_t> picked = Picked(ignoreCache);
        return picked ? m_indexed[*picked].value : this->m_value;
    }
    /// Which of m_indexed the index picks; none for m_value.
    std::optional<size_t> Picked(bool ignoreCache) const;
    bool ConfigureIndexed(const Property& property);

    Scalar<int64_t>* m_index = nullptr;
    std::pmr::vector<Indexed> m_indexed{&this->Graph().Arena()};  // in the order of the description
};

extern template class PlainNumber<IntegerNode, int64_t>;
extern template class PlainNumber<FloatNode, double>;

}  // namespace GenApi
