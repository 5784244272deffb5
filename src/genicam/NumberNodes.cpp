/*
 * Implements the integer and float nodes: their limits, increments, valid values, indexed values
 * and conversion from and to text. Configure takes the properties while a description loads, the
 * most derived class first, and Complete then resolves the links that need the finished node. A
 * write goes from SetValue through Write to Check, Store and AfterWrite, and the string functions
 * go through SetValue and GetValue, so the same checks apply to them. Limits, Increment and
 * ValidValues supply what Check tests and what the public getters report; the getters open an
 * Operation before they evaluate limits or increments, as these may read other nodes.
 */
#include "genicam/NumberNodes.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>

namespace GenApi {
namespace {

using GenICam::Keyword;

constexpr Keyword<ERepresentation> kRepresentations[] = {
    {"Linear", Representation_Linear},         {"Logarithmic", Representation_Logarithmic},
    {"Boolean", Representation_Boolean},       {"PureNumber", Representation_PureNumber},
    {"HexNumber", Representation_HexNumber},   {"IPV4Address", Representation_IPV4Address},
    {"MACAddress", Representation_MACAddress},
};
constexpr Keyword<EDisplayNotation> kNotations[] = {{"Automatic", DisplayNotation_Automatic},
                                                    {"Fixed", DisplayNotation_Fixed},
                                                    {"Scientific", DisplayNotation_Scientific}};
// Both the clamp on DisplayPrecision and the buffer in ToText depend on this, so the two stay in
// step.
constexpr int kMaxPrecision = 100;

template <class T, class... Format>
gcstring ToText(T value, Format... format) {
    // The longest text is the lowest double in fixed notation: a sign, 309 digits, a point and 100
    // decimals make 411 characters, and there is room for 416.
    char text[std::numeric_limits<double>::max_exponent10 + kMaxPrecision + 8];
    return gcstring(std::string_view(text, std::to_chars(text, std::end(text), value, format...).ptr));
}

/// An integer written byte by byte, the highest first.
struct AddressFormat {
    int byteCount;
    char separator;
    int base;

    static std::optional<AddressFormat> Of(ERepresentation representation) {
        switch (representation) {
            case Representation_IPV4Address: return AddressFormat{4, '.', 10};
            case Representation_MACAddress: return AddressFormat{6, ':', 16};
            default: return std::nullopt;
        }
    }

    // For four bytes the value must lie below 2^32. A negative one never fits, as the shift keeps
    // its sign and leaves -1.
    bool Fits(int64_t value) const { return value >> (8 * byteCount) == 0; }

    gcstring Format(int64_t value) const {
        gcstring text;
        for (int i = byteCount - 1; i >= 0; --i) {
            const auto byte = static_cast<unsigned>(value >> (8 * i) & 0xFF);
            text += base == 16 ? GenICam::FormatDescription("%02X", byte) : ToText(byte);
            // The view has length 0 after the last byte, so no separator trails.
            text += std::string_view(&separator, i > 0 ? 1 : 0);
        }
        return text;
    }

