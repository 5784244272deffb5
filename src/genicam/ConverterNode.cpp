#include "genicam/ConverterNode.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace GenApi {
namespace {

using GenICam::Keyword;

constexpr Keyword<Slope> kSlopes[] = {{"Increasing", Slope::Increasing},
                                      {"Decreasing", Slope::Decreasing},
                                      {"Varying", Slope::Varying},
                                      {"Automatic", Slope::Automatic}};
constexpr Keyword<bool> kYesOrNo[] = {{"Yes", true}, {"No", false}};

}  // namespace

template <class Base, class T>
bool Converter<Base, T>::Configure(const Property& property) {
    if (property.Is("FormulaTo")) {
        m_textTo = property.KeptText();
    } else if (property.Is("FormulaFrom")) {
        m_textFrom = property.KeptText();
    } else if (property.Is("Slope")) {
        m_slope = property.OneOf(kSlopes);
    } else if (property.Is("IsLinear")) {
        m_isLinear = property.OneOf(kYesOrNo);
    } else {
        return m_inputs.Configure(*this, property) || WithValue<Base, T>::Configure(property);
    }
    return true;
}

template <class Base, class T>
void Converter<Base, T>::Complete() {
    WithValue<Base, T>::Complete();
    if (this->m_value.Node() == nullptr) {
        this->Refuse("it has no pValue");
    }
    const FormulaName from{"FROM", kFormulaTypeOf<T>, {}};
    const FormulaName to{"TO", kFormulaTypeOf<T>, {}};
    m_to = m_inputs.Compile(*this, m_textTo, "FormulaTo", kFormulaTypeOf<T>, &from);
    m_from = m_inputs.Compile(*this, m_textFrom, "FormulaFrom", kFormulaTypeOf<T>, &to);
}

template <class Base, class T>
T Converter<Base, T>::Read(bool ignoreCache) {
    FormulaInputs::Values values;
    m_inputs.Read(values, ignoreCache) = ToFormulaValue(this->m_value.Read(ignoreCache));
    return Evaluated<T>(m_from, values.data());
}

template <class Base, class T>
void Converter<Base, T>::Store(T value, bool verify) {
    FormulaInputs::Values values;
    m_inputs.Read(values, false) = ToFormulaValue(value);
    this->m_value.Write(*this, Evaluated<T>(m_to, values.data()), verify);
}

template <class Base, class T>
std::optional<T> Converter<Base, T>::Converted(T raw) const {
    // The end of the type stands for no limit, which no formula converts; so does that of an integer that a float
    // pValue stands for.
    if (raw == Range<T>().min || raw == Range<T>().max || !(std::fabs(static_cast<double>(raw)) < 0x1p63)) {
        return std::nullopt;
    }
    try {
        FormulaInputs::Values values;
        m_inputs.Read(values, false) = ToFormulaValue(raw);
        const T converted = Evaluated<T>(m_from, values.data());
        return Range<T>().Contains(converted) ? std::optional<T>(converted) : std::nullopt;
    } catch (const GenICam::GenericException&) {
        // A limit that cannot be converted limits nothing; the write to pValue checks its own.
        return std::nullopt;
    }
}

template <class Base, class T>
Range<T> Converter<Base, T>::StorageLimits() {
    if (m_slope == Slope::Varying) {
        return {};
    }
    const Range<T> raw = this->m_value.Limits();
    std::optional<T> low = Converted(raw.min);
    std::optional<T> high = Converted(raw.max);
    if (m_slope == Slope::Automatic && low.has_value() != high.has_value()) {
        // One end tells not which way the slope runs, so it may be either end.
        return {};
    }
    if (m_slope == Slope::Decreasing || (m_slope == Slope::Automatic && low && high && *low > *high)) {
        std::swap(low, high);
    }
    return {low.value_or(Range<T>().min), high.value_or(Range<T>().max)};
}

template <class Base, class T>
std::optional<T> Converter<Base, T>::StorageIncrement() {
    // Only a straight line maps pValue's steps onto steps of one size.
    const std::optional<T> increment = this->m_value.Increment();
    if (!m_isLinear || !increment || m_slope == Slope::Varying) {
        return std::nullopt;
    }
    const Range<T> raw = this->m_value.Limits();
    const T base = raw.min != Range<T>().min ? raw.min : T{};
    if (base > Range<T>().max - *increment) {
        return std::nullopt;
    }
    const std::optional<T> first = Converted(base);
    const std::optional<T> second = Converted(base + *increment);
    if (!first || !second || *first == *second) {
        return std::nullopt;
    }
    const T low = std::min(*first, *second);
    const T high = std::max(*first, *second);
    // Steps further apart than the type reaches are none that a value could take.
    if (low < 0 && high > Range<T>().max + low) {
        return std::nullopt;
    }
    return high - low;
}

template class Converter<IntegerNode, int64_t>;
template class Converter<FloatNode, double>;

}  // namespace GenApi
