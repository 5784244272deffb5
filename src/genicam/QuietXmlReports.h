#pragma once

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

namespace GenApi {

/// While it lives, the parser tells neither standard error nor a handler that the program set for its own use of
/// libxml2 of what goes wrong on this thread: a failed conversion from a declared encoding, for one, is reported past
/// the parser context. The reason of a failure stays in the context. The handlers are those of this thread, so other
/// threads keep theirs, and they are restored at the end.
class QuietXmlReports {
public:
    QuietXmlReports()
        : m_generic(xmlGenericError),
          m_genericContext(xmlGenericErrorContext),
          m_structured(xmlStructuredError),
          m_structuredContext(xmlStructuredErrorContext) {
        xmlSetGenericErrorFunc(nullptr, Ignore);
        xmlSetStructuredErrorFunc(nullptr, IgnoreStructured);
    }

    ~QuietXmlReports() {
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    }

    QuietXmlReports(const QuietXmlReports&) = delete;
    QuietXmlReports& operator=(const QuietXmlReports&) = delete;

private:
    static void Ignore(void*, const char*, ...) {}
    static void IgnoreStructured(void*, xmlError*) {}

    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
};

}  // namespace GenApi
