#pragma once

#include <exception>
#include <new>
#include <optional>
#include <string>

#include <genicam/Exception.h>

namespace Kovra {

/// Inside a catch block: passes the exception being handled to \p onGenICam if it is a GenICam one, to \p onStandard
/// if it is a standard one, and otherwise calls \p onOther; returns what that returns. All three return one type.
template <class OnGenICam, class OnStandard, class OnOther>
decltype(auto) SortCurrentException(OnGenICam&& onGenICam, OnStandard&& onStandard, OnOther&& onOther) {
    try {
        throw;
    } catch (const GenICam::GenericException& exception) {
        return onGenICam(exception);
    } catch (const std::exception& exception) {
        return onStandard(exception);
    } catch (...) {
        return onOther();
    }
}

/// Inside a catch block: throws a GenICam exception again, and any other as a GenICam exception that keeps what it
/// says. A caller then needs to catch only GenICam exceptions, and no object whose code lies in a plug-in outlives the
/// call.
[[noreturn]] inline void RethrowAsGenICamException() {
    SortCurrentException([](const GenICam::GenericException&) { throw; },
                         [](const std::exception& exception) {
                             if (dynamic_cast<const std::bad_alloc*>(&exception) != nullptr) {
                                 GENICAM_THROW(BadAllocException, "Out of memory! %s", exception.what());
                             }
                             GENICAM_THROW(RuntimeException, "%s", exception.what());
                         },
                         [] { GENICAM_THROW(RuntimeException, "An exception of unknown type was thrown."); });
    throw;
}

/// Inside a catch block: the description of a GenICam exception, what() of a standard one, and nothing for any other.
inline std::optional<std::string> CurrentExceptionText() {
    return SortCurrentException(
        [](const GenICam::GenericException& exception) -> std::optional<std::string> {
            return exception.GetDescription();
        },
        [](const std::exception& exception) -> std::optional<std::string> { return exception.what(); },
        []() -> std::optional<std::string> { return std::nullopt; });
}

}  // namespace Kovra
