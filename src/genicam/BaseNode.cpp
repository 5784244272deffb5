/*
 * Implements what all nodes of a description share: configuration from properties, the access
 * mode, the spreading of changes and callbacks. While loading, Configure stores links and limits,
 * and LinkInvalidators later turns the collected invalidators into dependants. At run time Access
 * either returns the fixed limit or has WorkOutAccess follow the value source, conditions and
 * inputs recursively. Public calls open an Operation or take the graph's lock, whereas the
 * internal ones rely on their caller for that.
 */
#include "genicam/BaseNode.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "genicam/Property.h"
#include "genicam/Scalar.h"

namespace GenApi {
namespace {

using GenICam::Keyword;

// RefuseAccess indexes this table with the mode itself, so the entries must stay in the order of
// the enum's values.
constexpr Keyword<EAccessMode> kAccessModes[] = {{"NI", NI}, {"NA", NA}, {"WO", WO}, {"RO", RO}, {"RW", RW}};

/// Hints for tools and for polling, vendors' data and documentation, on which no value depends. Any other unknown
/// property is refused rather than misread.
constexpr std::string_view kIgnoredProperties[] = {
    "Extension",    "Visibility", "Streamable",    "DocuURL", "IsDeprecated",   "EventID",      "PollingTime",
    "NumericValue", "pCastAlias", "pBlockPolling", "pError",  "CacheChunkData", "ExposeStatic", "IsLinear"};

template <class Condition>
bool IsGiven(const Condition& condition) {
    return condition.integer != nullptr || condition.real != nullptr;
}

// Needs a condition for which IsGiven is true, as the float is used without a check when there is
// no integer. The caller picks in \p ifUnreadable the answer that restricts access: false for
// implemented and available, true for locked.
template <class Condition>
bool Holds(const Condition& condition, bool ifUnreadable) {
    if (condition.integer != nullptr) {
        return IsReadable(condition.integer->Access()) ? condition.integer->Read(false) != 0 : ifUnreadable;
    }
    return IsReadable(condition.real->Access()) ? condition.real->Read(false) != 0.0 : ifUnreadable;
}

}  // namespace

bool BaseNode::Configure(const Property& property) {
    if (ConfigureTexts(property) || ConfigureAccess(property)) {
        return true;
    }
    if (property.Is("pAlias")) {
        m_alias = &property.Target(Link::Mentions);
    } else if (property.Is("pInvalidator") || property.Is("pSelecting")) {
        m_invalidators.push_back(&property.Target(Link::Mentions));
    } else if (property.Is("IsSelfClearing")) {
        m_selfClearing = property.OneOf(GenICam::kYesNo);
    } else if (property.Is("pSelected")) {
        // The link is given from the selector's side, so it is entered in the other node: the
        // selected node lists this one as its invalidator and goes out of date when the selector
        // changes.
        property.Target(Link::Mentions).m_invalidators.push_back(this);
    } else {
        return std::ranges::any_of(kIgnoredProperties, [&](std::string_view name) { return property.Is(name); });
    }
    return true;
}

bool BaseNode::ConfigureTexts(const Property& property) {
    if (property.Is("ToolTip")) {
        m_toolTip = property.KeptText();
    } else if (property.Is("Description")) {
        m_description = property.KeptText();
    } else if (property.Is("DisplayName")) {
        m_displayName = property.KeptText();
    } else {
        return false;
    }
    return true;
}

bool BaseNode::ConfigureAccess(const Property& property) {
    if (property.Is("ImposedAccessMode")) {
        // Limits only ever narrow. RO on a fresh node turns RW into RO, and a further WO would
        // leave NA, as the two have nothing in common.
        LimitAccess(property.OneOf(kAccessModes));
        return true;
    }
    Condition* const condition = property.Is("pIsImplemented") ? &m_isImplemented
                                 : property.Is("pIsAvailable") ? &m_isAvailable
                                 : property.Is("pIsLocked")    ? &m_isLocked
                                                               : nullptr;
    if (condition != nullptr) {
        BaseNode& target = property.Target(Link::Needs);
        condition->integer = dynamic_cast<Scalar<int64_t>*>(&target);
        condition->real = condition->integer == nullptr ? dynamic_cast<Scalar<double>*>(&target) : nullptr;
        if (!IsGiven(*condition)) {
            property.RefuseKind();
        }
        // Without this flag Access would return the fixed limit and never look at the condition.
        m_accessVaries = true;
    }
    return condition != nullptr;
}

// Runs after configuration because Storage needs the value sources to be set. The dependency is
// entered in the invalidator, which is the one that knows when it changes.
void BaseNode::LinkInvalidators() {
    if (m_invalidators.empty()) {
        return;
    }
    // A feature that is out of date would go on reading the cache of the register that holds its value.
    BaseNode& storage = Storage();
    BaseNode& outdated = dynamic_cast<IRegister*>(&storage) != nullptr ? storage : *this;
    for (BaseNode* invalidator : m_invalidators) {
        invalidator->AddDependant(outdated);
    }
    m_invalidators.clear();
}

void BaseNode::Refuse(const char* format, ...) const {
    char reason[1024];
    va_list arguments;
    va_start(arguments, format);
    // A longer text is cut to fit the buffer, with its terminating zero kept.
    std::vsnprintf(reason, sizeof reason, format, arguments);
    va_end(arguments);
    GENICAM_THROW(RuntimeException, "Node '%.200s' of the description is faulty: %s.", Name(), reason);
}

void BaseNode::SetValueSource(BaseNode& source) {
    m_valueSource = &source;
    m_accessVaries = true;
}

void BaseNode::AddInput(BaseNode& input) {
    m_inputs.push_back(&input);
    m_accessVaries = true;
}

// NA combined with any mode gives NA or NI, so no later limit can make the node available again.
// The first reason is kept and later ones are dropped. It is copied through Keep, since
// m_disabledFor is only a view.
void BaseNode::Disable(std::string_view reason) {
    LimitAccess(NA);
    if (m_disabledFor.empty()) {
        m_disabledFor = m_graph.Keep(reason);
    }
}

// Follows the links recursively: if A takes its value from B and B from C, all three answer C. It
// ends only because value sources form no cycle.
BaseNode& BaseNode::Storage() { return m_valueSource != nullptr ? m_valueSource->Storage() : *this; }

EAccessMode BaseNode::GetAccessMode() const {
    const Operation operation(m_graph);
    return Access();
}

// The checks run from the most to the least final, and each early return spares the reads behind
// it. An unimplemented node is NI whatever else holds, and the lock is looked at only for a mode
// that can be written.
EAccessMode BaseNode::WorkOutAccess() const {
    if (IsGiven(m_isImplemented) && !Holds(m_isImplemented, false)) {
        return NI;
    }
    const EAccessMode mode =
        Combine(m_accessLimit, m_valueSource != nullptr ? m_valueSource->Access() : OutsideAccess());
    if (!IsAvailable(mode)) {
        return mode;
    }
    if (IsGiven(m_isAvailable) && !Holds(m_isAvailable, false)) {
        return NA;
    }
    // One unreadable input is enough, as the value could not be worked out without it.
    for (const BaseNode* input : m_inputs) {
        if (!IsReadable(input->Access())) {
            return NA;
        }
    }
    // A lock takes away writing only: RW becomes RO, while WO becomes NA because nothing is left.
    // A lock that cannot be read counts as closed.
    return IsGiven(m_isLocked) && IsWritable(mode) && Holds(m_isLocked, true) ? Combine(mode, RO) : mode;
}

void BaseNode::RefuseAccess(EAccessMode mode, const char* what) const {
    // The stored reason is given only for NA. A disabled node that is also not implemented has
    // mode NI and gets the general message.
    if (mode == NA && !m_disabledFor.empty()) {
        GENICAM_THROW(AccessException, "Node '%s' is not %s: %s.", Name(), what, m_disabledFor.data());
    }
    GENICAM_THROW(AccessException, "Node '%s' is not %s: its access mode is %s.", Name(), what,
                  kAccessModes[mode].word.data());
}

// One value that must be fetched from a port anywhere along the source or the inputs makes the
// answer false. A node with neither counts as cached here.
bool BaseNode::IsCached() const {
    return (m_valueSource == nullptr || m_valueSource->IsCached()) &&
           std::ranges::all_of(m_inputs, &BaseNode::IsCached);
}

// Unchecked: it runs within an operation on some node of the graph, which the rules cannot trace through the links.
KOVRA_NO_LOCK_RULES void BaseNode::Changed() {
    // Skips the walk through the graph when nobody is there to be told.
    if (!m_dependants.empty() || !m_callbacks.empty()) {
        BaseNode* const origin = this;
        m_graph.Spread({&origin, 1});
    }
}

CallbackHandle BaseNode::RegisterCallback(CNodeCallback* callback) {
    if (callback == nullptr) {
        GENICAM_THROW(InvalidArgumentException, "The callback for node '%s' is null.", Name());
    }
    const AutoLock lock(m_graph.Lock());
    // Room first: a registration that exists has taken the callback.
    m_callbacks.reserve(m_callbacks.size() + 1);
    // Each AdmitCallback is matched by the DismissCallback in DeregisterCallback, so both must
    // change together.
    m_callbacks.push_back(std::make_shared<Registration>(*callback, m_graph.AdmitCallback()));
    return m_callbacks.back()->Handle();
}

bool BaseNode::DeregisterCallback(CallbackHandle handle) {
    std::shared_ptr<Registration> leaving;  // outlives the lock, as its end runs the owner's code
    const AutoLock lock(m_graph.Lock());
    const auto found = std::ranges::find(m_callbacks, handle, &Registration::Handle);
    // An unknown handle, or one deregistered before, changes nothing and gives false.
    if (found == m_callbacks.end()) {
        return false;
    }
    leaving = std::move(*found);
    // Cancelled while the lock is still held and before the entry goes, as others may share the
    // registration and keep it alive beyond the erase.
    leaving->Cancel();
    m_callbacks.erase(found);
    m_graph.DismissCallback();
    return true;
}

void BaseNode::ReleaseCallbacks() {
    // One by one: the end of one callback may deregister another.
    while (!m_callbacks.empty()) {
        DeregisterCallback(m_callbacks.back()->Handle());
    }
}

bool ValueNode::IsValueCacheValid() const {
    // Takes just the lock and does not require a readable node, so asking about the cache does not
    // throw an access error.
    const AutoLock lock(Graph().Lock());
    return IsCached();
}

void ValueNode::RefuseValueText(const gcstring& text) const {
    GENICAM_THROW(InvalidArgumentException, "Node '%s' cannot take the value '%s'.", Name(), text.c_str());
}

void ValueNode::RefuseWrite() const {
    GENICAM_THROW(AccessException, "Node '%s' is not writable: it has no value of its own.", Name());
}

}  // namespace GenApi
