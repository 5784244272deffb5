#pragma once

#include <memory>
#include <span>
#include <string_view>

namespace GenApi {

struct XmlAttribute {
    std::string_view name;
    std::string_view value;
};

/// Receives the parts of a document in their order. Texts and attributes live only during the call; names of
/// elements and attributes live as long as the parse's XmlReader.
class XmlHandler {
public:
    /// A prefixed name keeps its prefix: "g:Integer". XmlReader::LineOfTag tells where the tag stands.
    virtual void StartElement(std::string_view name, std::span<const XmlAttribute> attributes) = 0;
    virtual void EndElement() = 0;
    /// A run of character data may come in several calls. Entities are already replaced.
    virtual void Text(std::string_view text) = 0;
    virtual void CData(std::string_view text) = 0;
    /// A comment or a processing instruction, which hold nothing that the handlers need but their place.
    virtual void Comment() = 0;
    virtual void Instruction() = 0;

protected:
    ~XmlHandler() = default;
};

/// Parses a document from memory as it streams by. No DTD is read, and one in the document adds nothing: no default
/// of an attribute, no normalising of its value, no entity; nothing is fetched from outside.
class XmlReader {
public:
    XmlReader();
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    /// Reads \p xml into \p handler. The first exception of the handler ends the calls to it, but not the parse: a
    /// fault in the XML outranks it. A document without any element, but not empty, is well-formed here. Under a
    /// declaration of UTF-8 (or its byte-order mark) or none, each byte that is not part of valid UTF-8 is read as
    /// ISO-8859-1. Texts and attributes come with every reference to a character replaced.
    /// \throws RuntimeException "The description is not well-formed XML: ..." with the parser's first reason and its
    /// line, which for an entity other than the five of XML is "Entity '...' not defined"; else the handler's
    /// exception.
    void Read(std::string_view xml, XmlHandler& handler);

    /// \throws RuntimeException if a text of \p size bytes is too large to be parsed, which is best known before it is
    /// copied.
    static void CheckSize(size_t size);

    /// During StartElement: the line of the tag's '<', counted from 1. It is worked out only when asked for.
    int LineOfTag() const;

private:
    struct Parser;
    std::unique_ptr<Parser> m_parser;  // holds the names that the handler may keep
};

}  // namespace GenApi
