#pragma once

/// \file
/// The typed interfaces of nodes.
///
/// Every read throws AccessException unless the node is readable. With \c verify it also throws OutOfRangeException for
/// a value outside the node's limits or off an integer's increment; with \c ignoreCache it goes to the port even if a
/// register has the value cached.
///
/// A write with \c verify throws AccessException unless the node is writable, and OutOfRangeException for a value
/// outside the limits or off an integer's increment. Without, it checks none of that: this is how the owner of a map
/// sets a feature that is read-only to others. Assignment operators verify.

#include <cstdint>
#include <vector>

#include <genicam/Export.h>
#include <genicam/Node.h>
#include <genicam/String.h>

namespace GenApi {

using int64_autovector_t = std::vector<int64_t>;
using double_autovector_t = std::vector<double>;

/// Which values between its limits a number takes.
enum EIncMode {
    IncMode_None,   ///< all
    IncMode_Fixed,  ///< the minimum plus a multiple of the increment
    IncMode_List,   ///< those of GetListOfValidValues
};

/// How a user interface should present a number. The last three also shape an integer's text.
enum ERepresentation {
    Representation_Linear,
    Representation_Logarithmic,
    Representation_Boolean,
    Representation_PureNumber,
    Representation_HexNumber,
    Representation_IPV4Address,
    Representation_MACAddress,
};

/// How a float becomes text: as printf's %g, %f and %e do in the C locale.
enum EDisplayNotation { DisplayNotation_Automatic, DisplayNotation_Fixed, DisplayNotation_Scientific };

/// A node that has a value.
class KOVRA_API IValue : public virtual IBase {
public:
    virtual INode* GetNode() = 0;

    virtual GenICam::gcstring ToString(bool verify = false, bool ignoreCache = false) = 0;
    /// Takes what ToString gives. \throws InvalidArgumentException for a text that is no value of the node's type.
    virtual void FromString(const GenICam::gcstring& value, bool verify = true) = 0;

    /// Whether the value can be told without going to a port.
    virtual bool IsValueCacheValid() const = 0;
};

/// Integer, IntReg and IntSwissKnife nodes. As text: decimal, or hexadecimal after "0x".
class KOVRA_API IInteger : public virtual IValue {
public:
    virtual void SetValue(int64_t value, bool verify = true) = 0;
    virtual IInteger& operator=(int64_t value) = 0;
    virtual int64_t GetValue(bool verify = false, bool ignoreCache = false) = 0;
    virtual int64_t operator()() = 0;
    virtual int64_t operator*() = 0;

    virtual int64_t GetMin() = 0;
    virtual int64_t GetMax() = 0;
    virtual EIncMode GetIncMode() = 0;
    /// At least 1: an increment of 0 or below that another node supplies counts as 1.
    virtual int64_t GetInc() = 0;
    /// Ascending; empty unless the mode is IncMode_List. With \p bounded only the values within the present limits.
    virtual int64_autovector_t GetListOfValidValues(bool bounded = true) = 0;

    virtual ERepresentation GetRepresentation() = 0;
    virtual GenICam::gcstring GetUnit() = 0;

    /// Narrows the described limits; it never widens them. A later call replaces an earlier one.
    virtual void ImposeMin(int64_t value) = 0;
    virtual void ImposeMax(int64_t value) = 0;

protected:
    // Not public: assigning one node to another would compile and do nothing.
    IInteger() = default;
    IInteger(const IInteger&) = default;
    IInteger& operator=(const IInteger&) = default;
};

/// Float and FloatReg nodes. Limits and lists behave as those of IInteger. The increment is advice: a value between
/// two steps is taken, as few steps can be hit exactly. A float whose value lies in an integer node is rounded to the
/// nearest integer, which a verified write then checks against the increment of that node.
class KOVRA_API IFloat : public virtual IValue {
public:
    virtual void SetValue(double value, bool verify = true) = 0;
    virtual IFloat& operator=(double value) = 0;
    virtual double GetValue(bool verify = false, bool ignoreCache = false) = 0;
    virtual double operator()() = 0;
    virtual double operator*() = 0;

    virtual double GetMin() = 0;
    virtual double GetMax() = 0;
    virtual bool HasInc() = 0;
    virtual EIncMode GetIncMode() = 0;
    /// \throws LogicalErrorException unless HasInc.
    virtual double GetInc() = 0;
    virtual double_autovector_t GetListOfValidValues(bool bounded = true) = 0;

    virtual ERepresentation GetRepresentation() = 0;
    virtual GenICam::gcstring GetUnit() const = 0;
    virtual EDisplayNotation GetDisplayNotation() const = 0;
    /// The precision of ToString; 6 unless described.
    virtual int64_t GetDisplayPrecision() const = 0;

