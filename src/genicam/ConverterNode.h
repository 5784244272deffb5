#pragma once

#include <optional>
#include <string_view>

#include "genicam/SwissKnifeNode.h"

namespace GenApi {

/// Which way a converted value runs as the value of pValue grows.
enum class Slope : uint8_t { Increasing, Decreasing, Varying, Automatic };

/// The kinds IntConverter and Converter: the value of pValue, read through FormulaFrom, in which TO stands for it,
/// and written through FormulaTo, in which FROM stands for the value written. \p T says the arithmetic.
///
/// Where the node gives no limits of its own, those of pValue are converted: swapped where the slope decreases,
/// ordered where it is to be found out, and left open where it varies, as then they tell nothing.
template <class Base, class T>
class Converter final : public WithValue<Base, T> {
public:
    using WithValue<Base, T>::WithValue;

    bool Configure(const Property& property) override;
    void Complete() override;
    T Read(bool ignoreCache) override;

private:
    void Store(T value, bool verify) override;
    Range<T> StorageLimits() override;
    std::optional<T> StorageIncrement() override;
    bool HoldsSourceValue() const override { return false; }

    /// The converted value of pValue's \p raw, unless that cannot be worked out.
    std::optional<T> Converted(T raw) const;

    std::optional<std::string_view> m_textTo;
    std::optional<std::string_view> m_textFrom;
    Slope m_slope = Slope::Automatic;
    bool m_isLinear = false;
    FormulaInputs m_inputs;
    Formula m_to;
    Formula m_from;
};

using IntConverterNode = Converter<IntegerNode, int64_t>;
using ConverterNode = Converter<FloatNode, double>;

extern template class Converter<IntegerNode, int64_t>;
extern template class Converter<FloatNode, double>;

}  // namespace GenApi
