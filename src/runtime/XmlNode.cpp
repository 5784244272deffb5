#include "runtime/XmlNode.h"

#include <climits>
#include <cstring>
#include <exception>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <utility>

#include <kovra/Types.h>
#include <kovra/Utilities.h>
#include <kovra/internal/RegularFile.h>

#include "genicam/Latin1Fallback.h"
#include "genicam/QuietXmlReports.h"
#include "genicam/XmlParserRules.h"

namespace Kovra {
namespace {

// The parser's globals are set up once, while the library is loaded, as they may not be from two threads at once.
[[maybe_unused]] const bool kParserReady = (xmlInitParser(), true);

// Nothing is fetched from outside. The reason for a failure is in the number alone; these options do not silence every
// report, hence QuietXmlReports too.
constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct ContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

struct DocumentFree {
    void operator()(const xmlDoc* document) const { xmlFreeDoc(const_cast<xmlDoc*>(document)); }
};

bool IsBlank(const xmlChar* text) { return text[std::strspn(reinterpret_cast<const char*>(text), " \t\r\n")] == '\0'; }

// Text of white space alone stands between elements only for the eye.
bool IsPassedOver(const xmlNode* node) {
    return node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE ||
           (node->type == XML_TEXT_NODE && IsBlank(node->content));
}

const xmlNode* SkipPassedOver(const xmlNode* node) {
    while (node != nullptr && IsPassedOver(node)) {
        node = node->next;
    }
    return node;
}

const xmlNode* AsElement(const xmlNode* node) {
    return node != nullptr && node->type == XML_ELEMENT_NODE ? node : nullptr;
}

// The parser wants a root element, but a document of comments alone, read to its end, is as good as empty to the
// readers.
bool IsWithoutElement(const xmlParserCtxt& context, int error, const char* text) {
    return error == XML_ERR_DOCUMENT_EMPTY && context.input != nullptr && context.input->cur == context.input->end &&
           !IsBlank(reinterpret_cast<const xmlChar*>(text));
}

// The tree's parser passes itself as the user data.
GenApi::XmlReading& ReadingOf(void* context) {
    return *static_cast<GenApi::XmlReading*>(static_cast<xmlParserCtxt*>(context)->_private);
}

gcstring Text(const xmlChar* text) { return text != nullptr ? gcstring(reinterpret_cast<const char*>(text)) : ""; }

gcstring QualifiedName(const xmlNs* space, const xmlChar* name) {
    return space != nullptr && space->prefix != nullptr ? Text(space->prefix) + ":" + Text(name) : Text(name);
}

}  // namespace

bool CXmlNode::Load(const gcstring& text, int& error) try {
    const GenApi::QuietXmlReports quiet;
    const std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    std::string_view xml(text.c_str(), std::strlen(text.c_str()));
    // The declaration is ignored, as a declared UTF-8 would otherwise take the place of Latin-1.
    const bool latin1 = GenApi::ReadsAsLatin1(xml);
    const std::string repaired = latin1 ? GenApi::WithLatin1Fallback(xml) : std::string();
    xml = latin1 ? repaired : xml;
    if (!context || xml.size() > INT_MAX) {
        return false;
    }
    GenApi::XmlReading reading;
    reading.context = context.get();
    context->_private = &reading;
    GenApi::ApplyXmlParserRules<ReadingOf>(*context->sax);
    std::shared_ptr<const xmlDoc> document(
        xmlCtxtReadMemory(context.get(), xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                          kOptions | (latin1 ? XML_PARSE_IGNORE_ENC : 0)),
        DocumentFree());
    error = reading.fault.code != 0 ? reading.fault.code : context->lastError.code;
    if (reading.failure) {
        std::rethrow_exception(reading.failure);
    }
    if (IsWithoutElement(*context, error, xml.data())) {
        document.reset(xmlNewDoc(nullptr), DocumentFree());
    }
    if (!document) {
        return false;
    }
    m_node = SkipPassedOver(document->children);
    m_attribute = nullptr;
    m_document = std::move(document);
    return true;
} catch (const std::exception&) {
    return false;
}

void CXmlNode::LoadFromFile(const gcstring& path) {
    std::string text;
    const FileRefusal refusal = ReadRegularFile(path.c_str(), kMaxTextFileSize, text);
    LoadFromFile(path, refusal, text);
}

void CXmlNode::LoadFromFile(const gcstring& path, FileRefusal refusal, const std::string& text) {
    if (refusal == FileRefusal::NoRegularFile || refusal == FileRefusal::TooLarge) {
        GENICAM_THROW(RuntimeException, "CXmlNode::LoadFromFile %s failed, %s", path.c_str(),
                      DescribeRefusal(refusal, kMaxTextFileSize).c_str());
    }
    int error = XML_IO_LOAD_ERROR;
    if (refusal != FileRefusal::None || !Load(text, error)) {
        GENICAM_THROW(RuntimeException, "CXmlNode::LoadFromFile %s failed, Error=%d", path.c_str(), error);
    }
}

void CXmlNode::LoadFromString(const gcstring& text) {
    int error = 0;
    if (!Load(text, error)) {
        GENICAM_THROW(RuntimeException, "CXmlNode::LoadFromString failed, Error=%d", error);
    }
}

CXmlNode CXmlNode::GetAttribute(const gcstring& name) const {
    const xmlNode* element = AsElement(m_node);
    if (element == nullptr) {
        return {};
    }
    CXmlNode found = *this;
    found.m_attribute = nullptr;
    for (const xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        if (QualifiedName(attribute->ns, attribute->name) == name) {
            found.m_attribute = attribute;
            break;
        }
    }
    const bool answersItself = element->properties == nullptr && name == GetName();
    return found.m_attribute != nullptr || answersItself ? found : CXmlNode();
}

gcstring CXmlNode::GetName() const {
    const xmlNode* element = AsElement(m_node);
    if (element == nullptr) {
        return {};
    }
    return m_attribute != nullptr ? QualifiedName(m_attribute->ns, m_attribute->name)
                                  : QualifiedName(element->ns, element->name);
}

gcstring CXmlNode::GetValue() const {
    const xmlNode* element = AsElement(m_node);
    if (element == nullptr) {
        return {};
    }
    if (m_attribute != nullptr) {
        const std::unique_ptr<xmlChar, xmlFreeFunc> value(
            xmlNodeGetContent(reinterpret_cast<const xmlNode*>(m_attribute)), xmlFree);
        return Text(value.get());
    }
    const xmlNode* child = element->children;
    while (child != nullptr && child->type == XML_TEXT_NODE && IsBlank(child->content)) {
        child = child->next;
    }
    const bool isText = child != nullptr && (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE);
    return isText ? Text(child->content) : "";
}

CXmlNode CXmlNode::GetFirstChild() const { return IsValid() ? MovedTo(m_node->children) : CXmlNode(); }

CXmlNode CXmlNode::GetNextSibling() const { return IsValid() ? MovedTo(m_node->next) : CXmlNode(); }

CXmlNode CXmlNode::MovedTo(const xmlNode* node) const {
    CXmlNode moved = *this;
    moved.m_node = SkipPassedOver(node);
    return moved;
}

}  // namespace Kovra
