#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <genicam/NodeMap.h>
#include <kovra/EnumParameterT.h>

#include "support/ClientSet.h"

namespace Kovra::Test {

/// A generated parameter set whose members can be walked. A program that uses it links kovra_reflected_set.
class ReflectedSet {
public:
    struct Constant {
        const char* entry;
        int value;
    };

    struct Member {
        const char* name;
        std::string_view kind;  ///< as the feature table has it
        IValueEx* parameter;
    };

    /// The typed interface of an enumeration member, with its type erased.
    struct Enumeration {
        const char* name;
        std::vector<Constant> constants;
        void* parameter;
        int (*get)(void* parameter);
        void (*set)(void* parameter, int value);
    };

    /// Constructs the set of the feature table \p name, such as "UniversalCamera". Its definition is generated.
    explicit ReflectedSet(std::string_view name);

    void Bind(GenApi::INodeMap* nodeMap) { m_bind(m_set.get(), nodeMap); }
    const std::vector<Member>& Members() const { return m_members; }
    const std::vector<Enumeration>& Enumerations() const { return m_enumerations; }

    /// The nodes of a device that has every feature, for MakeNodeMap. No entry has the number of its constant.
    std::string NodesXml() const;

private:
    template <class Set>
    ClientSet<Set>& Construct() {
        auto set = std::make_shared<ClientSet<Set>>();
        m_set = set;
        m_bind = [](void* self, GenApi::INodeMap* nodeMap) {
            static_cast<ClientSet<Set>*>(self)->_Initialize(nodeMap);
        };
        return *set;
    }

    template <class E>
    static int Get(void* parameter) {
        return static_cast<IEnumParameterT<E>*>(parameter)->GetValue(false, false);
    }

    template <class E>
    static void Set(void* parameter, int value) {
        static_cast<IEnumParameterT<E>*>(parameter)->SetValue(static_cast<E>(value), true);
    }

    template <class E>
    void AddConstants(const char* name, IEnumParameterT<E>& parameter, std::initializer_list<Constant> constants) {
        AddEnumeration(name, constants, &parameter, Get<E>, Set<E>);
    }

    void AddMember(const char* name, const char* kind, IValueEx& parameter);
    void AddEnumeration(const char* name, std::initializer_list<Constant> constants, void* parameter, int (*get)(void*),
                        void (*set)(void*, int));

    std::shared_ptr<void> m_set;
    void (*m_bind)(void* set, GenApi::INodeMap* nodeMap) = nullptr;
    std::vector<Member> m_members;
    std::vector<Enumeration> m_enumerations;
};

}  // namespace Kovra::Test
