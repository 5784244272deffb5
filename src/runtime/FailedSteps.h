#pragma once

#include "runtime/CurrentException.h"
#include "runtime/Log.h"

namespace Kovra {

/// Runs one step of building something up. On failure \p undo runs, and the exception goes on.
template <class Step, class Undo>
decltype(auto) RunOrUndo(Step&& step, Undo&& undo) {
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
bool RunGuarded(const char* what, Step&& step) {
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
