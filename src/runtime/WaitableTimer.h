#pragma once

#include <kovra/WaitObject.h>

namespace Kovra {

/// A wait object that becomes signalled when its time is up, and stays so until it is set again. It costs no thread.
/// Signal and Reset do not apply to it. Failures are RuntimeException.
class CWaitableTimer : public WaitObjectEx {
public:
    /// Gives this object, which is invalid until then, a new timer that is not running.
    void Create();

    /// Clears the signal and starts the timer afresh, also for the threads that wait on it already.
    void Set(unsigned int milliseconds);

    /// Stops the timer. One whose time is up stays signalled. Does nothing before Create.
    void Cancel();
};

}  // namespace Kovra
