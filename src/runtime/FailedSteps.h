#pragma once

#include <genicam/LockRules.h>

#include "runtime/CurrentException.h"
#include "runtime/Log.h"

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
        const uint64_t category = LogCategoryId<Category>();
        if (const auto text = CurrentExceptionText()) {
            dvlog::LogTrace(category, dvlog::LogLevel_Error, "Exception caught while %s, msg='%s'", what,
                            text->c_str());
        } else {
            dvlog::LogTrace(category, dvlog::LogLevel_Error, "Unknown exception caught while %s.", what);
        }
        return false;
    }
}

}  // namespace Kovra
