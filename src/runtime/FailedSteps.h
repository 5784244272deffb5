#pragma once

#include <optional>
#include <string>

#include <genicam/LockRules.h>

#include "runtime/CurrentException.h"
#include "runtime/Log.h"

/// Inside a catch block: logs the exception being handled as an error to the category \p categoryId, in the words of
/// every failure that is caught and passed over: \p lead, then "Exception caught " and \p known, whose last conversion
/// takes the exception's text; or, for an exception without a text, \p lead, "Unknown exception caught " and
/// \p unknown. The arguments complete \p lead and then the other format, and the compiler checks both formats.
#define KOVRA_LOG_CAUGHT(categoryId, lead, known, unknown, ...)                                     \
    do {                                                                                            \
        if (const std::optional<std::string> kovraCaughtText = ::Kovra::CurrentExceptionText()) {   \
            ::dvlog::LogTrace(categoryId, ::dvlog::LogLevel_Error, lead "Exception caught " known,  \
                              __VA_ARGS__ __VA_OPT__(, ) kovraCaughtText->c_str());                 \
        } else {                                                                                    \
            ::dvlog::LogTrace(categoryId, ::dvlog::LogLevel_Error,                                  \
                              lead "Unknown exception caught " unknown __VA_OPT__(, ) __VA_ARGS__); \
        }                                                                                           \
    } while (false)

namespace Kovra {

// These two only run what they are given, and take no lock: a step that needs one says so itself, as in
// [&]() KOVRA_REQUIRES(lock) { ... }, and is checked where it is written. Their own bodies are left unchecked, since
// the rules cannot carry the caller's locks into them.

/// Runs one step of building something up. On failure \p undo runs, and the exception goes on.
template <class Step, class Undo>
KOVRA_NO_LOCK_RULES decltype(auto) RunOrUndo(Step&& step, Undo&& undo) {
    try {
        return step();
    } catch (...) {
        undo();
        throw;
    }
}

/// Runs one step of tearing something down. A failure is logged to \p Category, one of LogCategory, and answered with
/// false, so that the next step runs.
template <const char* Category, class Step>
KOVRA_NO_LOCK_RULES bool RunGuarded(const char* what, Step&& step) {
    try {
        step();
        return true;
    } catch (...) {
        KOVRA_LOG_CAUGHT(LogCategoryId<Category>(), "", "while %s, msg='%s'", "while %s.", what);
        return false;
    }
}

}  // namespace Kovra