    std::optional<int64_t> Parse(std::string_view text) const {
        int64_t value = 0;
        for (int i = byteCount - 1; i >= 0; --i) {
            // The last byte is given all the text that remains, so that a surplus group reaches
            // ParseDigits instead of going unnoticed.
            const auto byte = GenICam::ParseDigits(i > 0 ? GenICam::TakeUntil(text, separator) : text, base);
            if (!byte || *byte > 0xFF) {
                return std::nullopt;
            }
            value = value << 8 | static_cast<int64_t>(*byte);
        }
        return value;
    }
};

template <class T>
std::vector<T> ParseValidValues(const Property& property) {
    std::vector<T> values;
    for (std::string_view rest = property.Text(); !rest.empty();) {
        values.push_back(property.Checked(GenICam::ParseNumber<T>(GenICam::TakeUntil(rest, ';'))));
        // A NaN would also break the ordering that the sort below relies on.
        if (!Range<T>().Contains(values.back())) {
            property.RefuseText("is not finite");
        }
    }
    // Check finds values by binary search, which needs them in ascending order: "4;1;2" is kept as
    // 1, 2, 4.
    std::ranges::sort(values);
    return values;
}

}  // namespace

template <class T, class Interface>
bool NumberNode<T, Interface>::Configure(const Property& property) {
    if (property.Is("Unit")) {
        m_unit = property.KeptText();
    } else if (property.Is("Representation")) {
        m_representation = property.OneOf(kRepresentations);
    } else if (property.Is("ValidValueSet")) {
        m_validValues = ParseValidValues<T>(property);
    } else {
        // Each operand returns true if the property was its own, so the first taker ends the chain
        // and BaseNode sees only what is left.
        return m_min.Configure(property, "Min", Link::Watches) || m_max.Configure(property, "Max", Link::Watches) ||
               m_increment.Configure(property, "Inc", Link::Watches) || BaseNode::Configure(property);
    }
    return true;
}

// The cast yields null when the source holds another type of number; unit, representation and
// valid values are then not inherited from it. Only a constant increment can be judged here. One
// that comes from a node may change later, so Increment looks at it on each use. The negated
// comparison catches NaN as well as zero and negative numbers.
template <class T, class Interface>
void NumberNode<T, Interface>::Complete() {
    m_sourceOfSameType = HoldsSourceValue() ? dynamic_cast<NumberNode*>(this->ValueSource()) : nullptr;
    if (m_increment.IsGiven() && m_increment.Node() == nullptr && !(m_increment.Read() > 0)) {
        this->Refuse("its Inc is not positive");
    }
}

template <class T, class Interface>
void NumberNode<T, Interface>::SetValue(T value, bool verify) {
    // Lives until Write has returned, so the check, the store and the follow-up all happen within
    // one scope.
    const ValueNode::Writing writing(*this, verify);
    Write(value, verify);
}

template <class T, class Interface>
Interface& NumberNode<T, Interface>::operator=(T value) {
    SetValue(value, true);
    return *this;
}

template <class T, class Interface>
void NumberNode<T, Interface>::Write(T value, bool verify) {
    // The check comes before the store, so a refused value changes nothing.
    if (verify) {
        Check(value);
    }
    Store(value, verify);
    this->AfterWrite();
}

template <class T, class Interface>
T NumberNode<T, Interface>::GetValue(bool verify, bool ignoreCache) {
    const ValueNode::Reading reading(*this);
    const T value = this->Read(ignoreCache);
    // The check is on the value just read: a device that holds something outside the limits makes
    // a verified read throw, while an unverified one returns it.
    if (verify) {
        Check(value);
    }
    return value;
}

// The range applies in each case. A list of valid values then takes the place of the increment,
// which is not looked at when there is one. Without a list, only integers are tested against the
// increment; a float may lie between its steps.
template <class T, class Interface>
void NumberNode<T, Interface>::Check(T value) {
    const Range<T> limits = Limits();
    CheckRange(value, limits);
    if (const std::vector<T>& valid = ValidValues(); !valid.empty()) {
        if (!std::ranges::binary_search(valid, value)) {
            GENICAM_THROW(OutOfRangeException, "Value %s is not one of the valid values of node '%s'.",
                          ToText(value).c_str(), this->Name());
        }
    } else if constexpr (std::is_integral_v<T>) {
        // Unsigned, as the distance may not fit into a signed number.
        const auto increment = static_cast<uint64_t>(Increment().value_or(1));
        // Steps count from the minimum, not from zero: with minimum -5 and increment 3, 4 passes
        // as its distance is 9, and 5 fails as 10 leaves 1. The range check must come first, since
        // a value below the minimum would wrap to a huge distance.
        if (increment != 1 && (static_cast<uint64_t>(value) - static_cast<uint64_t>(limits.min)) % increment != 0) {
            GENICAM_THROW(OutOfRangeException,
                          "Value %" PRId64 " of node '%s' is not the minimum %" PRId64
                          " plus a multiple of the increment %" PRIu64 ".",
                          value, this->Name(), limits.min, increment);
        }
    }
}

template <class T, class Interface>
void NumberNode<T, Interface>::RefuseOutOfRange(T value, const Range<T>& range) const {
    GENICAM_THROW(OutOfRangeException, "Value %s of node '%s' is out of range: it must lie from %s to %s.",
                  ToText(value).c_str(), this->Name(), ToText(range.min).c_str(), ToText(range.max).c_str());
}

template <class T, class Interface>
T NumberNode<T, Interface>::ReadLimit(const Operand<T>& limit) const {
    // Access is tested before the read so that the error names both this node and the one that
    // supplies the limit.
    if (const BaseNode* const node = limit.Node(); node != nullptr && !IsReadable(node->Access())) {
        RefuseUnreadableLimit(*node);
    }
    return limit.Read();
}

template <class T, class Interface>
void NumberNode<T, Interface>::RefuseUnreadableLimit(const BaseNode& node) const {
    GENICAM_THROW(AccessException, "Node '%s' takes a limit from node '%s', which is not readable.", this->Name(),
                  node.Name());
}

// Intersects what the storage can hold, what was imposed, and the given Min and Max; none of them
// can widen another. Storage 0 to 255, an imposed minimum of 10, Min 5 and Max 300 give 10 to 255.
template <class T, class Interface>
Range<T> NumberNode<T, Interface>::Limits() {
    const Range<T> storage = StorageLimits();
    Range<T> limits{std::max(storage.min, m_imposed.min), std::min(storage.max, m_imposed.max)};
    if (m_min.IsGiven()) {
        limits.min = std::max(limits.min, ReadLimit(m_min));
    }
    if (m_max.IsGiven()) {
        limits.max = std::min(limits.max, ReadLimit(m_max));
    }
    return limits;
}

// Empty when neither the description nor the storage gives an increment; integer callers then use
// 1. An increment of 0 read for an integer becomes 1, which also keeps the modulo in Check from
// dividing by zero, whereas a float node throws.
template <class T, class Interface>
std::optional<T> NumberNode<T, Interface>::Increment() {
    if (!m_increment.IsGiven()) {
        return StorageIncrement();
    }
    const T increment = ReadLimit(m_increment);
    if constexpr (std::is_integral_v<T>) {
        // A device that reports no usable increment must not make the feature impossible to write.
        return std::max<T>(increment, 1);
    } else if (!(increment > 0)) {
        GENICAM_THROW(RuntimeException, "The increment of node '%s' is not positive.", this->Name());
    }
    return increment;
}

template <class T, class Interface>
T NumberNode<T, Interface>::GetMin() {
    const Operation operation(this->Graph());
    return Limits().min;
}

template <class T, class Interface>
T NumberNode<T, Interface>::GetMax() {
    const Operation operation(this->Graph());
    return Limits().max;
}

template <class T, class Interface>
EIncMode NumberNode<T, Interface>::GetIncMode() {
    const Operation operation(this->Graph());
    // The list goes first, matching its precedence in Check. An integer is then Fixed without
    // reading its increment, as it has a step of at least 1; a float has to evaluate its own.
    if (!ValidValues().empty()) {
        return IncMode_List;
    }
    return std::is_integral_v<T> || Increment() ? IncMode_Fixed : IncMode_None;
}

template <class T, class Interface>
T NumberNode<T, Interface>::GetInc() {
    const Operation operation(this->Graph());
    const std::optional<T> increment = Increment();
    // Only a float can lack an increment; an integer without one reports 1.
    if (!increment && !std::is_integral_v<T>) {
        GENICAM_THROW(LogicalErrorException, "Node '%s' has no increment.", this->Name());
    }
    return increment.value_or(1);
}

template <class T, class Interface>
std::vector<T> NumberNode<T, Interface>::GetListOfValidValues(bool bounded) {
    std::vector<T> values = ValidValues();
    if (bounded && !values.empty()) {
        // The lock is needed for the limits, which may read other nodes. The filter works on a
        // copy, so the node's own list stays whole.
        const Operation operation(this->Graph());
        std::erase_if(values, [limits = Limits()](T value) { return !limits.Contains(value); });
    }
    return values;
}

// Sets the bound that the caller passes by reference, under the lock, and then reports the change,
// since the limits of this node may now differ. The present value is not compared with the new
// bound here.
template <class T, class Interface>
void NumberNode<T, Interface>::Impose(T& limit, T value) {
    const Operation operation(this->Graph());
    limit = value;
    this->Changed();
}

template <class T, class Interface>
const std::vector<T>& NumberNode<T, Interface>::ValidValues() const {
    // A list of its own wins; otherwise the question passes along the chain of sources of the same
    // type until one has a list or the chain ends.
    return m_validValues.empty() && m_sourceOfSameType != nullptr ? m_sourceOfSameType->ValidValues() : m_validValues;
}

template <class T, class Interface>
ERepresentation NumberNode<T, Interface>::GetRepresentation() {
    if (!m_representation && m_sourceOfSameType != nullptr) {
        return m_sourceOfSameType->GetRepresentation();
    }
    return m_representation.value_or(Representation_PureNumber);
}

template <class T, class Interface>
std::string_view NumberNode<T, Interface>::Unit() const {
    // An empty unit counts as not given, so a node cannot use one to hide the unit of its source.
    return m_unit.empty() && m_sourceOfSameType != nullptr ? m_sourceOfSameType->Unit() : m_unit;
}

// The member templates are defined in this file, so other files can link only against the
// instantiations named here.
template class NumberNode<int64_t, IInteger>;
template class NumberNode<double, IFloat>;

template <class Base, class T>
bool PlainNumber<Base, T>::Configure(const Property& property) {
    // The indexed properties are tried first; what they do not take goes on to the base.
    return ConfigureIndexed(property) || WithValue<Base, T>::Configure(property);
}

template <class Base, class T>
bool PlainNumber<Base, T>::ConfigureIndexed(const Property& property) {
    if (property.Is("pIndex")) {
        m_index = &property.TargetOfKind<Scalar<int64_t>>(Link::Needs);
        this->AddInput(*m_index);
        return true;
    }
    if (property.Is("ValueIndexed") || property.Is("pValueIndexed")) {
        Indexed indexed{property.template AttributeAs<int64_t>("Index"), {}};
        // Which of two values an index picks would be a guess.
        if (std::ranges::find(m_indexed, indexed.index, &Indexed::index) != m_indexed.end()) {
            this->Refuse("its %s in line %d gives a value for the Index %" PRId64 " once more", property.Name(),
                         property.Line(), indexed.index);
        }
        indexed.value.Configure(property, "ValueIndexed", Link::Needs);
        m_indexed.push_back(indexed);
        return true;
    }
    // The default is the value of an index that no entry names.
    return this->m_value.Configure(property, "ValueDefault", Link::Needs);
}

// Returns a position in m_indexed, not the index itself. With entries for Index 10 and 20, an
// index that reads 20 gives position 1, and one that reads 30 gives nothing, as does a node
// without pIndex. Nothing means that m_value, the default, applies.
template <class Base, class T>
std::optional<size_t> PlainNumber<Base, T>::Picked(bool ignoreCache) const {
    if (m_index == nullptr) {
        return std::nullopt;
    }
    const int64_t index = m_index->Read(ignoreCache);
    const auto found = std::ranges::find(m_indexed, index, &Indexed::index);
    return found != m_indexed.end() ? std::optional<size_t>(found - m_indexed.begin()) : std::nullopt;
}

template <class Base, class T>
EAccessMode PlainNumber<Base, T>::OutsideAccess() const {
    if (m_index == nullptr) {
        return RW;
    }
    // An index that cannot be read picks nothing.
    if (!IsReadable(m_index->Access())) {
        return NA;
    }
    // Only the chosen value counts, so an inaccessible node behind another entry does not block
    // this one. A chosen constant has no node and leaves the access at RW.
    const std::optional<size_t> picked = Picked(false);
    const BaseNode* const node = (picked ? m_indexed[*picked].value : this->m_value).Node();
    return node != nullptr ? node->Access() : RW;
}

// With an index, the answer is true only if the index, each entry and the default are cached;
// constants count as cached. One uncached entry makes it false even while the index picks another.
template <class Base, class T>
bool PlainNumber<Base, T>::IsCached() const {
    if (m_index == nullptr) {
        return WithValue<Base, T>::IsCached();
    }
    // Telling which value is chosen must not go to a port either.
    return m_index->IsCached() &&
           std::ranges::all_of(m_indexed,
                               [](const Indexed& indexed) {
                                   return indexed.value.Node() == nullptr || indexed.value.Node()->IsCached();
                               }) &&
           (this->m_value.Node() == nullptr || this->m_value.Node()->IsCached());
}

template class PlainNumber<IntegerNode, int64_t>;
template class PlainNumber<FloatNode, double>;

gcstring IntegerNode::ToString(bool verify, bool ignoreCache) {
    const ERepresentation representation = GetRepresentation();
    const int64_t value = GetValue(verify, ignoreCache);
    if (representation == Representation_HexNumber) {
        // The cast shows negative numbers in two's complement: -1 becomes 0xFFFFFFFFFFFFFFFF.
        return GenICam::FormatDescription("0x%" PRIX64, static_cast<uint64_t>(value));
    }
    const auto address = AddressFormat::Of(representation);
    // A value too large for the address form, or negative, is written as a plain decimal number
    // instead of being cut short.
    return address && address->Fits(value) ? address->Format(value) : ToText(value);
}

void IntegerNode::FromString(const gcstring& value, bool verify) {
    std::optional<int64_t> number = GenICam::ParseInteger(value);
    // The address form is tried only after the text has failed as an integer, so a node shown as
    // an address also accepts a plain number.
    if (const auto address = AddressFormat::Of(GetRepresentation()); address && !number) {
        number = address->Parse(GenICam::Trim(value));
    }
    SetValue(Understood(number, value), verify);
}

bool FloatNode::Configure(const Property& property) {
    if (property.Is("DisplayNotation")) {
        m_notation = property.OneOf(kNotations);
    } else if (property.Is("DisplayPrecision")) {
        // Clamped while still 64 bits wide, so that the cast cannot wrap: 150 becomes 100 and -3
        // becomes 0. ToText relies on the upper bound for its buffer.
        m_precision = static_cast<int>(std::clamp<int64_t>(property.As<int64_t>(), 0, kMaxPrecision));
    } else {
        return NumberNode::Configure(property);
    }
    return true;
}

gcstring FloatNode::ToString(bool verify, bool ignoreCache) {
    static constexpr std::chars_format kFormats[] = {std::chars_format::general, std::chars_format::fixed,
                                                     std::chars_format::scientific};
    const Operation operation(Graph());
    // The notation serves as an index, so kFormats must keep the order of the EDisplayNotation
    // values. Precision counts significant digits in the general format and decimals in the
    // others: 3.14159 with precision 3 gives "3.14", "3.142" or "3.142e+00".
    return ToText(GetValue(verify, ignoreCache), kFormats[m_notation], m_precision);
}

void FloatNode::FromString(const gcstring& value, bool verify) {
    SetValue(Understood(GenICam::ParseFloat(value), value), verify);
}

}  // namespace GenApi
