#pragma once

#include <exception>
#include <optional>
#include <string>

#include <genicam/Exception.h>

namespace Kovra {

/// Inside a catch block: the description of a GenICam exception, what() of a standard one, and nothing for any other.
inline std::optional<std::string> CurrentExceptionText() {
    try {
        throw;
    } catch (const GenICam::GenericException& exception) {
        return exception.GetDescription();
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace Kovra
