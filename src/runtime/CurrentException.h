#pragma once

#include <exception>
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
