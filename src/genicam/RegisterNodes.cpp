#include "genicam/RegisterNodes.h"

#include <algorithm>
#include <bit>
#include <cinttypes>

namespace GenApi {
namespace {

constexpr GenICam::Keyword<bool> kIsSigned[] = {{"Unsigned", false}, {"Signed", true}};

/// What \p bits of a register can hold: at most 63 bits of value, as a value is an int64_t.
Range<int64_t> IntegerRange(size_t bits, bool isSigned) {
    const size_t valueBits = std::min<size_t>(bits - (isSigned ? 1 : 0), 63);
    const int64_t max = std::numeric_limits<int64_t>::max() >> (63 - valueBits);
    return {isSigned ? -max - 1 : 0, max};
}

/// The low \p width of \p bits, sign-extended if \p isSigned.
int64_t Extended(uint64_t bits, size_t width, bool isSigned) {
    const size_t unusedBits = isSigned ? 64 - width : 0;
    return static_cast<int64_t>(bits << unusedBits) >> unusedBits;
}

}  // namespace

template <class Base>
void WithRegister<Base>::Complete() {
    Base::Complete();
    this->FollowOutsideAccess();
    for (BaseNode* input : m_bytes.Complete(*this)) {
        this->AddInput(*input);
    }
    if (HasConstantLength()) {
        Length();
    }
}

template <class Base>
size_t WithRegister<Base>::Length() const {
    const int64_t length = m_bytes.Length().Read();
    if (!CanHaveLength(length)) {
        GENICAM_THROW(RuntimeException, "Register '%s' cannot have a length of %" PRId64 " bytes.", this->Name(),
                      length);
    }
    return static_cast<size_t>(length);
}

template <class Base>
size_t WithRegister<Base>::CheckedCount(const void* buffer, int64_t count) const {
    const size_t length = Length();
    if (static_cast<size_t>(count) > length) {
        GENICAM_THROW(OutOfRangeException, "Register '%s' has %zu bytes, not %" PRId64 ".", this->Name(), length,
                      count);
    }
    if (buffer == nullptr && count > 0) {
        GENICAM_THROW(InvalidArgumentException, "Register '%s' was given a null buffer.", this->Name());
    }
    return static_cast<size_t>(count);
}

template <class Base>
void WithRegister<Base>::Set(const uint8_t* buffer, int64_t length, bool verify) {
    const ValueNode::Writing writing(*this, verify);
    WriteBytes({reinterpret_cast<const char*>(buffer), CheckedCount(buffer, length)});
}

template <class Base>
void WithRegister<Base>::Get(uint8_t* buffer, int64_t length, bool /*verify*/, bool ignoreCache) {
    const ValueNode::Reading reading(*this);
    std::ranges::copy(m_bytes.Read(CheckedCount(buffer, length), Length(), ignoreCache), buffer);
}

template <class Base>
int64_t WithRegister<Base>::GetLength(bool /*verify*/) {
    const Operation operation(this->Graph());
    return static_cast<int64_t>(Length());
}

template <class Base>
int64_t WithRegister<Base>::GetAddress(bool /*verify*/) {
    const Operation operation(this->Graph());
    return m_bytes.Address();
}

template <class Base>
std::string WithRegister<Base>::ReadAll(bool ignoreCache) {
    const size_t length = Length();
    return m_bytes.Read(length, length, ignoreCache);
}

template <class Base>
void WithRegister<Base>::WriteBytes(std::string_view bytes) {
    m_bytes.Write(bytes, Length());
    this->Changed();
}

template <class Base>
bool WithWord<Base>::Configure(const Property& property) {
    static constexpr GenICam::Keyword<bool> kIsBigEndian[] = {{"LittleEndian", false}, {"BigEndian", true}};
    if (!property.Is("Endianess")) {
        return WithRegister<Base>::Configure(property);
    }
    m_bigEndian = property.OneOf(kIsBigEndian);
    return true;
}

template <class Base>
typename WithWord<Base>::Word WithWord<Base>::ReadWord(bool ignoreCache) {
    const std::string bytes = this->ReadAll(ignoreCache);
    const bool bigEndian = m_bigEndian != this->SwapsEndianess();
    uint64_t bits = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        bits = bits << 8 | static_cast<uint8_t>(bytes[bigEndian ? i : bytes.size() - 1 - i]);
    }
    return {bits, bytes.size()};
}

template <class Base>
void WithWord<Base>::WriteWord(Word word) {
    const bool bigEndian = m_bigEndian != this->SwapsEndianess();
    std::string bytes(word.length, '\0');
    for (size_t i = 0; i < word.length; ++i) {
        bytes[bigEndian ? word.length - 1 - i : i] = static_cast<char>(word.bits >> (8 * i));
    }
    this->WriteBytes(bytes);
}

template class WithRegister<ValueNode>;
template class WithRegister<IntegerNode>;
template class WithRegister<FloatNode>;
template class WithRegister<StringNode>;
template class WithWord<IntegerNode>;
template class WithWord<FloatNode>;

gcstring RawRegisterNode::ToString(bool /*verify*/, bool ignoreCache) {
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    const Reading reading(*this);
    std::string text = "0x";
    for (const char byte : ReadAll(ignoreCache)) {
        text += {kDigits[static_cast<uint8_t>(byte) >> 4], kDigits[static_cast<uint8_t>(byte) & 0xFU]};
    }
    return text;
}

