#pragma once

/// \file
/// What both readers of XML make of a document alike: it means what its own text says, and nothing that a DTD adds,
/// and a refusal names the first fault.

#include <exception>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <string>
#include <string_view>

namespace GenApi {

/// The first fault that makes a document unreadable.
struct XmlFault {
    int code = 0;  // none while 0
    int line = 0;
    std::string message;

    void Note(int faultCode, int faultLine, std::string_view text) {
        if (code != 0) {
            return;
        }
        code = faultCode;
        line = faultLine;
        message = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
    }
};

/// The state of one parse that the rules below need: the parser reaches it through its user data, which differs
/// between the readers, so each tells the rules how.
struct XmlReading {
    xmlParserCtxt* context = nullptr;
    XmlFault fault;
    std::exception_ptr failure;  // of noting the fault, which the reader throws once the parse is over
};

namespace XmlParserRulesDetail {

// Nothing may be thrown through the parser, which would leave behind what it holds.
template <XmlReading& (*Of)(void*), class Call>
void Guarded(void* self, const Call& call) {
    XmlReading& reading = Of(self);
    try {
        call(reading);
    } catch (...) {
        if (!reading.failure) {
            reading.failure = std::current_exception();
        }
    }
}

// A fault stops the parse, and a report that comes later follows from it. Warnings and namespace errors leave the
// document readable.
template <XmlReading& (*Of)(void*)>
void NoteReport(void* self, xmlError* error) {
    if (error->level == XML_ERR_FATAL) {
        Guarded<Of>(self, [error](XmlReading& reading) {
            reading.fault.Note(error->code, error->line, error->message != nullptr ? error->message : "");
        });
    }
}

// Only the five entities of XML itself are known. One that a DTD declares would change what the text says, so the
// declaration is passed over and the entity refused as one that nothing declares.
inline void IgnoreEntityDeclaration(void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {}

// Where a DTD is named or has references of its own, the parser lets an undeclared entity through, as that DTD might
// have declared it; it is refused all the same, with the text of the refusal where there is no DTD.
template <XmlReading& (*Of)(void*)>
void RefuseEntity(void* self, const xmlChar* name) {
    xmlParserCtxt& context = *Of(self).context;
    Guarded<Of>(self, [&](XmlReading& reading) {
        reading.fault.Note(XML_ERR_UNDECLARED_ENTITY, context.input != nullptr ? context.input->line : 0,
                           "Entity '" + std::string(reinterpret_cast<const char*>(name)) + "' not defined");
    });
    context.wellFormed = 0;
    xmlStopParser(&context);
}

// Comes once the internal subset is read, before the first element: forgets the defaults of attributes, and the
// normalising of values by their declared types, that the subset set up.
template <XmlReading& (*Of)(void*)>
void ForgetAttributeDeclarations(void* self, const xmlChar*, const xmlChar*, const xmlChar*) {
    xmlParserCtxt& context = *Of(self).context;
    xmlHashFree(context.attsDefault, xmlHashDefaultDeallocator);
    context.attsDefault = nullptr;
    xmlHashFree(context.attsSpecial, nullptr);
    context.attsSpecial = nullptr;
}

}  // namespace XmlParserRulesDetail

/// Puts the rules into \p handlers. \p Of finds the reading from the parser's user data.
template <XmlReading& (*Of)(void*)>
void ApplyXmlParserRules(xmlSAXHandler& handlers) {
    using namespace XmlParserRulesDetail;
    handlers.serror = NoteReport<Of>;
    handlers.entityDecl = IgnoreEntityDeclaration;
    handlers.reference = RefuseEntity<Of>;
    handlers.externalSubset = ForgetAttributeDeclarations<Of>;
}

}  // namespace GenApi
