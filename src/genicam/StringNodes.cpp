#include "genicam/StringNodes.h"

#include "genicam/Property.h"

namespace GenApi {
namespace {

// Finite, because callers size their buffers by it.
constexpr size_t kMaxOwnLength = 65'536;

}  // namespace

void StringNode::SetValue(const gcstring& value, bool verify) {
    const Writing writing(*this, verify);
    if (const size_t maxLength = MaxLength(); value.length() > maxLength) {
        GENICAM_THROW(OutOfRangeException, "Node '%s' holds at most %zu bytes, not %zu.", Name(), maxLength,
                      value.length());
    }
    Store(value);
}

IString& StringNode::operator=(const gcstring& value) {
    SetValue(value, true);
    return *this;
}

gcstring StringNode::GetValue(bool /*verify*/, bool ignoreCache) {
    const Reading reading(*this);
    return Read(ignoreCache);
}

int64_t StringNode::GetMaxLength(bool /*verify*/) {
    const Operation operation(Graph());
    return static_cast<int64_t>(MaxLength());
}

bool PlainString::Configure(const Property& property) {
    if (property.Is("Value")) {
        const std::string_view text = property.RawText();
        if (text.length() > kMaxOwnLength) {
            Refuse("its Value has more than %zu bytes", kMaxOwnLength);
        }
        m_text = gcstring(text);
    } else if (property.Is("pValue")) {
        m_source = &property.TargetOfKind<StringNode>(Link::Needs);
        SetValueSource(*m_source);
    } else {
        return StringNode::Configure(property);
    }
    return true;
}

gcstring PlainString::Read(bool ignoreCache) { return m_source != nullptr ? m_source->Read(ignoreCache) : m_text; }

void PlainString::Store(const gcstring& value) {
    if (m_source != nullptr) {
        m_source->Store(value);
    } else {
        m_text = value;
        Changed();
    }
}

size_t PlainString::MaxLength() { return m_source != nullptr ? m_source->MaxLength() : kMaxOwnLength; }

}  // namespace GenApi
