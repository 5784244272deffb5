#pragma once

#include "runtime/CurrentException.h"
#include "runtime/Log.h"

namespace Kovra {

/// Runs a step of letting a transport layer go. A plug-in's failure in it is logged, so that the other steps still run.
template <class Step>
void LogFailureOf(const char* stepName, Step step) {
    try {
        step();
    } catch (...) {
        if (const auto text = CurrentExceptionText()) {
            KOVRA_LOG(TlFactory, Error, "Exception caught while %s, msg='%s'", stepName, text->c_str());
        } else {
            KOVRA_LOG(TlFactory, Error, "Unknown exception caught while %s.", stepName);
        }
    }
}

}  // namespace Kovra
