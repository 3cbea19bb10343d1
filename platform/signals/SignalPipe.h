#pragma once

#include "core/foundation/Expected.h"
#include "platform/files/FileDescriptor.h"

#include <memory>
#include <signal.h>
#include <system_error>

namespace orrinel::platform {

// Turns each delivery of one signal into a byte on a pipe, so that an event loop can notice the signal and
// act on it outside the handler (where almost nothing is safe to call). One pipe per signal at a time;
// destroying it puts back the signal's previous handling.
class SignalPipe {
public:
    // Fails with EBUSY when another pipe already catches the signal, EINVAL for a signal that cannot be
    // caught.
    static Expected<std::unique_ptr<SignalPipe>, std::error_code> install(int signalNumber);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // Readable (non-blocking) while a delivery waits to be drained.
    int readDescriptor() const { return m_read.get(); }
    // Empties the pipe; gives how many deliveries it held.
    int drain();

private:
    SignalPipe(int signalNumber, FileDescriptor read, FileDescriptor write, struct sigaction previous);

    int m_signal;
    FileDescriptor m_read;
    FileDescriptor m_write;
    struct sigaction m_previous;
};

} // namespace orrinel::platform
