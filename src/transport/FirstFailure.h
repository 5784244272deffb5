#pragma once

#include <exception>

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

    void RethrowIfAny() const {
        if (m_exception) {
            std::rethrow_exception(m_exception);
        }
    }

private:
    std::exception_ptr m_exception;
};

}  // namespace Kovra
