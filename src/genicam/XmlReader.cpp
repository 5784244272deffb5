#include "genicam/XmlReader.h"

#include <climits>
#include <cstddef>
#include <exception>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <new>
#include <string>
#include <vector>

#include <genicam/Exception.h>

#include "genicam/Latin1Fallback.h"
#include "genicam/QuietXmlReports.h"
#include "genicam/Text.h"
#include "genicam/XmlParserRules.h"

namespace GenApi {
namespace {

// The parser's globals are set up once, while the library is loaded, as they may not be from two threads at once.
[[maybe_unused]] const bool kParserReady = (xmlInitParser(), true);

std::string_view View(const xmlChar* text, int length) {
    return {reinterpret_cast<const char*>(text), static_cast<size_t>(length)};
}

std::string_view View(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

}  // namespace

struct XmlReader::Parser {
    struct Release {
        // A parse that stops in the internal subset leaves behind the document in which the parser keeps the
        // entities that it declares.
        void operator()(xmlParserCtxt* owned) const {
            xmlFreeDoc(owned->myDoc);
            xmlFreeParserCtxt(owned);
        }
    };

    std::string repaired;  // the text, where some of its bytes are read as Latin-1
    std::unique_ptr<xmlParserCtxt, Release> context;
    XmlReading reading;
    XmlHandler* handler = nullptr;
    std::exception_ptr failure;  // the handler's first
    std::vector<XmlAttribute> attributes;

    static Parser& Of(void* self) { return *static_cast<Parser*>(self); }
    static XmlReading& ReadingOf(void* self) { return Of(self).reading; }

    /// Passes one call to the handler, unless an earlier one failed. No exception may cross the parser.
    template <class Call>
    static void Deliver(void* self, const Call& call) {
        Parser& parser = Of(self);
        if (parser.failure) {
            return;
        }
        try {
            call(*parser.handler, parser);
        } catch (...) {
            parser.failure = std::current_exception();
        }
    }

    /// Kept in the parser's dictionary, as the local names are.
    std::string_view NameOf(const xmlChar* localName, const xmlChar* prefix) const {
        if (prefix == nullptr) {
            return View(localName);
        }
        const xmlChar* const name = xmlDictQLookup(context->dict, prefix, localName);
        if (name == nullptr) {
            throw std::bad_alloc();
        }
        return View(name);
    }

    // No DTD sets defaults, so none of the attributes is defaulted.
    static void StartElement(void* self, const xmlChar* localName, const xmlChar* prefix, const xmlChar* /*uri*/,
                             int /*namespaceCount*/, const xmlChar** /*namespaces*/, int attributeCount,
                             int /*defaultedCount*/, const xmlChar** attributes) {
        Deliver(self, [&](XmlHandler& to, Parser& reader) {
            reader.attributes.clear();
            // Five for each: local name, prefix, URI, and the value from its first to past its last byte.
            for (int i = 0; i < attributeCount; ++i) {
                const xmlChar* const* const attribute = attributes + std::ptrdiff_t{5} * i;
                if (attribute[1] == nullptr) {
                    reader.attributes.push_back(
                        {View(attribute[0]), View(attribute[3], static_cast<int>(attribute[4] - attribute[3]))});
                }
            }
            to.StartElement(reader.NameOf(localName, prefix), reader.attributes);
        });
    }

    static void EndElement(void* self, const xmlChar*, const xmlChar*, const xmlChar*) {
        Deliver(self, [](XmlHandler& to, Parser&) { to.EndElement(); });
    }

    static void Characters(void* self, const xmlChar* text, int length) {
        Deliver(self, [&](XmlHandler& to, Parser&) { to.Text(View(text, length)); });
    }

    static void CData(void* self, const xmlChar* text, int length) {
        Deliver(self, [&](XmlHandler& to, Parser&) { to.CData(View(text, length)); });
    }

    static void Comment(void* self, const xmlChar*) {
        Deliver(self, [](XmlHandler& to, Parser&) { to.Comment(); });
    }

