#pragma once

#include <genicam/Node.h>
#include <genicam/NodeMap.h>

/// Defines the constructors and the destructor that the parameter class \p Class, for nodes with \p Interface,
/// declares. Here the compiler sees where the virtual bases lie, and builds them with a few stores.
#define KOVRA_DEFINE_PARAMETER_CONSTRUCTORS(Class, Interface)                             \
    Class::Class() = default;                                                             \
    Class::Class(GenApi::INode* node) : TTypedParameter(node) {}                          \
    Class::Class(Interface* typed) : TTypedParameter(typed) {}                            \
    Class::Class(GenApi::INodeMap& map, const char* name) : TTypedParameter(map, name) {} \
    Class::Class(GenApi::INodeMap* map, const char* name) : TTypedParameter(map, name) {} \
    Class::Class(const Class& other) : TTypedParameter(other) {}                          \
    Class::~Class() = default
