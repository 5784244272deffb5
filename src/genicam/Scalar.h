#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include "genicam/BaseNode.h"
#include "genicam/Property.h"

namespace GenApi {

/// Both ends included.
template <class T>
struct Range {
    T min = std::numeric_limits<T>::lowest();
    T max = std::numeric_limits<T>::max();

    /// False for a value that is not a number.
    bool Contains(T value) const { return value >= min && value <= max; }
};

/// A node that others can refer to for a number. \p T is int64_t or double.
template <class T>
class Scalar : public ValueNode {
public:
    using ValueNode::ValueNode;

    /// Neither looks at the access mode: that of the node on top has covered it.
    virtual T Read(bool ignoreCache) = 0;
    virtual void Write(T value, bool verify) = 0;

    virtual Range<T> Limits() { return {}; }
    virtual std::optional<T> Increment() { return std::nullopt; }
};

/// A number in a description: a constant, or the value of another node. A float may come from an integer node, and
/// an integer from a float node, rounded to the nearest.
template <class T>
class Operand {
public:
    Operand() = default;
    explicit Operand(T constant) : m_constant(constant) {}
    explicit Operand(Scalar<T>& node) : m_node(&node), m_given(true) {}

    /// Takes \p property if it gives \p name, as a constant or by reference.
    bool Configure(const Property& property, std::string_view name, Link link) {
        if (property.Is(name)) {
            m_constant = property.As<T>();
        } else if (property.RefersFor(name)) {
            ReferTo(property, link);
        } else {
            return false;
        }
        m_given = true;
        return true;
    }

    bool IsGiven() const { return m_given; }
    /// Null for a constant.
    BaseNode* Node() const { return m_node != nullptr ? static_cast<BaseNode*>(m_node) : m_other; }

    T Read(bool ignoreCache = false) const {
        if (m_node != nullptr) {
            return m_node->Read(ignoreCache);
        }
        return m_other != nullptr ? Converted<T>(*m_other, m_other->Read(ignoreCache)) : m_constant;
    }

    /// Writes the node referred to, or else the constant, which then is a change of \p owner.
    void Write(BaseNode& owner, T value, bool verify) {
        if (m_node != nullptr) {
            m_node->Write(value, verify);
        } else if (m_other != nullptr) {
            m_other->Write(Converted<Other>(owner, value), verify);
        } else {
            m_constant = value;
            owner.Changed();
        }
    }

    Range<T> Limits() const {
        if (m_other != nullptr) {
            const Range<Other> limits = m_other->Limits();
            if constexpr (kIsFloat) {
                return {static_cast<T>(limits.min), static_cast<T>(limits.max)};
            } else {
                // The integers that lie within the float's limits; a limit that is not a number is none.
                const Range<T> none;
                return {std::isnan(limits.min) ? none.min : Clamped(std::ceil(limits.min)),
                        std::isnan(limits.max) ? none.max : Clamped(std::floor(limits.max))};
            }
        }
        return m_node != nullptr ? m_node->Limits() : Range<T>();
    }

    std::optional<T> Increment() const {
        if constexpr (kIsFloat) {
            if (m_other != nullptr) {
                const std::optional<int64_t> increment = m_other->Increment();
                return increment ? std::optional<T>(static_cast<T>(*increment)) : std::nullopt;
            }
        }
        return m_node != nullptr ? m_node->Increment() : std::nullopt;
    }

private:
    static constexpr bool kIsFloat = std::is_floating_point_v<T>;
    using Other = std::conditional_t<kIsFloat, int64_t, double>;

    void ReferTo(const Property& property, Link link) {
        BaseNode& target = property.Target(link);
        m_node = dynamic_cast<Scalar<T>*>(&target);
        m_other = m_node == nullptr ? dynamic_cast<Scalar<Other>*>(&target) : nullptr;
        if (Node() == nullptr) {
            property.RefuseKind();
        }
    }

    /// \p value as a \p To, for \p node.
    template <class To, class From>
    static To Converted(const BaseNode& node, From value) {
        if constexpr (std::is_floating_point_v<To>) {
            return static_cast<To>(value);
        } else {
            return Rounded(node, value);
        }
    }

    static int64_t Rounded(const BaseNode& node, double value) {
        if (!Range<double>{-0x1p63, 0x1p63}.Contains(value)) {
            GENICAM_THROW(OutOfRangeException, "Node '%s' cannot store %g in an integer.", node.Name(), value);
        }
        return Clamped(std::round(value));
    }

    /// A whole number, or an infinity, as the nearest integer.
    static int64_t Clamped(double value) {
        // 2^63 is what the largest integer reads as.
        if (value >= 0x1p63) {
            return std::numeric_limits<int64_t>::max();
        }
        return value < -0x1p63 ? std::numeric_limits<int64_t>::min() : static_cast<int64_t>(value);
    }

    Scalar<T>* m_node = nullptr;
    Scalar<Other>* m_other = nullptr;  // only where a number refers to a node of the other type
    T m_constant{};
    bool m_given = false;
};

/// Adds to \p Base the value that a description gives as Value or pValue, and the nodes that each write copies the
/// value into (pValueCopy).
template <class Base, class T = int64_t>
class WithValue : public Base {
public:
    using Base::Base;

    bool Configure(const Property& property) override {
        if (property.Is("pValueCopy")) {
            m_copies.emplace_back().Configure(property, "ValueCopy", Link::Writes);
            return true;
        }
        if (!m_value.Configure(property, "Value", Link::Needs)) {
            return Base::Configure(property);
        }
        if (BaseNode* const source = m_value.Node()) {
            this->SetValueSource(*source);
        }
        return true;
    }

protected:
    /// Writes \p value into \p target, which is m_value or takes its place, and into the copies.
    void Assign(Operand<T>& target, T value, bool verify) {
        // Few nodes have copies, and every write passes here.
        if (!m_copies.empty()) {
            CheckCopies(value, verify);
        }
        target.Write(*this, value, verify);
        for (Operand<T>& copy : m_copies) {
            copy.Write(*this, value, verify);
        }
        this->AfterWrite();
    }

    Operand<T> m_value;

private:
    /// Refuses, before anything is written, a value that a copy cannot take: the nodes are to stay in step.
    void CheckCopies(T value, bool verify) const {
        for (const Operand<T>& copy : m_copies) {
            const BaseNode* const node = copy.Node();
            if (node == nullptr) {
                continue;
            }
            if (!IsWritable(node->Access())) {
                GENICAM_THROW(AccessException, "Node '%s' cannot copy its value into node '%s', which is not writable.",
                              this->Name(), node->Name());
            }
            if (const Range<T> limits = copy.Limits(); verify && !limits.Contains(value)) {
                GENICAM_THROW(OutOfRangeException,
                              "Node '%s' cannot copy %.17Lg into node '%s': it must lie from %.17Lg to %.17Lg.",
                              this->Name(), static_cast<long double>(value), node->Name(),
                              static_cast<long double>(limits.min), static_cast<long double>(limits.max));
            }
        }
    }

    std::pmr::vector<Operand<T>> m_copies{&this->Graph().Arena()};
};

}  // namespace GenApi