    static void Instruction(void* self, const xmlChar*, const xmlChar*) {
        Deliver(self, [](XmlHandler& to, Parser&) { to.Instruction(); });
    }

    static xmlSAXHandler Handlers() {
        xmlSAXHandler handlers{};
        handlers.initialized = XML_SAX2_MAGIC;
        handlers.startElementNs = StartElement;
        handlers.endElementNs = EndElement;
        handlers.characters = Characters;
        handlers.ignorableWhitespace = Characters;
        handlers.cdataBlock = CData;
        handlers.comment = Comment;
        handlers.processingInstruction = Instruction;
        ApplyXmlParserRules<ReadingOf>(handlers);
        return handlers;
    }
};

XmlReader::XmlReader() = default;

int XmlReader::LineOfTag() const {
    // The parser stands at the end of the start tag, inside which no '<' can occur.
    const xmlParserInput* const input = m_parser->context->input;
    int line = input->line;
    for (const xmlChar* at = input->cur; at > input->base && *at != '<'; --at) {
        line -= at[-1] == '\n' ? 1 : 0;
    }
    return line;
}

XmlReader::~XmlReader() = default;

void XmlReader::CheckSize(size_t size) {
    // The parser counts in int.
    if (size > INT_MAX) {
        GENICAM_THROW(RuntimeException, "The description is not well-formed XML: it is larger than 2 GiB.");
    }
}

void XmlReader::Read(std::string_view xml, XmlHandler& handler) {
    // The parser takes no empty text.
    if (xml.empty()) {
        GENICAM_THROW(RuntimeException, "The description is not well-formed XML: it is empty.");
    }
    CheckSize(xml.size());
    const QuietXmlReports quiet;
    m_parser = std::make_unique<Parser>();
    m_parser->handler = &handler;
    // The declaration is ignored, as a declared UTF-8 would otherwise take the place of Latin-1.
    const bool latin1 = ReadsAsLatin1(xml);
    if (latin1) {
        m_parser->repaired = WithLatin1Fallback(xml);
        xml = m_parser->repaired;
        CheckSize(xml.size());
    }
    m_parser->context.reset(xmlCreateMemoryParserCtxt(xml.data(), static_cast<int>(xml.size())));
    auto* const handlers = static_cast<xmlSAXHandler*>(xmlMalloc(sizeof(xmlSAXHandler)));
    if (!m_parser->context || handlers == nullptr) {
        xmlFree(handlers);
        throw std::bad_alloc();
    }
    xmlParserCtxt& context = *m_parser->context;
    *handlers = Parser::Handlers();
    xmlFree(context.sax);
    context.sax = handlers;
    context.userData = m_parser.get();
    m_parser->reading.context = &context;
    // Replacing entities only decodes "&amp;" in attributes, which the parser would otherwise hand on as "&#38;":
    // no other entity is known.
    xmlCtxtUseOptions(&context, XML_PARSE_NONET | XML_PARSE_NOENT | (latin1 ? XML_PARSE_IGNORE_ENC : 0));
    xmlParseDocument(&context);

    // The parser wants a root element, which is for the handler to miss: a document of comments alone, read to its
    // end, is well-formed here.
    if (m_parser->reading.failure) {
        std::rethrow_exception(m_parser->reading.failure);
    }
    XmlFault& fault = m_parser->reading.fault;
    const xmlError& last = context.lastError;
    fault.Note(last.code, last.line, last.message != nullptr ? last.message : "");
    const bool onlyNoElement = fault.code == XML_ERR_DOCUMENT_EMPTY && !GenICam::Trim(xml).empty() &&
                               context.input != nullptr && context.input->cur == context.input->end;
    if (!context.wellFormed && !onlyNoElement) {
        GENICAM_THROW(RuntimeException, "The description is not well-formed XML: %s in line %d.", fault.message.c_str(),
                      fault.line);
    }
    if (m_parser->failure) {
        std::rethrow_exception(m_parser->failure);
    }
}

}  // namespace GenApi
