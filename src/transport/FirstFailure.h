#pragma once

#include <exception>

#include "runtime/CurrentException.h"

namespace Kovra {

/// Holds back the first exception of a round over the plug-ins, so that the others still get their turn.
class FirstFailure {
public:
    template <class Step>
    void Try(Step step) {
        try {
            step();
        } catch (...) {
            KeepCurrent();
        }
    }

    /// Inside a catch block.
    void KeepCurrent() {
        if (!m_exception) {
            m_exception = std::current_exception();
        }
    }

    /// Whether an exception is kept that says what went wrong: a GenICam or a standard one.
    bool HasText() const {
        if (!m_exception) {
            return false;
        }
        try {
            std::rethrow_exception(m_exception);
        } catch (...) {
            return CurrentExceptionText().has_value();
        }
    }

    void RethrowIfAny() const {
        if (m_exception) {
            std::rethrow_exception(m_exception);
        }
    }

private:
    std::exception_ptr m_exception;
};

}  // namespace Kovra
