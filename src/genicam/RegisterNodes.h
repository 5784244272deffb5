#pragma once

#include <string>
#include <string_view>

#include "genicam/NumberNodes.h"
#include "genicam/RegisterBytes.h"
#include "genicam/StringNodes.h"

namespace GenApi {

/// Makes \p Base a node whose value lies behind a port.
template <class Base>
class WithRegister : public Base, public IRegister {
public:
    using Base::Base;

    void Set(const uint8_t* buffer, int64_t length, bool verify) final;
    void Get(uint8_t* buffer, int64_t length, bool verify, bool ignoreCache) final;
    int64_t GetLength(bool verify) final;
    int64_t GetAddress(bool verify) final;
    IRegister* AsRegister() final { return this; }

    bool Configure(const Property& property) override {
        return m_bytes.Configure(property) || Base::Configure(property);
    }
    void Complete() override;
    /// Reading also reads the nodes that give the address and the length.
    bool IsCached() const final { return m_bytes.IsCached() && Base::IsCached(); }
    std::optional<std::pair<const PortNode*, int64_t>> FixedPlace() const { return m_bytes.FixedPlace(); }

protected:
    /// \throws RuntimeException for a length that this kind of register cannot have.
    size_t Length() const;
    /// Whether the port allows to read the register, whatever its present state.
    bool IsDeclaredReadable() const { return IsReadable(m_bytes.DeclaredAccess()); }
    bool HasConstantLength() const { return m_bytes.Length().Node() == nullptr; }
    bool SwapsEndianess() const { return m_bytes.SwapsEndianess(); }
    std::string ReadAll(bool ignoreCache);
    /// Writes the first bytes, and announces the change.
    void WriteBytes(std::string_view bytes);

private:
    virtual bool CanHaveLength(int64_t length) const { return length >= 0 && length <= RegisterBytes::kMaxLength; }
    EAccessMode OutsideAccess() const final { return m_bytes.Access(); }
    void DropCache() final { m_bytes.DropCache(); }
    size_t CheckedCount(const void* buffer, int64_t count) const;

    RegisterBytes m_bytes;
};

/// Makes \p Base a register of up to 8 bytes in either byte order.
template <class Base>
class WithWord : public WithRegister<Base> {
public:
    using WithRegister<Base>::WithRegister;

    bool Configure(const Property& property) override;

protected:
    struct Word {
        uint64_t bits;
        size_t length;
    };

    Word ReadWord(bool ignoreCache);
    void WriteWord(Word word);
    bool IsBigEndian() const { return m_bigEndian; }

private:
    bool m_bigEndian = false;
};

extern template class WithRegister<ValueNode>;
extern template class WithRegister<IntegerNode>;
extern template class WithRegister<FloatNode>;
extern template class WithRegister<StringNode>;
extern template class WithWord<IntegerNode>;
extern template class WithWord<FloatNode>;

/// The kind Register.
class RawRegisterNode final : public WithRegister<ValueNode> {
public:
    using WithRegister::WithRegister;

    gcstring ToString(bool verify, bool ignoreCache) override;
    void FromString(const gcstring& value, bool verify) override;
};

/// The kind IntReg.
class IntRegNode final : public WithWord<IntegerNode> {
public:
    using WithWord::WithWord;

    bool Configure(const Property& property) override;
    int64_t Read(bool ignoreCache) override;

private:
    bool CanHaveLength(int64_t length) const override { return length >= 1 && length <= 8; }
    void Store(int64_t value, bool verify) override;
    Range<int64_t> StorageLimits() override;

    bool m_signed = false;
};

/// The kind MaskedIntReg, and each entry of a StructReg: an integer in some bits of a register of up to 8 bytes.
/// Bits are numbered from the least significant in a little-endian register, from the most significant in a
/// big-endian one, as the description's Endianess says.
class MaskedIntRegNode final : public WithWord<IntegerNode> {
public:
    using WithWord::WithWord;

    bool Configure(const Property& property) override;
    void Complete() override;
    int64_t Read(bool ignoreCache) override;

private:
    /// Where the value lies in the word.
    struct Field {
        unsigned shift;
        unsigned width;

        uint64_t Mask() const { return (width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1) << shift; }
    };

    bool CanHaveLength(int64_t length) const override { return length >= 1 && length <= 8; }
    void Store(int64_t value, bool verify) override;
    Range<int64_t> StorageLimits() override;
    /// \throws RuntimeException for bits that lie outside a register of that length.
    Field FieldIn(size_t length) const;

    int64_t m_lsb = -1;
    int64_t m_msb = -1;
    bool m_signed = false;
};

/// The kind FloatReg.
class FloatRegNode final : public WithWord<FloatNode> {
public:
    using WithWord::WithWord;

    bool Configure(const Property& property) override;
    double Read(bool ignoreCache) override;

private:
    bool CanHaveLength(int64_t length) const override { return length == sizeof(float) || length == sizeof(double); }
    void Store(double value, bool verify) override;
    Range<double> StorageLimits() override;
};

/// The kind StringReg. The text ends at the first zero, or with the register.
class StringRegNode final : public WithRegister<StringNode> {
public:
    using WithRegister::WithRegister;

    gcstring Read(bool ignoreCache) override;
    void Store(const gcstring& value) override;
    size_t MaxLength() override { return Length(); }
};

}  // namespace GenApi
