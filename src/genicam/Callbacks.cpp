/*
 * Wraps a std::function as a node callback and runs callbacks that have fallen due. Register hands
 * the wrapper over to the node, and Call contains whatever a callback throws, so that the caller
 * can go on to the next.
 */
#include "genicam/Callbacks.h"

#include <utility>

#include <genicam/Exception.h>

namespace GenApi {
namespace {

// Deletes itself in Destroy, so it must be created with new.
class FunctionCallback final : public CNodeCallback {
public:
    FunctionCallback(INode& node, ECallbackType type, std::function<void(INode*)> function)
        : CNodeCallback(&node, type), m_function(std::move(function)) {}

    void operator()(ECallbackType) override { m_function(m_node); }
    void Destroy() override { delete this; }

private:
    std::function<void(INode*)> m_function;
};

}  // namespace

void Registration::Call(const std::weak_ptr<Registration>& due, std::exception_ptr& firstFailure) noexcept {
    // Holding the shared pointer keeps the callback alive until the call ends, even if the node
    // lets go of it meanwhile.
    const std::shared_ptr<Registration> registration = due.lock();
    if (!registration || registration->m_cancelled) {
        return;
    }
    try {
        registration->m_callback(registration->m_type);
    } catch (...) {
        if (!firstFailure) {
            firstFailure = std::current_exception();
        }
    }
}

CallbackHandle Register(INode& node, std::function<void(INode*)> function, ECallbackType type) {
    if (!function) {
        GENICAM_THROW(InvalidArgumentException, "The callback for node '%s' is empty.", node.GetName().c_str());
    }
    auto callback = std::make_unique<FunctionCallback>(node, type, std::move(function));
    const CallbackHandle handle = node.RegisterCallback(callback.get());
    // Given up only after registration has returned: if that throws, the unique_ptr still frees
    // the callback.
    [[maybe_unused]] const auto* const ownedByNode = callback.release();
    return handle;
}

}  // namespace GenApi