void RawRegisterNode::FromString(const gcstring& value, bool verify) {
    std::string_view digits = GenICam::Trim(value);
    GenICam::RemoveHexPrefix(digits);
    if (digits.size() % 2 != 0) {
        RefuseValueText(value);
    }
    std::vector<uint8_t> bytes;
    for (; !digits.empty(); digits.remove_prefix(2)) {
        bytes.push_back(static_cast<uint8_t>(Understood(GenICam::ParseDigits(digits.substr(0, 2), 16), value)));
    }
    Set(bytes.data(), std::ssize(bytes), verify);
}

bool IntRegNode::Configure(const Property& property) {
    if (!property.Is("Sign")) {
        return WithWord::Configure(property);
    }
    m_signed = property.OneOf(kIsSigned);
    return true;
}

int64_t IntRegNode::Read(bool ignoreCache) {
    const Word word = ReadWord(ignoreCache);
    return Extended(word.bits, 8 * word.length, m_signed);
}

void IntRegNode::Store(int64_t value, bool /*verify*/) {
    const size_t length = Length();
    // Not even an unverified write may lose bits.
    if (length < sizeof value) {
        CheckRange(value, StorageLimits());
    }
    WriteWord({static_cast<uint64_t>(value), length});
}

Range<int64_t> IntRegNode::StorageLimits() { return IntegerRange(8 * Length(), m_signed); }

bool MaskedIntRegNode::Configure(const Property& property) {
    if (property.Is("Sign")) {
        m_signed = property.OneOf(kIsSigned);
    } else if (property.Is("Bit")) {
        m_lsb = m_msb = property.As<int64_t>();
    } else if (property.Is("LSB")) {
        m_lsb = property.As<int64_t>();
    } else if (property.Is("MSB")) {
        m_msb = property.As<int64_t>();
    } else {
        return WithWord::Configure(property);
    }
    return true;
}

void MaskedIntRegNode::Complete() {
    WithWord::Complete();
    if (m_lsb < 0 || m_msb < 0) {
        Refuse("it has neither a Bit nor an LSB and an MSB, each from 0");
    }
    if (HasConstantLength()) {
        FieldIn(Length());
    }
}

MaskedIntRegNode::Field MaskedIntRegNode::FieldIn(size_t length) const {
    const auto last = static_cast<int64_t>(8 * length - 1);
    const int64_t low = IsBigEndian() ? last - m_lsb : m_lsb;
    const int64_t high = IsBigEndian() ? last - m_msb : m_msb;
    if (low < 0 || high > last || low > high) {
        GENICAM_THROW(RuntimeException,
                      "Register '%s' cannot have its LSB %" PRId64 " and its MSB %" PRId64
                      " in %zu bytes of the order it declares.",
                      Name(), m_lsb, m_msb, length);
    }
    return {static_cast<unsigned>(low), static_cast<unsigned>(high - low + 1)};
}

int64_t MaskedIntRegNode::Read(bool ignoreCache) {
    const Word word = ReadWord(ignoreCache);
    const Field field = FieldIn(word.length);
    return Extended((word.bits & field.Mask()) >> field.shift, field.width, m_signed);
}

void MaskedIntRegNode::Store(int64_t value, bool /*verify*/) {
    const size_t length = Length();
    const Field field = FieldIn(length);
    // Not even an unverified write may spill into the other bits.
    CheckRange(value, StorageLimits());
    // The other bits stay as they are, unless the register cannot tell them.
    const uint64_t others = IsDeclaredReadable() ? ReadWord(false).bits & ~field.Mask() : 0;
    WriteWord({others | (static_cast<uint64_t>(value) << field.shift & field.Mask()), length});
}

Range<int64_t> MaskedIntRegNode::StorageLimits() { return IntegerRange(FieldIn(Length()).width, m_signed); }

bool FloatRegNode::Configure(const Property& property) {
    // A sign says nothing about a floating-point number, which has its own; some descriptions give one all the same.
    if (property.Is("Sign")) {
        property.OneOf(kIsSigned);
        return true;
    }
    return WithWord::Configure(property);
}

double FloatRegNode::Read(bool ignoreCache) {
    const Word word = ReadWord(ignoreCache);
    return word.length == sizeof(float) ? std::bit_cast<float>(static_cast<uint32_t>(word.bits))
                                        : std::bit_cast<double>(word.bits);
}

void FloatRegNode::Store(double value, bool /*verify*/) {
    if (Length() == sizeof(double)) {
        WriteWord({std::bit_cast<uint64_t>(value), sizeof(double)});
        return;
    }
    if (std::isfinite(value)) {
        CheckRange(value, StorageLimits());
    }
    WriteWord({std::bit_cast<uint32_t>(static_cast<float>(value)), sizeof(float)});
}

Range<double> FloatRegNode::StorageLimits() {
    constexpr Range<float> kSingle;
    return Length() == sizeof(float) ? Range<double>{kSingle.min, kSingle.max} : Range<double>();
}

gcstring StringRegNode::Read(bool ignoreCache) {
    const std::string bytes = ReadAll(ignoreCache);
    return {bytes.data(), std::min(bytes.find('\0'), bytes.size())};
}

void StringRegNode::Store(const gcstring& value) {
    gcstring padded = value;
    padded.resize(Length());
    WriteBytes(padded);
}

}  // namespace GenApi
