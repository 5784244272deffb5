#pragma once

#include <genicam/Exception.h>
#include <genicam/Node.h>
#include <genicam/Port.h>
#include <genicam/Values.h>

namespace GenApi {

/// Points to one interface of a node, without owning it. It is empty if the node is null or lacks that interface.
template <class Interface>
class CPointer {
public:
    CPointer() noexcept = default;
    CPointer(IBase* node) noexcept : m_interface(dynamic_cast<Interface*>(node)) {}
    template <class Other>
    CPointer(const CPointer<Other>& other) noexcept : CPointer(static_cast<Other*>(other)) {}

    bool IsValid() const noexcept { return m_interface != nullptr; }
    void Release() noexcept { m_interface = nullptr; }
    /// Null while empty.
    operator Interface*() const noexcept { return m_interface; }

    /// \throws LogicalErrorException while empty.
    Interface& operator*() const {
        if (m_interface == nullptr) {
            GENICAM_THROW(LogicalErrorException, "NULL pointer dereferenced");
        }
        return *m_interface;
    }
    Interface* operator->() const { return &**this; }

private:
    Interface* m_interface = nullptr;
};

using CNodePtr = CPointer<INode>;
using CValuePtr = CPointer<IValue>;
using CIntegerPtr = CPointer<IInteger>;
using CFloatPtr = CPointer<IFloat>;
using CEnumerationPtr = CPointer<IEnumeration>;
using CEnumEntryPtr = CPointer<IEnumEntry>;
using CBooleanPtr = CPointer<IBoolean>;
using CCommandPtr = CPointer<ICommand>;
using CStringPtr = CPointer<IString>;
using CRegisterPtr = CPointer<IRegister>;
using CCategoryPtr = CPointer<ICategory>;
using CPortPtr = CPointer<IPort>;

}  // namespace GenApi
