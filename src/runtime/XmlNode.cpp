#include "runtime/XmlNode.h"

#include <exception>
#include <utility>

#include <tinyxml2.h>

#include <kovra/Types.h>
#include <kovra/internal/RegularFile.h>

namespace Kovra {
namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// tinyxml2 decodes a text in place when it is first read. Once all have been, several threads can read at once.
// The parser limits the depth.
void DecodeAllTexts(const XMLNode& parent) {
    for (const XMLNode* node = parent.FirstChild(); node != nullptr; node = node->NextSibling()) {
        node->Value();
        const XMLElement* element = node->ToElement();
        for (const XMLAttribute* attribute = element != nullptr ? element->FirstAttribute() : nullptr;
             attribute != nullptr; attribute = attribute->Next()) {
            attribute->Name();
            attribute->Value();
        }
        DecodeAllTexts(*node);
    }
}

const XMLNode* SkipCommentsAndDeclarations(const XMLNode* node) {
    while (node != nullptr && (node->ToComment() != nullptr || node->ToDeclaration() != nullptr)) {
        node = node->NextSibling();
    }
    return node;
}

const XMLElement* AsElement(const XMLNode* node) { return node != nullptr ? node->ToElement() : nullptr; }

}  // namespace

template <class Parse>
bool CXmlNode::Load(Parse parse, int& error) try {
    auto document = std::make_shared<XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    error = parse(*document);
    if (error != tinyxml2::XML_SUCCESS) {
        return false;
    }
    DecodeAllTexts(*document);
    m_node = SkipCommentsAndDeclarations(document->FirstChild());
    m_attribute = nullptr;
    m_document = std::move(document);
    return true;
} catch (const std::exception&) {
    return false;
}

void CXmlNode::LoadFromFile(const gcstring& path) {
    if (!IsRegularFile(path.c_str())) {
        GENICAM_THROW(RuntimeException, "CXmlNode::LoadFromFile %s failed, no regular file", path.c_str());
    }
    int error = 0;
    if (!Load([&](XMLDocument& document) { return document.LoadFile(path.c_str()); }, error)) {
        GENICAM_THROW(RuntimeException, "CXmlNode::LoadFromFile %s failed, Error=%d", path.c_str(), error);
    }
}

void CXmlNode::LoadFromString(const gcstring& text) {
    int error = 0;
    if (!Load([&](XMLDocument& document) { return document.Parse(text.c_str()); }, error)) {
        GENICAM_THROW(RuntimeException, "CXmlNode::LoadFromString failed, Error=%d", error);
    }
}

CXmlNode CXmlNode::GetAttribute(const gcstring& name) const {
    const XMLElement* element = AsElement(m_node);
    if (element == nullptr) {
        return {};
    }
    CXmlNode found = *this;
    found.m_attribute = element->FindAttribute(name.c_str());
    const bool answersItself = element->FirstAttribute() == nullptr && name == element->Name();
    return found.m_attribute != nullptr || answersItself ? found : CXmlNode();
}

gcstring CXmlNode::GetName() const {
    const XMLElement* element = AsElement(m_node);
    if (element == nullptr) {
        return {};
    }
    return m_attribute != nullptr ? m_attribute->Name() : element->Name();
}

gcstring CXmlNode::GetValue() const {
    const XMLElement* element = AsElement(m_node);
    if (element == nullptr) {
        return {};
    }
    if (m_attribute != nullptr) {
        return m_attribute->Value();
    }
    // Not GetText: some versions of that look past a comment.
    const XMLNode* child = element->FirstChild();
    return child != nullptr && child->ToText() != nullptr ? child->Value() : "";
}

CXmlNode CXmlNode::GetFirstChild() const { return IsValid() ? MovedTo(m_node->FirstChild()) : CXmlNode(); }

CXmlNode CXmlNode::GetNextSibling() const { return IsValid() ? MovedTo(m_node->NextSibling()) : CXmlNode(); }

CXmlNode CXmlNode::MovedTo(const XMLNode* node) const {
    CXmlNode moved = *this;
    moved.m_node = SkipCommentsAndDeclarations(node);
    return moved;
}

}  // namespace Kovra
