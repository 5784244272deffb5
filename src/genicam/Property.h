#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "genicam/BaseNode.h"
#include "genicam/Text.h"
#include "genicam/XmlReader.h"

namespace GenApi {

class ReferenceCheck;

/// What a reference means for the node that makes it.
enum class Link {
    Needs,     ///< its value or access mode is worked out from the target
    Watches,   ///< it counts as changed when the target changes; this may go round in a circle, as limits often do
    Contains,  ///< the target stands under it in the feature tree
    Writes,    ///< writing it writes the target too
    Mentions,  ///< no more than that
};

/// Tells where an element of the description stands, which only a refusal needs to know.
class ElementLines {
public:
    /// The line of the start tag of the description's element \p ordinal, counted from 0 in the document's order.
    virtual int LineOf(uint32_t ordinal) const = 0;

protected:
    ~ElementLines() = default;
};

/// What the description holds in one child element of a node, kept until the nodes are configured.
struct PropertyElement {
    std::string_view name;  ///< followed by a zero
    std::string_view text;  ///< that with which the element's content begins
    std::span<const XmlAttribute> attributes;
    uint32_t ordinal = 0;  ///< of the element, for ElementLines
};

/// One child element in the description of a node. Each conversion refuses the description if the text does not fit.
class Property {
public:
    Property(const PropertyElement& element, BaseNode& owner, ReferenceCheck& check, const ElementLines& lines)
        : m_element(element), m_name(element.name), m_owner(owner), m_check(check), m_lines(lines) {}

    bool Is(std::string_view name) const { return m_name == name; }
    /// Whether this is the form that gives \p name by reference: "pMin" for "Min".
    bool RefersFor(std::string_view name) const { return m_name.starts_with('p') && m_name.substr(1) == name; }
    const char* Name() const { return m_name.data(); }
    int Line() const { return m_lines.LineOf(m_element.ordinal); }

    std::string_view RawText() const { return m_element.text; }
    std::string_view Text() const { return GenICam::Trim(RawText()); }
    /// These two live as long as the node.
    std::string_view KeptText() const { return m_owner.Graph().Keep(Text()); }
    std::string_view KeptAttribute(const char* name) const;
    /// Null where the element has no such attribute.
    const std::string_view* Attribute(std::string_view name) const;

    /// The number that the attribute \p name gives. Refuses the description where it is missing or no number.
    template <class Number>
    Number AttributeAs(const char* name) const {
        return Checked(GenICam::ParseNumber<Number>(RequiredAttribute(name)));
    }

    template <class Value>
    Value Checked(const std::optional<Value>& parsed) const {
        if (!parsed) {
            RefuseText("is not a valid value");
        }
        return *parsed;
    }

    template <class Number>
    Number As() const {
        return Checked(GenICam::ParseNumber<Number>(RawText()));
    }

    template <class Value, size_t Count>
    Value OneOf(const GenICam::Keyword<Value> (&keywords)[Count]) const {
        return Checked(GenICam::ParseKeyword(Text(), keywords));
    }

    /// The node that the text names, now linked to the owner.
    BaseNode& Target(Link link) const { return TargetNamed(Text(), link); }
    /// The node named \p name, in the text or in an attribute, now linked to the owner.
    BaseNode& TargetNamed(std::string_view name, Link link) const;

    template <class Kind>
    Kind& TargetOfKind(Link link) const {
        return TargetOfKind<Kind>(Text(), link);
    }

    template <class Kind>
    Kind& TargetOfKind(std::string_view name, Link link) const {
        auto* const target = dynamic_cast<Kind*>(&TargetNamed(name, link));
        if (target == nullptr) {
            RefuseKind();
        }
        return *target;
    }

    [[noreturn]] void RefuseKind() const { RefuseText("is a node of the wrong kind"); }
    [[noreturn]] void RefuseText(const char* reason) const;

private:
    std::string_view RequiredAttribute(const char* name) const;

    const PropertyElement& m_element;
    std::string_view m_name;
    BaseNode& m_owner;
    ReferenceCheck& m_check;
    const ElementLines& m_lines;
};

}  // namespace GenApi