    virtual void ImposeMin(double value) = 0;
    virtual void ImposeMax(double value) = 0;

protected:
    IFloat() = default;
    IFloat(const IFloat&) = default;
    IFloat& operator=(const IFloat&) = default;
};

/// One choice of an enumeration. It is read-only while it can be chosen, else NA or NI.
/// Its node is named EnumEntry_<enumeration>_<entry>.
class KOVRA_API IEnumEntry : public virtual IValue {
public:
    /// These two answer whatever the access mode.
    virtual int64_t GetValue() = 0;
    virtual GenICam::gcstring GetSymbolic() const = 0;
};

/// A choice among named integers. As text: the symbolic name of the current entry.
/// Writing throws InvalidArgumentException for a value that no entry has and, with \c verify, AccessException for
/// that of an entry which is not available. Reading the name, or reading with \c verify, throws RuntimeException
/// while the node holds a value that no entry has; a verified read throws AccessException while the current entry is
/// not available.
class KOVRA_API IEnumeration : public virtual IValue {
public:
    /// Replaces the content of \p symbolics by the names of the available entries, in the described order.
    virtual void GetSymbolics(GenICam::gcstring_vector& symbolics) = 0;
    /// Replaces the content of \p entries by all entries, in the described order.
    virtual void GetEntries(node_vector& entries) = 0;

    virtual IEnumeration& operator=(const GenICam::gcstring& symbolic) = 0;
    virtual void SetIntValue(int64_t value, bool verify = true) = 0;
    virtual GenICam::gcstring operator*() = 0;
    virtual int64_t GetIntValue(bool verify = false, bool ignoreCache = false) = 0;

    /// Null where there is no such entry.
    virtual IEnumEntry* GetEntryByName(const GenICam::gcstring& symbolic) = 0;
    virtual IEnumEntry* GetEntry(int64_t intValue) = 0;
    virtual IEnumEntry* GetCurrentEntry(bool verify = false, bool ignoreCache = false) = 0;

protected:
    IEnumeration() = default;
    IEnumeration(const IEnumeration&) = default;
    IEnumeration& operator=(const IEnumeration&) = default;
};

/// A switch. As text: "1" or "0"; "true" and "false" are taken too. A value that is neither the on nor the off value
/// reads as true, and with \c verify throws OutOfRangeException.
class KOVRA_API IBoolean : public virtual IValue {
public:
    virtual void SetValue(bool value, bool verify = true) = 0;
    virtual IBoolean& operator=(bool value) = 0;
    virtual bool GetValue(bool verify = false, bool ignoreCache = false) const = 0;
    virtual bool operator()() const = 0;

protected:
    IBoolean() = default;
    IBoolean(const IBoolean&) = default;
    IBoolean& operator=(const IBoolean&) = default;
};

/// An action. As text: "1" once it is done, else "0"; writing "1" or "true" executes it.
class KOVRA_API ICommand : public virtual IValue {
public:
    /// Writes the command value; does not wait for the device.
    virtual void Execute(bool verify = true) = 0;
    virtual void operator()() = 0;
    /// False from Execute for as long as a readable register behind the command still holds the command value.
    virtual bool IsDone(bool verify = false) = 0;
};

/// String and StringReg nodes.
class KOVRA_API IString : public virtual IValue {
public:
    /// \throws OutOfRangeException for more than GetMaxLength bytes, also without \p verify.
    virtual void SetValue(const GenICam::gcstring& value, bool verify = true) = 0;
    virtual IString& operator=(const GenICam::gcstring& value) = 0;
    virtual GenICam::gcstring GetValue(bool verify = false, bool ignoreCache = false) = 0;
    virtual GenICam::gcstring operator()() = 0;
    virtual GenICam::gcstring operator*() = 0;
    virtual int64_t GetMaxLength(bool verify = false) = 0;

protected:
    IString() = default;
    IString(const IString&) = default;
    IString& operator=(const IString&) = default;
};

/// The bytes of a Register, IntReg, FloatReg or StringReg node. A Register as text: "0x" and two digits per byte.
class KOVRA_API IRegister : public virtual IValue {
public:
    /// These two transfer the first \p length bytes. \throws OutOfRangeException for more than GetLength.
    virtual void Set(const uint8_t* buffer, int64_t length, bool verify = true) = 0;
    virtual void Get(uint8_t* buffer, int64_t length, bool verify = false, bool ignoreCache = false) = 0;

    virtual int64_t GetLength(bool verify = false) = 0;
    virtual int64_t GetAddress(bool verify = false) = 0;
};

/// A heading of the feature tree.
class KOVRA_API ICategory : public virtual IBase {
public:
    /// Replaces the content of \p features by the nodes under this heading, in the described order.
    virtual void GetFeatures(node_vector& features) const = 0;
};

}  // namespace GenApi
